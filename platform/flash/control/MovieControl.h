// The movie control: the child window that dialogs host for the Shockwave Flash class id. It loads
// an SWF file whole, plays it on a window timer, draws it ShowAll and passes clicks to its buttons.
//
// [X] registration with the control container: register_movie_control()
// [X] automation by dispatch id: Movie (put), FrameNum (get, put), Play, TotalFrames (get),
//     StopPlay, Menu (put), EmbedMovie (put), BGColor (put, get); others fail cleanly
// [X] ReadyStateChange: 4 posted to the UI thread after a Movie put that loaded a movie, 0 after
//     one that did not (missing, unreadable, malformed); never raised inside the put
// [X] template properties (WMode, Quality, ScaleMode, Play, Loop, Menu, Movie, EmbedMovie,
//     AllowFullScreen, AllowNetworking): read, kept; Play, Loop and Movie act
// [X] frame clock on a window timer at the movie's rate (virtual time in tests), loop wrap
// [X] painting straight into the window's pixels, only the rows being painted
// [X] mouse: moves, presses and releases go to the movie's buttons in stage coordinates; hand
//     cursor over a button; the right button does nothing; every mouse message is logged
// [X] test switches for the ready event: posted, synchronous, never, twice
// [ ] context menu, sound, full screen of its own, scale modes other than ShowAll, ready states
//     1 to 3, mouse capture during a press
#pragma once

#include "platform/base/Types.h"
#include "platform/flash/swf/Player.h"
#include "platform/flash/swf/Renderer.h"
#include "platform/flash/swf/Result.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/Dispatch.h"
#include "platform/mfc/Wnd.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Surface;

// The class id that dialog templates name the control by.
inline constexpr const wchar_t* k_movie_control_clsid = L"{D27CDB6E-AE6D-11CF-96B8-444553540000}";

// Dispatch ids of the control's automation surface.
namespace movie_dispid {
    inline constexpr DISPID movie = 0x66; // put: string, path of an SWF file
    inline constexpr DISPID frame_num = 0x6B; // get, put: 32-bit, current frame (0-based)
    inline constexpr DISPID play = 0x70; // method
    inline constexpr DISPID total_frames = 0x7C; // get: 32-bit, header frame count
    inline constexpr DISPID stop_play = 0x7E; // method
    inline constexpr DISPID menu = 0x87; // put: BOOL
    inline constexpr DISPID embed_movie = 0x8B; // put: BOOL
    inline constexpr DISPID bg_color = 0x8C; // put, get: string
    inline constexpr DISPID ready_state_change = -609; // event, one 32-bit argument
} // namespace movie_dispid

// The states ReadyStateChange reports. The control raises only these two:
// - k_ready_state_complete once a Movie put has loaded the movie;
// - k_ready_state_failed when a Movie put gave no movie (missing, unreadable or malformed file,
//   empty path). The control then has no movie: TotalFrames and FrameNum read 0, nothing plays,
//   and the control paints its background. A host that waits for 4 should take a 0 that follows
//   its put as the end of the wait.
inline constexpr LONG k_ready_state_failed = 0;
inline constexpr LONG k_ready_state_complete = 4;

// How the control raises ReadyStateChange after a Movie put; one setting for every control, for
// tests of hosts. Posted is the normal behaviour.
enum class MovieReadyMode {
    Posted, // one event, posted to the control's window, raised when that message is handled
    Synchronous, // one event, raised inside the Movie put
    Never, // no event at all (neither 4 nor 0)
    Twice, // the event posted twice (a host must cope with a second 4)
};
void set_movie_ready_mode(MovieReadyMode mode);
MovieReadyMode movie_ready_mode();

// The private message that carries a posted ready event to the control's own window: wParam the
// load's serial number (a later put makes earlier ones stale), lParam the state.
inline constexpr UINT WM_MOVIE_CONTROL_READY = WM_USER + 0x390;
// The id of the control's frame timer.
inline constexpr UINT_PTR k_movie_frame_timer = 1;

// The initial properties a template item gives the control. Missing names keep these defaults;
// boolean values read "true", "1", "-1", "yes" or "on" as on (any case), anything else as off.
struct MovieControlProperties {
    std::wstring wmode { L"Window" };
    std::wstring quality { L"High" };
    std::wstring scale_mode { L"ShowAll" };
    bool play { true };
    bool loop { true };
    bool menu { true };
    std::wstring movie;
    bool embed_movie { false };
    std::wstring allow_full_screen { L"false" };
    std::wstring allow_networking { L"all" };

    static MovieControlProperties from_template(
        const std::map<std::wstring, std::wstring>& properties);
};

// One mouse message as the control's window received it (client coordinates).
struct MovieMouseRecord {
    UINT message { 0 };
    POINT point {};
};

class MovieControl : public CWnd {
    DECLARE_DYNAMIC(MovieControl)

public:
    explicit MovieControl(MovieControlProperties properties = {});
    ~MovieControl() override;

    // Makes the child window (class with CS_DBLCLKS, arrow cursor) with `id`, `style` and `rect`
    // in `parent`'s client coordinates. A non-empty Movie property is then loaded as if put.
    BOOL create(CWnd& parent, UINT id, DWORD style, const RECT& rect);

    // The automation surface; see movie_dispid. False for an unknown dispatch id, a call kind
    // the id does not offer or a missing argument.
    bool invoke(DISPID dispid, WORD flags, Variant& result, std::vector<Variant>& args) override;

    // ---- The same operations for code that holds the object ----
    // Reads the whole file and loads it; true when a movie is loaded. The ready event follows as
    // movie_ready_mode() says.
    bool load_movie(const std::wstring& path);
    void play();
    void stop_play();
    // Jumps to `frame` clamped to the movie and stops there; the frame's actions do not run.
    void set_frame(LONG frame);
    // 0-based; 0 without a movie. Its highest value is total_frames() - 1.
    LONG frame() const;
    // The header's frame count; 0 without a movie.
    LONG total_frames() const;

    // ---- State, for hosts' tests ----
    bool has_movie() const { return m_player != nullptr; }
    bool is_playing() const;
    const MovieControlProperties& properties() const { return m_properties; }
    // Why the last Movie put gave no movie; nothing after a load that worked.
    const std::optional<swf::Error>& load_error() const { return m_load_error; }
    // The BGColor put last: nothing for a null or empty string (the movie's own background).
    const std::optional<std::wstring>& bg_color() const { return m_bg_color_text; }
    // The Menu and EmbedMovie values, from the template until a put changes them. Recorded only.
    bool menu() const { return m_menu; }
    bool embed_movie() const { return m_embed_movie; }
    // Frame timer period in milliseconds (from the movie's frame rate).
    UINT frame_interval_ms() const { return m_interval_ms; }
    // Mouse messages received, oldest first.
    const std::vector<MovieMouseRecord>& mouse_log() const { return m_mouse_log; }
    void clear_mouse_log() { m_mouse_log.clear(); }
    // How many times a frame was drawn into the window's pixels.
    int render_count() const { return m_render_count; }
    // The player, for inspection; null without a movie.
    const swf::Player* player() const { return m_player.get(); }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnMovieReady(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void report_ready(LONG state);
    void raise_ready(LONG state);
    void unload();
    // Starts or stops the frame timer to match the player's play state.
    void sync_clock();
    void advance_due_frames();
    void picture_changed();
    // Stage twips under a client point; false without a movie or a usable client area.
    bool to_stage(POINT client, double& x, double& y) const;
    void log_mouse(UINT message, POINT point);
    // Whether the window's pixels show this movie at this size and colour.
    bool drawn_matches(int width, int height) const;
    // Draws the frame into `rows` (client coordinates) of the window's pixels, the client's (0,0)
    // being `origin` of `surface`; false when nothing could be drawn.
    bool draw_rows(Surface& surface, POINT origin, const RECT& rows, int width, int height);
    std::uint32_t background_argb() const;
    // Where the movie is drawn in a client area of width x height.
    swf::DeviceRect movie_destination(int width, int height) const;
    // The client area the current frame needs drawn again since the window's pixels were drawn;
    // nothing when all of it does.
    std::optional<RECT> changed_since_drawn() const;

    MovieControlProperties m_properties;
    std::unique_ptr<swf::Player> m_player;
    std::optional<swf::Error> m_load_error;
    std::optional<std::wstring> m_bg_color_text;
    std::optional<std::uint32_t> m_bg_color; // 0xFFRRGGBB parsed from m_bg_color_text
    bool m_menu { true };
    bool m_embed_movie { false };
    std::uint32_t m_load_serial { 0 };

    // Frame clock: frames due since m_clock_start_ms at m_frame_rate, of which m_frames_run ran.
    double m_frame_rate { 12 };
    UINT m_interval_ms { 83 };
    bool m_clock_running { false };
    std::uint64_t m_clock_start_ms { 0 };
    std::int64_t m_frames_run { 0 };

    // The window's pixels need the frame drawn again (m_damage: where; nothing: all of them).
    bool m_back_stale { true };
    // What the window's pixels show, so that a change of frame draws only what changed.
    struct DrawnFrame {
        std::uint32_t load_serial { 0 };
        int width { 0 };
        int height { 0 };
        std::optional<std::uint32_t> bg_color;
        swf::FrameLook look;
    };
    std::optional<DrawnFrame> m_drawn;
    std::optional<RECT> m_damage;
    int m_render_count { 0 };
    std::vector<MovieMouseRecord> m_mouse_log;
};

// Registers the control's factory for k_movie_control_clsid with the control container. The
// application calls it once at start-up, before a dialog with the control is made; calling it
// again is harmless.
void register_movie_control();
// The factory: a MovieControl for a template item, with the item's properties, id, style and
// rectangle. Null when the window cannot be made.
std::unique_ptr<CWnd> make_movie_control(
    CWnd& container, const DialogItemTemplate& item, const RECT& rect);

} // namespace platform
