// The real program driven by the keyboard and the mouse as a person drives it (XTest), on an X
// server without a window manager and under openbox: Alt+Space opens the system menu, which stays
// open until Esc, and its About entry is reached with Up and Enter; after a second copy's box is
// answered with a click, the first copy has the keyboard, and a click on its window gives it back
// when the focus went nowhere; Move in the system menu moves the window with the arrows and the
// pointer, Esc puts it back, and the Enter that ends a move reaches no window (a player stays out
// of full screen). Pictures are kept in the build tree, named after the desktop. Skips itself
// without DISPLAY, and under openbox when openbox is not installed.
#include "DisplayDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using e2e::Clock;
using e2e::wait_for;

constexpr const char* kAboutTitle = "\u5173\u4E8ETovanel";
constexpr const char* kBoxTitle = "Tovanel";
constexpr std::uint32_t kInformationBlue = 0x1E64C8;
constexpr std::uint32_t kActiveCaption = 0xD9E6F5;
constexpr std::uint32_t kInactiveCaption = 0xEEEEEE;
constexpr int kMoveStep = 8; // pixels an arrow key moves a window
constexpr int kPageTop = 130; // the lesson page, below the caption and the logo

enum class Desktop { Bare, Openbox };

std::string name_of(Desktop desktop)
{
    return desktop == Desktop::Bare ? "bare" : "openbox";
}

// The red of the selection frame's inner bands, which nothing else on the lesson page shows.
bool selection_red(std::uint32_t rgb)
{
    const std::uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r >= 240 && g <= 70 && b >= 50 && b <= 110;
}

// A captioned window of the window system shows its own pixels (not yet what lay below it): most
// of its caption band has the caption's face, active or not.
bool caption_shown(const platform::Surface& image)
{
    int face = 0, all = 0;
    for (int y = 2; y < 24 && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x, ++all) {
            const std::uint32_t p = image.pixel(x, y) & 0xFFFFFF;
            face += p == kActiveCaption || p == kInactiveCaption;
        }
    }
    return all > 0 && face * 10 > all * 8;
}

// The mean column of the selection's red pixels; -1 when no tile is selected.
int selection_column(const platform::Surface& image)
{
    long sum = 0, count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (selection_red(image.pixel(x, y) & 0xFFFFFF)) {
                sum += x;
                ++count;
            }
        }
    }
    return count > 200 ? static_cast<int>(sum / count) : -1;
}

// The same pixels from row `top` down (above it the logo's stones turn over by themselves).
bool same_pixels_below(const platform::Surface& a, const platform::Surface& b, int top)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = top; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
        }
    }
    return true;
}

class RealKeyboardOnDisplay : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override
    {
        if (const std::string why = e2e::display_unusable(m_server); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(m_server.open());
        ASSERT_FALSE(m_folder.path().empty());
        if (GetParam() == Desktop::Openbox) {
            if (!m_manager.start(m_server))
                GTEST_SKIP() << "openbox could not be started; install it to test under it";
        } else if (m_server.has_window_manager()) {
            GTEST_SKIP() << "a window manager runs on this server";
        }
        m_deadline = Clock::now() + std::chrono::seconds(90);
    }

    std::string picture_name(const std::string& what) const
    {
        return what + "-" + name_of(GetParam()) + ".png";
    }

    // Starts a copy of the program with the test's private folder.
    bool start(e2e::Program& program)
    {
        return program.start({ "TMPDIR=" + m_folder.path(), "XDG_RUNTIME_DIR" });
    }

    // Starts a copy of the program: its green main window, once it has the keyboard; 0 when it
    // never shows.
    Window start_with_main_window(e2e::Program& program)
    {
        if (!start(program))
            return 0;
        const Window window = wait_for(m_server, m_deadline, [&] {
            Window w = m_server.find(program.pid(), e2e::kMainWidth, e2e::kMainHeight);
            return w && m_server.pixel(w, 2, 400) == e2e::kBodyGreen ? w : 0;
        });
        if (window) {
            EXPECT_EQ(focus_on(window), window) << "the main window has the keyboard";
        }
        return window;
    }

    Window focus_on(Window window)
    {
        return wait_for(m_server, Clock::now() + std::chrono::seconds(5),
            [&] { return m_server.focus() == window ? window : Window { 0 }; });
    }

    // The pop-up menu of the program: a window of its process, without a title.
    Window menu(const e2e::Program& program, Window main)
    {
        for (Window w : m_server.windows(program.pid())) {
            if (w != main && m_server.title(w).empty())
                return w;
        }
        return 0;
    }

    Window wait_for_menu(const e2e::Program& program, Window main)
    {
        return wait_for(m_server, m_deadline, [&] { return menu(program, main); });
    }

    // Waits up to `seconds` for `gone` to hold; its last answer.
    bool wait_until(int seconds, const std::function<bool()>& gone)
    {
        return wait_for(m_server, Clock::now() + std::chrono::seconds(seconds), [&] {
            return gone() ? Window { 1 } : Window { 0 };
        }) != 0;
    }

    bool placed_at(Window window, int x, int y)
    {
        return wait_until(5, [&] {
            const XRectangle place = m_server.geometry(window);
            return place.x == x && place.y == y;
        });
    }

    void close_with_alt_f4(e2e::Program& program)
    {
        m_server.key(XK_F4, true);
        std::optional<int> status;
        while (!(status = program.ended()) && Clock::now() < m_deadline)
            m_server.wait(100);
        ASSERT_TRUE(status) << "Alt+F4 did not end the program";
        EXPECT_EQ(*status, 0);
    }

    e2e::Server m_server;
    e2e::WindowManager m_manager;
    const e2e::PrivateFolder m_folder;
    Clock::time_point m_deadline;
};

} // namespace

TEST_P(RealKeyboardOnDisplay, AltSpaceOpensTheSystemMenuUntilEscAndUpEnterReachesAbout)
{
    e2e::Program program;
    const Window main = start_with_main_window(program);
    ASSERT_NE(main, 0u) << "the main window never showed";

    m_server.key(XK_space, true);
    const Window shown = wait_for_menu(program, main);
    ASSERT_NE(shown, 0u) << "Alt+Space opened no menu";
    EXPECT_FALSE(wait_until(2, [&] { return menu(program, main) == 0; }))
        << "the menu stays open once Alt is released";
    e2e::picture(m_server, shown, m_deadline, picture_name("system-menu-typed"),
        [](const platform::Surface& image) {
            return e2e::count_pixels(image, [](std::uint32_t p) { return p > 0xE0E0E0; }) > 1000;
        });
    m_server.key(XK_Escape);
    EXPECT_TRUE(wait_until(5, [&] { return menu(program, main) == 0; })) << "Esc closed it";

    m_server.key(XK_space, true);
    ASSERT_NE(wait_for_menu(program, main), 0u) << "Alt+Space opened the menu again";
    m_server.key(XK_Up); // round to the last entry, About
    m_server.key(XK_Return);
    const Window about = wait_for(
        m_server, m_deadline, [&] { return m_server.find_titled(program.pid(), kAboutTitle); });
    ASSERT_NE(about, 0u) << "Up and Enter opened no About box";
    const auto about_shown
        = e2e::picture(m_server, about, m_deadline, picture_name("about-box-typed"), caption_shown);
    ASSERT_TRUE(about_shown);
    EXPECT_TRUE(caption_shown(*about_shown)) << "the About box shows itself";
    EXPECT_EQ(focus_on(about), about) << "the About box has the keyboard";
    m_server.key(XK_Escape);
    EXPECT_TRUE(wait_until(10, [&] {
        return m_server.find_titled(program.pid(), kAboutTitle) == 0;
    })) << "Esc ended the About box";
    EXPECT_EQ(focus_on(main), main) << "the keyboard is back with the main window";
    close_with_alt_f4(program);
}

TEST_P(RealKeyboardOnDisplay, AfterASecondCopysBoxTheFirstCopyHasTheKeyboardAndAClickGivesItBack)
{
    e2e::Program first;
    const Window main = start_with_main_window(first);
    ASSERT_NE(main, 0u) << "the first copy's main window never showed";

    e2e::Program second;
    ASSERT_TRUE(start(second));
    const Window box = wait_for(
        m_server, m_deadline, [&] { return m_server.find_titled(second.pid(), kBoxTitle); });
    ASSERT_NE(box, 0u) << "the second copy showed no box";
    auto icon_shown = [](const platform::Surface& image) {
        return caption_shown(image) && e2e::count_pixels(image, [](std::uint32_t p) {
            return p == kInformationBlue;
        }) > 200;
    };
    const auto box_shown = e2e::picture(
        m_server, box, m_deadline, picture_name("second-copy-box-answered-by-click"), icon_shown);
    ASSERT_TRUE(box_shown);
    EXPECT_TRUE(icon_shown(*box_shown)) << "the box shows itself with its icon";
    const XRectangle box_place = m_server.geometry(box);
    m_server.press(box, box_place.width - 48, box_place.height - 22); // its OK button
    std::optional<int> status;
    while (!(status = second.ended()) && Clock::now() < m_deadline)
        m_server.wait(100);
    ASSERT_TRUE(status) << "the click on OK did not end the second copy";
    EXPECT_FALSE(first.ended()) << "the first copy keeps running";

    ASSERT_EQ(focus_on(main), main) << "the first copy has the keyboard";
    m_server.key(XK_Right);
    const auto selected
        = e2e::picture(m_server, main, m_deadline, picture_name("first-copy-selects-by-key"),
            [](const platform::Surface& image) { return selection_column(image) >= 0; });
    ASSERT_TRUE(selected);
    const int column = selection_column(*selected);
    ASSERT_GE(column, 0) << "an arrow key typed on the keyboard selected a tile";

    // The focus goes nowhere (as when another program's window went); a click brings it back.
    m_server.focus_nowhere();
    m_server.press(main, 2, 400);
    EXPECT_EQ(focus_on(main), main) << "the click gave the main window the keyboard";
    m_server.key(XK_Right);
    const auto moved
        = e2e::picture(m_server, main, m_deadline, picture_name("first-copy-selects-after-click"),
            [&](const platform::Surface& image) { return selection_column(image) > column; });
    ASSERT_TRUE(moved);
    EXPECT_GT(selection_column(*moved), column) << "the next arrow key moved the selection";
    close_with_alt_f4(first);
}

TEST_P(RealKeyboardOnDisplay, MoveFromTheSystemMenuFollowsArrowsAndThePointerEscPutsItBack)
{
    e2e::Program program;
    const Window main = start_with_main_window(program);
    ASSERT_NE(main, 0u) << "the main window never showed";
    m_server.move_pointer(0, 0); // off the window: no tile shows the pointer over it
    m_server.key(XK_Right); // a selected tile: an Enter that reached the window would open it
    const auto before = e2e::picture(m_server, main, m_deadline, picture_name("before-move"),
        [](const platform::Surface& image) { return selection_column(image) >= 0; });
    ASSERT_TRUE(before);
    ASSERT_GE(selection_column(*before), 0);
    const XRectangle start = m_server.geometry(main);

    auto begin_move = [&] {
        m_server.key(XK_space, true);
        ASSERT_NE(wait_for_menu(program, main), 0u) << "Alt+Space opened no menu";
        m_server.key(XK_m); // 移动(M)
        ASSERT_TRUE(wait_until(5, [&] { return menu(program, main) == 0; }));
    };
    const int pointer_x = start.x + 500, pointer_y = start.y + 400;
    m_server.move_pointer(pointer_x, pointer_y); // the pointer rests over the window
    begin_move();
    for (KeySym key : { XK_Right, XK_Right, XK_Right, XK_Down, XK_Down })
        m_server.key(key);
    EXPECT_TRUE(placed_at(main, start.x + 3 * kMoveStep, start.y + 2 * kMoveStep))
        << "the arrows moved the window";
    m_server.move_pointer(pointer_x + 40, pointer_y + 30);
    EXPECT_TRUE(placed_at(main, start.x + 3 * kMoveStep + 40, start.y + 2 * kMoveStep + 30))
        << "the pointer moved the window as far as it moved";
    e2e::picture(m_server, main, m_deadline, picture_name("moving"),
        [](const platform::Surface&) { return true; });
    m_server.key(XK_Escape);
    EXPECT_TRUE(placed_at(main, start.x, start.y)) << "Esc put the window back";

    begin_move();
    m_server.key(XK_Left);
    m_server.key(XK_Return);
    EXPECT_TRUE(placed_at(main, start.x - kMoveStep, start.y)) << "Enter ended the move there";
    m_server.move_pointer(0, 0);
    e2e::picture(m_server, main, m_deadline, picture_name("after-move-ended-by-enter"),
        [](const platform::Surface&) { return true; });
    EXPECT_FALSE(wait_until(2, [&] {
        const auto now = m_server.image(main);
        return m_server.windows(program.pid()).size() != 1 || !now
            || !same_pixels_below(*now, *before, kPageTop);
    })) << "the Enter reached no window: the same page, the same tile selected";
    m_server.key(XK_Right);
    EXPECT_TRUE(placed_at(main, start.x - kMoveStep, start.y)) << "the move has ended";
    close_with_alt_f4(program);
}

TEST_P(RealKeyboardOnDisplay, TheEnterThatEndsAMoveOfThePlayerLeavesItInAWindow)
{
    e2e::Program program;
    const Window main = start_with_main_window(program);
    ASSERT_NE(main, 0u) << "the main window never showed";
    m_server.key(XK_Right);
    m_server.key(XK_Return); // the first lesson's player
    const Window player = wait_for(m_server, m_deadline, [&] {
        for (Window w : m_server.windows(program.pid())) {
            if (w != main && !m_server.title(w).empty() && m_server.geometry(w).width > 600)
                return w;
        }
        return Window { 0 };
    });
    ASSERT_NE(player, 0u) << "Enter on a selected tile opened no player";
    ASSERT_EQ(focus_on(player), player) << "the player has the keyboard";
    const XRectangle start = m_server.geometry(player);
    ASSERT_LT(start.width, m_server.width()) << "the player opens in a window";

    m_server.key(XK_space, true);
    ASSERT_NE(wait_for_menu(program, player), 0u) << "Alt+Space opened no menu on the player";
    m_server.key(XK_m);
    m_server.key(XK_Right);
    m_server.key(XK_Return);
    EXPECT_TRUE(placed_at(player, start.x + kMoveStep, start.y)) << "the arrow moved the player";
    EXPECT_FALSE(wait_until(2, [&] { return m_server.geometry(player).width != start.width; }))
        << "the Enter that ended the move did not switch the player to full screen";
    e2e::picture(m_server, player, m_deadline, picture_name("player-moved-by-keyboard"),
        [](const platform::Surface&) { return true; });

    m_server.key(XK_Return);
    EXPECT_TRUE(wait_until(10, [&] { return m_server.geometry(player).width == m_server.width(); }))
        << "the next Enter is the player's: full screen";
    m_server.key(XK_Escape);
    EXPECT_TRUE(wait_until(10, [&] { return m_server.geometry(player).width == start.width; }))
        << "Esc left full screen";
}

INSTANTIATE_TEST_SUITE_P(Desktops, RealKeyboardOnDisplay,
    ::testing::Values(Desktop::Bare, Desktop::Openbox),
    [](const ::testing::TestParamInfo<Desktop>& info) { return name_of(info.param); });
