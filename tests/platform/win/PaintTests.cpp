// Painting: the update region and erase flag, BeginPaint/EndPaint, child windows in their
// top-level window's surface, WS_CLIPCHILDREN and what the backend is shown.
#include "WinTestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Windowing.h"

#include <tuple>

using namespace wintest;

namespace {

class Paint : public WinTest { };

constexpr std::uint32_t k_red = 0xFFFF0000;
constexpr std::uint32_t k_blue = 0xFF0000FF;
constexpr std::uint32_t k_green = 0xFF00FF00;

// A handler that fills its whole client area with `colour` in WM_PAINT and records rcPaint.
Handler filler(COLORREF colour, std::vector<RECT>* painted = nullptr)
{
    return [colour, painted](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND)
            return 1;
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (painted)
            painted->push_back(ps.rcPaint);
        RECT client;
        GetClientRect(h, &client);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(h, &ps);
        return 0;
    };
}

TEST_F(Paint, InvalidationWithEraseErasesInBeginPaintAndPaintsTheBoundingBox)
{
    HWND w = make_popup({ 100, 100, 300, 200 });
    std::vector<RECT> painted;
    set_handler(w, filler(RGB(255, 0, 0), &painted));
    desk().run_until_idle();
    calls().clear();
    painted.clear();
    RECT a { 10, 10, 20, 20 };
    RECT b { 50, 30, 60, 40 };
    InvalidateRect(w, &a, TRUE);
    InvalidateRect(w, &b, FALSE);
    RECT update {};
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update, (RECT { 10, 10, 60, 40 }));
    desk().run_until_idle();
    // BeginPaint, inside WM_PAINT, sends WM_ERASEBKGND with the paint DC before drawing starts.
    EXPECT_EQ(messages_for(w, { WM_ERASEBKGND, WM_PAINT }),
        (std::vector<UINT> { WM_PAINT, WM_ERASEBKGND }));
    ASSERT_EQ(calls_of(WM_ERASEBKGND).size(), 1u);
    EXPECT_NE(calls_of(WM_ERASEBKGND)[0].wParam, 0u);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], (RECT { 10, 10, 60, 40 }));
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE)); // BeginPaint validated
    calls().clear();
    InvalidateRect(w, &a, FALSE);
    desk().run_until_idle();
    EXPECT_EQ(messages_for(w, { WM_ERASEBKGND, WM_PAINT }), (std::vector<UINT> { WM_PAINT }));
}

TEST_F(Paint, PaintedPixelsShowInCapturesAndReachTheBackend)
{
    HWND w = make_popup({ 100, 100, 300, 200 });
    set_handler(w, filler(RGB(255, 0, 0)));
    desk().run_until_idle();
    EXPECT_EQ(desk().screen_pixel({ 150, 150 }), k_red);
    EXPECT_EQ(desk().screen_pixel({ 99, 150 }), 0xFF000000u); // the bare screen
    auto shot = desk().capture_window(w);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 200);
    EXPECT_EQ(shot->pixel(0, 0), k_red);
    bool presented = false;
    for (auto id : desk().backend().surfaces_topmost_first()) {
        auto const* record = desk().backend().surface(id);
        if (record && record->visible && record->presents > 0 && record->width == 200)
            presented = platform::unpremultiply(record->pixels[5]) == k_red;
    }
    EXPECT_TRUE(presented);
}

TEST_F(Paint, DefaultPaintValidatesSoNoPaintRepeats)
{
    HWND w = make_popup({ 0, 0, 50, 50 });
    desk().run_until_idle();
    calls().clear();
    InvalidateRect(w, nullptr, TRUE);
    desk().run_until_idle();
    EXPECT_EQ(calls_of(WM_PAINT).size(), 1u);
}

TEST_F(Paint, ChildPaintsIntoItsTopLevelSurfaceAtItsOffsetClipped)
{
    HWND main = make_popup({ 0, 0, 200, 200 });
    set_handler(main, filler(RGB(0, 0, 255)));
    HWND child = make_child(main, { 20, 30, 70, 60 });
    set_handler(child, filler(RGB(0, 255, 0)));
    desk().run_until_idle();
    EXPECT_EQ(desk().screen_pixel({ 20, 30 }), k_green);
    EXPECT_EQ(desk().screen_pixel({ 69, 59 }), k_green);
    EXPECT_EQ(desk().screen_pixel({ 70, 59 }), k_blue);
    EXPECT_EQ(desk().screen_pixel({ 19, 30 }), k_blue);
    // Invalidating the parent (no WS_CLIPCHILDREN) repaints the child over it afterwards.
    InvalidateRect(main, nullptr, TRUE);
    desk().run_until_idle();
    EXPECT_EQ(desk().screen_pixel({ 40, 40 }), k_green);
}

TEST_F(Paint, ClipChildrenKeepsTheParentsPaintOffItsChildren)
{
    HWND main = make_popup({ 0, 0, 200, 200 }, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    set_handler(main, filler(RGB(0, 0, 255)));
    HWND child = make_child(main, { 20, 30, 70, 60 });
    set_handler(child, filler(RGB(0, 255, 0)));
    desk().run_until_idle();
    calls().clear();
    InvalidateRect(main, nullptr, TRUE);
    desk().run_until_idle();
    EXPECT_TRUE(messages_for(child, { WM_PAINT }).empty()); // the child was not invalidated
    EXPECT_EQ(desk().screen_pixel({ 40, 40 }), k_green); // and the parent did not paint over it
    EXPECT_EQ(desk().screen_pixel({ 10, 10 }), k_blue);
}

TEST_F(Paint, UpdateWindowPaintsSynchronously)
{
    HWND w = make_popup({ 0, 0, 50, 50 });
    set_handler(w, filler(RGB(255, 0, 0)));
    desk().run_until_idle();
    calls().clear();
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(calls_of(WM_PAINT).size(), 1u);
    UpdateWindow(w); // nothing invalid: nothing sent
    EXPECT_EQ(calls_of(WM_PAINT).size(), 1u);
}

// A blue 200 x 200 window at the screen's corner with a layered popup over (50, 50)-(150, 150):
// key colour (RGB(255, 0, 255)) on its left half, red on its right half, alpha 128.
std::pair<HWND, HWND> blue_owner_with_overlay()
{
    HWND main = make_popup({ 0, 0, 200, 200 });
    set_handler(main, filler(RGB(0, 0, 255)));
    HWND overlay = make_popup({ 50, 50, 150, 150 }, WS_POPUP, main, WS_EX_LAYERED);
    set_handler(overlay, key_and_red_halves());
    SetLayeredWindowAttributes(overlay, RGB(255, 0, 255), 128, LWA_COLORKEY | LWA_ALPHA);
    ShowWindow(overlay, SW_SHOWNA);
    platform::TestDesktop::the().run_until_idle();
    return { main, overlay };
}

TEST_F(Paint, LayeredPopupIsBlendedOverItsOwnerWithColourKeyAndAlpha)
{
    auto [main, overlay] = blue_owner_with_overlay();
    EXPECT_EQ(desk().screen_pixel({ 60, 60 }), k_blue); // key colour: invisible
    std::uint32_t mixed = desk().screen_pixel({ 120, 60 });
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 127, 2);
    auto presented = desk().capture_window(main);
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->pixel(60, 60), k_blue);
    EXPECT_NEAR(static_cast<int>((presented->pixel(120, 60) >> 16) & 0xFF), 128, 2);
}

// The pixels the backend holds for a top-level window of `width` x `height`, or null.
const platform::HeadlessBackend::SurfaceRecord* shown_record(int width, int height)
{
    auto& backend = platform::TestDesktop::the().backend();
    for (auto id : backend.surfaces_topmost_first()) {
        auto const* record = backend.surface(id);
        if (record && record->visible && record->width == width && record->height == height)
            return record;
    }
    return nullptr;
}

// Presents go out only where something changed, with the popups blended only where their pixels
// show; after every kind of change the display must still hold exactly the full blend.
TEST_F(Paint, TheDisplayHoldsTheFullBlendAfterEveryChangeOfOwnerOrPopup)
{
    HWND main = nullptr, overlay = nullptr;
    std::tie(main, overlay) = blue_owner_with_overlay(); // plain variables: the steps capture them

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    RECT const away { 0, 0, 40, 40 }; // meets no pixel of the popup that shows
    RECT const across { 80, 80, 130, 130 }; // half over the key colour, half over the red
    const Step steps[] = {
        { "the popup shown", [] {} },
        { "the owner repainted away from the popup",
            [&] {
                set_handler(main, filler(RGB(0, 255, 0)));
                InvalidateRect(main, &away, FALSE);
            } },
        { "the owner repainted under the popup", [&] { InvalidateRect(main, &across, FALSE); } },
        { "the popup all key colour",
            [&] {
                set_handler(overlay, filler(RGB(255, 0, 255)));
                InvalidateRect(overlay, nullptr, FALSE);
            } },
        { "the owner repainted under an invisible popup",
            [&] {
                set_handler(main, filler(RGB(255, 0, 0)));
                InvalidateRect(main, &across, FALSE);
            } },
        { "the popup red again and moved",
            [&] {
                set_handler(overlay, key_and_red_halves());
                InvalidateRect(overlay, nullptr, FALSE);
                SetWindowPos(overlay, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            } },
        { "the owner repainted whole", [&] { InvalidateRect(main, nullptr, FALSE); } },
        { "the popup hidden", [&] { ShowWindow(overlay, SW_HIDE); } },
    };
    for (const Step& step : steps) {
        step.change();
        desk().run_until_idle();
        auto blend = platform::compose_window(main);
        auto const* shown = shown_record(200, 200);
        ASSERT_TRUE(blend && shown) << step.what;
        int wrong = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x)
                wrong += shown->pixels[static_cast<std::size_t>(y) * 200 + x] != blend->row(y)[x];
        }
        EXPECT_EQ(wrong, 0) << step.what;
    }
}

} // namespace
