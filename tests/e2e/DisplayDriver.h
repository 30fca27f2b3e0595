// Drives the real program on an X server for the display tests: the program as a child process
// with its own environment and a private temporary folder, a window manager when a test wants one,
// and the test's own X connection that finds the program's windows by process, size or title,
// reads their pixels, titles, places and the keyboard focus, types and clicks through XTest as a
// person does (or sends a click to one window), and waits on the server with a deadline.
#pragma once

#include "platform/gdi/Surface.h"

// Before Xlib: its None macro would break the test framework's own None.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace e2e {

// The main window: its size and the green of its body.
constexpr std::uint32_t kBodyGreen = 0x88E785;
constexpr int kMainWidth = 1140;
constexpr int kMainHeight = 732;

// The program as a child process, ended (by its id) if the test leaves it running.
class Program {
public:
    // `changes` are "NAME=value" settings for the program's environment, or "NAME" to leave a
    // setting out.
    bool start(const std::vector<std::string>& changes = {})
    {
        std::vector<std::string> settings;
        for (char** entry = environ; *entry; ++entry) {
            if (std::strncmp(*entry, "TOVANEL_BACKEND=", 16) != 0
                && std::strncmp(*entry, "SDL_VIDEODRIVER=", 16) != 0 && !changed(*entry, changes))
                settings.emplace_back(*entry);
        }
        settings.emplace_back("SDL_VIDEODRIVER=x11");
        for (const auto& change : changes) {
            if (change.find('=') != std::string::npos)
                settings.push_back(change);
        }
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
    static bool changed(const char* entry, const std::vector<std::string>& changes)
    {
        const std::string name(entry, std::strcspn(entry, "="));
        for (const auto& change : changes) {
            if (change.substr(0, change.find('=')) == name)
                return true;
        }
        return false;
    }

    pid_t m_pid { -1 };
    std::optional<int> m_status;
};

// The test's own X connection: finds the program's windows by their process id and size (other
// display tests may share the server), reads their pixels and sends them mouse events.
class Server {
public:
    Server()
    {
        // A virtual server resets when its last client leaves (the previous test's programs) and
        // refuses connections meanwhile: it is tried again for up to five seconds.
        m_display = XOpenDisplay(nullptr);
        for (int tries = 0; !m_display && std::getenv("DISPLAY") && tries < 50; ++tries) {
            poll(nullptr, 0, 100);
            m_display = XOpenDisplay(nullptr);
        }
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
        for (Window window : windows(pid)) {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(m_display, window, &attributes) && attributes.width == w
                && attributes.height == h)
                return window;
        }
        return 0;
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

    // A left click at a client point of the window, sent to that window alone (whatever covers
    // it, wherever the pointer is).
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

    // The viewable top-level windows of process `pid`, inside a window manager's frames too.
    std::vector<Window> windows(pid_t pid) const
    {
        std::vector<Window> found;
        add_windows(DefaultRootWindow(m_display), pid, 2, found);
        return found;
    }

    // A viewable top-level window of process `pid` with this title (UTF-8); 0 when there is none.
    Window find_titled(pid_t pid, const std::string& title) const
    {
        for (Window window : windows(pid)) {
            if (this->title(window) == title)
                return window;
        }
        return 0;
    }

    // The window's title as the program set it (UTF-8).
    std::string title(Window window) const
    {
        const Atom property = XInternAtom(m_display, "_NET_WM_NAME", True);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", True);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string out;
        if (property != None && utf8 != None
            && XGetWindowProperty(m_display, window, property, 0, 1024, False, utf8, &type, &format,
                   &items, &after, &data)
                == Success
            && data && format == 8)
            out.assign(reinterpret_cast<char*>(data), items);
        if (data)
            XFree(data);
        return out;
    }

    // The window's whole picture, raised above other tests' windows first; null when it cannot
    // be read.
    std::shared_ptr<platform::Surface> image(Window window) const
    {
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(m_display, window, &attributes))
            return nullptr;
        XRaiseWindow(m_display, window);
        XSync(m_display, False);
        XImage* image = XGetImage(
            m_display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        auto surface = image ? platform::Surface::create(image->width, image->height) : nullptr;
        for (int y = 0; surface && y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const unsigned long raw = XGetPixel(image, x, y);
                surface->row(y)[x] = 0xFF000000u | (channel(raw, image->red_mask) << 16)
                    | (channel(raw, image->green_mask) << 8) | channel(raw, image->blue_mask);
            }
        }
        if (image)
            XDestroyImage(image);
        return surface;
    }

    // Whether the server takes input through XTest, as the tests type and click.
    bool has_xtest() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(m_display, &event, &error, &major, &minor) != False;
    }

    // A key pressed and released on the keyboard, with Alt held when `alt` is set: it goes
    // wherever the server's keyboard focus is.
    void key(KeySym symbol, bool alt = false) const
    {
        const KeyCode alt_code = XKeysymToKeycode(m_display, XK_Alt_L);
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        if (alt)
            XTestFakeKeyEvent(m_display, alt_code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (alt)
            XTestFakeKeyEvent(m_display, alt_code, False, CurrentTime);
        XSync(m_display, False);
    }

    // The pointer moved to a point of the screen.
    void move_pointer(int x, int y) const
    {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
        XSync(m_display, False);
    }

    // The pointer moved to a point of the window, and a left click there, on the mouse: it goes to
    // whatever shows at that point.
    void press(Window window, int x, int y) const
    {
        const XRectangle place = geometry(window);
        move_pointer(place.x + x, place.y + y);
        XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
        XSync(m_display, False);
    }

    // The keyboard focus taken from every window, as when the window that had it went.
    void focus_nowhere() const
    {
        XSetInputFocus(m_display, None, RevertToNone, CurrentTime);
        XSync(m_display, False);
    }

    // Whether a window manager frames a window shown now within `ms` (it manages new windows).
    bool window_manager_frames_window(int ms) const
    {
        const Window root = DefaultRootWindow(m_display);
        const Window probe = XCreateSimpleWindow(m_display, root, 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(m_display, probe);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        bool framed = false;
        while (!framed && std::chrono::steady_clock::now() < deadline) {
            wait(50);
            Window top = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(m_display, probe, &top, &parent, &children, &count))
                framed = parent != root;
            if (children)
                XFree(children);
        }
        XDestroyWindow(m_display, probe);
        XSync(m_display, False);
        return framed;
    }

    // Whether a window manager runs on the server (it announces itself on the root window).
    bool has_window_manager() const
    {
        const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", True);
        Window manager = 0;
        if (check == None || !read_window(DefaultRootWindow(m_display), check, manager))
            return false;
        Window confirmed = 0;
        return read_window(manager, check, confirmed) && confirmed == manager;
    }

    // The window's rectangle on the screen.
    XRectangle geometry(Window window) const
    {
        XWindowAttributes attributes {};
        int x = 0, y = 0;
        Window child = 0;
        if (!XGetWindowAttributes(m_display, window, &attributes)
            || !XTranslateCoordinates(
                m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
            return {};
        return { static_cast<short>(x), static_cast<short>(y),
            static_cast<unsigned short>(attributes.width),
            static_cast<unsigned short>(attributes.height) };
    }

    // The window that has the keyboard focus, where a real key press would go; 0 when none has.
    Window focus() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus == PointerRoot ? 0 : focus;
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
    // The viewable windows of `pid` among the children of `parent`, and, `depth` levels down, among
    // the children of windows of no process (frames).
    void add_windows(Window parent, pid_t pid, int depth, std::vector<Window>& found) const
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, parent, &root, &up, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes {};
            if (!XGetWindowAttributes(m_display, children[i], &attributes)
                || attributes.map_state != IsViewable)
                continue;
            const pid_t owner = pid_of(children[i]);
            if (owner == pid)
                found.push_back(children[i]);
            else if (owner == -1 && depth > 1)
                add_windows(children[i], pid, depth - 1, found);
        }
        if (children)
            XFree(children);
    }
    bool read_window(Window window, Atom property, Window& out) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty(m_display, window, property, 0, 1, False, XA_WINDOW,
                              &type, &format, &items, &after, &data)
                == Success
            && data && items == 1 && format == 32;
        if (read)
            out = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return read;
    }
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

using Clock = std::chrono::steady_clock;

// Waits (on X events, at most until `deadline`) until `found` gives a window.
inline Window wait_for(
    const Server& server, Clock::time_point deadline, const std::function<Window()>& found)
{
    Window window = 0;
    while (!(window = found()) && Clock::now() < deadline)
        server.wait(100);
    return window;
}

// openbox on the test's server, with the plain desktop of openbox-rc.xml, ended (by its id) when
// the test ends. The display tests take turns on the server, so no other test meets it.
class WindowManager {
public:
    // False when openbox cannot be started or never announces itself.
    bool start(const Server& server)
    {
        std::string program = "openbox";
        std::string option = "--config-file";
        std::string config = E2E_OPENBOX_CONFIG;
        char* argv[] = { program.data(), option.data(), config.data(), nullptr };
        if (posix_spawnp(&m_pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            m_pid = -1;
            return false;
        }
        // Announced, it may not manage windows yet: a window shown meanwhile stays unframed.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        return wait_for(server, deadline, [&] {
            return server.has_window_manager() && server.window_manager_frames_window(1000)
                ? Window { 1 }
                : Window { 0 };
        }) != 0;
    }
    ~WindowManager()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid { -1 };
};

// Why a display test cannot run here, for its skip message; empty when it can. A display that is
// named but cannot be opened is no reason: the test fails on it.
inline std::string display_unusable(const Server& server)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "DISPLAY is unset; run under xvfb-run -a to test the real program";
    if (server.open() && (server.width() < kMainWidth || server.height() < kMainHeight))
        return "the screen is smaller than the main window";
    if (server.open() && !server.has_xtest())
        return "the X server offers no XTest to type and click with";
    return {};
}

inline int count_pixels(
    const platform::Surface& image, const std::function<bool(std::uint32_t)>& wanted)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += wanted(image.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
    }
    return count;
}

// A private temporary folder for the programs a test starts (their instance lock and files), so
// that programs other tests run on this machine are not taken for a first copy; removed at the end.
class PrivateFolder {
public:
    PrivateFolder()
    {
        std::string pattern = std::string(TOVANEL_ARTIFACT_DIR) + "/run-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The window's picture once `ready` holds (the program paints a raised window again when the
// server asks), kept in the build tree as `name`; the last picture read when the deadline passes.
inline std::shared_ptr<platform::Surface> picture(const Server& server, Window window,
    Clock::time_point deadline, const std::string& name,
    const std::function<bool(const platform::Surface&)>& ready)
{
    auto image = server.image(window);
    while (image && !ready(*image) && Clock::now() < deadline) {
        server.wait(100);
        image = server.image(window);
    }
    if (image) {
        EXPECT_TRUE(image->write_png(std::string(TOVANEL_ARTIFACT_DIR) + "/" + name));
    }
    return image;
}

} // namespace e2e
