// The keyboard focus on an X server, where SDL alone gets it wrong: key presses SDL makes up when
// a window gains the focus, and the focus the program found, given back when its last window goes.
// Kept apart from the SDL backend: Xlib's macros (None, Status, ...) clash with the platform's
// names.
#pragma once

struct SDL_Window;

namespace platform {

// When a window gains the keyboard focus SDL compares its key states with the server's and reports
// the modifiers held as fresh presses. They are none: the user held them before (the Alt of
// Alt+Space when a menu shows and the focus moves), and a menu would take one for a new Alt that
// closes it. From now on the presses SDL reports while it handles a FocusIn are dropped (a real
// press comes with an X event of its own); releases all pass. Replaces SDL's event filter.
void drop_key_presses_made_up_on_focus();

// Without a window manager nobody moves the keyboard focus when a window goes: the server leaves it
// nowhere, and the program that had it before (a first copy whose second copy showed a box) stays
// deaf to the keyboard. So the focus the program found before its first window showed is noted,
// and given back when its last window has gone and the focus is nowhere. With a window manager the
// manager does this, and nothing is done.
class FocusHandBack {
public:
    // Notes the server's keyboard focus; `window` is one of the program's, not yet shown. Only the
    // first call counts.
    void remember(SDL_Window* window);
    // The program's last window has gone: the noted window takes the focus back when the focus is
    // nowhere and the window is still on the screen.
    void hand_back();

private:
    void* m_display { nullptr }; // SDL's X connection
    unsigned long m_previous { 0 }; // the X window that had the focus; 0: none
    bool m_remembered { false };
};

} // namespace platform
