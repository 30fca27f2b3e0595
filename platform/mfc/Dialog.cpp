// Dialogs from registered templates: creation, the modal loop, the modeless form and the dialog
// manager's keys.
#include "platform/mfc/Dialog.h"

#include "platform/mfc/DialogButton.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Windowing.h"

#include <cwctype>

namespace platform {

LRESULT dialog_default_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closing is treated as Cancel: the WM_COMMAND carries IDCANCEL with the Cancel control's
    // handle (null when the template has none), so it reaches the same handlers as a Cancel click.
    if (message == WM_CLOSE) {
        HWND cancel = ::GetDlgItem(hwnd, IDCANCEL);
        ::SendMessageW(
            hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT afx_dialog_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // dialog_default_proc is the default procedure for whatever the window's object leaves
    // unhandled.
    return route_window_message(hwnd, message, wParam, lParam, &dialog_default_proc);
}

namespace {

    constexpr const wchar_t* k_dialog_class = L"PlatformDialog";

    // The dialog window class: double clicks, the arrow cursor and a light grey background.
    void ensure_dialog_class()
    {
        WNDCLASSW existing {};
        // The class is registered once per process; later calls find it and return.
        if (::GetClassInfoW(nullptr, k_dialog_class, &existing))
            return;
        // Made once and never deleted, because the registered class keeps using it.
        static HBRUSH s_background = ::CreateSolidBrush(RGB(240, 240, 240));
        WNDCLASSW wc {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &afx_dialog_proc;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = s_background;
        wc.lpszClassName = k_dialog_class;
        ::RegisterClassW(&wc);
    }

    bool is_hosted_control(const std::wstring& class_name)
    {
        // Hosted controls are recognised only by a leading brace, so a class id written without
        // braces in a template is treated as a window class name.
        return !class_name.empty() && class_name.front() == L'{';
    }

    bool same_text_ignoring_case(const std::wstring& a, const wchar_t* b)
    {
        std::size_t i = 0;
        // Compares up to the shorter length, then requires both to end together: "button" matches
        // "Button", "Buttons" does not.
        for (; i < a.size() && b[i]; ++i) {
            if (std::towlower(static_cast<wint_t>(a[i]))
                != std::towlower(static_cast<wint_t>(b[i])))
                return false;
        }
        return i == a.size() && !b[i];
    }

    // The window rectangle for a template: its client area in pixels, grown by the frame its styles
    // give; a pop-up's position counts from its owner's client area.
    RECT dialog_window_rect(const DialogTemplate& dialog, HWND owner)
    {
        // Each edge is converted on its own: x 10 and cx 50 give left 20 and right 120 pixels.
        RECT rect { dialog_units_to_pixels(dialog.x), dialog_units_to_pixels(dialog.y),
            dialog_units_to_pixels(dialog.x + dialog.cx),
            dialog_units_to_pixels(dialog.y + dialog.cy) };
        ::AdjustWindowRectEx(&rect, dialog.style, FALSE, dialog.ex_style);
        // A child dialog keeps coordinates relative to its parent; a pop-up with an owner is
        // shifted by the screen position of the owner's client origin.
        if (owner && !(dialog.style & WS_CHILD)) {
            POINT origin { 0, 0 };
            ::ClientToScreen(owner, &origin);
            ::OffsetRect(&rect, origin.x, origin.y);
        }
        return rect;
    }

} // namespace
} // namespace platform

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd)
    , m_template_id(nIDTemplate)
{
}

CDialog::~CDialog()
{
    // Only destroys a window still mapped to this object, so a handle that now belongs to another
    // object is left alone.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::PostNcDestroy()
{
    // Releases the controls the dialog owns once its window and their child windows are gone, and
    // forgets the focus handle that now names a dead window.
    m_controls.clear();
    m_first_tab_stop = nullptr;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

HWND CDialog::pick_owner() const
{
    // Explicit parent first, else the main window unless this dialog is the main window; a
    // child-style owner is replaced by its top-level ancestor, so disabling it blocks the whole
    // frame.
    HWND owner = nullptr;
    if (m_pParentWnd) {
        owner = m_pParentWnd->m_hWnd;
    } else if (CWnd* main = AfxGetMainWnd(); main && main != this) {
        owner = main->m_hWnd;
    }
    if (owner && (::GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetAncestor(owner, GA_ROOT);
    return owner;
}

INT_PTR CDialog::DoModal()
{
    // A dialog whose window already exists, modal or modeless, cannot be run again.
    if (m_hWnd)
        return -1;
    HWND owner = pick_owner();
    bool owner_disabled = false;
    // Only an owner that was enabled is disabled here, so one already disabled by an outer modal
    // dialog is left for that dialog to enable again.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        owner_disabled = true;
    }
    m_modal = true;
    m_continue_modal = true;
    // Stays -1 when the window cannot be made, and DoModal then returns it.
    m_modal_result = -1;
    // EndDialog called from OnInitDialog clears m_continue_modal, so the loop is skipped and the
    // dialog is destroyed at once.
    if (create_from_template(owner) && m_continue_modal)
        run_modal_loop();
    // The owner comes back before the dialog goes, so that it takes the activation.
    if (owner_disabled && ::IsWindow(owner))
        ::EnableWindow(owner, TRUE);
    if (m_hWnd && owner && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    // Runs whether the loop ran or was skipped, so no modal window outlives DoModal.
    if (m_hWnd)
        DestroyWindow();
    m_modal = false;
    m_continue_modal = false;
    return m_modal_result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    if (m_hWnd)
        return FALSE;
    // Replaces the template and parent given to the constructor.
    m_template_id = nIDTemplate;
    m_pParentWnd = pParentWnd;
    m_modal = false;
    return create_from_template(pick_owner()) && m_hWnd ? TRUE : FALSE;
}

bool CDialog::create_from_template(HWND owner)
{
    // A copy of the template, so changes to the registry during OnInitDialog do not affect this
    // build.
    auto dialog = platform::find_dialog_template(m_template_id);
    if (!dialog)
        return false;
    platform::ensure_dialog_class();
    // The window is always created hidden; with WS_VISIBLE it is shown after initialisation,
    // without it only the modal loop shows it on its first idle, so a modeless one stays hidden.
    m_show_on_idle = !(dialog->style & WS_VISIBLE);
    // Reset before the controls are made, so a BS_DEFPUSHBUTTON in this template can replace it.
    m_default_id = IDOK;
    RECT rect = platform::dialog_window_rect(*dialog, owner);
    if (!CreateEx(dialog->ex_style, platform::k_dialog_class, dialog->caption.c_str(),
            dialog->style & ~static_cast<DWORD>(WS_VISIBLE), rect.left, rect.top,
            rect.right - rect.left, rect.bottom - rect.top, owner, nullptr))
        return false;
    create_controls(*dialog);
    HWND self = m_hWnd;
    RECT before_init {};
    ::GetWindowRect(m_hWnd, &before_init);
    // wParam carries the first tab-stop control; a nonzero result asks for the default focus.
    LRESULT system_focus
        = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(m_first_tab_stop), 0);
    // OnInitDialog may destroy the window or leave another handle in m_hWnd; creation then counts
    // as failed.
    if (!::IsWindow(self) || m_hWnd != self)
        return false;
    if (m_modal && stayed_where_made(before_init))
        platform::center_window(m_hWnd);
    if (system_focus)
        ::SetFocus(m_first_tab_stop ? m_first_tab_stop : m_hWnd);
    // A modal dialog ended in OnInitDialog is not shown, because DoModal destroys it right away.
    bool ended = m_modal && !m_continue_modal;
    if ((dialog->style & WS_VISIBLE) && !ended)
        ShowWindow(SW_SHOWNORMAL);
    return true;
}

// A modal dialog still hidden and where it was before OnInitDialog did not place itself: the caller
// centres it over its owner, or over the work area without one.
bool CDialog::stayed_where_made(const RECT& made) const
{
    // Only the top-left corner is compared, so a dialog resized in place still counts as unmoved.
    RECT now {};
    return !IsWindowVisible() && ::GetWindowRect(m_hWnd, &now) && now.left == made.left
        && now.top == made.top;
}

void CDialog::create_controls(const platform::DialogTemplate& dialog)
{
    // Cleared first so the first WS_TABSTOP control made from this template takes the initial
    // focus.
    m_first_tab_stop = nullptr;
    for (const auto& item : dialog.items) {
        RECT rect { platform::dialog_units_to_pixels(item.x),
            platform::dialog_units_to_pixels(item.y),
            platform::dialog_units_to_pixels(item.x + item.cx),
            platform::dialog_units_to_pixels(item.y + item.cy) };
        HWND made = nullptr;
        if (platform::is_hosted_control(item.class_name)) {
            // A factory that fails or makes no window gives no control and no tab stop; the item
            // is skipped.
            auto control = platform::make_activex_control(*this, item, rect);
            if (control && control->m_hWnd) {
                made = control->m_hWnd;
                m_controls.push_back(std::move(control));
            }
        } else if (platform::same_text_ignoring_case(item.class_name, L"Button")) {
            auto button = std::make_unique<platform::DialogButton>();
            // Each default button overwrites the id, so the last BS_DEFPUSHBUTTON in template
            // order wins.
            if (button->create(*this, item, rect)) {
                made = button->m_hWnd;
                if (button->is_default())
                    m_default_id = item.id;
                m_controls.push_back(std::move(button));
            }
        } else {
            // Other class names become child windows that are not kept in m_controls; a failed
            // creation is skipped without notice.
            made = ::CreateWindowExW(0, item.class_name.c_str(), item.text.c_str(),
                item.style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, m_hWnd,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), nullptr, nullptr);
        }
        // Only a control actually made can take the first tab stop.
        if (made && !m_first_tab_stop && (item.style & WS_TABSTOP))
            m_first_tab_stop = made;
    }
}

void CDialog::run_modal_loop()
{
    MSG msg {};
    m_in_loop = true;
    while (m_continue_modal) {
        // Idle work runs before the next wait: the deferred show happens at most once, and
        // temporary windows are purged.
        if (platform::queue_is_idle()) {
            if (m_show_on_idle && m_hWnd && !IsWindowVisible())
                ShowWindow(SW_SHOWNORMAL);
            m_show_on_idle = false;
            platform::purge_temporary_windows();
        }
        if (!platform::pump_message(msg)) {
            // WM_QUIT ends every loop: pass it on to the loop outside this one.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
    }
    m_in_loop = false;
}

void CDialog::EndDialog(int nResult)
{
    if (m_modal) {
        // Only records the result; the window stays until DoModal destroys it after the loop ends.
        m_modal_result = nResult;
        m_continue_modal = false;
        // Wakes a loop that waits for messages when the call came from outside any message (a
        // thread message, so nothing is dropped when the dialog is gone by the time it arrives).
        if (m_in_loop)
            ::PostMessageW(nullptr, WM_NULL, 0, 0);
        return;
    }
    // A modeless dialog is only hidden; its window and controls remain until destroyed.
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Only key messages are considered; the rest go on to normal dispatch.
    if (!pMsg || !m_hWnd || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    // Keys aimed at windows outside this dialog are left alone, so nested dialogs each handle only
    // their own.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    return run_dialog_manager(pMsg) ? TRUE : FALSE;
}

// The keys of the dialog and its descendants: Enter and Esc become commands; every other key
// message is dispatched here, so nothing further up sees it.
bool CDialog::run_dialog_manager(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // Enter uses the current default id, which SetDefID may have changed since creation.
        UINT id = msg->wParam == VK_RETURN ? m_default_id : static_cast<UINT>(IDCANCEL);
        HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(id));
        // A disabled target swallows the key without sending a command.
        if (control && !::IsWindowEnabled(control))
            return true;
        // lParam is the control, or the dialog itself when the template has no control with that
        // id, so OnOK still runs for Enter without an OK button.
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
            reinterpret_cast<LPARAM>(control ? control : m_hWnd));
        return true;
    }
    ::TranslateMessage(msg);
    ::DispatchMessageW(msg);
    return true;
}
