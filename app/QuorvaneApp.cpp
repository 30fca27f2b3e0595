// The application object and its start-up and shut-down order.
#include "app/QuorvaneApp.h"

#include "app/QuorvaneDlg.h"
#include "platform/gdiplus/GdiPlus.h"

#include <clocale>

BEGIN_MESSAGE_MAP(CQuorvaneApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CQuorvaneApp theApp;

CQuorvaneApp::CQuorvaneApp()
    : CWinApp(nullptr)
{
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CQuorvaneApp::~CQuorvaneApp() = default;

BOOL CQuorvaneApp::InitInstance()
{
    Gdiplus::GdiplusStartupInput gdiplusStartupInput;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplusStartupInput, nullptr);

    // The locale name of the original platform; here it names no locale and changes nothing.
    setlocale(LC_ALL, "chs");

    INITCOMMONCONTROLSEX InitCtrls;
    InitCtrls.dwSize = sizeof(InitCtrls);
    InitCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&InitCtrls);

    CWinApp::InitInstance();
    AfxEnableControlContainer();

    CShellManager* pShellManager = new CShellManager;
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    // 应用程序向导生成的本地应用程序
    SetRegistryKey(L"\u5E94\u7528\u7A0B\u5E8F\u5411\u5BFC\u751F\u6210\u7684\u672C\u5730\u5E94"
                   L"\u7528\u7A0B\u5E8F");

    {
        CQuorvaneDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();

        delete pShellManager;
        pShellManager = nullptr;
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        // Leaving this block destroys the main window object, after GDI+ is down: nothing in its
        // destruction may draw.
        m_pMainWnd = nullptr;
    }
    return FALSE;
}
