// The frame of captioned windows: the default hit test, non-client mouse messages, the close and
// minimize boxes, caption drags (with Escape and disabled windows), moves from the keyboard and the
// caption's pixels.
#include "WinTestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Windowing.h"

#include <functional>
#include <memory>
#include <vector>

using namespace wintest;

namespace {

class NonClient : public WinTest { };

// The player dialog's frame: caption, system menu, minimize box, modal frame.
constexpr DWORD k_dialog_style
    = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;
// The client origin (108, 131) puts the client area 8 px right of and 31 px below the window's
// corner. Those 8 and 31 px are the offsets used again for WM_MOVE below.
constexpr RECT k_rect { 100, 100, 500, 400 }; // 400 x 300; client at (108, 131)

// Points of the k_rect window, from its top-left corner.
constexpr POINT k_caption { 150, 15 };
constexpr POINT k_close { 380, 15 }; // the close box spans x 359..399, y 1..29
constexpr POINT k_minimize { 330, 15 }; // the minimize box spans x 319..359
// Window point (58, 69) minus the client offset (8, 31) gives the client point (50, 38).
constexpr POINT k_client { 58, 69 }; // client point (50, 38)

POINT on_screen(POINT in_window)
{
    // Adds the window's corner (100, 100). For example, k_caption becomes (250, 115).
    return { k_rect.left + in_window.x, k_rect.top + in_window.y };
}

LPARAM screen_param(POINT p)
{
    // Packs each coordinate into 16 bits, as WM_NCHITTEST expects its screen point in lParam.
    return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

RECT window_rect(HWND hwnd)
{
    RECT r {};
    GetWindowRect(hwnd, &r);
    return r;
}

// Returns, in arrival order, only the listed mouse messages, both non-client and client, that the
// window received.
std::vector<UINT> non_client_messages(HWND hwnd)
{
    return messages_for(hwnd,
        { WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, WM_MOUSEMOVE,
            WM_LBUTTONDOWN, WM_LBUTTONUP });
}

std::vector<WPARAM> sys_commands(HWND hwnd)
{
    std::vector<WPARAM> out;
    for (auto const& call : calls_of(WM_SYSCOMMAND)) {
        if (call.hwnd == hwnd)
            out.push_back(call.wParam & 0xFFF0);
    }
    return out;
}

// Dark pixels (every channel below 0x60) of a capture inside a rectangle.
int dark_pixels(const platform::Surface& shot, RECT area)
{
    int dark = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            std::uint32_t const p = shot.pixel(x, y);
            bool const is_dark
                = ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
            dark += is_dark ? 1 : 0;
        }
    }
    return dark;
}

// Counts pixels with red above 0xA0 and green below 0x60. Blue is not looked at.
int reddish_pixels(const platform::Surface& shot, RECT area)
{
    int red = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            std::uint32_t const p = shot.pixel(x, y);
            red += ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x60 ? 1 : 0;
        }
    }
    return red;
}

TEST_F(NonClient, HitTestFollowsTheStyles)
{
    struct Case {
        const char* name;
        DWORD style;
        POINT point; // from the window's top-left corner
        LRESULT expected;
    };
    // Window height 300 makes row 300 the first row below the window, so that point is HTNOWHERE.
    // Row 0 still counts as caption. Without WS_SYSMENU there are no boxes, so the close-box point
    // is plain caption. A WS_BORDER frame is 1 px thick, so (1, 1) is already client.
    Case const cases[] = {
        { "client", k_dialog_style, k_client, HTCLIENT },
        { "caption", k_dialog_style, k_caption, HTCAPTION },
        { "caption's top edge", k_dialog_style, { 150, 0 }, HTCAPTION },
        { "close box", k_dialog_style, k_close, HTCLOSE },
        { "minimize box", k_dialog_style, k_minimize, HTMINBUTTON },
        { "left border", k_dialog_style, { 3, 150 }, HTBORDER },
        { "bottom border", k_dialog_style, { 200, 296 }, HTBORDER },
        { "right border below the boxes", k_dialog_style, { 396, 100 }, HTBORDER },
        { "left of the window", k_dialog_style, { -1, 15 }, HTNOWHERE },
        { "below the window", k_dialog_style, { 200, 300 }, HTNOWHERE },
        { "no system menu: no boxes", WS_POPUP | WS_VISIBLE | WS_CAPTION, k_close, HTCAPTION },
        { "no minimize box", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, k_minimize,
            HTCAPTION },
        { "close box without a minimize box", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
            k_close, HTCLOSE },
        { "modal frame alone has a caption", WS_POPUP | WS_VISIBLE | DS_MODALFRAME, k_caption,
            HTCAPTION },
        { "thin border", WS_POPUP | WS_VISIBLE | WS_BORDER, { 0, 150 }, HTBORDER },
        { "inside a thin border", WS_POPUP | WS_VISIBLE | WS_BORDER, { 1, 1 }, HTCLIENT },
        { "bare popup: all client", WS_POPUP | WS_VISIBLE, { 0, 0 }, HTCLIENT },
        { "bare popup where a caption would be", WS_POPUP | WS_VISIBLE, k_close, HTCLIENT },
    };
    for (auto const& c : cases) {
        // Each case starts from a reset desktop, so earlier windows cannot be hit.
        desk().reset();
        HWND w = make_popup(k_rect, c.style);
        EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, screen_param(on_screen(c.point))), c.expected)
            << c.name;
    }
}

TEST_F(NonClient, MouseOverTheFrameGivesNonClientMessagesWithScreenPoints)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    desk().run_until_idle();
    // Clearing here drops the messages from creation and the first pump, so only the input below
    // is checked.
    calls().clear();
    desk().mouse_move(on_screen(k_caption));
    // The second WM_NCMOUSEMOVE in the expected list comes from this click, which moves the
    // pointer onto the border before pressing there.
    desk().click(on_screen({ 3, 150 }));
    desk().click(on_screen(k_client));
    desk().run_until_idle();
    EXPECT_EQ(non_client_messages(w),
        (std::vector<UINT> { WM_NCMOUSEMOVE, WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP,
            WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP }));
    auto moves = calls_of(WM_NCMOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].wParam, static_cast<WPARAM>(HTCAPTION));
    // Non-client messages carry screen points: caption (150, 15) plus the corner (100, 100) gives
    // (250, 115).
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 250);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 115);
    auto downs = calls_of(WM_NCLBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(HTBORDER));
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 103);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 250);
    auto client_downs = calls_of(WM_LBUTTONDOWN);
    ASSERT_EQ(client_downs.size(), 1u);
    // Client messages carry client points: (50, 38), as worked out at k_client.
    EXPECT_EQ(GET_X_LPARAM(client_downs[0].lParam), 50);
    EXPECT_EQ(GET_Y_LPARAM(client_downs[0].lParam), 38);
    EXPECT_EQ(window_rect(w), k_rect); // a press on the border moves nothing
}

TEST_F(NonClient, CursorSetBeforeNonClientMessagesCarriesTheHitCode)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    desk().run_until_idle();
    calls().clear();
    desk().mouse_move(on_screen(k_close));
    desk().run_until_idle();
    // Moving onto the close box gives one WM_SETCURSOR. Its lParam holds the hit code in the low
    // word and the mouse message in the high word.
    auto cursors = calls_of(WM_SETCURSOR);
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors[0].hwnd, w);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(cursors[0].lParam)), HTCLOSE);
    EXPECT_EQ(HIWORD(static_cast<DWORD>(cursors[0].lParam)), WM_NCMOUSEMOVE);
}

TEST_F(NonClient, NonClientDoubleClicksNeedNoDoubleClickClass)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    desk().run_until_idle();
    calls().clear();
    // The second press arrives as WM_NCLBUTTONDBLCLK in place of a second WM_NCLBUTTONDOWN.
    desk().double_click(on_screen({ 3, 150 }));
    desk().run_until_idle();
    EXPECT_EQ(messages_for(w, { WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK }),
        (std::vector<UINT> { WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK }));
}

TEST_F(NonClient, CloseBoxClosesOnlyWhenPressedAndReleasedOnIt)
{
    struct Case {
        const char* name;
        POINT press;
        std::vector<POINT> moves;
        POINT release;
        bool closes;
    };
    // The box closes only when both the press and the release are on it. Wandering off and coming
    // back before the release still counts. A press on the minimize box does not minimize when it
    // is released on the close box.
    Case const cases[] = {
        { "click", k_close, {}, k_close, true },
        { "wander out and back", k_close, { k_caption, { 600, 600 } }, k_close, true },
        { "release on the caption", k_close, { k_caption }, k_caption, false },
        { "release on the client area", k_close, {}, k_client, false },
        { "release outside the window", k_close, {}, { 600, 600 }, false },
        { "press on the caption, release on the box", k_caption, {}, k_close, false },
        { "press on the minimize box, release on the close box", k_minimize, {}, k_close, false },
    };
    for (auto const& c : cases) {
        desk().reset();
        // Cleared before creation as well, so nothing from the previous case's window can match
        // this one.
        calls().clear();
        HWND w = make_popup(k_rect, k_dialog_style);
        desk().run_until_idle();
        calls().clear();
        desk().mouse_move(on_screen(c.press));
        desk().mouse_down(on_screen(c.press));
        for (POINT p : c.moves)
            desk().mouse_move(on_screen(p));
        desk().mouse_up(on_screen(c.release));
        desk().run_until_idle();
        EXPECT_EQ(IsWindow(w) == FALSE, c.closes) << c.name;
        if (c.closes) {
            // A close comes as exactly one SC_CLOSE and one WM_CLOSE.
            EXPECT_EQ(sys_commands(w), (std::vector<WPARAM> { SC_CLOSE })) << c.name;
            EXPECT_EQ(messages_for(w, { WM_CLOSE }).size(), 1u) << c.name;
        } else {
            EXPECT_TRUE(messages_for(w, { WM_CLOSE, WM_SIZE }).empty()) << c.name;
            EXPECT_FALSE(IsIconic(w)) << c.name;
        }
        // Mouse capture is released in every case, whether the window closed or not.
        EXPECT_FALSE(desk().backend().mouse_captured()) << c.name;
    }
}

TEST_F(NonClient, CloseBoxCanBeRefusedByTheWindow)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    // Answering 0 to WM_CLOSE keeps the window. std::nullopt leaves every other message as it was.
    set_handler(w, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CLOSE)
            return 0;
        return std::nullopt;
    });
    desk().run_until_idle();
    desk().click(on_screen(k_close));
    desk().run_until_idle();
    EXPECT_TRUE(IsWindow(w));
    // SC_CLOSE still arrives and sends WM_CLOSE. Only the window's answer stops the close.
    EXPECT_EQ(messages_for(w, { WM_SYSCOMMAND, WM_CLOSE }),
        (std::vector<UINT> { WM_SYSCOMMAND, WM_CLOSE }));
}

TEST_F(NonClient, MinimizeBoxMakesTheWindowIconic)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    desk().run_until_idle();
    calls().clear();
    desk().click(on_screen(k_minimize));
    desk().run_until_idle();
    EXPECT_TRUE(IsIconic(w));
    EXPECT_EQ(sys_commands(w), (std::vector<WPARAM> { SC_MINIMIZE }));
    auto sizes = calls_of(WM_SIZE);
    // One WM_SIZE with SIZE_MINIMIZED. The window is minimized, not destroyed.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(NonClient, CaptionDragMovesTheWindowByThePointersTravel)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    HWND popup = make_popup({ 520, 100, 620, 200 }, WS_POPUP | WS_VISIBLE, w);
    // The owner keeps its popup beside it, as the player keeps its owned windows.
    set_handler(w, [popup](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOVE) {
            RECT r = window_rect(h);
            SetWindowPos(popup, nullptr, r.right + 20, r.top, 0, 0,
                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return std::nullopt;
    });
    desk().run_until_idle();
    calls().clear();
    POINT const grab = on_screen(k_caption);
    desk().mouse_move(grab);
    desk().mouse_down(grab);
    // The drag passes through +30,+25 and +100,+80, and the release at +110,+75 sets the final
    // offset. The window ends at (210, 175, 610, 475), and the popup at x 610 + 20 = 630, 100 px
    // square.
    desk().mouse_move({ grab.x + 30, grab.y + 25 });
    desk().mouse_move({ grab.x + 100, grab.y + 80 });
    desk().mouse_up({ grab.x + 110, grab.y + 75 });
    desk().mouse_move({ 20, 20 }); // after the release the window stays put
    desk().run_until_idle();

    RECT expected = k_rect;
    OffsetRect(&expected, 110, 75);
    EXPECT_EQ(window_rect(w), expected);
    EXPECT_EQ(window_rect(popup), (RECT { 630, 175, 730, 275 }));
    auto moves = messages_for(w, { WM_MOVE });
    // Three positions are reached (two moves and the release), and three WM_MOVE messages are
    // expected.
    EXPECT_EQ(moves.size(), 3u);
    Call last_move {};
    for (auto const& call : calls_of(WM_MOVE)) {
        if (call.hwnd == w)
            last_move = call;
    }
    // WM_MOVE reports the client origin: 210 + 8 = 218 and 175 + 31 = 206.
    EXPECT_EQ(GET_X_LPARAM(last_move.lParam), expected.left + 8); // the client origin
    EXPECT_EQ(GET_Y_LPARAM(last_move.lParam), expected.top + 31);
    EXPECT_EQ(messages_for(w, { WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE }),
        (std::vector<UINT> { WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE }));
    // After the press, the pointer belongs to the move loop, so the window sees no further mouse
    // messages.
    EXPECT_EQ(non_client_messages(w), (std::vector<UINT> { WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN }));
    EXPECT_EQ(sys_commands(w), (std::vector<WPARAM> { SC_MOVE }));
    auto const surfaces = desk().backend().surfaces_topmost_first();
    bool moved_surface = false;
    // Some presented surface must sit at the window's new screen rectangle.
    for (auto id : surfaces) {
        if (auto const* record = desk().backend().surface(id))
            moved_surface = moved_surface || record->rect == expected;
    }
    EXPECT_TRUE(moved_surface);
    EXPECT_FALSE(desk().backend().mouse_captured());
}

TEST_F(NonClient, DraggedWindowIsPresentedWithItsLayeredPopupsWhereTheyAre)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    // The popup lies inside its owner's rectangle and has no WM_MOVE link to it, so it stays at
    // screen (300, 250) while the owner moves.
    HWND popup = make_popup({ 300, 250, 340, 290 }, WS_POPUP, w, WS_EX_LAYERED);
    set_handler(popup, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &ps.rcPaint, red);
        DeleteObject(red);
        EndPaint(h, &ps);
        return 0;
    });
    SetLayeredWindowAttributes(popup, 0, 255, LWA_ALPHA);
    ShowWindow(popup, SW_SHOWNA);
    desk().run_until_idle();
    POINT const grab = on_screen(k_caption);
    desk().mouse_down(grab);
    // The owner moves 50 px right, to x 150, so the popup is now at window x 300 - 150 = 150 and y
    // 250 - 100 = 150.
    desk().mouse_move({ grab.x + 50, grab.y });
    desk().mouse_up({ grab.x + 50, grab.y });
    desk().run_until_idle();
    auto const ids = desk().backend().surfaces_topmost_first();
    ASSERT_EQ(ids.size(), 1u); // the popup is blended into its owner's surface
    auto const* shown = desk().backend().surface(ids.front());
    ASSERT_TRUE(shown);
    // Row-major ARGB, one 32-bit value per pixel.
    auto shown_pixel = [&](int x, int y) { return shown->pixels[y * shown->width + x]; };
    EXPECT_EQ(shown_pixel(155, 155), 0xFFFF0000u); // the popup, now 150 px into the window
    // Before the drag, the popup sat at window x 200..240, so (220, 155) must no longer be red.
    EXPECT_NE(shown_pixel(220, 155), 0xFFFF0000u); // where it was inside the window before
}

TEST_F(NonClient, EscapeCancelsADragAndPutsTheWindowBack)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    desk().run_until_idle();
    calls().clear();
    POINT const grab = on_screen(k_caption);
    desk().mouse_down(grab);
    desk().mouse_move({ grab.x + 50, grab.y + 50 });
    // Escape puts the window back at once. The later move and release change nothing, and the key
    // never reaches the window as WM_KEYDOWN.
    desk().key(VK_ESCAPE);
    desk().mouse_move({ grab.x + 80, grab.y + 80 });
    desk().mouse_up({ grab.x + 80, grab.y + 80 });
    desk().run_until_idle();
    EXPECT_EQ(window_rect(w), k_rect);
    EXPECT_TRUE(calls_of(WM_KEYDOWN).empty());
    // The move loop still ends with a single WM_EXITSIZEMOVE.
    EXPECT_EQ(messages_for(w, { WM_EXITSIZEMOVE }).size(), 1u);
}

TEST_F(NonClient, MoveFromTheMenuRunsFromTheKeyboardAndThePointer)
{
    struct Case {
        const char* name;
        std::vector<UINT> held; // keys down when the move begins (the Enter that chose it)
        std::function<void()> input;
        POINT offset; // where the window ends, from where it began
    };
    POINT const p { 300, 300 };
    // Each arrow moves the window 8 px: Right, Right, Down gives (16, 8). The pointer adds its own
    // travel from p on top of what the arrows did: Left (-8) and then a pointer move of +10,+5
    // gives (2, 5). The Enter held when the move begins repeats once without ending it, so only
    // Down (0, 8) counts before the second Enter.
    const Case cases[] = {
        { "arrows, then Enter", {},
            [&] {
                for (UINT key : { VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN })
                    desk().key(key);
            },
            { 16, 8 } },
        { "the pointer as far as it moves, then a click", {},
            [&] {
                desk().mouse_move({ p.x + 30, p.y + 20 });
                desk().click({ p.x + 30, p.y + 20 });
            },
            { 30, 20 } },
        { "an arrow, then the pointer carries the window from there", {},
            [&] {
                desk().key(VK_LEFT);
                desk().mouse_move({ p.x + 10, p.y + 5 });
                desk().key(VK_RETURN);
            },
            { 2, 5 } },
        { "Escape puts it back", {},
            [&] {
                desk().key(VK_RIGHT);
                desk().mouse_move({ p.x + 40, p.y });
                desk().key(VK_ESCAPE);
            },
            { 0, 0 } },
        { "the held Enter repeating does not end it", { VK_RETURN },
            [&] {
                desk().key_down(VK_RETURN);
                desk().key_up(VK_RETURN);
                desk().key(VK_DOWN);
                desk().key(VK_RETURN);
            },
            { 0, 8 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk().reset();
        HWND w = make_popup(k_rect, k_dialog_style);
        // The pointer starts at p, so pointer travel in the cases is measured from p.
        desk().mouse_move(p); // the pointer rests over the window
        desk().run_until_idle();
        // Held keys go down and the calls are cleared before the move starts, so their own
        // messages are not counted.
        for (UINT key : c.held)
            desk().key_down(key);
        desk().run_until_idle();
        calls().clear();
        // Posted, not sent, so the move starts from the message loop inside run_until_idle.
        PostMessageW(w, WM_SYSCOMMAND, SC_MOVE, 0); // as the system menu's entry posts it
        desk().run_until_idle();
        c.input();
        desk().run_until_idle();
        RECT expected = k_rect;
        OffsetRect(&expected, c.offset.x, c.offset.y);
        EXPECT_EQ(window_rect(w), expected);
        // During the move, keys and pointer only move the window and reach it as no messages.
        EXPECT_TRUE(calls_of(WM_KEYDOWN).empty()) << "the keys only moved the window";
        EXPECT_TRUE(non_client_messages(w).empty()) << "and so did the pointer";
        EXPECT_EQ(messages_for(w, { WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE }),
            (std::vector<UINT> { WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE }));
        EXPECT_FALSE(desk().backend().mouse_captured());
        // Once the move loop has ended, Enter is again the window's, as exactly one WM_KEYDOWN.
        desk().key(VK_RETURN);
        desk().run_until_idle();
        EXPECT_EQ(messages_for(w, { WM_KEYDOWN }).size(), 1u) << "the next Enter is the window's";
    }
}

TEST_F(NonClient, MoveFromTheKeyboardNeedsAShownWindow)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    ShowWindow(w, SW_HIDE);
    desk().run_until_idle();
    // A hidden window starts no move loop. The Right press then leaves its rectangle unchanged and
    // sends no WM_ENTERSIZEMOVE.
    SendMessageW(w, WM_SYSCOMMAND, SC_MOVE, 0);
    desk().key(VK_RIGHT);
    desk().run_until_idle();
    EXPECT_EQ(window_rect(w), k_rect);
    EXPECT_TRUE(messages_for(w, { WM_ENTERSIZEMOVE }).empty());
}

TEST_F(NonClient, PointerEventsArrivingTogetherArePlacedBeforeTheWindowMoves)
{
    // A real display reports the pointer in the surface's pixels as they were when the pointer
    // moved; a drag must not count the window's own movement twice.
    HWND w = make_popup(k_rect, k_dialog_style);
    desk().run_until_idle();
    auto const surfaces = desk().backend().surfaces_topmost_first();
    ASSERT_EQ(surfaces.size(), 1u);
    auto surface_event = [&](platform::InputEvent::Kind kind, int x, int y) {
        platform::InputEvent event;
        event.kind = kind;
        event.surface = surfaces.front();
        event.x = x;
        event.y = y;
        // Moves carry no button, and presses and releases carry the left button.
        event.button = kind == platform::InputEvent::Kind::MouseMove
            ? platform::InputEvent::Button::None
            : platform::InputEvent::Button::Left;
        desk().backend().inject(event);
    };
    surface_event(platform::InputEvent::Kind::MouseDown, k_caption.x, k_caption.y);
    desk().run_until_idle();
    // The two moves and the release are queued together before any pump. Each must be read against
    // the surface position at the time it was reported. If the second move were read after the
    // window had already moved 10 px, the window would end at +30 instead of +20.
    surface_event(platform::InputEvent::Kind::MouseMove, k_caption.x + 10, k_caption.y);
    surface_event(platform::InputEvent::Kind::MouseMove, k_caption.x + 20, k_caption.y);
    surface_event(platform::InputEvent::Kind::MouseUp, k_caption.x + 20, k_caption.y);
    desk().run_until_idle();
    RECT expected = k_rect;
    OffsetRect(&expected, 20, 0);
    EXPECT_EQ(window_rect(w), expected);
}

TEST_F(NonClient, DisabledWindowsTakeNoNonClientInput)
{
    HWND owner = make_popup({ 0, 0, 90, 90 }, WS_POPUP | WS_VISIBLE);
    HWND w = make_popup(k_rect, k_dialog_style, owner);
    desk().run_until_idle();
    EnableWindow(w, FALSE); // as a modal dialog's owner is
    calls().clear();
    // Pressing, dragging and clicking both boxes on the disabled window must yield no messages, no
    // command and no change of state.
    POINT const grab = on_screen(k_caption);
    desk().mouse_down(grab);
    desk().mouse_move({ grab.x + 50, grab.y + 50 });
    desk().mouse_up({ grab.x + 50, grab.y + 50 });
    desk().click(on_screen(k_close));
    desk().click(on_screen(k_minimize));
    desk().run_until_idle();
    EXPECT_EQ(window_rect(w), k_rect);
    EXPECT_TRUE(non_client_messages(w).empty());
    EXPECT_TRUE(sys_commands(w).empty());
    EXPECT_TRUE(IsWindow(w));
    EXPECT_FALSE(IsIconic(w));
}

TEST_F(NonClient, DisablingTheWindowEndsADrag)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    desk().run_until_idle();
    POINT const grab = on_screen(k_caption);
    desk().mouse_down(grab);
    desk().mouse_move({ grab.x + 40, grab.y });
    desk().run_until_idle();
    // Disabling mid-drag ends the move. The window goes back to k_rect, even though it had already
    // moved 40 px, and the later move and release do nothing.
    EnableWindow(w, FALSE);
    desk().mouse_move({ grab.x + 90, grab.y });
    desk().mouse_up({ grab.x + 90, grab.y });
    desk().run_until_idle();
    EXPECT_EQ(window_rect(w), k_rect);
    EXPECT_FALSE(desk().backend().mouse_captured());
}

class CaptionPixels : public NonClient {
protected:
    std::shared_ptr<platform::Surface> shot(HWND hwnd)
    {
        // Pumps first, so that pending painting is done before the capture.
        desk().run_until_idle();
        return desk().capture_window(hwnd);
    }
    // The caption left of the boxes, in window pixels.
    static constexpr RECT k_title_band { 8, 4, 312, 28 };
    static constexpr RECT k_close_box { 359, 1, 399, 29 };
    static constexpr RECT k_minimize_box { 319, 1, 359, 29 };
};

TEST_F(CaptionPixels, CaptionShowsTheTitleAndTheBoxes)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    SetActiveWindow(w);
    auto blank = shot(w);
    ASSERT_TRUE(blank);
    // With no title, the band must hold no dark pixels. The titled shot then needs more than 40
    // dark pixels there.
    EXPECT_EQ(dark_pixels(*blank, k_title_band), 0);
    SetWindowTextW(w, L"Go lessons 围棋课堂");
    auto titled = shot(w);
    ASSERT_TRUE(titled);
    EXPECT_GT(dark_pixels(*titled, k_title_band), 40);
    EXPECT_GT(dark_pixels(*titled, k_close_box), 6); // the cross
    EXPECT_GT(dark_pixels(*titled, k_minimize_box), 4); // the bar
    // Without WS_SYSMENU there is no close box, so the same band in window pixels stays free of
    // dark pixels.
    HWND plain = make_popup({ 600, 100, 1000, 400 }, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    SetWindowTextW(plain, L"No boxes");
    auto without_boxes = shot(plain);
    ASSERT_TRUE(without_boxes);
    EXPECT_EQ(dark_pixels(*without_boxes, k_close_box), 0);
}

TEST_F(CaptionPixels, NewTextIsShownAtOnceAndLongTextStopsBeforeTheBoxes)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    SetActiveWindow(w);
    SetWindowTextW(w, L"One");
    auto before = shot(w);
    ASSERT_TRUE(before);
    auto const* presented
        = desk().backend().surface(desk().backend().surfaces_topmost_first().front());
    ASSERT_TRUE(presented);
    int const presents = presented->presents;
    SetWindowTextW(w,
        L"A much longer title that cannot fit in the caption of a small dialog "
        L"window, so it ends in an ellipsis");
    EXPECT_GT(presented->presents, presents); // shown without waiting for a pump
    // Captured without shot(), so this shows what was presented without a pump.
    auto after = desk().capture_window(w);
    ASSERT_TRUE(after);
    EXPECT_GT(dark_pixels(*after, k_title_band), dark_pixels(*before, k_title_band));
    // The columns 313..318 must stay free of dark pixels, while text still reaches into 250..312.
    // The long title therefore runs up to the gap before the boxes and stops there.
    RECT const gap { 313, 1, 319, 29 }; // between the title and the minimize box
    EXPECT_EQ(dark_pixels(*after, gap), 0);
    EXPECT_GT(dark_pixels(*after, { 250, 4, 313, 28 }), 0); // the text reaches the end
}

TEST_F(CaptionPixels, ActiveAndInactiveFramesLookDifferent)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    SetActiveWindow(w);
    auto active = shot(w);
    HWND other = make_popup({ 600, 100, 700, 200 }, WS_POPUP | WS_VISIBLE);
    SetActiveWindow(other);
    // One WM_NCACTIVATE when w becomes active and one when it loses activation to the other
    // window.
    EXPECT_EQ(messages_for(w, { WM_NCACTIVATE }).size(), 2u);
    auto inactive = shot(w);
    ASSERT_TRUE(active && inactive);
    // One caption point and one left-border point must differ in colour between the active and
    // inactive frames.
    EXPECT_NE(active->pixel(200, 15), inactive->pixel(200, 15));
    EXPECT_NE(active->pixel(0, 150), inactive->pixel(0, 150));
}

TEST_F(CaptionPixels, PressedCloseBoxIsDrawnPushedWhileThePointerIsOverIt)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    SetActiveWindow(w);
    desk().run_until_idle();
    desk().mouse_down(on_screen(k_close));
    // Taken while the button is held over the box, which is 40 x 28 = 1120 pixels. More than 500
    // of them must be reddish.
    auto pushed = shot(w);
    desk().mouse_move(on_screen(k_caption));
    // With the pointer moved onto the caption while the button is still down, the box is drawn
    // unpushed again.
    auto away = shot(w);
    // Released on the caption, so the window is not closed.
    desk().mouse_up(on_screen(k_caption));
    ASSERT_TRUE(pushed && away);
    EXPECT_GT(reddish_pixels(*pushed, k_close_box), 500);
    EXPECT_EQ(reddish_pixels(*away, k_close_box), 0);
}

TEST_F(CaptionPixels, ClientPaintingLeavesTheFrameAlone)
{
    HWND w = make_popup(k_rect, k_dialog_style);
    SetActiveWindow(w);
    SetWindowTextW(w, L"Frame");
    set_handler(w, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT client;
        GetClientRect(h, &client);
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(dc, &client, black);
        DeleteObject(black);
        EndPaint(h, &ps);
        return 0;
    });
    InvalidateRect(w, nullptr, TRUE);
    auto painted = shot(w);
    ASSERT_TRUE(painted);
    // Window pixel (200, 200) lies inside the client area. The mask ignores the alpha byte.
    EXPECT_EQ(painted->pixel(200, 200) & 0xFFFFFF, 0u);
    // The left border strip x 1..6 beside the client area must have no dark pixels from the
    // client's black fill.
    EXPECT_EQ(dark_pixels(*painted, { 1, 31, 7, 299 }), 0); // the left border
    // The short title ends before x 200, so this part of the caption stays free of dark pixels
    // unless client painting spilled into it.
    EXPECT_EQ(dark_pixels(*painted, { 200, 4, 312, 28 }), 0); // the caption right of the title
}

} // namespace
