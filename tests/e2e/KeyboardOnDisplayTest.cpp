// The real program on an X server without a window manager: the About box, opened from the logo,
// shows over the middle of the main window and has the keyboard; once Enter ends it the main
// window has the keyboard again, so an arrow key selects a lesson tile without any click. The
// keys go wherever the server's keyboard focus is, as from a real keyboard. A picture of the
// selected tile is kept in the build tree. Skips itself without DISPLAY.
#include "DisplayDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using e2e::Clock;

constexpr const char* kAboutTitle = "\u5173\u4E8ETovanel";

// The red of the selection frame's inner bands, which nothing else on the lesson page shows.
bool selection_red(std::uint32_t rgb)
{
    const std::uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r >= 240 && g <= 70 && b >= 50 && b <= 110;
}

int centre(short start, unsigned short length)
{
    return start + length / 2;
}

} // namespace

TEST(KeyboardOnDisplay, AboutBoxOpensOverTheMainWindowAndTheKeysComeBackWhenItEnds)
{
    e2e::Server server;
    if (const std::string why = e2e::display_unusable(server); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(server.open());
    const e2e::PrivateFolder folder; // declared before the program: removed after it ends
    ASSERT_FALSE(folder.path().empty());

    e2e::Program program;
    ASSERT_TRUE(program.start({ "TMPDIR=" + folder.path(), "XDG_RUNTIME_DIR" }));
    const pid_t pid = program.pid();
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    const Window main_window = e2e::wait_for(server, deadline, [&] {
        Window w = server.find(pid, e2e::kMainWidth, e2e::kMainHeight);
        return w && server.pixel(w, 2, 400) == e2e::kBodyGreen ? w : 0;
    });
    ASSERT_NE(main_window, 0u) << "the main window never showed";

    // The logo opens the About box, over the middle of the main window, with the keyboard.
    server.click(main_window, 900, 50);
    const Window about
        = e2e::wait_for(server, deadline, [&] { return server.find_titled(pid, kAboutTitle); });
    ASSERT_NE(about, 0u) << "the logo opened no About box";
    const XRectangle main_place = server.geometry(main_window);
    const XRectangle about_place = server.geometry(about);
    EXPECT_NEAR(
        centre(about_place.x, about_place.width), centre(main_place.x, main_place.width), 1);
    EXPECT_NEAR(
        centre(about_place.y, about_place.height), centre(main_place.y, main_place.height), 1);
    // The focus follows the window's mapping at once; give the server a moment all the same.
    auto focus_on = [&](Window window) {
        return e2e::wait_for(server, Clock::now() + std::chrono::seconds(5),
            [&] { return server.focus() == window ? window : Window { 0 }; });
    };
    ASSERT_EQ(focus_on(about), about) << "the About box has the keyboard";

    server.key(XK_Return);
    e2e::wait_for(server, deadline,
        [&] { return server.find_titled(pid, kAboutTitle) ? Window { 0 } : Window { 1 }; });
    ASSERT_EQ(server.find_titled(pid, kAboutTitle), 0u) << "Enter ended the About box";
    ASSERT_EQ(focus_on(main_window), main_window) << "the main window has the keyboard again";

    const auto before = server.image(main_window);
    ASSERT_TRUE(before);
    EXPECT_EQ(e2e::count_pixels(*before, selection_red), 0) << "no tile is selected yet";
    server.key(XK_Right);
    const auto after = e2e::picture(server, main_window, deadline, "tile-selected-by-key.png",
        [](const platform::Surface& image) {
            return e2e::count_pixels(image, selection_red) > 200;
        });
    ASSERT_TRUE(after);
    EXPECT_GT(e2e::count_pixels(*after, selection_red), 200) << "the arrow key selected a tile";

    server.click(main_window, 1123, 16); // the close button
    std::optional<int> status;
    while (!(status = program.ended()) && Clock::now() < deadline)
        server.wait(100);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_EQ(*status, 0);
}
