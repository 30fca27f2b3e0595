// Where two frames of a movie differ on the device: the objects that changed, bounded by their
// edges' points and control points under their placement, grown by their widest line and a pixel
// or two for antialiasing.
#include "platform/flash/swf/Bounds.h"
#include "platform/flash/swf/Button.h"
#include "platform/flash/swf/Movie.h"
#include "platform/flash/swf/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::swf {

namespace {

    // Bounds the recursion in add_character: a button whose records name that same button, or a
    // cycle of buttons, stops after nesting levels 0 to 4 instead of recursing without end.
    constexpr int k_max_nesting = 4; // as the renderer draws buttons inside buttons
    // Beyond the geometry: the antialiased edge pixel and rounding to whole pixels.
    constexpr double k_device_margin = 2.0;

    // Grows box by character id drawn under m. A shape adds its own device box. A button adds,
    // recursively, every record shown for look, with the record's matrix applied inside m. Any
    // other id adds nothing.
    void add_character(DeviceBox& box, const Movie& movie, std::uint16_t id, const Matrix& m,
        ButtonLook look, int nesting)
    {
        if (nesting > k_max_nesting)
            return;
        if (const Shape* shape = movie.shape(id)) {
            box.add(shape_device_box(*shape, m));
            return;
        }
        const Button* button = movie.button(id);
        if (!button)
            return;
        // Only the outermost button's look picks records: nested buttons are always walked as Up.
        // Records that carry only the hit-test bit are never added.
        std::uint8_t const bit = look == ButtonLook::Down ? k_button_down
            : look == ButtonLook::Over                    ? k_button_over
                                                          : k_button_up;
        for (const ButtonRecord& record : button->records) {
            if (record.states & bit)
                add_character(box, movie, record.character, m.multiplied(record.matrix),
                    ButtonLook::Up, nesting + 1);
        }
    }

    struct Shown {
        const Placement* placement { nullptr };
        ButtonLook look { ButtonLook::Up };
    };

    // An index past the end gives an empty Shown (null placement), which changed_area reads as
    // nothing at this position. A missing look entry counts as Up.
    Shown shown_at(const FrameLook& frame, std::size_t index)
    {
        if (index >= frame.list.items().size())
            return {};
        return { &frame.list.items()[index],
            index < frame.looks.size() ? frame.looks[index] : ButtonLook::Up };
    }

} // namespace

// Control points are bounded as well as end points. A quadratic edge lies inside the triangle of
// its three points, so the box holds the whole curve. Each point is mapped by m before bounding,
// so rotation and skew are taken into account.
DeviceBox shape_device_box(const Shape& shape, const Matrix& m)
{
    DeviceBox own;
    auto add_point = [&](const TwipPoint& p) {
        double x = 0, y = 0;
        m.apply(p.x, p.y, x, y);
        own.add(x, y);
    };
    for (const auto* paths : { &shape.fills, &shape.lines }) {
        for (const StyledPath& path : *paths) {
            for (const Edge& edge : path.edges) {
                add_point(edge.from);
                add_point(edge.control);
                add_point(edge.to);
            }
        }
    }
    // A shape with no edges adds nothing, rather than a margin-sized box around the mapped origin.
    if (own.empty())
        return own;
    double widest = 0;
    for (const StyledPath& path : shape.lines) {
        if (path.style < shape.line_styles.size())
            widest = std::max<double>(widest, shape.line_styles[path.style].width);
    }
    // This is the largest stretch the linear part gives a unit length. With widest 40 and longest
    // 0.05, the line covers 2, half of it is 1, and adding the margin gives a reach of 3. The
    // minimum of 1 keeps a zero-width line at half a unit.
    double const longest = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    double const reach
        = (shape.lines.empty() ? 0 : std::max(widest * longest, 1.0) / 2) + k_device_margin;
    DeviceBox box;
    box.add(own.x0 - reach, own.y0 - reach);
    box.add(own.x1 + reach, own.y1 + reach);
    return box;
}

FrameLook frame_look(const Player& player)
{
    FrameLook look { player.display_list(), {} };
    for (const Placement& item : look.list.items())
        look.looks.push_back(player.button_look(item.depth));
    return look;
}

// Unions the old and new boxes of every depth whose placement or look differs between the frames.
// Unchanged depths add nothing, so identical frames give an empty DeviceRect. It returns nullopt
// as soon as a changed entry is a clip layer.
std::optional<DeviceRect> changed_area(
    const Movie& movie, const FrameLook& before, const FrameLook& after, const Viewport& viewport)
{
    Matrix const view = viewport.stage_to_device();
    DeviceBox box;
    auto add = [&](const Shown& shown) {
        if (shown.placement)
            add_character(box, movie, shown.placement->character,
                view.multiplied(shown.placement->matrix), shown.look, 0);
    };
    // Both lists are ordered by depth: walk them side by side.
    std::size_t i = 0, j = 0;
    while (i < before.list.items().size() || j < after.list.items().size()) {
        Shown old_one = shown_at(before, i);
        Shown new_one = shown_at(after, j);
        // When the depths differ, only the lower one is taken this round and the other side waits.
        // For example, with old depth 3 and new depth 5, only i advances, and depth 3 is treated
        // as removed.
        if (old_one.placement && new_one.placement
            && old_one.placement->depth != new_one.placement->depth) {
            if (old_one.placement->depth < new_one.placement->depth)
                new_one = {};
            else
                old_one = {};
        }
        i += old_one.placement ? 1 : 0;
        j += new_one.placement ? 1 : 0;
        if (old_one.placement && new_one.placement && *old_one.placement == *new_one.placement
            && old_one.look == new_one.look)
            continue;
        // A clip layer masks other depths, so its change has no box of its own; the function gives
        // up on a bounded area.
        for (const Shown& shown : { old_one, new_one }) {
            if (shown.placement && shown.placement->clip_depth != 0)
                return std::nullopt;
        }
        add(old_one);
        add(new_one);
    }
    if (box.empty())
        return DeviceRect {};
    // Rounds outward so that partly covered pixels are included: x from 10.3 to 20.1 gives x 10
    // and width 11.
    double const x0 = std::floor(box.x0);
    double const y0 = std::floor(box.y0);
    return DeviceRect { x0, y0, std::ceil(box.x1) - x0, std::ceil(box.y1) - y0 };
}

} // namespace platform::swf
