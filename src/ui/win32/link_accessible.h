#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

struct IAccessible;

namespace qv {

// The link's accessible object (one reference, for the caller to release).
IAccessible* CreateLinkAccessible(HWND link, HWND notify, UINT activate);

// What assistive technology asks of the self-painted link (WM_GETOBJECT with
// OBJID_CLIENT): its text as its name, the role of a link, and its default
// action, which posts `activate` to `notify` as the link's release would.
LRESULT AnswerLinkAccessibility(HWND link, WPARAM wParam, LPARAM lParam, HWND notify,
                                UINT activate);

}  // namespace qv
