// Draws a movie's display list with Cairo, scaled "ShowAll" into a device rectangle: the whole
// stage visible, aspect kept, centred, the rest of the rectangle in the background colour.
//
// [X] solid fills (even-odd per fill style), linear and radial gradients, lines with round ends
// [X] placement matrix and colour transform (with alpha), buttons by look, clip layers
// [ ] bitmap fills (not drawn), filters, blend modes, morph shapes, text
#pragma once

#include "platform/flash/swf/Geometry.h"
#include "platform/flash/swf/Player.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::swf {

class DisplayList;
class Movie;

struct DeviceRect {
    double x { 0 }, y { 0 }, width { 0 }, height { 0 };
};

// Maps stage twips into a device rectangle with the ShowAll rule.
class Viewport {
public:
    static Viewport show_all(const TwipRect& stage, const DeviceRect& destination);

    // Device pixels per twip.
    double scale() const { return m_scale; }
    const DeviceRect& destination() const { return m_destination; }
    // The part of the destination the stage covers.
    const DeviceRect& stage_area() const { return m_stage_area; }
    Matrix stage_to_device() const;
    // Device point to stage twips (points outside the stage map outside it).
    void to_stage(double device_x, double device_y, double& x, double& y) const;

private:
    DeviceRect m_destination;
    DeviceRect m_stage_area;
    double m_scale { 1 };
    double m_origin_x { 0 }, m_origin_y { 0 }; // stage x_min, y_min
};

// How each button depth is drawn; no function means every button shows its Up look.
using ButtonLookFunction = std::function<ButtonLook(std::uint16_t depth)>;

// Fills the destination with the background, then draws `list` clipped to the stage area.
void render_display_list(cairo_t* cr, const Movie& movie, const DisplayList& list,
    const Viewport& viewport, const ButtonLookFunction& looks = {});

// Draws the player's current frame into `destination` of `cr`.
void render(cairo_t* cr, const Player& player, const DeviceRect& destination);

// Draws the player's frame into a caller-owned ARGB32 buffer (premultiplied, native endian,
// `stride_bytes` per row); the destination rectangle is in that buffer's pixels. False when the
// buffer's size or stride is unusable.
[[nodiscard]] bool render_to_pixels(const Player& player, std::uint32_t* pixels, int width,
    int height, int stride_bytes, const DeviceRect& destination);

// What a frame shows: the display list and the look each of its objects is drawn with.
struct FrameLook {
    DisplayList list;
    std::vector<ButtonLook> looks; // one per list item
    bool operator==(const FrameLook&) const = default;
};
FrameLook frame_look(const Player& player);

// The device box, in whole pixels, outside which render_display_list draws `after` exactly as it
// drew `before` with the same viewport: empty when the two draw the same; nothing when it cannot
// be bounded (a clip layer changed).
std::optional<DeviceRect> changed_area(
    const Movie& movie, const FrameLook& before, const FrameLook& after, const Viewport& viewport);

} // namespace platform::swf
