// The application object and framework entry, the recorded start-up services and CTime.
#include "MfcTestSupport.h"

#include <cstdlib>
#include <ctime>

using mfc_test::MfcTest;

namespace {

class StartUpApp : public CWinApp {
public:
    StartUpApp() { m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART; }
    bool keep_running { false };
    int exits { 0 };

    BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        AfxEnableControlContainer();
        CShellManager* shell = new CShellManager;
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
        SetRegistryKey(L"Local applications");
        delete shell;
        if (keep_running)
            ::PostQuitMessage(3);
        return keep_running ? TRUE : FALSE;
    }
    int ExitInstance() override
    {
        ++exits;
        return CWinApp::ExitInstance();
    }
};

} // namespace

TEST_F(MfcTest, RunApplicationCallsInitInstanceThenExitInstance)
{
    EXPECT_EQ(platform::run_application(0, nullptr), -1); // no application object yet
    {
        StartUpApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(platform::run_application(0, nullptr), 0);
        EXPECT_EQ(app.exits, 1);
        const auto& record = platform::application_record();
        EXPECT_TRUE(record.restart_registered);
        EXPECT_TRUE(record.control_container_enabled);
        EXPECT_EQ(record.visual_manager, "CMFCVisualManagerWindows");
        EXPECT_EQ(record.registry_key, L"Local applications");
        EXPECT_EQ(record.shell_managers_made, 1);
        EXPECT_EQ(record.live_shell_managers, 0);

        app.keep_running = true;
        EXPECT_EQ(platform::run_application(0, nullptr), 3); // Run until WM_QUIT(3)
        EXPECT_EQ(app.exits, 2);
        {
            StartUpApp replacement;
            EXPECT_EQ(AfxGetApp(), &replacement);
        }
        EXPECT_EQ(AfxGetApp(), &app);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

namespace {

class HelpApp : public CWinApp {
public:
    int helps { 0 };

protected:
    afx_msg void OnHelpAsked() { ++helps; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HelpApp, CWinApp)
ON_COMMAND(ID_HELP, &HelpApp::OnHelpAsked)
ON_COMMAND(ID_HELP + 1, &CWinApp::OnHelp)
END_MESSAGE_MAP()

} // namespace

TEST_F(MfcTest, CommandsAWindowDoesNotTakeGoOnToTheApplication)
{
    HelpApp app;
    CWnd wnd;
    ASSERT_TRUE(create_popup(wnd));
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
    wnd.SendMessage(
        WM_COMMAND, MAKEWPARAM(ID_HELP, BN_DOUBLECLICKED), 0); // a control's code: not routed
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP + 1, 0), 0); // the base's no-op
    EXPECT_EQ(app.helps, 1);
    EXPECT_TRUE(app.IsKindOf(RUNTIME_CLASS(CWinApp)));
    EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_FALSE(wnd.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_STREQ(RUNTIME_CLASS(CDialogEx)->m_pBaseClass->m_lpszClassName, "CDialog");
}

TEST_F(MfcTest, CommonControlsRecordTheClassesOfAWellFormedRecord)
{
    INITCOMMONCONTROLSEX good { sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES };
    INITCOMMONCONTROLSEX bad { 4, ICC_STANDARD_CLASSES };
    EXPECT_TRUE(InitCommonControlsEx(&good));
    EXPECT_FALSE(InitCommonControlsEx(&bad));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    EXPECT_EQ(platform::application_record().common_control_classes,
        static_cast<DWORD>(ICC_WIN95_CLASSES));
}

TEST_F(MfcTest, TimeFormatsThePlatformClockAsLocalTime)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(CTime(3723).Format(L"%H:%M:%S "), CString(L"01:02:03 "));
    EXPECT_EQ(CTime::GetCurrentTime().GetTime(), _time64(nullptr));
    EXPECT_EQ(CTime(0).Format(nullptr), CString(L""));
}
