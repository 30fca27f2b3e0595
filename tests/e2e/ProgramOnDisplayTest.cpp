// The real program on the SDL backend and an X server: it starts with its splash, shows the green
// main window on the screen and ends from its close button, leaving no temporary file. Skips
// itself without DISPLAY (scripts/test.sh runs it under xvfb-run).
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
    pid_t pid() const { return m_pid; }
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

// The test's own X connection: finds the program's windows by their process id and size (other
// display tests may share the server), reads their pixels and sends them mouse events.
class Server {
public:
    Server()
        : m_display(XOpenDisplay(nullptr))
    {
        // Windows of other display tests come and go between a query and the next request: such
        // errors are expected, and Xlib's default handler would end this process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (m_display)
            XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    }
    ~Server()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool open() const { return m_display != nullptr; }
    int width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
    int height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

    // A viewable top-level window of process `pid` with this size; 0 when there is none.
    Window find(pid_t pid, int w, int h) const
    {
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(m_display, children[i], &attributes)
                && attributes.map_state == IsViewable && attributes.width == w
                && attributes.height == h && pid_of(children[i]) == pid)
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    }

    // A pixel of the window as 0xRRGGBB, raised above other tests' windows first.
    std::uint32_t pixel(Window window, int x, int y) const
    {
        XRaiseWindow(m_display, window);
        XSync(m_display, False);
        XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xDEADBEEF;
        const unsigned long raw = XGetPixel(image, 0, 0);
        const std::uint32_t rgb = (channel(raw, image->red_mask) << 16)
            | (channel(raw, image->green_mask) << 8) | channel(raw, image->blue_mask);
        XDestroyImage(image);
        return rgb;
    }

    // A left click at a client point of the window.
    void click(Window window, int x, int y) const
    {
        int root_x = 0, root_y = 0;
        Window child = 0;
        XTranslateCoordinates(
            m_display, window, DefaultRootWindow(m_display), x, y, &root_x, &root_y, &child);
        XEvent motion {};
        motion.xmotion.type = MotionNotify;
        motion.xmotion.window = window;
        motion.xmotion.x = x;
        motion.xmotion.y = y;
        motion.xmotion.x_root = root_x;
        motion.xmotion.y_root = root_y;
        motion.xmotion.same_screen = True;
        send(window, motion);
        for (int type : { ButtonPress, ButtonRelease }) {
            XEvent button {};
            button.xbutton.type = type;
            button.xbutton.window = window;
            button.xbutton.button = Button1;
            button.xbutton.state = type == ButtonPress ? 0 : Button1Mask;
            button.xbutton.x = x;
            button.xbutton.y = y;
            button.xbutton.x_root = root_x;
            button.xbutton.y_root = root_y;
            button.xbutton.same_screen = True;
            send(window, button);
        }
    }

    // Waits for the next event on the connection (windows made, mapped or moved), at most `ms`.
    void wait(int ms) const
    {
        XFlush(m_display);
        pollfd fd { ConnectionNumber(m_display), POLLIN, 0 };
        poll(&fd, 1, ms);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

private:
    pid_t pid_of(Window window) const
    {
        const Atom property = XInternAtom(m_display, "_NET_WM_PID", True);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (property == None
            || XGetWindowProperty(m_display, window, property, 0, 1, False, XA_CARDINAL, &type,
                   &format, &items, &after, &data)
                != Success)
            return -1;
        pid_t pid = -1;
        if (data && items == 1 && format == 32)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }
    void send(Window window, XEvent& event) const
    {
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }
    static std::uint32_t channel(unsigned long raw, unsigned long mask)
    {
        if (mask == 0)
            return 0;
        const int shift = __builtin_ctzl(mask);
        return static_cast<std::uint32_t>(((raw & mask) >> shift) * 255 / (mask >> shift));
    }

    Display* m_display { nullptr };
};

} // namespace

TEST(ProgramOnDisplay, RealProgramShowsItsSplashThenTheMainWindowAndEndsFromItsCloseButton)
{
    const char* display_name = std::getenv("DISPLAY");
    if (!display_name || !*display_name)
        GTEST_SKIP() << "DISPLAY is unset; run under xvfb-run -a to test the real program";
    Server server;
    ASSERT_TRUE(server.open());
    if (server.width() < kWidth || server.height() < kHeight)
        GTEST_SKIP() << "the screen is smaller than the main window";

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
