// Message maps: every handler family receives its message unpacked, commands and notifications
// route by (id, code), and a derived class's map is searched before its base's.
#include "MfcTestSupport.h"

#include <cstdio>

using mfc_test::MfcTest;

namespace {

constexpr UINT WM_PROBE = 0x800;

class Probe : public CWnd {
public:
    std::vector<std::string> log;
    HICON drag_icon { reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x1234)) };

    void note(const char* format, long long a = 0, long long b = 0, long long c = 0)
    {
        char line[128];
        std::snprintf(line, sizeof line, format, a, b, c);
        log.emplace_back(line);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCTW create)
    {
        note("create %lld %lld", m_hWnd != nullptr, create && create->cx == 200);
        return 0;
    }
    afx_msg void OnDestroy() { note("destroy"); }
    afx_msg void OnSize(UINT type, int cx, int cy) { note("size %lld %lld %lld", type, cx, cy); }
    afx_msg void OnMove(int x, int y) { note("move %lld %lld", x, y); }
    afx_msg void OnTimer(UINT_PTR id) { note("timer %lld", static_cast<long long>(id)); }
    afx_msg BOOL OnEraseBkgnd(CDC* dc)
    {
        note("erase %lld", dc != nullptr);
        return TRUE;
    }
    afx_msg void OnSysCommand(UINT id, LPARAM lParam) { note("syscommand %lld %lld", id, lParam); }
    afx_msg HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(drag_icon); }
    afx_msg void OnLButtonDown(UINT flags, CPoint p)
    {
        note("ldown %lld %lld %lld", flags, p.x, p.y);
    }
    afx_msg void OnLButtonUp(UINT flags, CPoint p) { note("lup %lld %lld %lld", flags, p.x, p.y); }
    afx_msg void OnLButtonDblClk(UINT flags, CPoint p)
    {
        note("ldbl %lld %lld %lld", flags, p.x, p.y);
    }
    afx_msg void OnRButtonDown(UINT flags, CPoint p)
    {
        note("rdown %lld %lld %lld", flags, p.x, p.y);
    }
    afx_msg void OnMouseMove(UINT flags, CPoint p)
    {
        note("move-mouse %lld %lld %lld", flags, p.x, p.y);
    }
    afx_msg void OnMouseLeave() { note("leave"); }
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint p)
    {
        note("wheel %lld %lld %lld", flags, delta, p.y);
        return TRUE;
    }
    afx_msg void OnMouseHWheel(UINT flags, short delta, CPoint p)
    {
        note("hwheel %lld %lld %lld", flags, delta, p.x);
    }
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        note("vscroll %lld %lld %lld", code, pos, bar != nullptr);
    }
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags)
    {
        note("key %lld %lld %lld", key, repeat, flags);
    }
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message)
    {
        note("cursor %lld %lld %lld", wnd == this, hit, message);
        return TRUE;
    }
    afx_msg LRESULT OnProbe(WPARAM w, LPARAM l)
    {
        note("probe %lld %lld", static_cast<long long>(w), l);
        return 77;
    }
    afx_msg void OnSeek(NMHDR* header, LRESULT* result)
    {
        auto* mouse = reinterpret_cast<NMMOUSE*>(header);
        note("seek %lld %lld", static_cast<long long>(mouse->dwItemData), header->code == NM_LDOWN);
        *result = 5;
    }
    afx_msg void OnClose() { note("close"); }
    afx_msg void OnCloseButton() { note("command 1010"); }
    afx_msg void OnMinimize() { note("clicked 1023"); }
    afx_msg void OnMinimizeTwice() { note("double 1023"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Probe, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_SYSCOMMAND()
ON_WM_QUERYDRAGICON()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEHWHEEL()
ON_WM_VSCROLL()
ON_WM_KEYDOWN()
ON_WM_SETCURSOR()
ON_WM_CLOSE()
ON_MESSAGE(WM_PROBE, &Probe::OnProbe)
ON_NOTIFY(NM_LDOWN, 1009, &Probe::OnSeek)
ON_COMMAND(1010, &Probe::OnCloseButton)
ON_BN_CLICKED(1023, &Probe::OnMinimize)
ON_BN_DOUBLECLICKED(1023, &Probe::OnMinimizeTwice)
END_MESSAGE_MAP()

LPARAM point(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

} // namespace

TEST_F(MfcTest, EveryHandlerFamilyGetsItsMessageUnpacked)
{
    Probe probe;
    ASSERT_TRUE(create_popup(probe));
    HWND self = probe.m_hWnd;
    ASSERT_FALSE(probe.log.empty());
    EXPECT_EQ(probe.log.front(), "create 1 1");

    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* expected;
    };
    const Case cases[] = {
        { WM_SIZE, SIZE_MINIMIZED, 0, "size 1 0 0" },
        { WM_SIZE, SIZE_RESTORED, point(1140, 732), "size 0 1140 732" },
        { WM_MOVE, 0, point(-5, 7), "move -5 7" },
        { WM_TIMER, 42, 0, "timer 42" },
        { WM_SYSCOMMAND, 0x13, 9, "syscommand 19 9" },
        { WM_LBUTTONDOWN, MK_LBUTTON, point(-3, 20), "ldown 1 -3 20" },
        { WM_LBUTTONUP, 0, point(4, 5), "lup 0 4 5" },
        { WM_LBUTTONDBLCLK, MK_LBUTTON, point(6, 7), "ldbl 1 6 7" },
        { WM_RBUTTONDOWN, MK_RBUTTON, point(8, 9), "rdown 2 8 9" },
        { WM_MOUSEMOVE, MK_SHIFT, point(10, 11), "move-mouse 4 10 11" },
        { WM_MOUSELEAVE, 0, 0, "leave" },
        { WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), point(100, 600),
            "wheel 8 -120 600" },
        { WM_MOUSEHWHEEL, MAKEWPARAM(0, 240), point(-1, 0), "hwheel 0 240 -1" },
        { WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0xFFFF), reinterpret_cast<LPARAM>(self),
            "vscroll 4 65535 0" },
        { WM_KEYDOWN, VK_LEFT, static_cast<LPARAM>(MAKELONG(1, 0x4B)), "key 37 1 75" },
        { WM_SETCURSOR, reinterpret_cast<WPARAM>(self), point(HTCLIENT, WM_MOUSEMOVE),
            "cursor 1 1 512" },
        { WM_CLOSE, 0, 0, "close" },
        { WM_PROBE, 3, -1, "probe 3 -1" },
        { WM_COMMAND, MAKEWPARAM(1010, 0), reinterpret_cast<LPARAM>(self), "command 1010" },
        { WM_COMMAND, MAKEWPARAM(1023, BN_CLICKED), reinterpret_cast<LPARAM>(self),
            "clicked 1023" },
        { WM_COMMAND, MAKEWPARAM(1023, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(self),
            "double 1023" },
    };
    for (const auto& c : cases) {
        probe.log.clear();
        ::SendMessageW(self, c.message, c.wParam, c.lParam);
        ASSERT_EQ(probe.log.size(), 1u) << c.expected;
        EXPECT_EQ(probe.log[0], c.expected);
    }
}

TEST_F(MfcTest, HandlersReturnTheirResultsThroughTheWindowProcedure)
{
    Probe probe;
    ASSERT_TRUE(create_popup(probe));
    HDC dc = ::GetDC(probe.m_hWnd);
    EXPECT_EQ(::SendMessageW(probe.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), TRUE);
    ::ReleaseDC(probe.m_hWnd, dc);
    EXPECT_EQ(::SendMessageW(probe.m_hWnd, WM_QUERYDRAGICON, 0, 0),
        reinterpret_cast<LRESULT>(probe.drag_icon));
    EXPECT_EQ(::SendMessageW(probe.m_hWnd, WM_PROBE, 0, 0), 77);
    EXPECT_EQ(::SendMessageW(probe.m_hWnd, WM_MOUSEWHEEL, 0, 0), TRUE);
}

TEST_F(MfcTest, NotificationsRouteByIdAndCode)
{
    Probe probe;
    ASSERT_TRUE(create_popup(probe));
    NMMOUSE record {};
    record.hdr.hwndFrom = probe.m_hWnd;
    record.hdr.idFrom = 1009;
    record.hdr.code = NM_LDOWN;
    record.dwItemData = 2640;

    probe.log.clear();
    EXPECT_EQ(::SendMessageW(probe.m_hWnd, WM_NOTIFY, 1009, reinterpret_cast<LPARAM>(&record)), 5);
    EXPECT_EQ(probe.log, std::vector<std::string> { "seek 2640 1" });

    record.hdr.idFrom = 1008; // another control
    probe.log.clear();
    ::SendMessageW(probe.m_hWnd, WM_NOTIFY, 1008, reinterpret_cast<LPARAM>(&record));
    record.hdr.idFrom = 1009;
    record.hdr.code = NM_LDOWN - 1; // another code
    ::SendMessageW(probe.m_hWnd, WM_NOTIFY, 1009, reinterpret_cast<LPARAM>(&record));
    ::SendMessageW(probe.m_hWnd, WM_NOTIFY, 1009, 0); // no record at all
    EXPECT_TRUE(probe.log.empty());
}

TEST_F(MfcTest, CommandsRouteByIdAndCodeOnly)
{
    Probe probe;
    ASSERT_TRUE(create_popup(probe));
    probe.log.clear();
    const WPARAM unrouted[] = {
        MAKEWPARAM(0, 0), // id 0 does nothing
        MAKEWPARAM(1010, BN_DOUBLECLICKED), // ON_COMMAND takes only code 0
        MAKEWPARAM(1011, BN_CLICKED),
    };
    for (WPARAM wParam : unrouted)
        ::SendMessageW(probe.m_hWnd, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(probe.m_hWnd));
    EXPECT_TRUE(probe.log.empty());
}

namespace {

// A base with its own map, and a class derived from it that adds and replaces entries.
class BaseWindow : public CWnd {
public:
    std::vector<std::string> log;

protected:
    afx_msg void OnTimer(UINT_PTR id) { log.push_back("base timer " + std::to_string(id)); }
    afx_msg void OnMove(int, int) { log.push_back("base move"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWindow, CWnd)
ON_WM_TIMER()
ON_WM_MOVE()
END_MESSAGE_MAP()

class DerivedWindow : public BaseWindow {
protected:
    afx_msg void OnMove(int x, int)
    {
        log.push_back("derived move " + std::to_string(x));
        BaseWindow::OnMove(x, 0);
    }
    afx_msg void OnSize(UINT, int cx, int) { log.push_back("derived size " + std::to_string(cx)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWindow, BaseWindow)
ON_WM_MOVE()
ON_WM_SIZE()
END_MESSAGE_MAP()

} // namespace

TEST_F(MfcTest, DerivedMapIsSearchedBeforeItsBase)
{
    DerivedWindow wnd;
    ASSERT_TRUE(create_popup(wnd));
    wnd.log.clear();
    ::SendMessageW(wnd.m_hWnd, WM_TIMER, 9, 0);
    ::SendMessageW(wnd.m_hWnd, WM_MOVE, 0, point(12, 0));
    ::SendMessageW(wnd.m_hWnd, WM_SIZE, 0, point(30, 40));
    EXPECT_EQ(wnd.log,
        (std::vector<std::string> {
            "base timer 9", "derived move 12", "base move", "derived size 30" }));
}
