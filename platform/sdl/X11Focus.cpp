/*
 * Filters SDL's event stream on X11 and gives the keyboard focus back when no window manager does.
 * drop_key_presses_made_up_on_focus turns on SDL's raw window-system events and installs a filter
 * that notes, from each raw X event, whether it was a FocusIn. Key-down events that follow a
 * FocusIn are dropped until the next raw X event arrives. FocusHandBack::remember notes the focus
 * holder once, through the first window's display, and hand_back later refocuses that window when
 * there is no manager, no current focus, and the window is still viewable. ErrorTrap brackets the
 * X requests that may name a vanished window, so their errors become a false result.
 */
#include "platform/sdl/X11Focus.h"
#include "platform/sdl/XInputCheck.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <string>

namespace platform {
namespace {

    // X errors of the requests between construction and check() (a window gone meanwhile) are
    // the caller's to read, not the process's end.
    class ErrorTrap {
    public:
        explicit ErrorTrap(Display* display)
            : m_display(display)
        {
            // The sync runs before the handler is swapped, so errors from earlier requests still
            // reach the previous handler and not this trap.
            XSync(m_display, False);
            s_failed = false;
            m_previous = XSetErrorHandler(&on_error);
        }
        ~ErrorTrap() { XSetErrorHandler(m_previous); }
        ErrorTrap(const ErrorTrap&) = delete;
        ErrorTrap& operator=(const ErrorTrap&) = delete;
        bool failed()
        {
            // Syncing first makes sure every request sent since construction has had its error, if
            // any, handled before the flag is read.
            XSync(m_display, False);
            return s_failed;
        }

    private:
        // Xlib's handler takes no user pointer, so the flag is static and nested traps would share
        // it.
        static int on_error(Display*, XErrorEvent*)
        {
            s_failed = true;
            return 0;
        }
        static inline bool s_failed = false;
        Display* m_display;
        XErrorHandler m_previous;
    };

    // A manager sets _NET_SUPPORTING_WM_CHECK on the root window. Because only_if_exists is True,
    // XInternAtom returns None when the atom was never interned, which means there is no manager.
    // The check counts only when exactly one window item is read.
    bool has_window_manager(Display* display)
    {
        Atom const check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool const found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1,
                               False, XA_WINDOW, &type, &format, &items, &after, &data)
                == Success
            && data && items == 1;
        if (data)
            XFree(data);
        return found;
    }

    // The last X event SDL acted on was a FocusIn: the key presses it reports now are made up.
    bool g_after_focus_in = false;

    // Returning 0 drops the event and 1 keeps it. Raw X events are always dropped after the flag
    // is updated. For example, a FocusIn sets the flag, so the Alt key-down SDL synthesizes is
    // dropped; the next X event, such as a KeyPress, clears the flag and its key-down passes.
    int drop_presses_after_focus_in(void*, SDL_Event* event)
    {
        if (event->type == SDL_SYSWMEVENT) {
            const SDL_SysWMmsg* message = event->syswm.msg;
            g_after_focus_in = message && message->subsystem == SDL_SYSWM_X11
                && message->msg.x11.event.type == FocusIn;
            return 0;
        }
        return event->type == SDL_KEYDOWN && g_after_focus_in ? 0 : 1;
    }

} // namespace

void drop_key_presses_made_up_on_focus()
{
    // Under other drivers SDL's event filter is left untouched.
    if (std::string(SDL_GetCurrentVideoDriver()) != "x11")
        return;
    // Every X event is offered to the filter just before SDL acts on it, and kept off the queue.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_SetEventFilter(&drop_presses_after_focus_in, nullptr);
}

void FocusHandBack::remember(SDL_Window* window)
{
    if (m_remembered)
        return;
    // Off X11 the display is null and m_remembered stays false, so a later call with an X11 window
    // can still remember.
    auto* display = static_cast<Display*>(x_display_of(window));
    if (!display)
        return;
    m_remembered = true;
    m_display = display;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // PointerRoot means the focus follows the pointer, so there is no window to give back. None is
    // stored, and hand_back does nothing with it.
    m_previous = focus == PointerRoot ? None : focus;
}

void FocusHandBack::hand_back()
{
    auto* display = static_cast<Display*>(m_display);
    if (!display || m_previous == None || has_window_manager(display))
        return;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // If any window holds the focus, it is left there.
    if (focus != None)
        return;
    ErrorTrap trap(display);
    XWindowAttributes attributes {};
    // The attributes are read under the trap because the noted window may have been destroyed.
    // Only a viewable window can take the focus.
    if (!XGetWindowAttributes(display, m_previous, &attributes) || trap.failed()
        || attributes.map_state != IsViewable)
        return;
    XSetInputFocus(display, m_previous, RevertToParent, CurrentTime);
    // Called only for its sync, so errors from the focus request land in the trap before its
    // destructor restores the previous handler.
    trap.failed();
}

} // namespace platform
