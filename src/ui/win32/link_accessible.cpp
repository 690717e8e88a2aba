/*
 * Gives a self-painted link a hand-written accessible object: a single element with the link role,
 * the linked state, its window text as name and a default action named Jump. What a link lacks is
 * answered with DISP_E_MEMBERNOTFOUND or an empty VARIANT, and IDispatch offers no type
 * information. The default action does not act here; it posts the caller's activate message to the
 * notify window, so the window reacts as it does to the link's release. AnswerLinkAccessibility
 * builds a fresh object for each WM_GETOBJECT and leaves its lifetime to the client's reference.
 */
#include "ui/win32/link_accessible.h"

#include <string>

#include "ui/win32/accessible_id.h"

namespace qv {
namespace {

// The link as one accessible object without children. Whatever is not a
// link's is answered as absent.
class LinkAccessible : public CountedAccessible {
 public:
  LinkAccessible(HWND link, HWND notify, UINT activate)
      : link_(link), notify_(notify), activate_(activate) {}

  // IDispatch: not offered; clients use the IAccessible methods.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    // A count of zero tells clients there is no type information, so they keep to the IAccessible
    // methods.
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    // The parent is the system's object for the link's own window, asked for as IDispatch.
    return CreateStdAccessibleObject(link_, OBJID_WINDOW, IID_IDispatch,
                                     reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
    if (child) *child = nullptr;
    // With no children, every child request is invalid.
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (!IsSelf(child)) return E_INVALIDARG;
    // The buffer has one extra slot for the terminator and is cut back to what was copied; an
    // empty caption gives an empty name.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(link_)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(link_, text.data(), static_cast<int>(text.size()))));
    *name = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override { return Absent(value); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override {
    return Absent(text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return Number(child, role, ROLE_SYSTEM_LINK);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    // Only STATE_SYSTEM_LINKED is reported, so the link is never described as focused or
    // unavailable.
    return Number(child, state, STATE_SYSTEM_LINKED);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Absent(help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (topic) *topic = 0;
    return Absent(file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* keys) override {
    return Absent(keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return Empty(focus); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return Empty(selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    *action = nullptr;
    if (!IsSelf(child)) return E_INVALIDARG;
    *action = SysAllocString(L"Jump");
    return *action ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    // Screen coordinates of the whole window, as clients of accLocation expect.
    if (!left || !top || !width || !height) return E_POINTER;
    if (!IsSelf(child)) return E_INVALIDARG;
    RECT area{};
    GetWindowRect(link_, &area);
    *left = area.left;
    *top = area.top;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
    if (end) VariantInit(end);
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    if (!hit) return E_POINTER;
    VariantInit(hit);
    RECT area{};
    GetWindowRect(link_, &area);
    // Points outside the window rectangle, including its right and bottom edges, give S_FALSE with
    // an empty VARIANT; with no parts, any hit inside is the link itself.
    if (!PtInRect(&area, POINT{x, y})) return S_FALSE;
    hit->vt = VT_I4;
    hit->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!IsSelf(child)) return E_INVALIDARG;
    // Posted: the action runs from the window's loop, not inside this call.
    PostMessageW(notify_, activate_, 0, 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~LinkAccessible() override = default;

  static bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
  }
  static HRESULT Absent(BSTR* text) {
    if (text) *text = nullptr;
    return DISP_E_MEMBERNOTFOUND;
  }
  static HRESULT Empty(VARIANT* out) {
    if (!out) return E_POINTER;
    VariantInit(out);
    return S_OK;
  }
  static HRESULT Number(const VARIANT& child, VARIANT* out, long value) {
    // Shared by role and state: out is emptied before the child check, so a refused child still
    // leaves a valid VARIANT.
    if (!out) return E_POINTER;
    VariantInit(out);
    if (!IsSelf(child)) return E_INVALIDARG;
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
  }

  HWND link_;
  HWND notify_;
  UINT activate_;
};

}  // namespace

IAccessible* CreateLinkAccessible(HWND link, HWND notify, UINT activate) {
  return new LinkAccessible(link, notify, activate);
}

LRESULT AnswerLinkAccessibility(HWND link, WPARAM wParam, LPARAM lParam, HWND notify,
                                UINT activate) {
  // Only the client area's object is replaced; other object ids get the default window procedure.
  if (static_cast<LONG>(lParam) != OBJID_CLIENT)
    return DefWindowProcW(link, WM_GETOBJECT, wParam, lParam);
  IAccessible* object = CreateLinkAccessible(link, notify, activate);
  const LRESULT answer = LresultFromObject(kIAccessibleId, wParam, object);
  // LresultFromObject holds its own reference for the client, so releasing the creation reference
  // leaves the client's as the last one.
  object->Release();
  return answer;
}

}  // namespace qv
