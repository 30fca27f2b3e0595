// Drives the real program on an X server for the display tests: the program as a child process
// with its own environment and a private temporary folder, and the test's own X connection that
// finds the program's windows by process, size or title, reads their pixels, titles, places and
// the keyboard focus, sends them mouse and key events, and waits on the server with a deadline.
#pragma once

#include "platform/gdi/Surface.h"

// Before Xlib: its None macro would break the test framework's own None.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

    // The viewable top-level windows of process `pid`.
    std::vector<Window> windows(pid_t pid) const
    {
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<Window> found;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(m_display, children[i], &attributes)
                && attributes.map_state == IsViewable && pid_of(children[i]) == pid)
                found.push_back(children[i]);
        }
        if (children)
            XFree(children);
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

    // A key pressed and released on the window, with Alt held when `alt` is set.
    void key(Window window, KeySym symbol, bool alt = false) const
    {
        const KeyCode alt_code = XKeysymToKeycode(m_display, XK_Alt_L);
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        if (alt)
            send_key(window, KeyPress, alt_code, 0);
        send_key(window, KeyPress, code, alt ? Mod1Mask : 0);
        send_key(window, KeyRelease, code, alt ? Mod1Mask : 0);
        if (alt)
            send_key(window, KeyRelease, alt_code, Mod1Mask);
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
    void send_key(Window window, int type, KeyCode code, unsigned state) const
    {
        XEvent event {};
        event.xkey.type = type;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(m_display);
        event.xkey.keycode = code;
        event.xkey.state = state;
        event.xkey.same_screen = True;
        send(window, event);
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

// Why a display test cannot run here, for its skip message; empty when it can. A display that is
// named but cannot be opened is no reason: the test fails on it.
inline std::string display_unusable(const Server& server)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "DISPLAY is unset; run under xvfb-run -a to test the real program";
    if (server.open() && (server.width() < kMainWidth || server.height() < kMainHeight))
        return "the screen is smaller than the main window";
    return {};
}

// Waits (on X events, at most until `deadline`) until `found` gives a window.
inline Window wait_for(
    const Server& server, Clock::time_point deadline, const std::function<Window()>& found)
{
    Window window = 0;
    while (!(window = found()) && Clock::now() < deadline)
        server.wait(100);
    return window;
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
