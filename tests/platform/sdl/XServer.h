// A test's own connection to the X server: reads back what an SDL window shows there and sends
// it events, so that the SDL backend is checked against the server rather than against itself.
// X11's headers stay in XServer.cpp: their macros (Expose, None, ...) clash with our names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct SDL_Window;

namespace sdl_test {

struct ServerRect {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };
    bool operator==(const ServerRect&) const = default;
};

class XServer {
public:
    // Opens the display named by DISPLAY; null when it cannot be opened.
    [[nodiscard]] static std::unique_ptr<XServer> open();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    int screen_width() const;
    int screen_height() const;
    // The window's pixels as the server holds them, 0xRRGGBB row by row; empty on failure.
    std::vector<std::uint32_t> pixels(SDL_Window* window, int width, int height) const;
    // The window's rectangle in root coordinates.
    std::optional<ServerRect> geometry(SDL_Window* window) const;
    bool viewable(SDL_Window* window) const;
    // Whether the window has the server's keyboard focus; nothing when a window of another process
    // (another display test) holds it, since this process cannot judge that.
    std::optional<bool> has_input_focus(SDL_Window* window) const;
    // The screen's pixels in a rectangle of root coordinates, 0xRRGGBB row by row.
    std::vector<std::uint32_t> screen_pixels(const ServerRect& area) const;
    // Sends a pointer move and a left press to whatever window lies at a screen point.
    void click_at_screen_point(int x, int y);
    // Sends a pointer move and a left release at a screen point.
    void release_at_screen_point(int x, int y);
    void send_close_request(SDL_Window* window);
    void send_pointer_move(SDL_Window* window, int x, int y);
    void send_left_press(SDL_Window* window, int x, int y);
    // Sends a key press or release for an X key symbol (XK_Return and so on).
    void send_key(SDL_Window* window, unsigned long keysym, bool press);
    // Presses or releases a key on the server's keyboard (XTest): it stays down until released.
    void press_key(unsigned long keysym, bool press);
    // Whether a window manager announces itself on the root window.
    bool has_window_manager() const;
    // A window of this connection, shown; 0 on failure.
    unsigned long make_window(const ServerRect& area);
    void destroy_window(unsigned long window);
    // Gives a window of this connection the keyboard focus.
    void focus(unsigned long window);
    // The window with the keyboard focus; 0 when none has it.
    unsigned long focus_window() const;

private:
    struct Connection;
    std::vector<std::uint32_t> read(unsigned long drawable, const ServerRect& area) const;
    void send_button_at_screen_point(int x, int y, bool press);
    explicit XServer(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};

} // namespace sdl_test
