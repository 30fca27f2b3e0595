// CWnd: binding to windows, WindowProc before the map, Default(), subclassing by others,
// destruction, the PreTranslateMessage walk and painting.
#include "MfcTestSupport.h"

using mfc_test::MfcTest;

namespace {

std::vector<std::string>* g_log = nullptr;

void note(const std::string& line)
{
    if (g_log)
        g_log->push_back(line);
}

// Escape is answered in WindowProc and never reaches the map; every other message goes on.
class Gatekeeper : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN) {
            note("windowproc " + std::to_string(wParam));
            if (wParam == VK_ESCAPE)
                return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

protected:
    afx_msg void OnKeyDown(UINT key, UINT, UINT) { note("map " + std::to_string(key)); }
    afx_msg void OnDestroy()
    {
        note("derived destroy");
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Gatekeeper, CWnd)
ON_WM_KEYDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

class LoggedTest : public MfcTest {
protected:
    void SetUp() override
    {
        MfcTest::SetUp();
        g_log = &log;
    }
    void TearDown() override
    {
        g_log = nullptr;
        MfcTest::TearDown();
    }
    std::vector<std::string> log;
};

} // namespace

TEST_F(LoggedTest, WindowProcSeesSentMessagesBeforeTheMap)
{
    Gatekeeper wnd;
    ASSERT_TRUE(create_popup(wnd));
    ::SendMessageW(wnd.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    ::SendMessageW(wnd.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(log, (std::vector<std::string> { "windowproc 27", "windowproc 13", "map 13" }));
}

namespace {

// A window class whose own procedure logs what reaches it, so Default() can be watched.
LRESULT logging_class_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER || message == WM_MOVE)
        note("class proc " + std::to_string(message) + " " + std::to_string(wParam));
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

class DefaultCaller : public CWnd {
protected:
    // Sends itself another message first: Default() must still replay the timer message.
    afx_msg void OnTimer(UINT_PTR id)
    {
        SendMessage(WM_MOVE, 77, 0);
        note("handler " + std::to_string(id));
        Default();
    }
    afx_msg void OnMove(int, int) { Default(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DefaultCaller, CWnd)
ON_WM_TIMER()
ON_WM_MOVE()
END_MESSAGE_MAP()

} // namespace

TEST_F(LoggedTest, DefaultReplaysTheMessageBeingDispatchedToTheOriginalProcedure)
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = &logging_class_proc;
    wc.lpszClassName = L"MfcTestLoggingClass";
    ::RegisterClassW(&wc);

    DefaultCaller wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, L"MfcTestLoggingClass", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    log.clear();
    ::SendMessageW(wnd.m_hWnd, WM_TIMER, 5, 0);
    EXPECT_EQ(
        log, (std::vector<std::string> { "class proc 3 77", "handler 5", "class proc 275 5" }));
}

namespace {

WNDPROC g_previous_proc = nullptr;

// Someone else's filter, installed with SetWindowLongW(GWL_WNDPROC) as a hosted control's
// owner does: it swallows right-button presses and forwards everything else.
LRESULT filter_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RBUTTONDOWN) {
        note("filter swallowed");
        return 0;
    }
    return ::CallWindowProcW(g_previous_proc, hwnd, message, wParam, lParam);
}

class Clickable : public CWnd {
protected:
    afx_msg void OnRButtonDown(UINT, CPoint) { note("map rdown"); }
    afx_msg void OnLButtonDown(UINT, CPoint) { note("map ldown"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Clickable, CWnd)
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

} // namespace

TEST_F(LoggedTest, SubclassingByAnotherProcedureKeepsTheMapWorking)
{
    Clickable wnd;
    ASSERT_TRUE(create_popup(wnd));
    g_previous_proc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongW(wnd.m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&filter_proc)));
    ASSERT_NE(g_previous_proc, nullptr);
    ::SendMessageW(wnd.m_hWnd, WM_RBUTTONDOWN, 0, 0);
    ::SendMessageW(wnd.m_hWnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string> { "filter swallowed", "map ldown" }));
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
}

namespace {

class Tracked : public CWnd {
public:
    bool post_nc_destroy { false };
    void PostNcDestroy() override { post_nc_destroy = (m_hWnd == nullptr); }
};

} // namespace

TEST_F(LoggedTest, HandleIsBoundFromCreationUntilTheLastMessage)
{
    Tracked wnd;
    HWND* stable = &wnd.m_hWnd; // kept before the window exists, as items do
    EXPECT_EQ(*stable, nullptr);
    ASSERT_TRUE(create_popup(wnd));
    HWND hwnd = *stable;
    ASSERT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandle(hwnd), &wnd);
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(*stable, nullptr);
    EXPECT_TRUE(wnd.post_nc_destroy);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(LoggedTest, DeletingALiveWindowObjectDestroysItsWindowWithoutDerivedHandlers)
{
    auto* wnd = new Gatekeeper;
    ASSERT_TRUE(create_popup(*wnd));
    HWND hwnd = wnd->m_hWnd;
    delete wnd;
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    EXPECT_TRUE(log.empty()); // Gatekeeper::OnDestroy did not run

    Gatekeeper destroyed_first;
    ASSERT_TRUE(create_popup(destroyed_first));
    destroyed_first.DestroyWindow();
    EXPECT_EQ(log, std::vector<std::string> { "derived destroy" });
}

TEST_F(MfcTest, ForeignWindowsGetTemporaryWrappersThatNeverDestroyThem)
{
    HWND foreign = ::CreateWindowExW(0, AfxRegisterWndClass(0), L"foreign", WS_POPUP, 0, 0, 10, 10,
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(::IsWindow(foreign));
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    CWnd* wrapper = CWnd::FromHandle(foreign);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->m_hWnd, foreign);
    EXPECT_EQ(CWnd::FromHandle(foreign), wrapper);
    platform::purge_temporary_windows();
    EXPECT_TRUE(::IsWindow(foreign));
    ::DestroyWindow(foreign);
    platform::purge_temporary_windows();
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
}

namespace {

// A window that logs the keys offered to its PreTranslateMessage and can swallow them.
class KeyWatcher : public CWnd {
public:
    explicit KeyWatcher(std::string name)
        : m_name(std::move(name))
    {
    }
    bool swallow { false };

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN)
            return FALSE;
        note(m_name + " pre " + std::to_string(msg->wParam));
        return swallow ? TRUE : FALSE;
    }

protected:
    afx_msg void OnKeyDown(UINT key, UINT, UINT) { note(m_name + " key " + std::to_string(key)); }
    DECLARE_MESSAGE_MAP()

private:
    std::string m_name;
};

BEGIN_MESSAGE_MAP(KeyWatcher, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class TestApp : public CWinApp { };

} // namespace

TEST_F(LoggedTest, PreTranslateWalksFromTheTargetUpToTheMainWindow)
{
    TestApp app;
    KeyWatcher owner("owner"), main("main"), child("child");
    ASSERT_TRUE(create_popup(owner));
    ASSERT_TRUE(create_popup(main, &owner));
    ASSERT_TRUE(child.Create(nullptr, L"", WS_VISIBLE, CRect(0, 0, 50, 50), &main, 7));
    app.m_pMainWnd = &main;

    ::PostMessageW(child.m_hWnd, WM_KEYDOWN, VK_LEFT, 0);
    pump();
    EXPECT_EQ(log, (std::vector<std::string> { "child pre 37", "main pre 37", "child key 37" }));

    log.clear();
    main.swallow = true;
    ::PostMessageW(child.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    pump();
    EXPECT_EQ(log, (std::vector<std::string> { "child pre 13", "main pre 13" }));

    log.clear();
    child.swallow = true;
    ::PostMessageW(child.m_hWnd, WM_KEYDOWN, VK_UP, 0);
    pump();
    EXPECT_EQ(log, (std::vector<std::string> { "child pre 38" }));
}

TEST_F(LoggedTest, KeysReachTheFocusWindowThroughTheWalk)
{
    TestApp app;
    KeyWatcher main("main"), child("child");
    ASSERT_TRUE(create_popup(main));
    ASSERT_TRUE(child.Create(nullptr, L"", WS_VISIBLE, CRect(0, 0, 50, 50), &main, 7));
    app.m_pMainWnd = &main;
    child.SetFocus();
    desktop().key_down(VK_DOWN);
    pump();
    EXPECT_EQ(log, (std::vector<std::string> { "child pre 40", "main pre 40", "child key 40" }));

    // The test desktop's own pumping offers the same walk, so injected keys meet the same hooks.
    log.clear();
    desktop().key_down(VK_UP);
    desktop().advance(10);
    EXPECT_EQ(log, (std::vector<std::string> { "child pre 38", "main pre 38", "child key 38" }));
}

namespace {

class Painter : public CWnd {
public:
    RECT painted {};
    int paints { 0 };

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        painted = dc.m_ps.rcPaint;
        ++paints;
        dc.FillSolidRect(&dc.m_ps.rcPaint, RGB(255, 0, 0));
    }
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Painter, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

} // namespace

TEST_F(MfcTest, PaintDCCoversTheUpdateRegionAndValidatesIt)
{
    Painter wnd;
    ASSERT_TRUE(create_popup(wnd));
    desktop().run_until_idle();
    wnd.paints = 0;
    CRect band(10, 20, 30, 40);
    wnd.InvalidateRect(&band, TRUE);
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, 1);
    EXPECT_EQ(CRect(wnd.painted), band);
    RECT still {};
    EXPECT_FALSE(::GetUpdateRect(wnd.m_hWnd, &still, FALSE));
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, 1);
}

TEST_F(MfcTest, CenterWindowUsesTheWorkAreaUnlessTheOwnerIsVisible)
{
    desktop().set_work_area({ 0, 0, 1000, 800 });
    CWnd owner, popup;
    ASSERT_TRUE(owner.CreateEx(
        0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(600, 500, 1000, 800), nullptr, 0));
    ASSERT_TRUE(
        popup.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 200, 100), &owner, 0));

    popup.CenterWindow();
    CRect rect;
    popup.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(400, 350, 600, 450));

    owner.ShowWindow(SW_SHOWNA);
    popup.CenterWindow();
    popup.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(700, 600, 900, 700));
}

TEST_F(MfcTest, SystemMenuEntriesAppendThroughCMenu)
{
    CWnd wnd;
    ASSERT_TRUE(create_popup(wnd));
    CMenu* menu = wnd.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CMenu::FromHandle(menu->GetSafeHmenu()), menu);
    EXPECT_TRUE(menu->AppendMenu(MF_SEPARATOR));
    EXPECT_TRUE(menu->AppendMenu(MF_STRING, 0x10, L"About..."));
    auto items = platform::system_menu_items(wnd.m_hWnd);
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items.back().id, 0x10u);
    EXPECT_EQ(items.back().text, L"About...");
    EXPECT_EQ(items[items.size() - 2].flags & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
}
