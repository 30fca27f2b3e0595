// The registry of hosted-control factories and the delivery of control events to event sinks.
#include "platform/mfc/ControlHost.h"

#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"

#include <cwctype>
#include <unordered_map>

namespace platform {
namespace {

    // Class ids compare in upper case without braces.
    std::wstring clsid_key(const std::wstring& clsid)
    {
        // Drops every brace wherever it stands and upper-cases the rest, so "{ab-12}" and "AB-12"
        // give the same key.
        std::wstring key;
        for (wchar_t ch : clsid) {
            if (ch != L'{' && ch != L'}')
                key.push_back(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch))));
        }
        return key;
    }

    std::unordered_map<std::wstring, ControlFactory>& factories()
    {
        // A function-local static, so the map is built on first use rather than during static
        // initialisation.
        static std::unordered_map<std::wstring, ControlFactory> s_factories;
        return s_factories;
    }

} // namespace

void register_activex_control(const std::wstring& clsid, ControlFactory factory)
{
    // A later registration under the same normalised key replaces the earlier factory.
    factories()[clsid_key(clsid)] = std::move(factory);
}

void unregister_activex_control(const std::wstring& clsid)
{
    factories().erase(clsid_key(clsid));
}

bool is_activex_control_registered(const std::wstring& clsid)
{
    return factories().count(clsid_key(clsid)) != 0;
}

// Used by the dialog when it builds its controls.
std::unique_ptr<CWnd> make_activex_control(
    CWnd& container, const DialogItemTemplate& item, const RECT& rect)
{
    auto found = factories().find(clsid_key(item.class_name));
    // An empty std::function counts as unregistered, so it is never called.
    if (found == factories().end() || !found->second)
        return nullptr;
    return found->second(container, item, rect);
}

bool fire_control_event(CWnd& control, DISPID dispid, const std::vector<Variant>& args)
{
    // A control without a window has no parent to route the event to.
    if (!control.m_hWnd)
        return false;
    // Only a parent with a permanent CWnd mapping has an event sink map to run; the event is
    // routed by the control's dialog id.
    CWnd* container = CWnd::FromHandlePermanent(::GetParent(control.m_hWnd));
    if (!container)
        return false;
    return container->route_event(static_cast<UINT>(control.GetDlgCtrlID()), dispid, args) == TRUE;
}

BOOL post_control_event(HWND control, DISPID dispid, LONG value)
{
    // The dispatch id goes through ULONG so a negative DISPID keeps its bit pattern in wParam; the
    // result is PostMessageW's, FALSE when the window is gone.
    return ::PostMessageW(control, WM_PLATFORM_CONTROL_EVENT,
        static_cast<WPARAM>(static_cast<ULONG>(dispid)), static_cast<LPARAM>(value));
}

} // namespace platform

void AfxEnableControlContainer()
{
    // Only sets the flag; make_activex_control does not check it.
    platform::application_record().control_container_enabled = true;
}
