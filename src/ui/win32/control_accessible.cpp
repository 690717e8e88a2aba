/*
 * Subclasses Win32 controls so that a WM_GETOBJECT for their client area returns a wrapper around
 * the system's standard accessible object, overriding only the name, value, state and description
 * of the control itself. The facts behind those overrides come from one of two places. For table
 * controls, FactsOf recomputes them on every request from the control number stored as subclass
 * data. For other controls, MakeAccessibleAs hands a heap AccessibleFacts over as subclass data,
 * and that copy is deleted at WM_NCDESTROY. Each request builds a fresh ControlAccessible, and
 * that wrapper releases the standard object when it is destroyed.
 */
#include "ui/win32/control_accessible.h"

#include <commctrl.h>

#include <string>
#include <utility>

#include "ui/control_table.h"
#include "ui/win32/accessible_id.h"
#include "ui/win32/port_entries.h"
#include "ui/win32/wide_text.h"

namespace qv {
namespace {

// What a control tells assistive technology beyond its window text.
struct AccessibleFacts {
  std::wstring name;         // empty: the window text
  bool textIsValue = false;  // the window text is the value, not the name
  bool decoration = false;   // nameless and invisible
  bool portList = false;     // the value is the chosen port's name alone
  std::wstring description;  // empty: the system's
};

// The buffer gets one extra slot for the terminator and is then cut back to the count
// GetWindowTextW actually copied; a control without text yields an empty string.
std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Only a VT_I4 holding CHILDID_SELF means the control itself; any other child id is a part, which
// the system object answers.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

HRESULT Answer(const std::wstring& text, BSTR* out) {
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The system's object for the control, passed through but for the name, the
// value and the state of the control itself (its parts, such as a combo
// box's list, stay the system's).
class ControlAccessible : public CountedAccessible {
 public:
  // Takes over the caller's reference to standard, which the destructor releases.
  ControlAccessible(HWND control, IAccessible* standard, AccessibleFacts facts)
      : control_(control), standard_(standard), facts_(std::move(facts)) {}

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* badArgument) override {
    return standard_->Invoke(member, id, locale, flags, params, result, exception, badArgument);
  }

  // IAccessible: what this control says of itself.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (!IsSelf(child)) return standard_->get_accName(child, name);
    // S_FALSE with a null name leaves a decoration nameless.
    if (facts_.decoration) return S_FALSE;
    // When the text is the value, the table name alone is the name. Otherwise a non-empty table
    // name wins over the caption, and an empty name falls back to the live window text.
    return Answer(facts_.textIsValue ? facts_.name : NameOrText(), name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    if (!IsSelf(child)) return standard_->get_accValue(child, value);
    // Controls whose text is not their value keep the system's value, except decorations, which
    // report none.
    if (!facts_.textIsValue)
      return facts_.decoration ? S_FALSE : standard_->get_accValue(child, value);
    // For the port list the value comes from ChosenPortName rather than the combo's window text,
    // so only the chosen port's name is read.
    return Answer(facts_.portList ? ChosenPortName(control_) : TextOf(control_), value);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const HRESULT result = standard_->get_accState(child, state);
    // Invisible is added only when the system's state came back as a plain VT_I4 for the control
    // itself, so its parts keep their own state.
    if (SUCCEEDED(result) && facts_.decoration && IsSelf(child) && state->vt == VT_I4) {
      state->lVal |= STATE_SYSTEM_INVISIBLE;
    }
    return result;
  }

  // IAccessible: the system's answers.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return standard_->get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    if (!text) return E_POINTER;
    // A given description replaces the system's only for the control itself; parts, and a control
    // with an empty description, get the system's answer.
    if (IsSelf(child) && !facts_.description.empty()) return Answer(facts_.description, text);
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return standard_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return standard_->get_accKeyboardShortcut(child, keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    return standard_->get_accFocus(focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return standard_->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    return standard_->accHitTest(x, y, hit);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Reached only through Release when the last reference goes; it drops the reference to the
  // standard object taken over in the constructor.
  ~ControlAccessible() override { standard_->Release(); }

  // A button's name follows its caption as the program changes it.
  std::wstring NameOrText() const { return facts_.name.empty() ? TextOf(control_) : facts_.name; }

  HWND control_;
  IAccessible* standard_;
  AccessibleFacts facts_;
};

AccessibleFacts FactsOf(int number) {
  AccessibleFacts facts;
  // A number outside the table gives default facts, so that control is answered wholly by the
  // system object.
  if (number < 0 || number >= ctl::kControlCount) return facts;
  const ControlSpec& spec = ControlTable()[static_cast<size_t>(number)];
  facts.decoration = IsDecoration(number);
  // A control with a caption is named by the text it shows now; one without
  // is named by the table, and what a display or the port list shows is
  // its value.
  if (spec.caption.empty()) {
    facts.name = Utf8ToWide(AccessibleName(number));
    // Only captionless static text and combo boxes move their shown text into the value; other
    // captionless controls keep the system's value under the table name.
    facts.textIsValue =
        spec.kind == ControlKind::kStaticText || spec.kind == ControlKind::kComboBox;
    facts.portList = spec.kind == ControlKind::kComboBox;
  }
  return facts;
}

// The answer to WM_GETOBJECT: for OBJID_CLIENT the system's object for the
// control, with name, value and state as `facts` say.
LRESULT AnswerControlAccessibility(HWND control, WPARAM wParam, LPARAM lParam,
                                   const AccessibleFacts& facts) {
  // Other object ids go to the default handling, so only the client area's object is replaced.
  if (static_cast<LONG>(lParam) != OBJID_CLIENT) {
    return DefSubclassProc(control, WM_GETOBJECT, wParam, lParam);
  }
  IAccessible* standard = nullptr;
  // If the system cannot make its object, the control gives its default answer rather than a
  // wrapper with nothing to forward to.
  if (FAILED(CreateStdAccessibleObject(control, OBJID_CLIENT, kIAccessibleId,
                                       reinterpret_cast<void**>(&standard))) ||
      !standard) {
    return DefSubclassProc(control, WM_GETOBJECT, wParam, lParam);
  }
  IAccessible* object = new ControlAccessible(control, standard, facts);
  const LRESULT answer = LresultFromObject(kIAccessibleId, wParam, object);
  // The new object starts with one reference and LresultFromObject holds its own for the client,
  // so releasing ours leaves the client's reference as the last one.
  object->Release();
  return answer;
}

constexpr UINT_PTR kAccessibleSubclass = 0x71a;

LRESULT CALLBACK AccessibleProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR number) {
  if (message == WM_GETOBJECT) {
    // The facts are rebuilt from the table on every request, so the control keeps nothing but its
    // number.
    return AnswerControlAccessibility(control, wParam, lParam, FactsOf(static_cast<int>(number)));
  }
  // The subclass is removed at WM_NCDESTROY, the last message the control receives, before the
  // default procedure handles it.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(control, &AccessibleProc, kAccessibleSubclass);
  return DefSubclassProc(control, message, wParam, lParam);
}

// The facts are the subclass's data, deleted with the control.
LRESULT CALLBACK NamedAccessibleProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR data) {
  auto* facts = reinterpret_cast<AccessibleFacts*>(data);
  if (message == WM_GETOBJECT) return AnswerControlAccessibility(control, wParam, lParam, *facts);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(control, &NamedAccessibleProc, kAccessibleSubclass);
    // Freed only after the subclass is gone, so this procedure can no longer be called with the
    // freed facts.
    delete facts;
  }
  return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

void MakeAccessible(HWND control, int number) {
  // The control number travels as the subclass's data.
  SetWindowSubclass(control, &AccessibleProc, kAccessibleSubclass, static_cast<DWORD_PTR>(number));
}

void MakeAccessibleAs(HWND control, const std::string& name, bool textIsValue,
                      const std::string& description) {
  // decoration and portList stay false, so this control is never hidden, and its value is its
  // window text only when textIsValue is set.
  auto* facts =
      new AccessibleFacts{Utf8ToWide(name), textIsValue, false, false, Utf8ToWide(description)};
  // If the subclass cannot be installed nothing would own the facts, so they are freed here; once
  // installed, WM_NCDESTROY frees them.
  if (!SetWindowSubclass(control, &NamedAccessibleProc, kAccessibleSubclass,
                         reinterpret_cast<DWORD_PTR>(facts))) {
    delete facts;
  }
}

}  // namespace qv
