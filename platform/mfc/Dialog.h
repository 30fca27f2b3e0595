// CDialog and CDialogEx: dialogs built from registered templates, run modally in a nested
// message loop or modeless in the running one, with the dialog manager's Enter and Esc keys.
// [X] DoModal: owner (parent, else the main window) disabled while the loop runs and enabled
//     again before the window is destroyed; WM_INITDIALOG -> OnInitDialog; a template without
//     WS_VISIBLE is shown when the loop first idles; EndDialog in OnInitDialog skips the loop;
//     the window is destroyed before DoModal returns; loops nest on the one queue; a dialog
//     still hidden and unmoved after OnInitDialog is centred over its owner (else the work area)
// [X] Create (modeless): created hidden unless the template has WS_VISIBLE; EndDialog hides it
// [X] dialog manager in PreTranslateMessage (keys of the dialog and its descendants): Enter ->
//     WM_COMMAND of the default button (else IDOK), Esc -> IDCANCEL; WM_CLOSE -> IDCANCEL;
//     IDOK -> OnOK -> EndDialog(IDOK), IDCANCEL -> OnCancel -> EndDialog(IDCANCEL)
// [X] GetDlgItem for template controls; hosted controls stay valid while the dialog lives
// [ ] tab and arrow navigation between controls, DDX/DDV, dialog fonts, help
#pragma once

#include "platform/mfc/ControlHost.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/Wnd.h"

#include <memory>
#include <vector>

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Destroys a window that still exists (with the base classes' handlers only).
    ~CDialog() override;

    // Runs the dialog modally; the EndDialog code, or -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    // Makes the modeless dialog; FALSE when the template is unknown or the window was not made.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Modal: ends the loop with nResult once the current message is handled. Modeless: hides.
    void EndDialog(int nResult);

    // Called for WM_INITDIALOG once the window and its controls exist. TRUE: the system sets the
    // focus (the first WS_TABSTOP control, else the dialog); FALSE: the dialog has set it.
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The id Enter activates: the template's default push button, else IDOK.
    UINT GetDefID() const { return m_default_id; }
    void SetDefID(UINT nID) { m_default_id = nID; }

protected:
    virtual void OnOK();
    virtual void OnCancel();
    void PostNcDestroy() override;

    UINT m_nIDHelp { 0 };
    CWnd* m_pParentWnd { nullptr };

    DECLARE_MESSAGE_MAP()

private:
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    HWND pick_owner() const;
    bool create_from_template(HWND owner);
    bool stayed_where_made(const RECT& made) const;
    void create_controls(const platform::DialogTemplate& dialog);
    void run_modal_loop();
    bool run_dialog_manager(MSG* msg);

    UINT m_template_id { 0 };
    UINT m_default_id { IDOK };
    bool m_modal { false };
    bool m_continue_modal { false };
    bool m_in_loop { false };
    bool m_show_on_idle { false };
    INT_PTR m_modal_result { -1 };
    HWND m_first_tab_stop { nullptr };
    std::vector<std::unique_ptr<CWnd>> m_controls;
};

class CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)

public:
    CDialogEx() = default;
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr)
        : CDialog(nIDTemplate, pParentWnd)
    {
    }
};

namespace platform {

// The default processing of dialog windows: WM_CLOSE becomes WM_COMMAND IDCANCEL; the rest is
// DefWindowProcW's.
LRESULT dialog_default_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The window procedure of the dialog window class.
LRESULT afx_dialog_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform
