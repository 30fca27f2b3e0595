// The real program on an X server, as a user meets its boxes and menus: a second copy shows the
// "already running" box over its window and ends when Enter answers it while the first copy keeps
// running; in the first copy Alt+Space opens the system menu, whose About entry opens the About
// box. Pictures of the box, the menu and the About box are kept in the build tree. Skips itself
// without DISPLAY.
#include "DisplayDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using e2e::count_pixels;
using e2e::picture;
using e2e::PrivateFolder;
using e2e::wait_for;

constexpr const char* kBoxTitle = "Tovanel";
constexpr const char* kBoxText = "Tovanel\u5DF2\u7ECF\u5728\u8FD0\u884C\u5566\uFF01";
constexpr const char* kAboutTitle = "\u5173\u4E8ETovanel";
constexpr std::uint32_t kInformationBlue = 0x1E64C8;

} // namespace

TEST(SecondCopyOnDisplay, ShowsTheBoxUntilEnterThenTheFirstCopyOpensAboutFromItsSystemMenu)
{
    e2e::Server server;
    if (const std::string why = e2e::display_unusable(server); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(server.open());
    const PrivateFolder folder; // declared before the programs: removed after they end
    ASSERT_FALSE(folder.path().empty());
    const std::vector<std::string> settings { "TMPDIR=" + folder.path(), "XDG_RUNTIME_DIR" };

    e2e::Program first;
    ASSERT_TRUE(first.start(settings));
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    const Window main_window = wait_for(server, deadline, [&] {
        Window w = server.find(first.pid(), e2e::kMainWidth, e2e::kMainHeight);
        return w && server.pixel(w, 2, 400) == e2e::kBodyGreen ? w : 0;
    });
    ASSERT_NE(main_window, 0u) << "the first copy's main window never showed";

    // The second copy: its splash, then the box.
    e2e::Program second;
    ASSERT_TRUE(second.start(settings));
    const Window box
        = wait_for(server, deadline, [&] { return server.find_titled(second.pid(), kBoxTitle); });
    ASSERT_NE(box, 0u) << "the second copy showed no box";
    auto icon_pixels = [](const platform::Surface& image) {
        return count_pixels(image, [](std::uint32_t p) { return p == kInformationBlue; });
    };
    auto shown = picture(server, box, deadline, "second-copy-box.png",
        [&](const platform::Surface& image) { return icon_pixels(image) > 200; });
    ASSERT_TRUE(shown);
    EXPECT_LT(shown->width(), 500) << "a box, not the main window";
    EXPECT_GT(icon_pixels(*shown), 200) << "the information icon";
    EXPECT_GT(count_pixels(*shown, [](std::uint32_t p) { return p < 0x404040; }), 100)
        << "the text " << kBoxText;

    server.key(XK_Return);
    std::optional<int> status;
    while (!(status = second.ended()) && Clock::now() < deadline)
        server.wait(100);
    ASSERT_TRUE(status) << "Enter did not end the second copy";
    EXPECT_FALSE(first.ended()) << "the first copy keeps running";
    EXPECT_EQ(server.pixel(main_window, 2, 400), e2e::kBodyGreen);

    // Alt+Space on the first copy's main window: its system menu, at the window's corner.
    server.key(XK_space, true);
    const Window menu = wait_for(server, deadline, [&] {
        for (Window w : server.windows(first.pid())) {
            if (w != main_window && server.title(w).empty())
                return w;
        }
        return Window { 0 };
    });
    ASSERT_NE(menu, 0u) << "Alt+Space opened no menu";
    auto const light = [](std::uint32_t p) { return p > 0xE0E0E0; };
    auto menu_shown = picture(server, menu, deadline, "system-menu.png",
        [&](const platform::Surface& image) { return count_pixels(image, light) > 1000; });
    ASSERT_TRUE(menu_shown);

    // The About entry is the last: Up goes round to it.
    server.key(XK_Up);
    server.key(XK_Return);
    const Window about
        = wait_for(server, deadline, [&] { return server.find_titled(first.pid(), kAboutTitle); });
    ASSERT_NE(about, 0u) << "the About entry opened no About box";
    picture(server, about, deadline, "about-box.png",
        [](const platform::Surface& image) { return image.pixel(2, 2) != 0; });

    server.key(XK_Escape);
    wait_for(server, deadline,
        [&] { return server.find_titled(first.pid(), kAboutTitle) ? Window { 0 } : Window { 1 }; });
    EXPECT_EQ(server.find_titled(first.pid(), kAboutTitle), 0u) << "Esc ended the About box";
    server.click(main_window, 1123, 16);
    while (!(status = first.ended()) && Clock::now() < deadline)
        server.wait(100);
    ASSERT_TRUE(status) << "the first copy did not end";
    EXPECT_EQ(*status, 0);
}
