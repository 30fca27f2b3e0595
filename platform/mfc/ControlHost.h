// Hosting of controls named by a class id in dialog templates (the ActiveX container): a registry
// of factories by class id, and events that controls fire to their dialog's event sink map.
// [X] register_activex_control: the factory makes the control's child window for a template item
// [X] fire_control_event (now, UI thread), post_control_event (queued; any thread may post)
// [X] AfxEnableControlContainer (recorded)
// [ ] licensing, persistence streams, property pages, windowless controls
#pragma once

#include "platform/base/Types.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/Dispatch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWnd;

namespace platform {

// Makes a hosted control for `item` in `container`: a CWnd (usually of a class of its own that
// overrides CWnd::invoke) whose child window has the item's id, style and `rect` (pixels, in the
// container's client coordinates). Null when the control cannot be made; the dialog then has
// no such item. The dialog owns the object and deletes it after its own window is gone.
using ControlFactory = std::function<std::unique_ptr<CWnd>(
    CWnd& container, const DialogItemTemplate& item, const RECT& rect)>;

// Registers (or replaces) the factory for a class id such as "{D27CDB6E-...}"; class ids
// compare without regard to case and braces are optional. UI thread.
void register_activex_control(const std::wstring& clsid, ControlFactory factory);
void unregister_activex_control(const std::wstring& clsid);
bool is_activex_control_registered(const std::wstring& clsid);

// Makes the hosted control for a template item through its registered factory; null when no
// factory is registered for its class id or the factory failed. Dialogs call it.
std::unique_ptr<CWnd> make_activex_control(
    CWnd& container, const DialogItemTemplate& item, const RECT& rect);

// Delivers an event of `control` to the event sink map of its parent window now, on the calling
// thread (the UI thread). True when a handler ran.
bool fire_control_event(CWnd& control, DISPID dispid, const std::vector<Variant>& args);
// Queues an event with one 32-bit argument for `control`'s window; it is delivered like
// fire_control_event when the window handles the message. FALSE when the window does not exist.
// Any thread.
BOOL post_control_event(HWND control, DISPID dispid, LONG value);

// The private message that carries a posted event: wParam the dispatch id, lParam the value.
constexpr UINT WM_PLATFORM_CONTROL_EVENT = 0x07A0;

} // namespace platform

// Enables hosting of controls in dialogs. Hosting always works here; the call is recorded.
void AfxEnableControlContainer();
