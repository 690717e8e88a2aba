#include "ui/win32/png_export.h"

// clang-format off
#include <windows.h>  // before the headers that build on it
#include <objbase.h>
#include <wincodec.h>
// clang-format on

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/win32/wide_text.h"

namespace qv {
namespace {

// The ids written out here rather than taken from a library, so that no
// import library's own idea of them is linked in by accident.
constexpr CLSID kImagingFactory = {
    0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr GUID kPngContainer = {
    0x1b7cfaf4, 0x713f, 0x473c, {0xbb, 0xcd, 0x61, 0x37, 0x42, 0x5f, 0xae, 0xaf}};
constexpr GUID kBgr24 = {
    0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0c}};

// A COM interface pointer released when it goes.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T** out() { return &p_; }
  void** voidOut() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

// Rows of 24-bit blue, green, red, each padded to four bytes, as the encoder
// takes them.
std::vector<BYTE> Bgr24Rows(const Pixels& pixels, UINT stride) {
  std::vector<BYTE> rows(static_cast<std::size_t>(stride) * pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    BYTE* out = rows.data() + static_cast<std::size_t>(stride) * y;
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint32_t value = pixels.values[static_cast<std::size_t>(y) * pixels.width + x];
      *out++ = static_cast<BYTE>(value & 0xFF);
      *out++ = static_cast<BYTE>((value >> 8) & 0xFF);
      *out++ = static_cast<BYTE>((value >> 16) & 0xFF);
    }
  }
  return rows;
}

HRESULT EncodeFrame(IWICBitmapEncoder& encoder, const Pixels& pixels) {
  Com<IWICBitmapFrameEncode> frame;
  HRESULT hr = encoder.CreateNewFrame(frame.out(), nullptr);
  if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
  if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(pixels.width),
                                         static_cast<UINT>(pixels.height));
  GUID format = kBgr24;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  if (SUCCEEDED(hr) && !IsEqualGUID(format, kBgr24)) hr = E_FAIL;  // no conversion here
  const UINT stride = (static_cast<UINT>(pixels.width) * 3 + 3) & ~3u;
  std::vector<BYTE> rows = Bgr24Rows(pixels, stride);
  if (SUCCEEDED(hr)) {
    hr = frame->WritePixels(static_cast<UINT>(pixels.height), stride,
                            static_cast<UINT>(rows.size()), rows.data());
  }
  if (SUCCEEDED(hr)) hr = frame->Commit();
  return hr;
}

}  // namespace

bool WritePng(const std::string& path, const Pixels& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0) return false;
  Com<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(kImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IWICImagingFactory), factory.voidOut());
  Com<IWICStream> stream;
  if (SUCCEEDED(hr)) hr = factory->CreateStream(stream.out());
  if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(Utf8ToWide(path).c_str(), GENERIC_WRITE);
  Com<IWICBitmapEncoder> encoder;
  if (SUCCEEDED(hr)) hr = factory->CreateEncoder(kPngContainer, nullptr, encoder.out());
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
  if (SUCCEEDED(hr)) hr = EncodeFrame(*encoder.get(), pixels);
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  return SUCCEEDED(hr);
}

}  // namespace qv
