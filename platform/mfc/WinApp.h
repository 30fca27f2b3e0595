// CWinApp and the framework entry: the program's one application object (a global `theApp` of a
// class derived from CWinApp), InitInstance/Run/ExitInstance, and the start-up services that the
// class library offers and this platform only records.
// [X] AfxGetApp, AfxGetMainWnd, m_pMainWnd (the default owner of dialogs opened with no parent)
// [X] run_application: InitInstance, then Run (message loop until WM_QUIT) when it returned TRUE,
//     then ExitInstance, whose result is the exit code
// [X] recorded only: restart manager support, SetRegistryKey, CShellManager,
//     CMFCVisualManager::SetDefaultManager, AfxEnableControlContainer, InitCommonControlsEx
// [ ] document templates, profile and registry values, recent-file lists, idle processing hooks
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/Wnd.h"

#include <string>

#define AFX_RESTART_MANAGER_SUPPORT_RESTART 0x01
#define AFX_RESTART_MANAGER_SUPPORT_RECOVERY 0x02
#define AFX_RESTART_MANAGER_AUTOSAVE_AT_RESTART 0x04
#define AFX_RESTART_MANAGER_AUTOSAVE_AT_INTERVAL 0x08
#define AFX_RESTART_MANAGER_REOPEN_PREVIOUS_FILES 0x10
#define AFX_RESTART_MANAGER_RESTORE_AUTOSAVED_FILES 0x20

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)

public:
    // Becomes the application object (AfxGetApp) until it is destroyed; the one it replaced
    // (a test's object replacing the program's) comes back then.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The base registers for restart when m_dwRestartManagerSupportFlags asks for it; TRUE.
    virtual BOOL InitInstance();
    // Pumps messages (with the PreTranslateMessage walk) until WM_QUIT, then ExitInstance.
    virtual int Run();
    // The exit code: WM_QUIT's code when Run ended on it, else 0.
    virtual int ExitInstance();

    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;

    // The standard help command; there is no help file, so it does nothing.
    afx_msg void OnHelp();

    CWnd* m_pMainWnd { nullptr };
    DWORD m_dwRestartManagerSupportFlags { 0 };
    LPCTSTR m_pszAppName { nullptr };
    LPCTSTR m_pszRegistryKey { nullptr };
    HINSTANCE m_hInstance { nullptr };

protected:
    int m_exit_code { 0 };

    DECLARE_MESSAGE_MAP()

private:
    CWinApp* m_previous_app { nullptr };
    std::wstring m_app_name;
    std::wstring m_registry_key;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// The shell manager of the class library's visual controls: nothing to manage here.
class CShellManager {
public:
    CShellManager();
    ~CShellManager();
    CShellManager(const CShellManager&) = delete;
    CShellManager& operator=(const CShellManager&) = delete;
};

class CMFCVisualManager : public CObject {
    DECLARE_DYNAMIC(CMFCVisualManager)

public:
    // Records the look asked for; drawing does not change.
    static void SetDefaultManager(CRuntimeClass* pRTI);
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
    DECLARE_DYNAMIC(CMFCVisualManagerWindows)
};

namespace platform {

// What the start-up services were asked to do, for tests.
struct ApplicationRecord {
    bool restart_registered { false };
    std::wstring registry_key;
    std::string visual_manager; // run-time class name given to SetDefaultManager
    int live_shell_managers { 0 };
    int shell_managers_made { 0 };
    bool control_container_enabled { false };
    DWORD common_control_classes { 0 };
};
ApplicationRecord& application_record();
void reset_application_record();

// The framework's entry, called by main(): InitInstance of the application object; Run when it
// returned TRUE; then ExitInstance. Returns the exit code (-1 when there is no application object).
int run_application(int argc, char** argv);

} // namespace platform
