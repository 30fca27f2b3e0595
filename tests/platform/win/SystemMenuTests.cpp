// The system menu as a pop-up menu: the ways it opens (Alt+Space, the caption's icon, a right click
// on the caption), where, keyboard and mouse choice with greyed entries and separators skipped,
// dismissal, and the WM_SYSCOMMAND a chosen entry sends.
#include "WinTestSupport.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Windowing.h"

#include <functional>
#include <string>
#include <vector>

using namespace wintest;

namespace {

// Tests of the system menu of a popup window. Each test opens the menu by keyboard or mouse, then
// checks the visible PlatformPopupMenu window and the WM_SYSCOMMAND values its owner receives.
// make_window builds the window and appends a separator, an About entry and a greyed entry.
// with_menu queues idle steps, each of which waits until open_menu finds the visible menu, and
// then runs the opening action and pumps until idle. commands reduces each WM_SYSCOMMAND for the
// window to its command bits, so the first one recorded is the SC_KEYMENU or SC_MOUSEMENU that
// opened the menu.
constexpr DWORD k_captioned = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// The window's top-left corner is at screen point (100, 100); the clicks and menu corners below
// are screen coordinates.
constexpr RECT k_rect { 100, 100, 500, 400 };
// Both ids are multiples of 16, so masking with 0xFFF0 in commands leaves them intact: 0x10 &
// 0xFFF0 is still 0x10.
constexpr UINT_PTR k_about = 0x10;
constexpr UINT_PTR k_greyed = 0x20;

// Rows of the menu below, from its top-left corner: entries 24 pixels high, separators 9, from y 4.
//   Restore (greyed) 4, Move 28, Minimize (greyed without a minimize box) 52, separator 76,
//   Close 85, separator 109, About 118, Greyed 142; 170 in all.
constexpr int k_about_row = 130;
// Each row constant is its entry's top plus 12, the middle of a 24-pixel entry: About 118 + 12 =
// 130, Greyed 142 + 12 = 154 and Close 85 + 12 = 97.
constexpr int k_greyed_row = 154;
constexpr int k_close_row = 97;

class SystemMenu : public WinTest {
protected:
    HWND make_window(DWORD style = k_captioned)
    {
        HWND w = make_popup(k_rect, style);
        // With FALSE, GetSystemMenu returns the window's own menu, so the appended entries appear
        // when that menu opens.
        HMENU menu = GetSystemMenu(w, FALSE);
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, k_about, L"\u5173\u4E8E(&A)...");
        AppendMenuW(menu, MF_STRING | MF_GRAYED, k_greyed, L"&Greyed");
        // The window is made active before the log is cleared, so activation traffic is not
        // counted and the keyboard tests start with w active.
        SetActiveWindow(w);
        calls().clear();
        return w;
    }

    // The pop-up menu window while one is open.
    static HWND open_menu()
    {
        // The menu is found by its class name among the top-level windows; the first visible match
        // is returned, or null once the menu has closed.
        for (HWND hwnd : platform::top_level_windows()) {
            wchar_t name[64] {};
            GetClassNameW(hwnd, name, 64);
            if (std::wstring(name) == L"PlatformPopupMenu" && IsWindowVisible(hwnd))
                return hwnd;
        }
        return nullptr;
    }

    // Queues `steps` to run one by one while the menu is open, then takes `open`.
    void with_menu(std::function<void()> open, std::vector<std::function<void(HWND)>> steps)
    {
        for (auto& step : steps) {
            // Each step is captured by copy. The idle callback returns false while no menu is open
            // and true once the step has run; the steps are queued before open() so they can act
            // on the menu after it appears.
            desk().on_idle([step] {
                HWND menu = open_menu();
                if (!menu)
                    return false;
                step(menu);
                return true;
            });
        }
        open();
        desk().run_until_idle();
    }

    // Converts a point given relative to the menu's top-left corner into a screen point for mouse
    // calls.
    static POINT at(HWND hwnd, int x, int y)
    {
        RECT r {};
        GetWindowRect(hwnd, &r);
        return { r.left + x, r.top + y };
    }

    static std::vector<WPARAM> commands(HWND hwnd)
    {
        std::vector<WPARAM> out;
        for (auto const& call : calls_of(WM_SYSCOMMAND)) {
            if (call.hwnd == hwnd)
                out.push_back(call.wParam & 0xFFF0);
        }
        return out;
    }

    // The first modifier flag is Alt, so this sends Alt+Space.
    void alt_space() { desk().key(VK_SPACE, { true, false, false }); }
};

} // namespace

TEST_F(SystemMenu, OpensFromAltSpaceTheCaptionIconAndARightClickOnTheCaption)
{
    struct Way {
        const char* name;
        std::function<void()> open;
        POINT corner; // where the menu's top-left corner lands
    };
    const Way ways[] = {
        { "Alt+Space", [this] { alt_space(); }, { 110, 131 } },
        { "caption icon",
            [this] {
                desk().click({ 118, 115 });
            },
            { 110, 131 } },
        { "right click on the caption",
            [this] {
                // A right click puts the menu's corner at the click point itself, whereas
                // Alt+Space and the caption icon share one fixed corner.
                desk().click({ 250, 112 }, platform::TestDesktop::Button::Right);
            },
            { 250, 112 } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        HWND w = make_window();
        HWND seen = nullptr;
        with_menu(way.open, { [&](HWND menu) {
            seen = menu;
            EXPECT_EQ(GetWindow(menu, GW_OWNER), w);
            EXPECT_EQ(platform::top_level_windows().front(), menu) << "above its owner";
            EXPECT_EQ(GetActiveWindow(), w) << "the menu takes no activation";
            RECT r {};
            GetWindowRect(menu, &r);
            EXPECT_EQ(r.left, way.corner.x);
            EXPECT_EQ(r.top, way.corner.y);
            // The height of 170 matches the total given by the row layout.
            EXPECT_EQ(r.bottom - r.top, 170);
            desk().key(VK_ESCAPE);
        } });
        EXPECT_NE(seen, nullptr);
        // After Escape the menu window is destroyed, not just hidden, and no mouse capture is left
        // behind.
        EXPECT_FALSE(IsWindow(seen));
        EXPECT_EQ(GetCapture(), nullptr);
        // Escape adds no command, so only the command that opened the menu may appear.
        for (WPARAM command : commands(w))
            EXPECT_TRUE(command == SC_KEYMENU || command == SC_MOUSEMENU) << command;
        DestroyWindow(w);
    }
}

TEST_F(SystemMenu, AWindowWithoutACaptionOpensItAtItsCornerAndOneWithoutTheStyleNever)
{
    // A window that has WS_SYSMENU but no caption gets its menu at its own top-left corner.
    HWND plain = make_window(WS_POPUP | WS_VISIBLE | WS_SYSMENU);
    HWND seen = nullptr;
    with_menu([&] { alt_space(); }, { [&](HWND menu) {
        seen = menu;
        RECT r {};
        GetWindowRect(menu, &r);
        EXPECT_EQ(r.left, k_rect.left);
        EXPECT_EQ(r.top, k_rect.top);
        desk().key(VK_ESCAPE);
    } });
    EXPECT_NE(seen, nullptr);
    DestroyWindow(plain);

    // A window that has a caption but no WS_SYSMENU opens nothing, either from Alt+Space or from a
    // right click on the caption.
    HWND bare = make_popup(k_rect, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    SetActiveWindow(bare);
    alt_space();
    desk().click({ 250, 112 }, platform::TestDesktop::Button::Right);
    desk().run_until_idle();
    EXPECT_EQ(open_menu(), nullptr);
    EXPECT_EQ(desk().pending_steps(), 0u);
}

TEST_F(SystemMenu, KeysMoveOverSeparatorsAndGreyedEntriesAndEnterSendsTheCommand)
{
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        std::vector<WPARAM> sent; // WM_SYSCOMMAND after the one that opened the menu
    };
    // Traced on the layout: the first entry that can be chosen is Move, because Restore is greyed.
    // Down from Move passes the greyed Minimize and the separator to reach Close, and a second
    // Down reaches About. A third Down skips Greyed and wraps round to Move. Up from Move wraps to
    // About, and End also lands on About. 'G' names a greyed entry, so nothing is chosen until
    // Escape.
    const Case cases[] = {
        { "Enter on the first entry that can be chosen", { VK_RETURN }, { SC_MOVE } },
        { "Down over a greyed entry and a separator", { VK_DOWN, VK_RETURN }, { SC_CLOSE } },
        { "Down twice", { VK_DOWN, VK_DOWN, VK_RETURN }, { k_about } },
        { "Down round the end", { VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN }, { SC_MOVE } },
        { "Up round the start", { VK_UP, VK_RETURN }, { k_about } },
        { "End", { VK_END, VK_RETURN }, { k_about } },
        { "Home", { VK_DOWN, VK_HOME, VK_RETURN }, { SC_MOVE } },
        { "access key", { 'A' }, { k_about } },
        { "access key of a greyed entry", { 'G', VK_ESCAPE }, {} },
        { "Esc", { VK_ESCAPE }, {} },
        { "Alt", { VK_MENU }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = make_window();
        with_menu([&] { alt_space(); }, { [&](HWND) {
            for (UINT key : c.keys)
                desk().key(key);
        } });
        EXPECT_EQ(open_menu(), nullptr);
        // Alt+Space always logs SC_KEYMENU first, so each case's own commands follow it.
        std::vector<WPARAM> expected { SC_KEYMENU };
        expected.insert(expected.end(), c.sent.begin(), c.sent.end());
        EXPECT_EQ(commands(w), expected);
        DestroyWindow(w);
    }
}

TEST_F(SystemMenu, KeysHeldWhenItOpensAreNotAnswersOnlyAFreshAltClosesIt)
{
    using platform::KeyModifiers;
    struct Event {
        bool down;
        UINT key;
        bool alt;
    };
    struct Case {
        const char* name;
        std::vector<Event> events; // while the menu is open, Alt and Space still held
        bool stays_open;
        std::vector<WPARAM> sent; // WM_SYSCOMMAND after the one that opened the menu
    };
    const Case cases[] = {
        { "the held Alt reported pressed again", { { true, VK_MENU, true } }, true, {} },
        { "the held Alt released", { { false, VK_MENU, false } }, true, {} },
        { "the held Space repeating", { { true, VK_SPACE, true } }, true, {} },
        { "Alt released, then pressed afresh",
            { { false, VK_MENU, false }, { true, VK_MENU, true } }, false, {} },
        { "both released, then Up and Enter",
            { { false, VK_SPACE, true }, { false, VK_MENU, false }, { true, VK_UP, false },
                { true, VK_RETURN, false } },
            false, { k_about } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from desk().reset(), since the previous case ends with keys still
        // recorded as down.
        desk().reset();
        HWND w = make_window();
        bool still_open = false;
        with_menu(
            [&] {
                // Alt and Space are pressed but never released here, so the menu opens while both
                // are still held.
                desk().key_down(VK_MENU, { true, false, false });
                desk().key_down(VK_SPACE, { true, false, false });
            },
            { [&](HWND) {
                 for (const Event& e : c.events) {
                     KeyModifiers const alt { e.alt, false, false };
                     // Repeats and releases of the keys that opened the menu are not answers to
                     // it. Only an Alt pressed after its release closes the menu, and Up from Move
                     // wraps round to About.
                     e.down ? desk().key_down(e.key, alt) : desk().key_up(e.key, alt);
                 }
             },
                [&](HWND) {
                    // This step runs only if the menu is still open after the events; otherwise it
                    // waits and still_open stays false.
                    still_open = true;
                    desk().key(VK_ESCAPE);
                } });
        EXPECT_EQ(still_open, c.stays_open);
        EXPECT_EQ(open_menu(), nullptr);
        std::vector<WPARAM> expected { SC_KEYMENU };
        expected.insert(expected.end(), c.sent.begin(), c.sent.end());
        EXPECT_EQ(commands(w), expected);
    }
}

TEST_F(SystemMenu, TheMouseHighlightsAndChoosesEntriesButNotGreyedOnes)
{
    HWND w = make_window();
    std::uint32_t hot_about = 0, hot_greyed = 0, plain_about = 0;
    with_menu(
        [&] {
            desk().click({ 118, 115 });
        },
        { [&](HWND menu) {
             // The pixel is read before the pointer moves, to give an unhighlighted baseline for
             // the About row.
             plain_about = desk().screen_pixel(at(menu, 20, k_about_row));
             desk().mouse_move(at(menu, 20, k_about_row));
         },
            [&](HWND menu) {
                hot_about = desk().screen_pixel(at(menu, 20, k_about_row));
                desk().mouse_move(at(menu, 20, k_greyed_row));
            },
            [&](HWND menu) {
                hot_greyed = desk().screen_pixel(at(menu, 20, k_greyed_row));
                // Clicking the greyed entry leaves the menu open, so the next step can still run
                // and choose About.
                desk().click(at(menu, 20, k_greyed_row)); // greyed: nothing
            },
            [&](HWND menu) { desk().click(at(menu, 20, k_about_row)); } });
    EXPECT_NE(hot_about, plain_about) << "the entry under the pointer is highlighted";
    EXPECT_EQ(hot_greyed, plain_about) << "a greyed entry is not";
    // The caption icon click opens the menu with SC_MOUSEMENU, and the only entry chosen is About.
    EXPECT_EQ(commands(w), (std::vector<WPARAM> { SC_MOUSEMENU, k_about }));
}

TEST_F(SystemMenu, AClickOutsideClosesItAndReachesNoWindow)
{
    HWND w = make_window();
    HWND other = make_popup({ 800, 100, 1000, 300 });
    SetActiveWindow(w);
    calls().clear();
    // The press outside both closes the menu and is consumed, so the other window receives no
    // WM_LBUTTONDOWN and activation stays with w.
    with_menu([&] { alt_space(); }, { [&](HWND) { desk().click({ 900, 200 }); } });
    EXPECT_EQ(open_menu(), nullptr);
    EXPECT_EQ(commands(w), (std::vector<WPARAM> { SC_KEYMENU }));
    EXPECT_TRUE(messages_for(other, { WM_LBUTTONDOWN }).empty()) << "the press only closed it";
    EXPECT_EQ(GetActiveWindow(), w);
}

TEST_F(SystemMenu, ChoosingCloseClosesTheWindowThroughItsOwnHandler)
{
    HWND w = make_window();
    with_menu(
        [&] {
            desk().click({ 250, 112 }, platform::TestDesktop::Button::Right);
        },
        { [&](HWND menu) { desk().click(at(menu, 20, k_close_row)); } });
    EXPECT_EQ(commands(w), (std::vector<WPARAM> { SC_CLOSE }));
    // Once SC_CLOSE is handled, w no longer exists.
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(SystemMenu, AMessageBoxWithoutCancelGreysItsCloseEntryAndCloseBox)
{
    HWND w = make_window();
    int presses = 0;
    // This callback waits until the message box has a window, then checks that its last system
    // menu entry is a greyed SC_CLOSE. It then clicks near the box's top-right corner, where the
    // greyed close box is, and that click must not end the box.
    desk().on_idle([&] {
        auto log = platform::message_box_log();
        if (log.empty() || !log.back().window)
            return false;
        HWND box = log.back().window;
        auto items = platform::system_menu_items(box);
        if (items.empty()) {
            ADD_FAILURE() << "no system menu";
            return true;
        }
        EXPECT_EQ(items.back().id, static_cast<UINT_PTR>(SC_CLOSE));
        EXPECT_NE(items.back().flags & MF_GRAYED, 0u);
        RECT r {};
        GetWindowRect(box, &r);
        desk().click({ r.right - 20, r.top + 15 });
        ++presses;
        return true;
    });
    desk().on_idle([&] {
        // Pressing N answers the box, so MessageBoxW returns IDNO. The count of 1 shows that the
        // close-box click before it ran once and did not end the box.
        desk().key('N');
        return true;
    });
    EXPECT_EQ(MessageBoxW(w, L"?", L"Tovanel", MB_YESNO), IDNO);
    EXPECT_EQ(presses, 1);
}
