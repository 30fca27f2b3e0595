// The test's own X connection: pixel read-back, window geometry and synthetic events.
#include "XServer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

namespace sdl_test {

namespace {

    // Yields 0 when the window is null, SDL cannot report its system info, or it is not an X11
    // window, and every caller treats 0 as failure. SDL_VERSION must fill info.version before
    // SDL_GetWindowWMInfo, which checks the version it is given.
    Window x11_window(SDL_Window* window)
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return 0;
        return info.info.x11.window;
    }

    // The process id a window carries in _NET_WM_PID; -1 when it carries none.
    long window_pid(Display* display, Window window)
    {
        // Passing True looks the atom up without creating it, so None means no client has ever
        // interned the name and no window can carry the property.
        Atom const property = XInternAtom(display, "_NET_WM_PID", True);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        // Asks for a single 32-bit CARDINAL. Xlib hands back format-32 data as an array of C
        // longs, so reading an unsigned long is right on 64-bit hosts as well.
        if (property != None
            && XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type,
                   &format, &items, &after, &data)
                == Success
            && data && items == 1 && format == 32)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        // The buffer must be freed whenever Xlib allocated it, even when the type, format or count
        // checks above rejected it.
        if (data)
            XFree(data);
        return pid;
    }

    // Scales the bits under one colour mask to 0..255. For a 5-bit red mask 0xF800: the shift is
    // 11 and max is 31, so a field of 31 gives 255 and a field of 16 gives 16*255/31 = 131. An
    // empty mask returns 0 early, because counting trailing zeros of 0 is undefined and max would
    // be zero.
    unsigned channel(unsigned long raw, unsigned long mask)
    {
        if (mask == 0)
            return 0;
        int shift = __builtin_ctzl(mask);
        unsigned long max = mask >> shift;
        return static_cast<unsigned>(((raw & mask) >> shift) * 255 / max);
    }

    // Relies on the image's own channel masks rather than assuming a 24-bit layout, so any
    // TrueColor depth yields 0xRRGGBB.
    std::uint32_t rgb_of(XImage* image, int x, int y)
    {
        unsigned long raw = XGetPixel(image, x, y);
        return (channel(raw, image->red_mask) << 16) | (channel(raw, image->green_mask) << 8)
            | channel(raw, image->blue_mask);
    }

} // namespace

// Owns the Display and closes it when destroyed. It is defined here so that the header never needs
// Xlib's types.
struct XServer::Connection {
    Display* display { nullptr };
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
    // With no event mask and no propagation, the X server delivers the event to the client that
    // created the destination window. The flush sends it at once instead of leaving it in Xlib's
    // output buffer.
    void send(Window window, XEvent& event) const
    {
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }
};

std::unique_ptr<XServer> XServer::open()
{
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    // A virtual server resets when its last client leaves (the previous test's) and refuses
    // connections meanwhile: it is tried again for up to five seconds.
    for (int tries = 0; !connection->display && tries < 50; ++tries) {
        // A poll on no descriptors acts as a 100 ms sleep. Fifty tries give the five seconds.
        poll(nullptr, 0, 100);
        connection->display = XOpenDisplay(nullptr);
    }
    if (!connection->display)
        return nullptr;
    // Uses new because the constructor is private, which make_unique cannot reach.
    return std::unique_ptr<XServer>(new XServer(std::move(connection)));
}

XServer::XServer(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

XServer::~XServer() = default;

int XServer::screen_width() const
{
    Display* display = m_connection->display;
    return DisplayWidth(display, DefaultScreen(display));
}

int XServer::screen_height() const
{
    Display* display = m_connection->display;
    return DisplayHeight(display, DefaultScreen(display));
}

// The area starts at the window's own origin, so width and height are taken in window coordinates.
std::vector<std::uint32_t> XServer::pixels(SDL_Window* window, int width, int height) const
{
    Window id = x11_window(window);
    if (id == 0)
        return {};
    return read(id, { 0, 0, width, height });
}

std::vector<std::uint32_t> XServer::screen_pixels(const ServerRect& area) const
{
    return read(DefaultRootWindow(m_connection->display), area);
}

// right and bottom are exclusive. For {10, 20, 14, 22}, width is 4 and height is 2, giving 8
// values row by row. An empty or inverted rectangle returns empty without asking the server.
std::vector<std::uint32_t> XServer::read(unsigned long drawable, const ServerRect& area) const
{
    std::vector<std::uint32_t> out;
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return out;
    // AllPlanes with ZPixmap makes XGetPixel return whole pixel values that the channel masks can
    // split.
    XImage* image = XGetImage(m_connection->display, drawable, area.left, area.top,
        static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out.push_back(rgb_of(image, x, y));
    }
    XDestroyImage(image);
    return out;
}

// XGetGeometry gives the position relative to the parent, which may be a window manager's frame.
// Translating the window's (0,0) to the root therefore gives its absolute origin. Right and bottom
// add the inner size, so the border is excluded.
std::optional<ServerRect> XServer::geometry(SDL_Window* window) const
{
    Window id = x11_window(window);
    if (id == 0)
        return std::nullopt;
    Window root = 0;
    Window child = 0;
    int x = 0, y = 0, root_x = 0, root_y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    Display* display = m_connection->display;
    if (!XGetGeometry(display, id, &root, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    if (!XTranslateCoordinates(display, id, root, 0, 0, &root_x, &root_y, &child))
        return std::nullopt;
    return ServerRect { root_x, root_y, root_x + static_cast<int>(width),
        root_y + static_cast<int>(height) };
}

// IsViewable needs the window and all of its ancestors to be mapped. A mapped window under an
// unmapped parent reports IsUnviewable and yields false.
bool XServer::viewable(SDL_Window* window) const
{
    Window id = x11_window(window);
    XWindowAttributes attributes {};
    if (id == 0 || !XGetWindowAttributes(m_connection->display, id, &attributes))
        return false;
    return attributes.map_state == IsViewable;
}

// Gives three answers. It is true when the focus is this window. It is false when nothing has the
// focus, the focus follows the pointer, or the focused window carries this process's pid. Any
// other window, including one with no _NET_WM_PID, gives nullopt.
std::optional<bool> XServer::has_input_focus(SDL_Window* window) const
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_connection->display, &focus, &revert);
    Window const id = x11_window(window);
    if (id != 0 && focus == id)
        return true;
    if (focus == None || focus == PointerRoot
        || window_pid(m_connection->display, focus) == getpid())
        return false;
    return std::nullopt;
}

void XServer::click_at_screen_point(int x, int y)
{
    send_button_at_screen_point(x, y, true);
}

void XServer::release_at_screen_point(int x, int y)
{
    send_button_at_screen_point(x, y, false);
}

// Translating root to root yields, in target, the root's child under the point, which is the
// top-level window. When the point is over the bare root, target is 0 and nothing is sent.
void XServer::send_button_at_screen_point(int x, int y, bool press)
{
    Display* display = m_connection->display;
    Window root = DefaultRootWindow(display);
    Window target = 0; // the top-level window under the point
    Window inner = 0;
    int local_x = 0, local_y = 0;
    if (!XTranslateCoordinates(display, root, root, x, y, &local_x, &local_y, &target) || !target)
        return;
    // Converts the screen point into the target's coordinates for the events' x and y.
    XTranslateCoordinates(display, root, target, x, y, &local_x, &local_y, &inner);
    // The motion comes first so that the receiver sees the pointer at the point before the button
    // event arrives there.
    XEvent motion {};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.window = target;
    motion.xmotion.x = local_x;
    motion.xmotion.y = local_y;
    motion.xmotion.x_root = x;
    motion.xmotion.y_root = y;
    // A press is reported with no button down yet. A release is reported with button 1 still held,
    // as a real release would be.
    motion.xmotion.state = press ? 0 : Button1Mask;
    motion.xmotion.same_screen = True;
    m_connection->send(target, motion);
    XEvent button {};
    button.xbutton.type = press ? ButtonPress : ButtonRelease;
    button.xbutton.window = target;
    button.xbutton.button = Button1;
    button.xbutton.state = press ? 0 : Button1Mask;
    button.xbutton.x = local_x;
    button.xbutton.y = local_y;
    button.xbutton.x_root = x;
    button.xbutton.y_root = y;
    button.xbutton.same_screen = True;
    m_connection->send(target, button);
}

// Builds the WM_PROTOCOLS message that a window manager sends to ask for a close, with
// WM_DELETE_WINDOW in l[0] and the timestamp in l[1].
void XServer::send_close_request(SDL_Window* window)
{
    Display* display = m_connection->display;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = x11_window(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    m_connection->send(event.xclient.window, event);
}

// x and y are relative to the window. The root coordinates stay zero.
void XServer::send_pointer_move(SDL_Window* window, int x, int y)
{
    XEvent event {};
    event.xmotion.type = MotionNotify;
    event.xmotion.window = x11_window(window);
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.same_screen = True;
    m_connection->send(event.xmotion.window, event);
}

void XServer::send_left_press(SDL_Window* window, int x, int y)
{
    XEvent event {};
    event.xbutton.type = ButtonPress;
    event.xbutton.window = x11_window(window);
    event.xbutton.button = Button1;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
    m_connection->send(event.xbutton.window, event);
}

// The keycode comes from the server's current keyboard mapping for the keysym.
void XServer::send_key(SDL_Window* window, unsigned long keysym, bool press)
{
    Display* display = m_connection->display;
    XEvent event {};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.window = x11_window(window);
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.keycode = XKeysymToKeycode(display, keysym);
    event.xkey.same_screen = True;
    m_connection->send(event.xkey.window, event);
}

// Unlike send_key, this goes through the server's real input path via XTest, so the event reaches
// whichever window has the focus. XSync returns only after the server has processed it.
void XServer::press_key(unsigned long keysym, bool press)
{
    Display* display = m_connection->display;
    XTestFakeKeyEvent(
        display, XKeysymToKeycode(display, keysym), press ? True : False, CurrentTime);
    XSync(display, False);
}

// Only checks that the root carries one WINDOW value under the atom. It does not check that the
// window it names is alive.
bool XServer::has_window_manager() const
{
    Display* display = m_connection->display;
    Atom const check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool const found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                           XA_WINDOW, &type, &format, &items, &after, &data)
            == Success
        && data && items == 1;
    if (data)
        XFree(data);
    return found;
}

// Input is selected before mapping so that the MapNotify cannot be missed. The loop blocks until
// that event arrives, so the window is mapped when this returns.
unsigned long XServer::make_window(const ServerRect& area)
{
    Display* display = m_connection->display;
    Window const window = XCreateSimpleWindow(display, DefaultRootWindow(display), area.left,
        area.top, static_cast<unsigned>(area.right - area.left),
        static_cast<unsigned>(area.bottom - area.top), 0, 0, 0);
    if (window == 0)
        return 0;
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event {};
    do
        XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    return window;
}

// XSync makes sure the destruction has reached the server before the test goes on.
void XServer::destroy_window(unsigned long window)
{
    XDestroyWindow(m_connection->display, window);
    XSync(m_connection->display, False);
}

// XSync makes the focus change take effect before any later query reads it back.
void XServer::focus(unsigned long window)
{
    XSetInputFocus(m_connection->display, window, RevertToNone, CurrentTime);
    XSync(m_connection->display, False);
}

// Both None and PointerRoot come out as 0.
unsigned long XServer::focus_window() const
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_connection->display, &focus, &revert);
    return focus == PointerRoot ? 0 : focus;
}

} // namespace sdl_test
