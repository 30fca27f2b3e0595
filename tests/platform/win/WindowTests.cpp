// Windows: creation and destruction order, handles, subclassing, styles and non-client margins,
// parent and owner, showing and minimizing, placement, z-order and the system menu.
#include "WinTestSupport.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Windowing.h"

using namespace wintest;

namespace {

// Each test starts from a reset desktop and empty recordings, set up by the WinTest fixture.
class Windows : public WinTest { };

TEST_F(Windows, CreationSendsNcCreateCreateSizeMoveWithTheCreateParameter)
{
    int marker = 0;
    void* seen = nullptr;
    // Installed before creation because WM_CREATE is sent inside CreateWindowExW, before w exists
    // to pass to set_handler.
    set_next_handler([&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_CREATE)
            seen = reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams;
        return std::nullopt;
    });
    HWND w = CreateWindowExW(
        0, plain_class(), L"T", WS_POPUP, 10, 20, 300, 200, nullptr, nullptr, nullptr, &marker);
    ASSERT_TRUE(w);
    EXPECT_EQ(seen, &marker);
    EXPECT_EQ(messages_for(w, { WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE }),
        (std::vector<UINT> { WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE }));
    auto sizes = calls_of(WM_SIZE);
    // A bare WS_POPUP has no frame, so the client size equals the window size: width 300 in the
    // low word, height 200 in the high word.
    EXPECT_EQ(sizes.back().lParam, MAKELPARAM(300, 200));
}

TEST_F(Windows, CreateReturningMinusOneFailsTheCreation)
{
    set_next_handler([](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE)
            return -1;
        return std::nullopt;
    });
    // Returning -1 from WM_CREATE makes CreateWindowExW return null, and no half-built top-level
    // window is left behind.
    EXPECT_EQ(make_popup({ 0, 0, 10, 10 }), nullptr);
    EXPECT_EQ(platform::top_level_windows().size(), 0u);
}

TEST_F(Windows, DestroyTakesOwnedPopupsFirstThenTheWindowThenItsChildren)
{
    HWND main = make_popup({ 0, 0, 400, 300 });
    HWND child = make_child(main, { 0, 0, 50, 50 }, 1009);
    HWND grandchild = make_child(child, { 0, 0, 10, 10 });
    // The owner is given as the child, but ownership goes to its top-level window, so destroying
    // main also takes the popup.
    HWND popup = make_popup({ 10, 10, 40, 40 }, WS_POPUP | WS_VISIBLE, child);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), main); // owner is the child's top-level ancestor
    // Drops the creation messages so only the destruction is left in the recording.
    calls().clear();
    ASSERT_TRUE(DestroyWindow(main));
    std::vector<std::pair<HWND, UINT>> order;
    for (auto const& call : calls()) {
        if (call.message == WM_DESTROY || call.message == WM_NCDESTROY)
            order.emplace_back(call.hwnd, call.message);
    }
    // Owned popups go completely first; then WM_DESTROY runs from the parent down to its children
    // while WM_NCDESTROY runs from the deepest child back up.
    std::vector<std::pair<HWND, UINT>> expected { { popup, WM_DESTROY }, { popup, WM_NCDESTROY },
        { main, WM_DESTROY }, { child, WM_DESTROY }, { grandchild, WM_DESTROY },
        { grandchild, WM_NCDESTROY }, { child, WM_NCDESTROY }, { main, WM_NCDESTROY } };
    EXPECT_EQ(order, expected);
    for (HWND h : { main, child, grandchild, popup })
        EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, WindowStaysValidDuringItsDestroyMessagesAndHandlesAreNeverReused)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    bool valid_in_destroy = false;
    set_handler(w, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY)
            valid_in_destroy = IsWindow(h);
        return std::nullopt;
    });
    DestroyWindow(w);
    EXPECT_TRUE(valid_in_destroy);
    // The stale handle is refused, and none of the 20 new windows below may get the old value
    // back.
    EXPECT_FALSE(DestroyWindow(w));
    for (int i = 0; i < 20; ++i) {
        HWND again = make_popup({ 0, 0, 10, 10 });
        EXPECT_NE(again, w);
        DestroyWindow(again);
    }
}

// Globals because filter_proc must be a plain function pointer and cannot capture test state.
LRESULT g_filter_calls = 0;
WNDPROC g_old_proc = nullptr;

LRESULT filter_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_APP + 5) {
        ++g_filter_calls;
        return 0; // swallowed
    }
    // Forwarding to the previous procedure, test_proc, is what records WM_APP + 6 in calls().
    return CallWindowProcW(g_old_proc, h, m, wp, lp);
}

TEST_F(Windows, SubclassingReturnsTheOldProcedureAndSeesMessagesFirst)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    WNDPROC const original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC));
    g_filter_calls = 0;
    // Installing returns the procedure that was there, which must equal what GWLP_WNDPROC read
    // just before.
    g_old_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&filter_proc)));
    EXPECT_EQ(g_old_proc, original);
    SendMessageW(w, WM_APP + 5, 0, 0);
    SendMessageW(w, WM_APP + 6, 0, 0);
    EXPECT_EQ(g_filter_calls, 1);
    EXPECT_TRUE(calls_of(WM_APP + 5).empty()); // the filter swallowed it
    EXPECT_EQ(calls_of(WM_APP + 6).size(), 1u); // forwarded to the original procedure
}

TEST_F(Windows, NonClientMarginsFollowTheStyles)
{
    struct Case {
        DWORD style;
        DWORD ex_style;
        SIZE client;
    };
    // Each window is 400 x 300. A caption or modal frame costs 16 pixels in width and 39 in
    // height; with the client origin at (8, 31), as the move test shows, that leaves 8 on the
    // right and 8 below.
    Case const cases[] = {
        { WS_POPUP, 0, { 400, 300 } },
        { WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, { 384, 261 } },
        { WS_POPUP | DS_MODALFRAME, 0, { 384, 261 } },
        { WS_POPUP, WS_EX_DLGMODALFRAME, { 384, 261 } },
        { WS_OVERLAPPED | WS_CAPTION, 0, { 384, 261 } },
    };
    for (auto const& c : cases) {
        HWND w = make_popup({ 100, 100, 500, 400 }, c.style, nullptr, c.ex_style);
        RECT client {};
        GetClientRect(w, &client);
        // The styles are printed in hex when a case fails, to tell the cases apart.
        EXPECT_EQ(client.right, c.client.cx) << std::hex << c.style << " " << c.ex_style;
        EXPECT_EQ(client.bottom, c.client.cy) << std::hex << c.style << " " << c.ex_style;
        DestroyWindow(w);
    }
}

TEST_F(Windows, StyleChangesApplyAtTheNextMove)
{
    HWND w = make_popup({ 0, 0, 1332, 1040 }, WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    RECT client {};
    GetClientRect(w, &client);
    // 1332 minus the 16 pixels of side frame.
    EXPECT_EQ(client.right, 1316);
    LONG_PTR style = GetWindowLongW(w, GWL_STYLE);
    SetWindowLongW(w, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION | DS_MODALFRAME));
    GetClientRect(w, &client);
    // Changing GWL_STYLE alone does not recompute the margins.
    EXPECT_EQ(client.right, 1316); // not yet
    // The move applies the frameless style, so the whole 1920 x 1080 window is client area
    // starting at the screen origin.
    MoveWindow(w, 0, 0, 1920, 1080, TRUE);
    GetClientRect(w, &client);
    EXPECT_EQ(client, (RECT { 0, 0, 1920, 1080 }));
    POINT origin { 0, 0 };
    ClientToScreen(w, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
}

TEST_F(Windows, MoveWindowSendsSizeAndMoveSynchronously)
{
    HWND main = make_popup({ 0, 0, 800, 600 }, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    HWND child = make_child(main, { 0, 0, 10, 10 });
    calls().clear();
    // WM_SIZE and WM_MOVE are sent once each before MoveWindow returns, with no run of the desktop
    // in between.
    MoveWindow(child, 20, 30, 100, 50, TRUE);
    auto sizes = calls_of(WM_SIZE);
    auto moves = calls_of(WM_MOVE);
    ASSERT_EQ(sizes.size(), 1u);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(100, 50));
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(20, 30)); // a child: parent client coordinates
    RECT r {};
    GetWindowRect(child, &r);
    // 20 + 8 and 30 + 31 give the top-left (28, 61); the 100 x 50 size gives (128, 111).
    EXPECT_EQ(r, (RECT { 28, 61, 128, 111 })); // screen: the parent's client origin is (8, 31)
    calls().clear();
    MoveWindow(main, 100, 50, 800, 600, TRUE);
    // The new client origin is (100 + 8, 50 + 31).
    EXPECT_EQ(calls_of(WM_MOVE).back().lParam, MAKELPARAM(108, 81)); // popup: screen client origin
}

TEST_F(Windows, GetParentGivesTheParentOfAChildAndTheOwnerOfAPopup)
{
    HWND main = make_popup({ 0, 0, 100, 100 });
    HWND child = make_child(main, { 0, 0, 10, 10 }, 1004);
    HWND popup = make_popup({ 0, 0, 10, 10 }, WS_POPUP, child);
    EXPECT_EQ(GetParent(child), main);
    EXPECT_EQ(GetParent(popup), main);
    EXPECT_EQ(GetParent(main), nullptr);
    EXPECT_EQ(GetAncestor(child, GA_ROOT), main);
    EXPECT_EQ(GetDlgItem(main, 1004), child);
    EXPECT_EQ(GetDlgCtrlID(child), 1004);
    EXPECT_EQ(GetDlgItem(main, 1005), nullptr);
}

TEST_F(Windows, ShowHideMinimizeAndRestore)
{
    HWND main = make_popup({ 0, 0, 300, 200 }, WS_POPUP);
    HWND child = make_child(main, { 0, 0, 10, 10 });
    // The child has WS_VISIBLE but counts as hidden while its parent is.
    EXPECT_FALSE(IsWindowVisible(child)); // the parent is hidden
    calls().clear();
    // ShowWindow returns whether the window was visible before: FALSE here, TRUE for the SW_HIDE
    // at the end.
    EXPECT_FALSE(ShowWindow(main, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(calls_of(WM_SHOWWINDOW).size(), 1u);
    EXPECT_EQ(GetActiveWindow(), main);
    ShowWindow(main, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(main));
    auto sizes = calls_of(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    // A minimized window reports a zero size; restoring reports the original 300 x 200.
    EXPECT_EQ(sizes.back().lParam, 0);
    ShowWindow(main, SW_RESTORE);
    EXPECT_FALSE(IsIconic(main));
    EXPECT_EQ(calls_of(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(calls_of(WM_SIZE).back().lParam, MAKELPARAM(300, 200));
    EXPECT_TRUE(ShowWindow(main, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(main));
}

TEST_F(Windows, MinimizeIconifiesTheSurfaceAndTheDisplayCanRestoreIt)
{
    HWND main = make_popup({ 0, 0, 300, 200 }, WS_POPUP);
    ShowWindow(main, SW_SHOW);
    // Run to idle so that the window is painted and its surface exists on the display before it is
    // looked up.
    desk().run_until_idle();
    auto const surfaces = desk().backend().surfaces_topmost_first();
    ASSERT_EQ(surfaces.size(), 1u);
    platform::SurfaceId const id = surfaces.front();

    ShowWindow(main, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(main));
    EXPECT_TRUE(desk().backend().surface(id)->minimized)
        << "iconified, not hidden: a task bar entry stays";
    EXPECT_TRUE(desk().backend().surface(id)->visible);

    calls().clear();
    // The restore comes from the display side as an input event, not from ShowWindow.
    platform::InputEvent restore;
    restore.kind = platform::InputEvent::Kind::Restore;
    restore.surface = id;
    desk().backend().inject(restore);
    desk().run_until_idle();
    EXPECT_FALSE(IsIconic(main));
    EXPECT_FALSE(desk().backend().surface(id)->minimized);
    ASSERT_FALSE(calls_of(WM_SIZE).empty());
    EXPECT_EQ(calls_of(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
}

// The display's record of the surface placed at `rect`; null when there is none.
const platform::HeadlessBackend::SurfaceRecord* surface_at(RECT rect)
{
    // Compares exact rects, topmost first, so the topmost of several surfaces with the same rect
    // wins.
    auto& backend = platform::TestDesktop::the().backend();
    for (platform::SurfaceId id : backend.surfaces_topmost_first()) {
        if (backend.surface(id)->rect == rect)
            return backend.surface(id);
    }
    return nullptr;
}

platform::SurfaceId surface_id_at(RECT rect)
{
    auto& backend = platform::TestDesktop::the().backend();
    for (platform::SurfaceId id : backend.surfaces_topmost_first()) {
        if (backend.surface(id)->rect == rect)
            return id;
    }
    // 0 when no surface has that rect.
    return 0;
}

TEST_F(Windows, WindowIsIconicOnlyOnceTheDisplayHasIconifiedIt)
{
    enum class Display { IconifiesAtOnce, IconifiesLater, Ignores };
    for (Display display :
        { Display::IconifiesAtOnce, Display::IconifiesLater, Display::Ignores }) {
        SCOPED_TRACE(static_cast<int>(display));
        // Each pass starts from a fresh desktop so the cases don't see each other's windows.
        desk().reset();
        // Only the first case makes the backend iconify on its own; the other two differ only in
        // whether the test later injects a Minimize event.
        desk().backend().set_iconifies(display == Display::IconifiesAtOnce);
        const RECT place { 0, 0, 300, 200 };
        HWND main = make_popup(place);
        desk().run_until_idle();
        calls().clear();

        ShowWindow(main, SW_MINIMIZE);
        desk().run_until_idle();
        // IsIconic follows the display, not the request: it is true right after ShowWindow only
        // when the display iconified at once.
        EXPECT_EQ(IsIconic(main) != FALSE, display == Display::IconifiesAtOnce);
        if (display == Display::IconifiesLater) {
            EXPECT_TRUE(calls_of(WM_SIZE).empty()) << "nothing changes until the display says so";
            platform::InputEvent iconified;
            iconified.kind = platform::InputEvent::Kind::Minimize;
            iconified.surface = surface_id_at(place);
            desk().backend().inject(iconified);
            desk().run_until_idle();
            EXPECT_TRUE(IsIconic(main));
            ASSERT_FALSE(calls_of(WM_SIZE).empty());
            EXPECT_EQ(calls_of(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
        }
        // Both cases that end iconified are done; only the ignored request remains to be checked.
        if (display != Display::Ignores)
            continue;
        // Still normal: active, painted, and taking clicks.
        EXPECT_TRUE(calls_of(WM_SIZE).empty());
        EXPECT_EQ(GetActiveWindow(), main);
        const int presents = surface_at(place)->presents;
        // Invalidating forces a paint, so a new present shows the window is still being drawn.
        InvalidateRect(main, nullptr, TRUE);
        desk().click({ 50, 50 });
        desk().run_until_idle();
        EXPECT_GT(surface_at(place)->presents, presents);
        EXPECT_EQ(messages_for(main, { WM_LBUTTONDOWN }).size(), 1u);
    }
}

TEST_F(Windows, OwnedPopupsHideWhileTheirOwnerIsMinimizedAndComeBackWithIt)
{
    HWND owner = make_popup({ 0, 0, 400, 300 });
    HWND popup = make_popup({ 50, 50, 150, 150 }, WS_POPUP | WS_VISIBLE, owner);
    HWND overlay = make_popup({ 0, 0, 100, 100 }, WS_POPUP | WS_VISIBLE, owner, WS_EX_LAYERED);
    SetLayeredWindowAttributes(overlay, RGB(255, 0, 255), 255, LWA_COLORKEY);
    set_handler(overlay, key_and_red_halves());
    // Created without WS_VISIBLE, so it is hidden before the minimize and must stay hidden after
    // the restore.
    HWND hidden = make_popup({ 200, 0, 300, 100 }, WS_POPUP, owner);
    desk().run_until_idle();
    calls().clear();

    ShowWindow(owner, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(owner));
    for (HWND h : { popup, overlay, hidden })
        EXPECT_FALSE(IsWindowVisible(h));
    auto shows = calls_of(WM_SHOWWINDOW);
    // Only the two visible owned windows get WM_SHOWWINDOW; the already hidden one gets none.
    ASSERT_EQ(shows.size(), 2u);
    for (const Call& c : shows) {
        EXPECT_EQ(c.wParam, static_cast<WPARAM>(FALSE));
        EXPECT_EQ(c.lParam, SW_PARENTCLOSING);
    }
    // (75, 50) lies in the overlay's red right half, which spans x 50 to 100.
    EXPECT_EQ(WindowFromPoint({ 75, 50 }), nullptr) << "the overlay's red half takes no click";
    EXPECT_EQ(platform::compose_screen()->pixel(75, 50), 0xFF000000u) << "nor shows";

    calls().clear();
    ShowWindow(owner, SW_RESTORE);
    desk().run_until_idle();
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_TRUE(IsWindowVisible(overlay));
    EXPECT_FALSE(IsWindowVisible(hidden)) << "hidden before, hidden after";
    shows = calls_of(WM_SHOWWINDOW);
    // Again two: the hidden popup gets no SW_PARENTOPENING.
    ASSERT_EQ(shows.size(), 2u);
    for (const Call& c : shows) {
        EXPECT_EQ(c.wParam, static_cast<WPARAM>(TRUE));
        EXPECT_EQ(c.lParam, SW_PARENTOPENING);
    }
    // Once restored, the red half hits the overlay again.
    EXPECT_EQ(WindowFromPoint({ 75, 50 }), overlay);
}

TEST_F(Windows, NoWindowReachesTheDisplayBeforeItsFirstPaint)
{
    enum class Then { Nothing, BecomesLayered, Hides };
    // Three follow-ups to a window created visible: none, turning layered with a colour key, and
    // hiding, all before the first run to idle.
    for (Then then : { Then::Nothing, Then::BecomesLayered, Then::Hides }) {
        SCOPED_TRACE(static_cast<int>(then));
        desk().reset();
        HWND owner = make_popup({ 0, 0, 400, 300 });
        desk().run_until_idle();
        const RECT place { 10, 10, 110, 110 };
        HWND w = make_popup(place, WS_POPUP | WS_VISIBLE, owner);
        const auto* early = surface_at(place);
        EXPECT_TRUE(!early || !early->visible) << "not on the display before it is painted";
        if (then == Then::BecomesLayered) {
            SetWindowLongPtrW(w, GWL_EXSTYLE, WS_EX_LAYERED);
            SetLayeredWindowAttributes(w, RGB(255, 0, 255), 255, LWA_COLORKEY);
        }
        if (then == Then::Hides)
            ShowWindow(w, SW_HIDE);
        desk().run_until_idle();
        const auto* surface = surface_at(place);
        if (then == Then::Nothing) {
            ASSERT_NE(surface, nullptr);
            EXPECT_TRUE(surface->visible);
            EXPECT_GT(surface->presents, 0);
        } else {
            EXPECT_TRUE(!surface || !surface->visible) << "never shown";
        }
        // In every case no surface may ever have been shown unpainted.
        for (platform::SurfaceId id : desk().backend().surfaces_topmost_first())
            EXPECT_FALSE(desk().backend().surface(id)->shown_unpainted);
    }
}

TEST_F(Windows, TheDisplaysKeyboardFocusFollowsTheActiveWindow)
{
    const RECT owner_place { 0, 0, 400, 300 };
    HWND owner = make_popup(owner_place);
    desk().run_until_idle();
    // The owner's surface has the display's focus once the idle run has put it on the display.
    EXPECT_EQ(desk().backend().focused_surface(), surface_id_at(owner_place));

    const RECT box_place { 100, 100, 200, 200 };
    HWND box = make_popup(box_place, WS_POPUP | WS_VISIBLE, owner);
    // Activation moves to the new popup at once, while the display's focus waits until its surface
    // appears.
    EXPECT_EQ(GetActiveWindow(), box);
    desk().run_until_idle();
    EXPECT_EQ(desk().backend().focused_surface(), surface_id_at(box_place))
        << "once the box is on the display";

    DestroyWindow(box);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
    // No idle run here: destroying the box hands the display's focus back to the owner's surface
    // directly.
    EXPECT_EQ(desk().backend().focused_surface(), surface_id_at(owner_place));
}

TEST_F(Windows, AClickOnAWindowOfTheProgramGivesItTheKeyboardBack)
{
    const RECT main_place { 0, 0, 400, 300 };
    HWND main = make_popup(main_place);
    // A non-activating popup, shown with SW_SHOWNA, so main stays active.
    HWND overlay = make_popup({ 500, 0, 600, 100 }, WS_POPUP, main, WS_EX_NOACTIVATE);
    ShowWindow(overlay, SW_SHOWNA);
    desk().run_until_idle();
    ASSERT_EQ(GetActiveWindow(), main);
    for (POINT at : { POINT { 50, 50 }, POINT { 550, 50 } }) {
        SCOPED_TRACE(at.x);
        // The display takes focus elsewhere first; a click either on main or on the overlay at
        // (550, 50) must give it back to main's surface, since the overlay never activates.
        desk().backend().take_focus_away();
        desk().click(at);
        desk().run_until_idle();
        EXPECT_EQ(GetActiveWindow(), main);
        EXPECT_EQ(desk().backend().focused_surface(), surface_id_at(main_place))
            << "the active window has the display's keyboard again";
    }
}

TEST_F(Windows, ShowWithoutActivatingLeavesTheActiveWindow)
{
    HWND main = make_popup({ 0, 0, 300, 200 });
    HWND overlay = make_popup({ 0, 0, 30, 20 }, WS_POPUP, main);
    ASSERT_EQ(GetActiveWindow(), main);
    ShowWindow(overlay, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(overlay));
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(Windows, CenterWindowUsesTheVisibleOwnerElseTheWorkAreaAndStaysInside)
{
    HWND main = make_popup({ 0, 0, 1140, 732 });
    HWND player = make_popup({ 0, 0, 600, 400 }, WS_POPUP, main);
    platform::center_window(player);
    RECT r {};
    GetWindowRect(player, &r);
    // Centred on the visible owner: ((1140 - 600) / 2, (732 - 400) / 2) is (270, 166).
    EXPECT_EQ(r, (RECT { 270, 166, 870, 566 }));
    ShowWindow(main, SW_HIDE);
    platform::center_window(player);
    GetWindowRect(player, &r);
    // With the owner hidden the work area is used: ((1920 - 600) / 2, (1040 - 400) / 2) is (660,
    // 320).
    EXPECT_EQ(r, (RECT { 660, 320, 1260, 720 })); // the 1920x1040 work area
    MoveWindow(main, 1700, 900, 400, 300, TRUE);
    ShowWindow(main, SW_SHOWNA);
    platform::center_window(player);
    GetWindowRect(player, &r);
    // The owner's centre (1900, 1050) would put the player at (1600, 850); it is pushed left and
    // up until its corner meets (1920, 1040).
    EXPECT_EQ(r, (RECT { 1320, 640, 1920, 1040 })); // pushed back inside the work area
}

TEST_F(Windows, OwnedPopupsStayAboveTheirOwnerWhenItIsRaised)
{
    HWND main = make_popup({ 0, 0, 100, 100 });
    HWND overlay = make_popup({ 0, 0, 10, 10 }, WS_POPUP | WS_VISIBLE, main);
    HWND other = make_popup({ 0, 0, 50, 50 });
    // other, created last, is in front.
    EXPECT_EQ(platform::top_level_windows().front(), other);
    BringWindowToTop(main);
    auto order = platform::top_level_windows();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], overlay);
    EXPECT_EQ(order[1], main);
    // Raising main brings its owned overlay along above it, and main becomes active.
    EXPECT_EQ(order[2], other);
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(Windows, SystemMenuEntryIsChosenThroughTheHook)
{
    HWND w = make_popup({ 0, 0, 100, 100 }, WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_CAPTION);
    HMENU menu = GetSystemMenu(w, FALSE);
    ASSERT_TRUE(menu);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // Appends after the entries already present, so the new item is the last one listed.
    AppendMenuW(menu, MF_STRING, 0x10, L"About...");
    auto items = platform::system_menu_items(w);
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items.back().id, 0x10u);
    EXPECT_EQ(items.back().text, L"About...");
    EXPECT_TRUE(platform::choose_system_menu_item(w, 0x10));
    auto commands = calls_of(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // The low four bits of a WM_SYSCOMMAND wParam are reserved for the system, so only the rest is
    // compared.
    EXPECT_EQ(commands[0].wParam & 0xFFF0, 0x10u);
    // Choosing the custom entry must not close the window.
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(Windows, WindowTextRoundTrips)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    SetWindowTextW(w, L"Tovanel 围棋");
    wchar_t buffer[8];
    // Ten UTF-16 units: seven letters, a space and two CJK characters.
    EXPECT_EQ(GetWindowTextLengthW(w), 10);
    // A buffer of 8 holds 7 characters and the terminator; the count returned excludes the
    // terminator.
    EXPECT_EQ(GetWindowTextW(w, buffer, 8), 7);
    EXPECT_STREQ(buffer, L"Tovanel");
}

} // namespace
