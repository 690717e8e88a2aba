#pragma once

// clang-format off
#include <windows.h>  // before the headers that build on it
#include <oleacc.h>
// clang-format on

namespace qv {

// IAccessible's interface id, defined here: with oleacc linked before uuid,
// MinGW resolves IID_IAccessible from liboleacc.a, where that symbol is not
// the interface's id, and every client would be told E_NOINTERFACE.
inline constexpr IID kIAccessibleId = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The COM life of the window's accessible objects: IUnknown answered for
// IAccessible (and the interfaces it derives from), counted references, the
// object deleted with the last one.
class CountedAccessible : public IAccessible {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) ||
        IsEqualIID(id, kIAccessibleId)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  virtual ~CountedAccessible() = default;

 private:
  LONG refs_ = 1;
};

}  // namespace qv
