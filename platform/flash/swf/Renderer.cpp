// Cairo drawing of shapes, buttons and the display list.
#include "platform/flash/swf/Renderer.h"

#include "platform/flash/swf/BandWorkers.h"
#include "platform/flash/swf/Bounds.h"
#include "platform/flash/swf/Movie.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace platform::swf {

namespace {

    // Top-level characters are drawn at nesting 0; each button level adds one, and anything deeper
    // than 4 is dropped.
    constexpr int k_max_nesting = 4; // buttons inside buttons
    // Edges one render may draw. Real frames hold a few ten thousand; a hostile file that places a
    // huge shape thousands of times gets its remaining objects skipped instead of stalling.
    constexpr std::size_t k_max_edges_per_render = 1u << 18;
    // Gradients are laid out from -16384 to 16384 along x in gradient space, and the fill's matrix
    // maps that space into shape space.
    constexpr double k_gradient_half_size = 16384.0;

    // Matrix a, b, c, d become Cairo's xx, yx, xy, yy, so a point maps to (a·x + c·y + tx, b·x +
    // d·y + ty).
    cairo_matrix_t to_cairo(const Matrix& m)
    {
        cairo_matrix_t out;
        cairo_matrix_init(&out, m.a, m.b, m.c, m.d, m.tx, m.ty);
        return out;
    }

    void set_source(cairo_t* cr, Rgba c)
    {
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    }

    void add_edges(cairo_t* cr, const StyledPath& path)
    {
        const TwipPoint* pen = nullptr;
        for (const Edge& edge : path.edges) {
            // A new subpath starts only when an edge does not begin where the previous one ended,
            // so connected edges form one subpath for the fill rule.
            if (!pen || !(*pen == edge.from))
                cairo_move_to(cr, edge.from.x, edge.from.y);
            if (edge.curved) {
                // A quadratic edge becomes a cubic whose control points lie two thirds of the way
                // to the quadratic control. From (0,0) with control (30,0) to (30,30), this gives
                // c1 (20,0) and c2 (30,10).
                double c1x = edge.from.x + 2.0 / 3.0 * (edge.control.x - edge.from.x);
                double c1y = edge.from.y + 2.0 / 3.0 * (edge.control.y - edge.from.y);
                double c2x = edge.to.x + 2.0 / 3.0 * (edge.control.x - edge.to.x);
                double c2y = edge.to.y + 2.0 / 3.0 * (edge.control.y - edge.to.y);
                cairo_curve_to(cr, c1x, c1y, c2x, c2y, edge.to.x, edge.to.y);
            } else {
                cairo_line_to(cr, edge.to.x, edge.to.y);
            }
            pen = &edge.to;
        }
    }

    // A gradient pattern in shape space, or null when the gradient cannot be drawn.
    cairo_pattern_t* gradient_pattern(const FillStyle& style, const ColorTransform& colour)
    {
        Matrix inverse;
        // Without stops, or with a singular matrix, the caller falls back to the style's plain
        // colour.
        if (style.stops.empty() || !style.matrix.invert(inverse))
            return nullptr;
        cairo_pattern_t* pattern = style.kind == FillKind::LinearGradient
            ? cairo_pattern_create_linear(-k_gradient_half_size, 0, k_gradient_half_size, 0)
            : cairo_pattern_create_radial(0, 0, 0, 0, 0, k_gradient_half_size);
        for (const GradientStop& stop : style.stops) {
            // The colour transform is applied to each stop, and the ratio 0..255 becomes an offset
            // 0..1.
            Rgba c = colour.apply(stop.colour);
            cairo_pattern_add_color_stop_rgba(
                pattern, stop.ratio / 255.0, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
        }
        // Cairo's pattern matrix maps user space into pattern space, which is the inverse of the
        // fill's gradient-to-shape matrix.
        cairo_matrix_t m = to_cairo(inverse);
        cairo_pattern_set_matrix(pattern, &m);
        return pattern;
    }

    // False when the style draws nothing.
    bool set_fill_source(cairo_t* cr, const FillStyle& style, const ColorTransform& colour)
    {
        if (style.kind == FillKind::Bitmap)
            return false;
        if (style.kind != FillKind::Solid) {
            if (cairo_pattern_t* pattern = gradient_pattern(style, colour)) {
                cairo_set_source(cr, pattern);
                // cairo_set_source keeps its own reference, so this one can be released at once.
                cairo_pattern_destroy(pattern);
                return true;
            }
        }
        // Reached for solid fills and for gradients that could not be built.
        set_source(cr, colour.apply(style.colour));
        return true;
    }

    // Line width in user units: the style's width, at least one device pixel.
    double line_width(cairo_t* cr, std::uint16_t twips)
    {
        double dx = 1, dy = 0, ex = 0, ey = 1;
        cairo_user_to_device_distance(cr, &dx, &dy);
        cairo_user_to_device_distance(cr, &ex, &ey);
        // The square root of the determinant gives device units per user unit. At 0.05 device
        // pixels per twip, the minimum is 20 twips, so a 10-twip line is drawn 20 twips wide.
        double device_per_user = std::sqrt(std::abs(dx * ey - dy * ex));
        // A zero or NaN scale leaves the style width as it is.
        if (!(device_per_user > 0))
            return twips;
        return std::max<double>(twips, 1.0 / device_per_user);
    }

    class FrameDrawer {
    public:
        FrameDrawer(
            cairo_t* cr, const Movie& movie, const Matrix& view, const ButtonLookFunction& looks)
            : m_cr(cr)
            , m_movie(movie)
            , m_view(view)
            , m_looks(looks)
        {
        }

        void draw_list(const DisplayList& list);

    private:
        void draw_character(std::uint16_t id, const Matrix& m, const ColorTransform& cx,
            ButtonLook look, int nesting);
        void draw_shape(const Shape& shape, const Matrix& m, const ColorTransform& cx);
        void draw_button(const Button& button, const Matrix& m, const ColorTransform& cx,
            ButtonLook look, int nesting);
        bool set_matrix(const Matrix& m);
        void push_clip(const Placement& placement);
        // Takes the shape's edges from the render's budget; false when they no longer fit.
        bool take_edges(const Shape& shape);

        cairo_t* m_cr;
        const Movie& m_movie;
        Matrix m_view;
        const ButtonLookFunction& m_looks;
        // Each entry pairs with one cairo_save made by push_clip and is undone by one
        // cairo_restore in draw_list.
        std::vector<std::uint16_t> m_clips; // clip depths in force, innermost last
        std::size_t m_edges_left { k_max_edges_per_render };
        // The device area the context draws into: shapes wholly outside it are not drawn (they
        // still count against the edge budget, so the same shapes are drawn in any area).
        DeviceBox m_area;
    };

    bool FrameDrawer::take_edges(const Shape& shape)
    {
        std::size_t edges = shape.edge_count();
        if (edges > m_edges_left)
            return false;
        m_edges_left -= edges;
        return true;
    }

    bool FrameDrawer::set_matrix(const Matrix& m)
    {
        // The full matrix composes the view (stage to device) with the placement. Inversion serves
        // only to reject singular matrices.
        Matrix full = m_view.multiplied(m), ignored;
        if (!full.invert(ignored))
            return false; // a degenerate matrix would put the context in an error state
        cairo_matrix_t cm = to_cairo(full);
        cairo_set_matrix(m_cr, &cm);
        return true;
    }

    void FrameDrawer::draw_shape(const Shape& shape, const Matrix& m, const ColorTransform& cx)
    {
        // Culling happens after the caller has taken the edges, so whether a shape is drawn does
        // not depend on the area.
        if (!m_area.meets(shape_device_box(shape, m_view.multiplied(m))))
            return;
        cairo_save(m_cr);
        if (set_matrix(m)) {
            cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
            for (const StyledPath& path : shape.fills) {
                // Paths with a style index out of range, or with a bitmap fill, are skipped.
                if (path.style >= shape.fill_styles.size()
                    || !set_fill_source(m_cr, shape.fill_styles[path.style], cx))
                    continue;
                cairo_new_path(m_cr);
                add_edges(m_cr, path);
                cairo_fill(m_cr);
            }
            cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
            for (const StyledPath& path : shape.lines) {
                if (path.style >= shape.line_styles.size())
                    continue;
                const LineStyle& style = shape.line_styles[path.style];
                set_source(m_cr, cx.apply(style.colour));
                // The width is computed after set_matrix, so the one-pixel minimum is measured in
                // this shape's own units.
                cairo_set_line_width(m_cr, line_width(m_cr, style.width));
                cairo_new_path(m_cr);
                add_edges(m_cr, path);
                cairo_stroke(m_cr);
            }
        }
        cairo_restore(m_cr);
    }

    void FrameDrawer::draw_button(const Button& button, const Matrix& m, const ColorTransform& cx,
        ButtonLook look, int nesting)
    {
        // The look picks which records show; characters inside the button are drawn with the Up
        // look.
        std::uint8_t bit = look == ButtonLook::Down ? k_button_down
            : look == ButtonLook::Over              ? k_button_over
                                                    : k_button_up;
        for (const ButtonRecord& record : button.records) {
            if (record.states & bit)
                draw_character(record.character, m.multiplied(record.matrix),
                    cx.combined(record.colour), ButtonLook::Up, nesting + 1);
        }
    }

    void FrameDrawer::draw_character(
        std::uint16_t id, const Matrix& m, const ColorTransform& cx, ButtonLook look, int nesting)
    {
        if (nesting > k_max_nesting)
            return;
        if (const Shape* shape = m_movie.shape(id)) {
            // A shape too large for the remaining budget is skipped, but later, smaller shapes may
            // still be drawn.
            if (take_edges(*shape))
                draw_shape(*shape, m, cx);
        } else if (const Button* button = m_movie.button(id)) {
            draw_button(*button, m, cx, look, nesting);
        }
    }

    void FrameDrawer::push_clip(const Placement& placement)
    {
        cairo_save(m_cr);
        m_clips.push_back(placement.clip_depth);
        const Shape* shape = m_movie.shape(placement.character);
        cairo_new_path(m_cr);
        // The clip is the union of the shape's fill outlines. If the shape is missing, over budget
        // or singular, the path stays empty and the clip hides everything up to its depth.
        if (shape && take_edges(*shape) && set_matrix(placement.matrix)) {
            for (const StyledPath& path : shape->fills)
                add_edges(m_cr, path);
        }
        cairo_identity_matrix(m_cr);
        // Winding rule, so overlapping fill paths add to the mask instead of cancelling out.
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(m_cr);
    }

    void FrameDrawer::draw_list(const DisplayList& list)
    {
        cairo_save(m_cr);
        cairo_identity_matrix(m_cr);
        // The clip extents are read in device space, with the identity matrix, to give the culling
        // area.
        cairo_clip_extents(m_cr, &m_area.x0, &m_area.y0, &m_area.x1, &m_area.y1);
        cairo_restore(m_cr);
        for (const Placement& item : list.items()) {
            // A clip layer at depth 2 with clip_depth 5 masks the items at depths 3 to 5; the item
            // at depth 6 pops it.
            while (!m_clips.empty() && m_clips.back() < item.depth) {
                m_clips.pop_back();
                cairo_restore(m_cr);
            }
            // A clip layer only masks the items above it and is not drawn itself.
            if (item.clip_depth > item.depth) {
                push_clip(item);
                continue;
            }
            // The look is requested for every item, but only buttons use it.
            ButtonLook look = m_looks ? m_looks(item.depth) : ButtonLook::Up;
            draw_character(item.character, item.matrix, item.colour, look, 0);
        }
        // Restores the saves of clip layers still open after the last item.
        for (; !m_clips.empty(); m_clips.pop_back())
            cairo_restore(m_cr);
    }

} // namespace

Viewport Viewport::show_all(const TwipRect& stage, const DeviceRect& destination)
{
    Viewport view;
    view.m_destination = destination;
    // A zero or negative stage size counts as 1 twip, which avoids dividing by zero.
    double width = std::max(1, stage.width()), height = std::max(1, stage.height());
    // Taking the smaller ratio keeps the aspect. A stage of 11000×8000 twips in a 800×400
    // destination gets scale 0.05, so the stage area is 550×400. A negative destination gives
    // scale 0.
    view.m_scale = std::max(0.0, std::min(destination.width / width, destination.height / height));
    view.m_origin_x = stage.x_min;
    view.m_origin_y = stage.y_min;
    DeviceRect& area = view.m_stage_area;
    area.width = width * view.m_scale;
    area.height = height * view.m_scale;
    // The stage area is centred, which in the example above leaves a 125-pixel bar on each side.
    area.x = destination.x + (destination.width - area.width) / 2;
    area.y = destination.y + (destination.height - area.height) / 2;
    return view;
}

Matrix Viewport::stage_to_device() const
{
    Matrix m;
    m.a = m.d = m_scale;
    // The offsets map the stage's x_min and y_min to the stage area's corner.
    m.tx = m_stage_area.x - m_origin_x * m_scale;
    m.ty = m_stage_area.y - m_origin_y * m_scale;
    return m;
}

void Viewport::to_stage(double device_x, double device_y, double& x, double& y) const
{
    // A scale of 0 falls back to 1, which avoids dividing by zero.
    double scale = m_scale > 0 ? m_scale : 1;
    x = (device_x - m_stage_area.x) / scale + m_origin_x;
    y = (device_y - m_stage_area.y) / scale + m_origin_y;
}

void render_display_list(cairo_t* cr, const Movie& movie, const DisplayList& list,
    const Viewport& viewport, const ButtonLookFunction& looks)
{
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return;
    const DeviceRect& dest = viewport.destination();
    const DeviceRect& area = viewport.stage_area();
    cairo_save(cr);
    // The destination is in device coordinates, whatever matrix the caller set.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, dest.x, dest.y, dest.width, dest.height);
    cairo_clip(cr);
    // The background covers the whole destination, letterbox bars included.
    set_source(cr, movie.background());
    cairo_paint(cr);
    // An empty destination gets only the background.
    if (viewport.scale() > 0) {
        cairo_rectangle(cr, area.x, area.y, area.width, area.height);
        cairo_clip(cr);
        // Content placed outside the stage is clipped away.
        FrameDrawer(cr, movie, viewport.stage_to_device(), looks).draw_list(list);
    }
    cairo_restore(cr);
}

namespace {

    struct PixelArea {
        int left { 0 }, top { 0 }, right { 0 }, bottom { 0 };
    };

    // The pixel rows `cr` draws into when they can be drawn in bands: an ARGB32 image target, no
    // transformation, and at most one clip rectangle of whole pixels. Nothing otherwise.
    std::optional<PixelArea> band_area(cairo_t* cr)
    {
        cairo_surface_t* target = cairo_get_target(cr);
        if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE
            || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
            return std::nullopt;
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(target, &ox, &oy);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        // Banding needs device coordinates equal to pixel coordinates and an operator that only
        // draws over the band's own pixels.
        if (ox != 0 || oy != 0 || m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1 || m.x0 != 0
            || m.y0 != 0 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
            return std::nullopt;
        PixelArea area { 0, 0, cairo_image_surface_get_width(target),
            cairo_image_surface_get_height(target) };
        cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
        // A clip that cannot be listed as rectangles gives an error status and rules out banding.
        bool usable = clips->status == CAIRO_STATUS_SUCCESS && clips->num_rectangles <= 1;
        if (usable && clips->num_rectangles == 1) {
            const cairo_rectangle_t& r = clips->rectangles[0];
            // A clip edge inside a pixel would be antialiased, and bands clipped to whole rows
            // could not reproduce that.
            usable = r.x == std::floor(r.x) && r.y == std::floor(r.y)
                && r.width == std::floor(r.width) && r.height == std::floor(r.height);
            PixelArea const clip { static_cast<int>(r.x), static_cast<int>(r.y),
                static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height) };
            // The area is the clip rectangle intersected with the surface.
            area = { std::max(area.left, clip.left), std::max(area.top, clip.top),
                std::min(area.right, clip.right), std::min(area.bottom, clip.bottom) };
        }
        cairo_rectangle_list_destroy(clips);
        if (!usable || area.right <= area.left || area.bottom <= area.top)
            return std::nullopt;
        return area;
    }

    // Draws the rows [top, bottom) of `area` through a surface of their own over the target's
    // pixels, so that bands can be drawn at once on several threads.
    void render_band(cairo_surface_t* target, const PixelArea& area, int top, int bottom,
        const Movie& movie, const DisplayList& list, const Viewport& viewport,
        const ButtonLookFunction& looks)
    {
        int const stride = cairo_image_surface_get_stride(target);
        // The band surface views the target's memory from row top with the same stride, so drawing
        // writes the target's pixels in place.
        unsigned char* rows
            = cairo_image_surface_get_data(target) + std::ptrdiff_t { top } * stride;
        cairo_surface_t* band = cairo_image_surface_create_for_data(
            rows, CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(target), bottom - top, stride);
        // The offset makes device row top land on the band's first row, so the same viewport
        // serves every band.
        cairo_surface_set_device_offset(band, 0, -static_cast<double>(top));
        cairo_t* cr = cairo_create(band);
        // The clip keeps each band within its own rows and the area's columns, so bands never
        // write the same pixel.
        cairo_rectangle(cr, area.left, top, area.right - area.left, bottom - top);
        cairo_clip(cr);
        // Each band draws the whole list with its own FrameDrawer and edge budget; since culling
        // does not change the budget, every band draws the same shapes.
        render_display_list(cr, movie, list, viewport, looks);
        cairo_destroy(cr);
        cairo_surface_flush(band);
        cairo_surface_destroy(band);
    }

    // Bands of at least this many rows, at most one per processor and eight in all.
    constexpr int k_min_band_rows = 64;
    constexpr unsigned k_max_bands = 8;

} // namespace

void render(cairo_t* cr, const Player& player, const DeviceRect& destination)
{
    Viewport viewport = Viewport::show_all(player.movie().stage_twips(), destination);
    ButtonLookFunction looks = [&player](std::uint16_t depth) { return player.button_look(depth); };
    std::optional<PixelArea> area
        = cr && cairo_status(cr) == CAIRO_STATUS_SUCCESS ? band_area(cr) : std::nullopt;
    // hardware_concurrency may return 0, which counts as 1 here.
    unsigned bands = std::min(k_max_bands, std::max(1u, std::thread::hardware_concurrency()));
    if (area)
        bands = std::min<unsigned>(
            bands, static_cast<unsigned>((area->bottom - area->top) / k_min_band_rows));
    if (!area || bands < 2) {
        render_display_list(cr, player.movie(), player.display_list(), viewport, looks);
        return;
    }
    // The rows are split into bands drawn at once by the kept band threads; each band is clipped
    // to whole rows, which gives exactly the pixels one drawing of the whole area gives.
    cairo_surface_t* target = cairo_get_target(cr);
    // The flush is done before band surfaces write the target's memory directly.
    cairo_surface_flush(target);
    const DisplayList& list = player.display_list();
    int const rows = area->bottom - area->top;
    std::function<void(unsigned)> const draw = [&](unsigned i) {
        // The integer split covers every row once: 500 rows in 7 bands give bands 0–71, 71–142 and
        // so on, with the last ending at 500.
        int const top = area->top + rows * static_cast<int>(i) / static_cast<int>(bands);
        int const bottom = area->top + rows * static_cast<int>(i + 1) / static_cast<int>(bands);
        render_band(target, *area, top, bottom, player.movie(), list, viewport, looks);
    };
    BandWorkers::shared().run(bands, draw);
    // Tells Cairo that the target's memory was written outside its knowledge.
    cairo_surface_mark_dirty(target);
}

bool render_to_pixels(const Player& player, std::uint32_t* pixels, int width, int height,
    int stride_bytes, const DeviceRect& destination)
{
    // The stride must hold a full ARGB32 row of the given width.
    if (!pixels || width <= 0 || height <= 0
        || stride_bytes < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width))
        return false;
    using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
    // The surface draws straight into the caller's buffer. The context is declared later, so it is
    // destroyed before the surface.
    SurfacePtr surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                           CAIRO_FORMAT_ARGB32, width, height, stride_bytes),
        &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    ContextPtr cr(cairo_create(surface.get()), &cairo_destroy);
    render(cr.get(), player, destination);
    cairo_surface_flush(surface.get());
    // Reports whether drawing left the context without an error.
    return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

} // namespace platform::swf
