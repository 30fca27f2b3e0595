// Playback state of one movie: current frame, play and loop flags, frame actions, buttons under
// the pointer, and whether the picture changed since it was last drawn. Single-threaded.
//
// [X] advance(): one tick; wraps with loop on, stops at the last frame with loop off
// [X] frame actions run when the playhead enters a frame by playing, and for frame 0 at start()
// [X] goto_frame(): clamps, stops, runs no frame actions (as a host seek does)
// [X] buttons: Up/Over/Down looks, release inside runs the OverDownToOverUp actions
// [ ] other button transitions (roll over, drag out), key presses, sprites' own timelines
#pragma once

#include "platform/flash/swf/Movie.h"
#include "platform/flash/swf/Timeline.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace platform::swf {

enum class ButtonLook : std::uint8_t { Up, Over, Down };

class Player {
public:
    // The movie must not be null. The player starts on frame 0, playing, loop on, not started.
    explicit Player(std::shared_ptr<const Movie> movie);

    const Movie& movie() const { return *m_movie; }

    // Shows frame 0 and runs its actions; does nothing the second time. A control calls it
    // once the movie is loaded, before it reports the movie ready, as the first display.
    void start();
    // One frame tick. If the movie was neither started nor sought, the tick is start().
    void advance();
    void play() { m_playing = true; }
    void stop() { m_playing = false; }
    // Jumps to `frame` clamped to [0, frame_count - 1] and stops there; runs no frame actions.
    // A seek before start() counts as the start: frame 0's actions are then never run.
    void goto_frame(int frame);

    int current_frame() const { return m_frame; }
    int frame_count() const { return m_movie->frame_count(); }
    bool is_playing() const { return m_playing; }
    bool loop() const { return m_loop; }
    void set_loop(bool loop) { m_loop = loop; }
    bool started() const { return m_started; }

    // The objects shown at the current frame.
    const DisplayList& display_list() const { return m_list; }
    // How the button at `depth` is drawn now.
    ButtonLook button_look(std::uint16_t depth) const;

    // Pointer input in stage twips. Each returns true when the picture changed.
    bool pointer_move(double x, double y);
    bool pointer_down(double x, double y);
    bool pointer_up(double x, double y);
    // Depth of the topmost button whose hit area holds the point.
    std::optional<std::uint16_t> button_at(double x, double y) const;

    // True when something visible changed since the last clear_changed(); starts true.
    bool changed() const { return m_changed; }
    void clear_changed() { m_changed = false; }

private:
    void enter_frame(int frame);
    void run_actions(std::span<const Action> actions);
    void run_release_actions(std::uint16_t depth);
    // Runs `step` and reports whether it changed the frame or a button's look.
    template<typename Step>
    bool track_change(Step step);

    std::shared_ptr<const Movie> m_movie;
    DisplayList m_list;
    int m_frame { 0 };
    bool m_playing { true };
    bool m_loop { true };
    bool m_started { false };
    bool m_changed { true };
    std::optional<std::uint16_t> m_hover; // button under the pointer
    std::optional<std::uint16_t> m_pressed; // button the pointer went down on
};

// True when `button`'s hit-test records, placed by `placement`, hold the stage point.
// `edge_budget` is decreased by the edges examined; shapes past it are not tested.
bool button_hit(const Movie& movie, const Button& button, const Matrix& placement, double x,
    double y, std::size_t& edge_budget);

} // namespace platform::swf
