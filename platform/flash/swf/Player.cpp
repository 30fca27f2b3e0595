// Playback state machine: ticks, seeks, frame actions and button presses.
#include "platform/flash/swf/Player.h"

#include <algorithm>
#include <utility>

namespace platform::swf {

namespace {

    // Bounds the actions one event may run, so a goto loop in the content cannot hang the player.
    constexpr int k_max_actions_per_event = 1024;
    // Edges one hit test may examine, so a hostile file cannot stall pointer input.
    constexpr std::size_t k_max_hit_test_edges = 1u << 20;

} // namespace

Player::Player(std::shared_ptr<const Movie> movie)
    : m_movie(std::move(movie))
{
    // Frame 0's display list is built here, so display_list() can be drawn before start(); m_frame
    // starts at 0 to match.
    m_list = m_movie->timeline().display_list_at(0);
}

void Player::start()
{
    if (m_started)
        return;
    m_started = true;
    m_changed = true;
    // Frame 0's actions may stop playback or seek, and either takes effect before the first tick.
    run_actions(m_movie->frame_actions(0));
}

void Player::advance()
{
    // The first tick of an unstarted player only starts it, so frame 0 is shown for that tick
    // rather than skipped.
    if (!m_started) {
        start();
        return;
    }
    if (!m_playing)
        return;
    int next = m_frame + 1;
    // With 10 frames on frame 9, next is 10: with loop off playback stops and the playhead stays
    // on 9; with loop on it wraps to 0. A one-frame looping movie stays put, so its actions do not
    // rerun on every tick.
    if (next >= frame_count()) {
        if (!m_loop) {
            m_playing = false;
            return;
        }
        if (frame_count() == 1)
            return;
        next = 0;
    }
    enter_frame(next);
    // Actions run after the frame is entered; a GotoFrame among them moves the playhead and stops,
    // without running the target frame's actions.
    run_actions(m_movie->frame_actions(next));
}

void Player::goto_frame(int frame)
{
    m_playing = false;
    enter_frame(std::clamp(frame, 0, frame_count() - 1));
    // Set after enter_frame, so that before start() the same-frame early return there does not
    // apply.
    m_started = true; // a seek shows the frame; frame 0's actions no longer apply
}

void Player::enter_frame(int frame)
{
    if (frame == m_frame && m_started)
        return;
    // A one-frame step applies only the new frame's ops to the current list. Any other jump, such
    // as a wrap to 0 or a seek, rebuilds the list from the timeline: 3 to 4 steps, 9 to 0
    // rebuilds.
    if (frame == m_frame + 1) {
        if (!m_movie->timeline().frame_ops(frame).empty()) {
            m_movie->timeline().step(m_list, frame);
            m_changed = true;
        }
    } else {
        DisplayList list = m_movie->timeline().display_list_at(frame);
        // A rebuilt list equal to the one shown does not mark the picture changed.
        if (!(list == m_list)) {
            m_list = std::move(list);
            m_changed = true;
        }
    }
    m_frame = frame;
}

void Player::run_actions(std::span<const Action> actions)
{
    int budget = k_max_actions_per_event;
    for (const Action& action : actions) {
        // The first 1024 actions of this list run; the rest are dropped.
        if (--budget < 0)
            return;
        switch (action.kind) {
        case Action::Kind::Play:
            m_playing = true;
            break;
        case Action::Kind::Stop:
            m_playing = false;
            break;
        case Action::Kind::GotoFrame:
            // The seek stops playback, so [GotoFrame 5, Play] ends up playing from frame 5.
            goto_frame(action.frame);
            break;
        }
    }
}

ButtonLook Player::button_look(std::uint16_t depth) const
{
    // Down needs the pointer still over the pressed button. While a button is held, other buttons
    // show Up, and so does the held one once the pointer leaves it.
    if (m_pressed == depth && m_hover == depth)
        return ButtonLook::Down;
    if (m_hover == depth && !m_pressed)
        return ButtonLook::Over;
    return ButtonLook::Up;
}

std::optional<std::uint16_t> Player::button_at(double x, double y) const
{
    auto items = m_list.items();
    std::size_t budget = k_max_hit_test_edges;
    // Walks from the last item back, the last one drawn coming first, so the first hit is the one
    // on top.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const Button* button = m_movie->button(it->character);
        if (button && button_hit(*m_movie, *button, it->matrix, x, y, budget))
            return it->depth;
    }
    return std::nullopt;
}

template<typename Step>
bool Player::track_change(Step step)
{
    // Clears the flag so that only this step's changes are seen, then restores any earlier pending
    // change so a redraw is not lost.
    bool earlier = std::exchange(m_changed, false);
    auto looks_before = std::pair(m_hover, m_pressed);
    step();
    bool changed = m_changed || looks_before != std::pair(m_hover, m_pressed);
    m_changed = earlier || changed;
    return changed;
}

bool Player::pointer_move(double x, double y)
{
    return track_change([&] { m_hover = button_at(x, y); });
}

bool Player::pointer_down(double x, double y)
{
    return track_change([&] {
        m_hover = button_at(x, y);
        m_pressed = m_hover;
    });
}

bool Player::pointer_up(double x, double y)
{
    return track_change([&] {
        std::optional<std::uint16_t> pressed = std::exchange(m_pressed, std::nullopt);
        m_hover = button_at(x, y);
        // Release actions run only over the button the press began on. They run inside the tracked
        // step, so a frame change they cause counts.
        if (pressed && m_hover == pressed)
            run_release_actions(*pressed);
    });
}

void Player::run_release_actions(std::uint16_t depth)
{
    const Placement* placement = m_list.find(depth);
    const Button* button = placement ? m_movie->button(placement->character) : nullptr;
    if (!button)
        return;
    for (const ButtonCondition& condition : button->conditions) {
        if (condition.transitions & k_over_down_to_over_up)
            run_actions(condition.actions);
    }
}

bool button_hit(const Movie& movie, const Button& button, const Matrix& placement, double x,
    double y, std::size_t& edge_budget)
{
    for (const ButtonRecord& record : button.records) {
        const Shape* shape = movie.shape(record.character);
        if (!(record.states & k_button_hit_test) || !shape || shape->edge_count() > edge_budget)
            continue;
        // Edges are taken before the matrix check, so a record with a singular matrix still uses
        // up budget.
        edge_budget -= shape->edge_count();
        Matrix inverse;
        if (!placement.multiplied(record.matrix).invert(inverse))
            continue;
        double sx = 0, sy = 0;
        inverse.apply(x, y, sx, sy);
        if (shape->contains(sx, sy))
            return true;
    }
    return false;
}

} // namespace platform::swf
