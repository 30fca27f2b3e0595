// GDI+ Graphics: fills, outlines and image copies into a DC's pixels or a bitmap, with Cairo.
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GpInternal.h"

#include <algorithm>
#include <cmath>

namespace platform::gdiplus_detail {

// Clips to the target rectangle in surface coordinates before translating by the origin. That way
// the clip is not shifted, while all later drawing is. Example: origin (10, 20) puts DC point (0,
// 0) at surface pixel (10, 20).
CairoPtr make_context(const Gdiplus::Graphics::Target& target)
{
    CairoPtr cr(cairo_create(target.surface->cairo_surface()));
    cairo_rectangle(cr.get(), target.clip.left, target.clip.top,
        target.clip.right - target.clip.left, target.clip.bottom - target.clip.top);
    cairo_clip(cr.get());
    cairo_translate(cr.get(), target.origin.x, target.origin.y);
    return cr;
}

// Splits ARGB into Cairo's 0..1 non-premultiplied channels: alpha is the top byte, then red, green
// and blue. Example: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255, about 0.5.
void set_source_argb(cairo_t* cr, ARGB argb)
{
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

} // namespace platform::gdiplus_detail

namespace Gdiplus {

using platform::gdiplus_detail::CairoPtr;
using platform::gdiplus_detail::make_context;
using platform::gdiplus_detail::set_source_argb;

namespace {

    // Only these two modes turn on Cairo antialiasing, and they also keep thin strokes off the
    // direct pixel path in stroke_points.
    bool antialiased(SmoothingMode mode)
    {
        return mode == SmoothingModeAntiAlias || mode == SmoothingModeHighQuality;
    }

    // Blends one premultiplied pixel over the target pixel at DC point (x, y), inside the clip.
    void blend_pixel(const Graphics::Target& target, int x, int y, std::uint32_t source, bool copy)
    {
        // x and y are DC coordinates. The origin moves them onto surface pixels, and the clip is
        // checked there with the right and bottom edges exclusive.
        int const sx = target.origin.x + x;
        int const sy = target.origin.y + y;
        if (sx < target.clip.left || sx >= target.clip.right || sy < target.clip.top
            || sy >= target.clip.bottom)
            return;
        auto& pixel = target.surface->row(sy)[sx];
        std::uint32_t const inverse = 255 - (source >> 24);
        // Copy mode, or a fully opaque source, replaces the pixel outright.
        if (copy || inverse == 0) {
            pixel = source;
            return;
        }
        std::uint32_t out = 0;
        // Source-over on premultiplied values, with all four channels treated alike: s + d × (255
        // − alpha) / 255, rounded. Example: alpha 0x80 gives inverse 127; s 64 and d 200 → 64 +
        // (25400 + 127) / 255 = 64 + 100 = 164.
        for (int shift = 0; shift < 32; shift += 8) {
            std::uint32_t const s = (source >> shift) & 0xFF;
            std::uint32_t const d = (pixel >> shift) & 0xFF;
            out |= std::min<std::uint32_t>(255, s + (d * inverse + 127) / 255) << shift;
        }
        pixel = out;
    }

    // The pixels of a 1-pixel line from a to b, b itself left out (Bresenham).
    template<typename Plot>
    void line_pixels(int x0, int y0, int x1, int y1, Plot plot)
    {
        // dy is kept negative so that one error term serves both axes. Example: (0,0) to (3,1)
        // starts with error 2 and plots (0,0), (1,0), (2,1), stopping before (3,1). Equal end
        // points plot nothing.
        int const dx = std::abs(x1 - x0);
        int const dy = -std::abs(y1 - y0);
        int const step_x = x0 < x1 ? 1 : -1;
        int const step_y = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        while (x0 != x1 || y0 != y1) {
            plot(x0, y0);
            int const twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += step_x;
            }
            if (twice <= dx) {
                error += dx;
                y0 += step_y;
            }
        }
    }

    // GDI+'s default is bilinear; the high-quality modes get Cairo's (slower) box-filtered scaling.
    cairo_filter_t image_filter(bool one_to_one, InterpolationMode mode)
    {
        // A 1:1 copy needs no resampling, and nearest keeps it sharp even at a fractional
        // destination position.
        if (one_to_one || mode == InterpolationModeNearestNeighbor)
            return CAIRO_FILTER_NEAREST;
        bool const high = mode == InterpolationModeHighQuality || mode == InterpolationModeBicubic
            || mode == InterpolationModeHighQualityBilinear
            || mode == InterpolationModeHighQualityBicubic;
        return high ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
    }

    // Rounds halves upward: 2.5 → 3 and −2.5 → −2, where std::round would give −3.
    int round_coordinate(REAL v)
    {
        return static_cast<int>(std::floor(v + 0.5f));
    }

    RectF to_rectf(const Rect& r)
    {
        return RectF(static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
            static_cast<REAL>(r.Height));
    }

} // namespace

// A failed check is only recorded in m_last and the object is still built. Every drawing call
// checks again and resolves the DC afresh through resolve.
Graphics::Graphics(HDC dc)
    : m_dc(dc)
{
    if (!platform::gdiplus_enter())
        m_last = GdiplusNotInitialized;
    else if (!platform::dc_target(dc))
        m_last = InvalidParameter;
}

Graphics::Graphics(Image* image)
    : m_image(image)
{
    if (!platform::gdiplus_enter())
        m_last = GdiplusNotInitialized;
    else if (!image || !image->active_surface())
        m_last = InvalidParameter;
}

Graphics* Graphics::FromHDC(HDC dc)
{
    return new Graphics(dc);
}
Graphics* Graphics::FromImage(Image* image)
{
    return new Graphics(image);
}

Graphics::~Graphics()
{
    platform::gdiplus_enter();
}

// Reading the status also resets it, so a second call straight after returns Ok.
Status Graphics::GetLastStatus() const
{
    auto const status = m_last;
    m_last = Ok;
    return status;
}

// Only failures are stored, so a later success does not hide an earlier error before GetLastStatus
// reads it. The status is returned so callers can write return set_status(...).
Status Graphics::set_status(Status status) const
{
    if (status != Ok)
        m_last = status;
    return status;
}

// An image target covers its whole surface from (0, 0). A DC target takes surface, origin and clip
// from the DC at the time of the call. A false result makes callers report InvalidParameter.
bool Graphics::resolve(Target& out) const
{
    if (m_image) {
        out.surface = m_image->active_surface();
        if (!out.surface)
            return false;
        out.origin = POINT { 0, 0 };
        out.clip = RECT { 0, 0, out.surface->width(), out.surface->height() };
        return true;
    }
    auto target = platform::dc_target(m_dc);
    if (!target)
        return false;
    out.surface = target->surface;
    out.origin = target->origin;
    out.clip = target->clip;
    return true;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    if (mode == SmoothingModeInvalid)
        return set_status(InvalidParameter);
    m_smoothing = mode;
    return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    if (mode == InterpolationModeInvalid)
        return set_status(InvalidParameter);
    m_interpolation = mode;
    return Ok;
}

// Stored without a range check, unlike the smoothing, interpolation and pixel-offset setters.
Status Graphics::SetCompositingMode(CompositingMode mode)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    m_compositing = mode;
    return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    m_text_hint = hint;
    return Ok;
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    if (mode == PixelOffsetModeInvalid)
        return set_status(InvalidParameter);
    m_pixel_offset = mode;
    return Ok;
}

Status Graphics::Clear(const Color& color)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    Target target;
    if (!resolve(target))
        return set_status(InvalidParameter);
    auto cr = make_context(target);
    // SOURCE replaces every pixel inside the clip, alpha included, whatever the compositing mode.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    set_source_argb(cr.get(), color.GetValue());
    cairo_paint(cr.get());
    return Ok;
}

Status Graphics::fill_shape(
    const Brush* brush, Shape shape, const RectF& box, REAL start, REAL sweep)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    Target target;
    if (!brush || !resolve(target))
        return set_status(InvalidParameter);
    // Empty boxes and zero-sweep pies draw nothing but still return Ok. Negative sizes are passed
    // on to Cairo unchanged.
    if (box.Width == 0 || box.Height == 0 || (shape == Shape::Pie && sweep == 0))
        return Ok;
    auto cr = make_context(target);
    auto* c = cr.get();
    cairo_set_antialias(
        c, antialiased(m_smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // SourceCopy replaces the covered pixels instead of blending over them.
    cairo_set_operator(c,
        m_compositing == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    set_source_argb(c, brush->argb());
    if (shape == Shape::Rectangle) {
        cairo_rectangle(c, box.X, box.Y, box.Width, box.Height);
    } else {
        // Ellipses and pies are unit circles scaled onto the box. cairo_restore drops the scale
        // once the path is built, because Cairo stores path points already transformed. Example:
        // box (10, 20, 40, 20) gives centre (30, 30) and radii 20 and 10.
        double const cx = box.X + box.Width / 2.0;
        double const cy = box.Y + box.Height / 2.0;
        cairo_save(c);
        cairo_translate(c, cx, cy);
        cairo_scale(c, box.Width / 2.0, box.Height / 2.0);
        // A sweep of a full turn or more, in either direction, draws the whole ellipse instead of
        // a pie.
        if (shape == Shape::Ellipse || std::fabs(sweep) >= 360.0f) {
            cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
        } else {
            // Angles are degrees from the +x axis. With y pointing down, a positive sweep turns
            // clockwise on screen, so start 0 with sweep 90 runs from the right edge to the
            // bottom.
            double const a0 = start * M_PI / 180.0;
            double const a1 = (start + sweep) * M_PI / 180.0;
            // The pie starts at the centre and follows the arc, and cairo_close_path returns it to
            // the centre.
            cairo_move_to(c, 0, 0);
            if (sweep > 0)
                cairo_arc(c, 0, 0, 1, a0, a1);
            else
                cairo_arc_negative(c, 0, 0, 1, a0, a1);
            cairo_close_path(c);
        }
        cairo_restore(c);
    }
    cairo_fill(c);
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect)
{
    return fill_shape(brush, Shape::Rectangle, to_rectf(rect));
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect)
{
    return fill_shape(brush, Shape::Rectangle, rect);
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillRectangle(brush, Rect(x, y, width, height));
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return FillRectangle(brush, RectF(x, y, width, height));
}

Status Graphics::FillPie(const Brush* brush, const Rect& rect, REAL start_angle, REAL sweep_angle)
{
    return fill_shape(brush, Shape::Pie, to_rectf(rect), start_angle, sweep_angle);
}

Status Graphics::FillPie(const Brush* brush, const RectF& rect, REAL start_angle, REAL sweep_angle)
{
    return fill_shape(brush, Shape::Pie, rect, start_angle, sweep_angle);
}

Status Graphics::FillPie(
    const Brush* brush, INT x, INT y, INT width, INT height, REAL start_angle, REAL sweep_angle)
{
    return FillPie(brush, Rect(x, y, width, height), start_angle, sweep_angle);
}

Status Graphics::FillPie(
    const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL start_angle, REAL sweep_angle)
{
    return FillPie(brush, RectF(x, y, width, height), start_angle, sweep_angle);
}

Status Graphics::FillEllipse(const Brush* brush, const Rect& rect)
{
    return fill_shape(brush, Shape::Ellipse, to_rectf(rect));
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillEllipse(brush, Rect(x, y, width, height));
}

Status Graphics::stroke_points(const Pen* pen, const PointF* points, INT count, bool closed)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    Target target;
    if (!pen || !points || count < 1 || !resolve(target))
        return set_status(InvalidParameter);
    Color color;
    pen->GetColor(&color);
    // Thin, aliased pens skip Cairo and write pixels directly, so no pixel of a polyline is
    // blended twice where two segments meet.
    bool const thin = pen->GetWidth() <= 1.0f && !antialiased(m_smoothing);
    if (thin) {
        // One pixel wide, every pixel once: each segment leaves out its end point, which the next
        // segment (or, for an open line, the final plot) covers.
        if (target.clip.right <= target.clip.left || target.clip.bottom <= target.clip.top)
            return Ok;
        // blend_pixel works on premultiplied pixels, so the colour is converted once here.
        auto const source = platform::premultiply(color.GetValue());
        bool const copy = m_compositing == CompositingModeSourceCopy;
        // Flushing before the direct writes, and marking the surface dirty after them, keeps
        // Cairo's view of the surface in step with those writes.
        cairo_surface_flush(target.surface->cairo_surface());
        auto plot = [&](int x, int y) { blend_pixel(target, x, y, source, copy); };
        for (INT i = 0; i + 1 < count; ++i)
            line_pixels(round_coordinate(points[i].X), round_coordinate(points[i].Y),
                round_coordinate(points[i + 1].X), round_coordinate(points[i + 1].Y), plot);
        // For a closed shape the last segment ends at points[0], which the first segment already
        // plotted. Example: DrawRectangle's four corners give four segments, and each corner is
        // plotted once. A single open point gets only the final plot.
        if (closed && count > 1)
            line_pixels(round_coordinate(points[count - 1].X),
                round_coordinate(points[count - 1].Y), round_coordinate(points[0].X),
                round_coordinate(points[0].Y), plot);
        else
            plot(round_coordinate(points[count - 1].X), round_coordinate(points[count - 1].Y));
        cairo_surface_mark_dirty(target.surface->cairo_surface());
        return Ok;
    }
    auto cr = make_context(target);
    auto* c = cr.get();
    // Pixel centres sit on whole coordinates, as they do for GDI+.
    cairo_translate(c, 0.5, 0.5);
    cairo_set_antialias(
        c, antialiased(m_smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // Widths below 1 are drawn 1 wide. Here the colour goes to Cairo unpremultiplied.
    cairo_set_line_width(c, std::max(pen->GetWidth(), 1.0f));
    set_source_argb(c, color.GetValue());
    cairo_move_to(c, points[0].X, points[0].Y);
    for (INT i = 1; i < count; ++i)
        cairo_line_to(c, points[i].X, points[i].Y);
    if (closed)
        cairo_close_path(c);
    cairo_stroke(c);
    return Ok;
}

// Corners run clockwise and the path is closed. The right and bottom edges lie at X + Width and Y
// + Height, so a thin pen on (0, 0, 10, 5) covers columns 0 to 10, eleven pixels.
Status Graphics::DrawRectangle(const Pen* pen, const RectF& rect)
{
    PointF const corners[] = { PointF(rect.X, rect.Y), PointF(rect.X + rect.Width, rect.Y),
        PointF(rect.X + rect.Width, rect.Y + rect.Height), PointF(rect.X, rect.Y + rect.Height) };
    return stroke_points(pen, corners, 4, true);
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& rect)
{
    return DrawRectangle(pen, to_rectf(rect));
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawRectangle(pen, Rect(x, y, width, height));
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return DrawRectangle(pen, RectF(x, y, width, height));
}

Status Graphics::DrawLine(const Pen* pen, const PointF& a, const PointF& b)
{
    PointF const points[] = { a, b };
    return stroke_points(pen, points, 2, false);
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return DrawLine(pen, PointF(Point(x1, y1)), PointF(Point(x2, y2)));
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    return DrawLine(pen, PointF(x1, y1), PointF(x2, y2));
}

Status Graphics::DrawLine(const Pen* pen, const Point& a, const Point& b)
{
    return DrawLine(pen, PointF(a), PointF(b));
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count)
{
    // Fewer than two points is refused here, although stroke_points alone would accept one. A null
    // array is left for stroke_points to reject.
    if (count < 2)
        return set_status(InvalidParameter);
    return stroke_points(pen, points, count, false);
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count)
{
    if (!points || count < 2)
        return set_status(InvalidParameter);
    // Each Point becomes a PointF through the range constructor. The null check above has to come
    // first, because this reads count elements.
    std::vector<PointF> converted(points, points + count);
    return stroke_points(pen, converted.data(), count, false);
}

// ---- Images ----

Status Graphics::draw_image(Image* image, const RectF& dest, const RectF& source)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    Target target;
    if (!image || !resolve(target))
        return set_status(InvalidParameter);
    auto pixels = image->active_surface();
    if (!pixels)
        return set_status(InvalidParameter);
    // Source sizes must be positive, and a zero destination size draws nothing. A negative
    // destination size gives a negative scale, which mirrors the image.
    if (dest.Width == 0 || dest.Height == 0 || source.Width <= 0 || source.Height <= 0)
        return Ok;
    // Keep the source inside the image, shrinking the destination in proportion.
    double const scale_x = dest.Width / source.Width;
    double const scale_y = dest.Height / source.Height;
    // Clamps the source edges to the image. Example: image 100×50, source (−10, 0, 40, 50), dest
    // (0, 0, 80, 100): both scales are 2, left 0, right 30, so dx = 20, dw = 60 and dh = 100.
    double const left = std::max<double>(source.X, 0);
    double const top = std::max<double>(source.Y, 0);
    double const right = std::min<double>(source.X + source.Width, pixels->width());
    double const bottom = std::min<double>(source.Y + source.Height, pixels->height());
    if (right <= left || bottom <= top)
        return Ok;
    double const dx = dest.X + (left - source.X) * scale_x;
    double const dy = dest.Y + (top - source.Y) * scale_y;
    double const dw = (right - left) * scale_x;
    double const dh = (bottom - top) * scale_y;
    // The sub-surface starts and ends on whole pixels, floor(left) to ceil(right). The fractional
    // remainder goes into the pattern matrix.
    double const sx = std::floor(left);
    double const sy = std::floor(top);
    auto* sub = cairo_surface_create_for_rectangle(
        pixels->cairo_surface(), sx, sy, std::ceil(right) - sx, std::ceil(bottom) - sy);
    auto* pattern = cairo_pattern_create_for_surface(sub);
    // The pattern holds its own reference to sub, so sub can be released at once. Likewise
    // cairo_set_source below takes its own reference to the pattern.
    cairo_surface_destroy(sub);
    bool const one_to_one
        = std::fabs(std::fabs(scale_x) - 1.0) < 1e-6 && std::fabs(std::fabs(scale_y) - 1.0) < 1e-6;
    cairo_pattern_set_filter(pattern, image_filter(one_to_one, m_interpolation));
    // PAD repeats the edge pixels, so filtering at the clamped edges does not fade into
    // transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Pattern space = (user - dest corner) / scale + (left - sx, top - sy).
    cairo_matrix_t matrix;
    double const inverse_x = 1.0 / scale_x;
    double const inverse_y = 1.0 / scale_y;
    // Check: user x = dx maps to left − sx, the fractional offset of the clamped edge inside sub.
    cairo_matrix_init(&matrix, inverse_x, 0, 0, inverse_y, (left - sx) - dx * inverse_x,
        (top - sy) - dy * inverse_y);
    cairo_pattern_set_matrix(pattern, &matrix);
    auto cr = make_context(target);
    auto* c = cr.get();
    // Antialiasing is off so that the destination rectangle has hard pixel edges.
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(c,
        m_compositing == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_set_source(c, pattern);
    cairo_pattern_destroy(pattern);
    cairo_rectangle(c, dx, dy, dw, dh);
    cairo_fill(c);
    return Ok;
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y)
{
    // Without an image or surface, empty rectangles are passed so that draw_image reports
    // InvalidParameter, as the other overloads do.
    auto pixels = image ? image->active_surface() : nullptr;
    if (!pixels)
        return draw_image(image, RectF(), RectF());
    auto const w = static_cast<REAL>(pixels->width());
    auto const h = static_cast<REAL>(pixels->height());
    return draw_image(image, RectF(x, y, w, h), RectF(0, 0, w, h));
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
}

Status Graphics::DrawImage(Image* image, const Point& point)
{
    return DrawImage(image, point.X, point.Y);
}
Status Graphics::DrawImage(Image* image, const PointF& point)
{
    return DrawImage(image, point.X, point.Y);
}

Status Graphics::DrawImage(Image* image, const RectF& rect)
{
    auto pixels = image ? image->active_surface() : nullptr;
    if (!pixels)
        return draw_image(image, rect, RectF());
    return draw_image(image, rect,
        RectF(0, 0, static_cast<REAL>(pixels->width()), static_cast<REAL>(pixels->height())));
}

Status Graphics::DrawImage(Image* image, const Rect& rect)
{
    return DrawImage(image, to_rectf(rect));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    return DrawImage(image, Rect(x, y, width, height));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height)
{
    return DrawImage(image, RectF(x, y, width, height));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT source_x, INT source_y, INT source_width,
    INT source_height, Unit source_unit)
{
    // The destination takes the source size, so this overload always draws at 1:1.
    return DrawImage(image, Rect(x, y, source_width, source_height), source_x, source_y,
        source_width, source_height, source_unit);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL source_x, REAL source_y,
    REAL source_width, REAL source_height, Unit source_unit)
{
    return DrawImage(image, RectF(x, y, source_width, source_height), source_x, source_y,
        source_width, source_height, source_unit);
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT source_x, INT source_y,
    INT source_width, INT source_height, Unit source_unit, const ImageAttributes* attributes,
    DrawImageAbort abort, void* abort_data)
{
    return DrawImage(image, to_rectf(dest), static_cast<REAL>(source_x),
        static_cast<REAL>(source_y), static_cast<REAL>(source_width),
        static_cast<REAL>(source_height), source_unit, attributes, abort, abort_data);
}

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL source_x, REAL source_y,
    REAL source_width, REAL source_height, Unit source_unit, const ImageAttributes*, DrawImageAbort,
    void*)
{
    // Pixel and World units are both treated as pixels. Any other unit returns NotImplemented.
    if (source_unit != UnitPixel && source_unit != UnitWorld)
        return set_status(NotImplemented);
    return draw_image(image, dest, RectF(source_x, source_y, source_width, source_height));
}

} // namespace Gdiplus
