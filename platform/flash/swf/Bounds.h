// Where drawing a shape can touch the device: used to skip what lies outside the area being
// drawn and to bound what changed between frames.
#pragma once

#include "platform/flash/swf/Geometry.h"
#include "platform/flash/swf/Shape.h"

#include <algorithm>
#include <limits>

namespace platform::swf {

struct DeviceBox {
    double x0 { std::numeric_limits<double>::infinity() };
    double y0 { std::numeric_limits<double>::infinity() };
    double x1 { -std::numeric_limits<double>::infinity() };
    double y1 { -std::numeric_limits<double>::infinity() };

    bool empty() const { return !(x0 <= x1 && y0 <= y1); }
    void add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    void add(const DeviceBox& other)
    {
        if (other.empty())
            return;
        add(other.x0, other.y0);
        add(other.x1, other.y1);
    }
    bool meets(const DeviceBox& other) const
    {
        return !empty() && !other.empty() && x0 < other.x1 && other.x0 < x1 && y0 < other.y1
            && other.y0 < y1;
    }
};

// The device box that drawing `shape` with `m` (shape twips to device pixels) can touch: its
// edges' points and control points, grown by its widest line (at least a pixel, with round ends)
// and two pixels for antialiasing and rounding. Empty when the shape has no edges.
DeviceBox shape_device_box(const Shape& shape, const Matrix& m);

} // namespace platform::swf
