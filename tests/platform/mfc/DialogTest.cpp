// Dialogs: modal loops and their nesting, the dialog manager's keys, close paths, showing on idle,
// modeless dialogs and template geometry.
#include "MfcTestSupport.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/GdiPlus.h"

#include <functional>

using mfc_test::MfcTest;

namespace {

constexpr UINT IDD_BOX = 100; // caption, modal frame, default push button IDOK
constexpr UINT IDD_MAIN = 102; // visible pop-up without controls
constexpr UINT IDD_SPLASH = 150; // hidden pop-up without controls
constexpr UINT IDD_SEVEN = 200; // default push button with id 7
// A private message id in the WM_USER range. It is posted during initialisation to see whether the
// dialog is visible when queued messages are handled.
constexpr UINT WM_CHECK = 0x805;

// One ordered trace shared by every dialog in a test. Tests compare it whole, so each entry and
// its position matter.
std::vector<std::string> g_log;

void note(const std::string& line)
{
    g_log.push_back(line);
}

// Logs each step of its life as its name plus the step. What it does on init, destroy and WM_CHECK
// comes from the hooks below.
class ScriptedDialog : public CDialogEx {
public:
    ScriptedDialog(std::string name, UINT id, CWnd* parent = nullptr)
        : CDialogEx(id, parent)
        , m_name(std::move(name))
    {
    }

    // When set, its return value becomes OnInitDialog's; when unset, OnInitDialog returns TRUE.
    std::function<BOOL(ScriptedDialog&)> on_init;
    std::function<void(ScriptedDialog&)> on_destroy;
    std::function<void(ScriptedDialog&)> on_check;

    BOOL OnInitDialog() override
    {
        CDialogEx::OnInitDialog();
        note(m_name + " init");
        return on_init ? on_init(*this) : TRUE;
    }
    // Public way for hooks to reach the protected OnCancel, so the cancel is logged like any other
    // close.
    void cancel() { OnCancel(); }

protected:
    void OnOK() override
    {
        note(m_name + " ok");
        CDialogEx::OnOK();
    }
    void OnCancel() override
    {
        note(m_name + " cancel");
        CDialogEx::OnCancel();
    }
    // The hook runs before the base handler, while the window still exists, so it can still ask
    // whether the window is visible.
    afx_msg void OnDestroy()
    {
        note(m_name + " destroy");
        if (on_destroy)
            on_destroy(*this);
        CDialogEx::OnDestroy();
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        note(m_name + " timer " + std::to_string(id));
        // Any timer, whatever its id, cancels the dialog.
        OnCancel();
    }
    afx_msg void OnSeven()
    {
        note(m_name + " seven");
        // Ends with 70 directly instead of going through OnOK, so the log shows "seven" and no
        // "ok".
        EndDialog(70);
    }
    afx_msg LRESULT OnCheck(WPARAM, LPARAM)
    {
        if (on_check)
            on_check(*this);
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    std::string m_name;
};

BEGIN_MESSAGE_MAP(ScriptedDialog, CDialogEx)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_BN_CLICKED(7, &ScriptedDialog::OnSeven)
ON_MESSAGE(WM_CHECK, &ScriptedDialog::OnCheck)
END_MESSAGE_MAP()

class TestApp : public CWinApp { };

class DialogTest : public MfcTest {
protected:
    void SetUp() override
    {
        MfcTest::SetUp();
        g_log.clear();
        platform::DialogTemplate box;
        box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        box.cx = 320;
        box.cy = 147;
        box.caption = L"About";
        box.items.push_back({ L"Button", IDOK, 203, 126, 50, 14,
            static_cast<DWORD>(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_VISIBLE), L"OK", {} });
        platform::register_dialog_template(IDD_BOX, box);

        platform::DialogTemplate main;
        main.style = WS_POPUP | WS_VISIBLE | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
        main.ex_style = WS_EX_APPWINDOW;
        main.cx = 302;
        main.cy = 179;
        platform::register_dialog_template(IDD_MAIN, main);

        platform::DialogTemplate splash;
        // No WS_VISIBLE, unlike IDD_MAIN, so the tests can compare a hidden template with a
        // visible one.
        splash.style = WS_POPUP | WS_SYSMENU;
        splash.cx = 309;
        splash.cy = 176;
        platform::register_dialog_template(IDD_SPLASH, splash);

        platform::DialogTemplate seven = box;
        // A copy of the box whose default button has id 7, so Enter reaches OnSeven instead of
        // OnOK.
        seven.items[0].id = 7;
        platform::register_dialog_template(IDD_SEVEN, seven);
    }

    void TearDown() override
    {
        for (UINT id : { IDD_BOX, IDD_MAIN, IDD_SPLASH, IDD_SEVEN })
            platform::unregister_dialog_template(id);
        MfcTest::TearDown();
    }

    // Queues a step for the dialog's own loop.
    void when_idle(std::function<void()> action)
    {
        // The step runs when the loop idles and returns true, which marks it done. A callback that
        // returns false, as in the nested-loop test, is kept for a later idle.
        desktop().on_idle([action = std::move(action)] {
            action();
            return true;
        });
    }
};

} // namespace

TEST_F(DialogTest, EnterAndEscapeEndTheLoopThroughTheDialogCommands)
{
    struct Case {
        UINT dialog;
        UINT key;
        INT_PTR result;
        const char* handler;
    };
    const Case cases[] = {
        { IDD_BOX, VK_RETURN, IDOK, "dlg ok" },
        { IDD_BOX, VK_ESCAPE, IDCANCEL, "dlg cancel" },
        { IDD_MAIN, VK_RETURN, IDOK, "dlg ok" },
        { IDD_MAIN, VK_ESCAPE, IDCANCEL, "dlg cancel" },
        { IDD_SEVEN, VK_RETURN, 70, "dlg seven" },
    };
    // Each case builds a fresh log and a fresh dialog on the stack. It expects the key to end the
    // loop through the handler named in the case.
    for (const auto& c : cases) {
        g_log.clear();
        ScriptedDialog dialog("dlg", c.dialog);
        when_idle([&] { desktop().key(c.key); });
        // IDD_MAIN has no buttons, yet Enter and Escape still end it with IDOK and IDCANCEL
        // through OnOK and OnCancel.
        EXPECT_EQ(dialog.DoModal(), c.result) << c.handler;
        EXPECT_EQ(g_log, (std::vector<std::string> { "dlg init", c.handler, "dlg destroy" }));
        // After DoModal returns, the object no longer has a window.
        EXPECT_EQ(dialog.m_hWnd, nullptr);
    }
}

TEST_F(DialogTest, EveryClosePathEndsWithCancel)
{
    const std::function<void(HWND)> paths[] = {
        [](HWND hwnd) { desktop().close_request(hwnd); },
        [](HWND) { desktop().alt_f4(); },
        [](HWND hwnd) { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); },
        [](HWND hwnd) { platform::choose_system_menu_item(hwnd, SC_CLOSE); },
    };
    for (const auto& close : paths) {
        g_log.clear();
        ScriptedDialog dialog("dlg", IDD_BOX);
        when_idle([&] { close(dialog.m_hWnd); });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Every path goes through OnCancel, so the result is IDCANCEL and "dlg ok" never appears.
        EXPECT_EQ(g_log, (std::vector<std::string> { "dlg init", "dlg cancel", "dlg destroy" }));
    }
}

TEST_F(DialogTest, TemplateGeometryIsTwoPixelsPerDialogUnit)
{
    ScriptedDialog dialog("dlg", IDD_BOX);
    CRect client, button;
    dialog.on_init = [&](ScriptedDialog& self) {
        self.GetClientRect(&client);
        CWnd* ok = self.GetDlgItem(IDOK);
        EXPECT_NE(ok, nullptr);
        if (ok) {
            ok->GetWindowRect(&button);
            self.ScreenToClient(&button);
        }
        self.EndDialog(IDOK);
        return TRUE;
    };
    dialog.DoModal();
    // At two pixels per dialog unit: 320 x 147 units give a 640 x 294 client. The button's 203,126
    // and 50 x 14 units give (406, 252)-(506, 280).
    EXPECT_EQ(client, CRect(0, 0, 640, 294));
    EXPECT_EQ(button, CRect(406, 252, 506, 280));
}

TEST_F(DialogTest, ClickingTheDefaultButtonEndsWithItsId)
{
    ScriptedDialog dialog("dlg", IDD_BOX);
    when_idle([&] {
        CRect button;
        dialog.GetDlgItem(IDOK)->GetWindowRect(&button);
        // GetWindowRect gives screen coordinates, which is the form click takes.
        desktop().click(button.CenterPoint());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(g_log, (std::vector<std::string> { "dlg init", "dlg ok", "dlg destroy" }));
}

TEST_F(DialogTest, EndDialogDuringInitialisationSkipsTheLoop)
{
    TestApp app;
    ScriptedDialog main("main", IDD_MAIN);
    app.m_pMainWnd = &main;
    bool ever_visible = false;
    // Cancels and returns FALSE from inside initialisation, before DoModal would enter its loop.
    main.on_init = [](ScriptedDialog& self) {
        self.cancel();
        return FALSE;
    };
    // IDD_MAIN is a WS_VISIBLE template, yet the visibility recorded at destruction is expected to
    // be false: the dialog was never shown.
    main.on_destroy = [&](ScriptedDialog& self) { ever_visible = self.IsWindowVisible() == TRUE; };
    bool step_ran = false;
    desktop().on_idle([&] {
        step_ran = true;
        return true;
    });
    EXPECT_EQ(main.DoModal(), IDCANCEL);
    EXPECT_EQ(g_log, (std::vector<std::string> { "main init", "main cancel", "main destroy" }));
    // The idle step never runs, because no loop ever idled.
    EXPECT_FALSE(step_ran);
    EXPECT_FALSE(ever_visible);
    EXPECT_TRUE(platform::dropped_messages().empty());
}

TEST_F(DialogTest, NestedModalLoopsDisableTheOwnerAndEndInOrder)
{
    TestApp app;
    ScriptedDialog main("main", IDD_MAIN);
    app.m_pMainWnd = &main;
    INT_PTR splash_result = 0;
    main.on_init = [&](ScriptedDialog& self) {
        // The splash lives on the stack of main's initialisation. Its DoModal runs to the end
        // before main's OnInitDialog returns.
        ScriptedDialog splash("splash", IDD_SPLASH);
        splash.on_init = [&](ScriptedDialog& inner) {
            // Logged from inside the splash: main, its owner, is disabled while the splash's loop
            // runs.
            note(std::string("owner enabled ") + (::IsWindowEnabled(self.m_hWnd) ? "yes" : "no"));
            EXPECT_EQ(::GetParent(inner.m_hWnd), self.m_hWnd);
            // After 5000 ms OnTimer cancels the splash; nothing else ends its loop.
            inner.SetTimer(1, 5000);
            return TRUE;
        };
        splash.on_destroy = [&](ScriptedDialog&) {
            note(std::string("owner enabled ") + (::IsWindowEnabled(self.m_hWnd) ? "yes" : "no"));
        };
        splash_result = splash.DoModal();
        note("splash returned");
        return TRUE;
    };
    desktop().on_idle([&] {
        // Zero until the splash's DoModal has returned. Until then the step waits, so Enter is
        // kept for main's own loop.
        if (splash_result == 0)
            return false; // the splash's loop idles first: wait for its timer
        desktop().key(VK_RETURN);
        return true;
    });
    auto start = desktop().now();
    EXPECT_EQ(main.DoModal(), IDOK);
    EXPECT_EQ(splash_result, IDCANCEL);
    // Only the 5000 ms timer could have ended the splash, so at least that much desktop time has
    // passed.
    EXPECT_GE(desktop().now() - start, 5000u);
    // The owner is enabled again by the time the splash's destroy hook runs, before the splash's
    // DoModal returns to main's initialisation.
    EXPECT_EQ(g_log,
        (std::vector<std::string> { "main init", "splash init", "owner enabled no",
            "splash timer 1", "splash cancel", "splash destroy", "owner enabled yes",
            "splash returned", "main ok", "main destroy" }));
}

TEST_F(DialogTest, HiddenTemplatesAreShownWhenTheLoopFirstIdles)
{
    struct Case {
        UINT dialog;
        bool visible_before_idle;
    };
    for (const Case c : { Case { IDD_SPLASH, false }, Case { IDD_MAIN, true } }) {
        g_log.clear();
        ScriptedDialog dialog("dlg", c.dialog);
        dialog.on_init = [](ScriptedDialog& self) {
            note(std::string("init visible ") + (self.IsWindowVisible() ? "yes" : "no"));
            // Queued during initialisation, so it is handled before the loop first idles; its
            // entry shows whether the window was visible at that point.
            self.PostMessage(WM_CHECK);
            return TRUE;
        };
        dialog.on_check = [](ScriptedDialog& self) {
            note(std::string("posted visible ") + (self.IsWindowVisible() ? "yes" : "no"));
        };
        when_idle([&] {
            note(std::string("idle visible ") + (dialog.IsWindowVisible() ? "yes" : "no"));
            dialog.EndDialog(IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // Both kinds are hidden during initialisation. A hidden template is still hidden when the
        // posted message arrives, and both are visible by the first idle.
        EXPECT_EQ(g_log,
            (std::vector<std::string> { "dlg init", "init visible no",
                c.visible_before_idle ? "posted visible yes" : "posted visible no",
                "idle visible yes", "dlg destroy" }));
    }
}

TEST_F(DialogTest, ModelessDialogIsCreatedHiddenAndEndDialogOnlyHidesIt)
{
    CWnd owner;
    ASSERT_TRUE(create_popup(owner));
    // Allocated with new and freed with delete at the end; the final check shows that delete also
    // destroys the window.
    auto* dialog = new ScriptedDialog("player", IDD_SPLASH);
    ASSERT_TRUE(dialog->Create(IDD_SPLASH, &owner));
    HWND hwnd = dialog->m_hWnd;
    // Modeless creation neither shows the hidden IDD_SPLASH template nor disables the owner.
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(::GetParent(hwnd), owner.m_hWnd);
    EXPECT_TRUE(owner.IsWindowEnabled());

    dialog->ShowWindow(SW_SHOW);
    // Command id 0 has no handler, so the dialog stays as it was.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0); // id 0: nothing
    EXPECT_TRUE(dialog->IsWindowVisible());
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(g_log, (std::vector<std::string> { "player init", "player cancel" }));

    delete dialog;
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(DialogTest, ModalDialogThatDoesNotPlaceItselfIsCentredOverItsOwner)
{
    // The box is 656 x 333 with its frame; the owner spans (300, 200)-(1500, 900).
    enum class Init { Nothing, Moves, Shows, ModelessNothing };
    struct Case {
        const char* name;
        Init init;
        bool owned;
        POINT expected;
    };
    // The owner is a frameless pop-up, so its client origin is (300, 200). The box's frame puts
    // its window 8 left of and 31 above its client, which also gives its size: 640 + 8 + 8 = 656
    // and 294 + 31 + 8 = 333.
    const POINT at_template { 300 - 8, 200 - 31 }; // client at the owner's client origin
    // Centred over the owner: (300 + (1200 - 656) / 2, 200 + (700 - 333) / 2) = (572, 383). A
    // dialog that moved or showed itself during initialisation, or a modeless one, stays where it
    // is.
    const Case cases[] = {
        { "hidden and unmoved: over the owner", Init::Nothing, true, { 572, 383 } },
        { "hidden and unmoved, no owner: over the work area", Init::Nothing, false, { 632, 353 } },
        { "moved itself during initialisation", Init::Moves, true, { 40, 30 } },
        { "shown during initialisation", Init::Shows, true, at_template },
        { "modeless", Init::ModelessNothing, true, at_template },
    };
    for (const Case& c : cases) {
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE,
            CRect(300, 200, 1500, 900), nullptr, 0));
        ScriptedDialog dialog("dlg", IDD_BOX, c.owned ? &owner : nullptr);
        dialog.on_init = [&](ScriptedDialog& self) {
            if (c.init == Init::Moves)
                self.SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            if (c.init == Init::Shows)
                self.ShowWindow(SW_SHOW);
            return TRUE;
        };
        CRect placed;
        // Modeless creation does not centre, so the rectangle is read straight after Create.
        if (c.init == Init::ModelessNothing) {
            ASSERT_TRUE(dialog.Create(IDD_BOX, &owner));
            dialog.GetWindowRect(&placed);
        } else {
            when_idle([&] {
                dialog.GetWindowRect(&placed);
                dialog.EndDialog(IDOK);
            });
            EXPECT_EQ(dialog.DoModal(), IDOK) << c.name;
        }
        EXPECT_EQ(placed.TopLeft(), CPoint(c.expected)) << c.name;
        EXPECT_EQ(placed.Size(), CSize(656, 333)) << c.name;
        dialog.DestroyWindow();
        owner.DestroyWindow();
    }
}

TEST_F(DialogTest, UnknownTemplateFailsAndLeavesTheOwnerEnabled)
{
    CWnd owner;
    ASSERT_TRUE(create_popup(owner));
    ScriptedDialog dialog("dlg", 999, &owner);
    // An unregistered template makes DoModal return -1 without leaving the owner disabled. Create
    // fails the same way, and no init ever runs.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(owner.IsWindowEnabled());
    ScriptedDialog modeless("dlg", 999);
    EXPECT_FALSE(modeless.Create(999, &owner));
    EXPECT_TRUE(g_log.empty());
}

namespace {

class SizeWatcher : public CDialogEx {
public:
    SizeWatcher()
        : CDialogEx(IDD_MAIN)
    {
    }
    BOOL OnInitDialog() override
    {
        CDialogEx::OnInitDialog();
        note("init");
        // Ends at once, so the log holds only what happened up to initialisation.
        EndDialog(IDOK);
        return TRUE;
    }

protected:
    afx_msg void OnSize(UINT, int cx, int cy)
    {
        note("size " + std::to_string(cx) + " " + std::to_string(cy));
        CDialogEx::OnSize(0, cx, cy);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SizeWatcher, CDialogEx)
ON_WM_SIZE()
END_MESSAGE_MAP()

} // namespace

TEST_F(DialogTest, MapHandlersSeeTheWindowsCreationBeforeInitialisation)
{
    SizeWatcher dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // WM_SIZE reaches the map handler while the window is being created, before OnInitDialog. So
    // the first entry is the template's 604 x 358 pixels, at two pixels per unit, and the last
    // entry is "init".
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log.front(), "size 604 358"); // 302 x 179 dialog units
    EXPECT_EQ(g_log.back(), "init");
}

TEST_F(DialogTest, DefaultButtonPaintsItsFrameAndCaption)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    // GDI+ stays started for the dialog's whole life and is shut down only after DoModal returns,
    // once the pixels have been captured.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    ScriptedDialog dialog("dlg", IDD_BOX);
    std::shared_ptr<platform::Surface> pixels;
    when_idle([&] {
        // Runs pending work first, so the button has painted before its window is captured.
        desktop().run_until_idle();
        pixels = desktop().capture_window(dialog.GetDlgItem(IDOK)->m_hWnd);
        dialog.EndDialog(IDOK);
    });
    dialog.DoModal();
    Gdiplus::GdiplusShutdown(token);
    ASSERT_TRUE(pixels);
    // 50 x 14 dialog units at two pixels each.
    ASSERT_EQ(pixels->width(), 100);
    ASSERT_EQ(pixels->height(), 28);
    // Masking with 0xFFFFFF drops the alpha byte before colours are compared.
    EXPECT_EQ(pixels->pixel(0, 0) & 0xFFFFFF, 0x005499u); // the default button's frame
    EXPECT_EQ(pixels->pixel(5, 5) & 0xFFFFFF, 0xE1E1E1u); // its face
    int dark = 0;
    for (int y = 0; y < pixels->height(); ++y) {
        for (int x = 0; x < pixels->width(); ++x)
            dark += (pixels->pixel(x, y) & 0xFF) < 0x60 ? 1 : 0;
    }
    EXPECT_GT(dark, 10); // the caption "OK"
}
