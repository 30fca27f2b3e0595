// The real program on the SDL backend and an X server: it starts with its splash, shows the green
// main window on the screen and ends from its close button, leaving no temporary file. Skips
// itself without DISPLAY (scripts/test.sh runs it under xvfb-run).
#include "AppTestSupport.h"
#include "DisplayDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace {

using e2e::kBodyGreen;
using e2e::Program;
using e2e::Server;
constexpr int kWidth = e2e::kMainWidth;
constexpr int kHeight = e2e::kMainHeight;

} // namespace

TEST(ProgramOnDisplay, RealProgramShowsItsSplashThenTheMainWindowAndEndsFromItsCloseButton)
{
    Server server;
    if (const std::string why = e2e::display_unusable(server); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(server.open());

    Program program;
    ASSERT_TRUE(program.start());
    const pid_t pid = program.pid();
    using Clock = std::chrono::steady_clock;
    // The splash alone stays five seconds of real time.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    bool splash_seen = false;
    Window main_window = 0;
    while (Clock::now() < deadline && !program.ended()) {
        server.wait(100);
        splash_seen = splash_seen || server.find(pid, 600, 338) != 0;
        main_window = server.find(pid, kWidth, kHeight);
        if (main_window && server.pixel(main_window, 2, 400) == kBodyGreen)
            break;
    }
    ASSERT_NE(main_window, 0u) << "the main window never showed";
    EXPECT_TRUE(splash_seen) << "the splash came first";
    EXPECT_EQ(server.pixel(main_window, 2, 400), kBodyGreen);
    EXPECT_EQ(server.pixel(main_window, 1137, 729), kBodyGreen);
    EXPECT_NE(server.pixel(main_window, 300, 20), kBodyGreen) << "the picture band across the top";

    // The close button ends the program.
    server.click(main_window, 1123, 16);
    std::optional<int> status;
    while (!(status = program.ended()) && Clock::now() < deadline)
        server.wait(100);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(app_test::file_exists(app_test::temp_file_path()));
}
