// The real program on the SDL backend and an X server: it starts with its splash, shows the green
// main window on the screen and ends from its close button, leaving no temporary file. Skips
// itself without DISPLAY (scripts/test.sh runs it under xvfb-run).
#include "AppTestSupport.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::uint32_t kBodyGreen = 0x88E785;
constexpr int kWidth = 1140;
constexpr int kHeight = 732;

// The program as a child process, ended (by its id) if the test leaves it running.
class Program {
public:
    bool start()
    {
        std::vector<std::string> settings;
        for (char** entry = environ; *entry; ++entry) {
            if (std::strncmp(*entry, "TOVANEL_BACKEND=", 16) != 0
                && std::strncmp(*entry, "SDL_VIDEODRIVER=", 16) != 0)
                settings.emplace_back(*entry);
        }
        settings.emplace_back("SDL_VIDEODRIVER=x11");
        std::vector<char*> env;
        for (auto& setting : settings)
            env.push_back(setting.data());
        env.push_back(nullptr);
        std::string path = TOVANEL_PROGRAM;
        char* argv[] = { path.data(), nullptr };
        return posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv, env.data()) == 0;
    }
    // The exit status once the program has ended, else nothing.
    std::optional<int> ended()
    {
        if (m_pid <= 0)
            return m_status;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return std::nullopt;
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_status;
    }
    ~Program()
    {
        if (m_pid > 0 && !ended()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid { -1 };
    std::optional<int> m_status;
};

// Waits for the next event on the X connection (windows created, mapped or moved), at most `ms`.
void wait_for_x_activity(Display* display, int ms)
{
    XFlush(display);
    pollfd fd { ConnectionNumber(display), POLLIN, 0 };
    poll(&fd, 1, ms);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// The main window's top-left corner, found from its green body: the body is the only area of
// that colour on the screen and reaches the window's left, right and bottom edges.
std::optional<POINT> find_main_window(sdl_test::XServer& server)
{
    const int width = server.screen_width();
    const int height = server.screen_height();
    const auto pixels = server.screen_pixels({ 0, 0, width, height });
    if (pixels.size() != static_cast<std::size_t>(width) * height)
        return std::nullopt;
    int left = width, right = -1, bottom = -1;
    long count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels[static_cast<std::size_t>(y) * width + x] != kBodyGreen)
                continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (count < 20000 || right - left + 1 != kWidth)
        return std::nullopt;
    return POINT { left, bottom + 1 - kHeight };
}

} // namespace

TEST(ProgramOnDisplay, RealProgramShowsItsMainWindowAndEndsFromItsCloseButton)
{
    const char* display_name = std::getenv("DISPLAY");
    if (!display_name || !*display_name)
        GTEST_SKIP() << "DISPLAY is unset; run under xvfb-run -a to test the real program";
    auto server = sdl_test::XServer::open();
    ASSERT_TRUE(server);
    if (server->screen_width() < kWidth || server->screen_height() < kHeight)
        GTEST_SKIP() << "the screen is smaller than the main window";
    Display* events = XOpenDisplay(nullptr);
    ASSERT_NE(events, nullptr);
    XSelectInput(events, DefaultRootWindow(events), SubstructureNotifyMask);

    Program program;
    ASSERT_TRUE(program.start());
    using Clock = std::chrono::steady_clock;
    // The splash alone stays five seconds of real time.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::optional<POINT> origin;
    while (!origin && Clock::now() < deadline && !program.ended()) {
        wait_for_x_activity(events, 200);
        origin = find_main_window(*server);
    }
    ASSERT_TRUE(origin) << "the main window never showed its green body";

    auto screen_pixel = [&](int x, int y) {
        const auto pixels = server->screen_pixels(
            { origin->x + x, origin->y + y, origin->x + x + 1, origin->y + y + 1 });
        return pixels.empty() ? 0xDEADBEEFu : pixels.front();
    };
    EXPECT_EQ(screen_pixel(2, 400), kBodyGreen);
    EXPECT_EQ(screen_pixel(1137, 729), kBodyGreen);
    EXPECT_NE(screen_pixel(300, 20), kBodyGreen) << "the picture band across the top";

    // The close button ends the program.
    server->click_at_screen_point(origin->x + 1123, origin->y + 16);
    server->release_at_screen_point(origin->x + 1123, origin->y + 16);
    std::optional<int> status;
    while (!(status = program.ended()) && Clock::now() < deadline)
        wait_for_x_activity(events, 200);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(app_test::file_exists(app_test::temp_file_path()));
    XCloseDisplay(events);
}
