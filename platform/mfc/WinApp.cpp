// The application object, the framework entry and the recorded start-up services.
#include "platform/mfc/WinApp.h"

#include "platform/gdi/Gdi.h"
#include "platform/kernel/Resource.h"
#include "platform/win/Windowing.h"

namespace {

// The current application object; each constructor pushes itself here and keeps the one it
// replaced in m_previous_app.
CWinApp* g_application = nullptr;

} // namespace

namespace platform {

ApplicationRecord& application_record()
{
    // Created on first use and shared by every caller; reset_application_record overwrites it with
    // defaults.
    static ApplicationRecord s_record;
    return s_record;
}

void reset_application_record()
{
    application_record() = ApplicationRecord {};
}

// A FALSE InitInstance skips the message loop but still runs ExitInstance, whose code (0 unless
// set) is returned.
int run_application(int, char**)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

} // namespace platform

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)
IMPLEMENT_DYNAMIC(CMFCVisualManager, CObject)
IMPLEMENT_DYNAMIC(CMFCVisualManagerWindows, CMFCVisualManager)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_app_name(lpszAppName ? lpszAppName : L"Application")
{
    // Points into m_app_name, so it stays valid as long as this object and that string are
    // unchanged.
    m_pszAppName = m_app_name.c_str();
    m_previous_app = g_application;
    g_application = this;
}

CWinApp::~CWinApp()
{
    // Only the object currently on top restores its predecessor; any other leaves the global as it
    // is.
    if (g_application == this)
        g_application = m_previous_app;
}

BOOL CWinApp::InitInstance()
{
    if (m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART)
        platform::application_record().restart_registered = true;
    return TRUE;
}

int CWinApp::Run()
{
    MSG msg {};
    for (;;) {
        // Before each wait, once the queue is empty, wrappers made by FromHandle for windows that
        // no longer exist are deleted.
        if (platform::queue_is_idle())
            platform::purge_temporary_windows();
        if (!platform::pump_message(msg))
            break;
    }
    // The loop ends only when pump_message sees WM_QUIT, whose wParam holds the PostQuitMessage
    // code.
    m_exit_code = static_cast<int>(msg.wParam);
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return m_exit_code;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    // A null key is stored as empty; m_pszRegistryKey points into m_registry_key the same way
    // m_pszAppName does.
    m_registry_key = lpszRegistryKey ? lpszRegistryKey : L"";
    m_pszRegistryKey = m_registry_key.c_str();
    platform::application_record().registry_key = m_registry_key;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(nIDResource));
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    return ::LoadIconW(m_hInstance, lpszResourceName);
}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const
{
    // A null instance selects system cursors such as IDC_ARROW, not the program's resources.
    return ::LoadCursorW(nullptr, lpszCursorName);
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return ::LoadCursorW(m_hInstance, MAKEINTRESOURCEW(nIDResource));
}

void CWinApp::OnHelp()
{
}

CWinApp* AfxGetApp()
{
    return g_application;
}

CWnd* AfxGetMainWnd()
{
    return g_application ? g_application->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    return g_application ? g_application->m_hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

CShellManager::CShellManager()
{
    auto& record = platform::application_record();
    // The live count falls again in the destructor; the made count only rises.
    ++record.live_shell_managers;
    ++record.shell_managers_made;
}

CShellManager::~CShellManager()
{
    --platform::application_record().live_shell_managers;
}

void CMFCVisualManager::SetDefaultManager(CRuntimeClass* pRTI)
{
    // Only the class name is kept; a null record is recorded as an empty name.
    platform::application_record().visual_manager = pRTI ? pRTI->m_lpszClassName : "";
}
