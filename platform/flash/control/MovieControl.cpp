// The movie control's window: loading, automation by dispatch id, the frame clock, painting,
// mouse input and the ready event; and its registration with the control container.
#include "platform/flash/control/MovieControl.h"

#include "platform/base/CString.h"
#include "platform/flash/swf/Movie.h"
#include "platform/flash/swf/Renderer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Surface.h"
#include "platform/kernel/File.h"
#include "platform/mfc/ControlHost.h"
#include "platform/mfc/PaintDC.h"
#include "platform/win/Clock.h"
#include "platform/win/Windowing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>

namespace platform {

namespace {

    MovieReadyMode g_ready_mode = MovieReadyMode::Posted;

    // Frame rates outside this range are brought into it: a rate of 0 plays at the default.
    constexpr double k_default_frame_rate = 12;
    constexpr double k_min_frame_rate = 0.25;
    constexpr double k_max_frame_rate = 100;
    // A tick never runs more frames than this; a longer stall drops the rest.
    constexpr std::int64_t k_max_catch_up_frames = 12;

    std::wstring lower(std::wstring text)
    {
        for (wchar_t& ch : text)
            ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
        return text;
    }

    bool read_bool(const std::wstring& text)
    {
        std::wstring value = lower(text);
        return value == L"true" || value == L"1" || value == L"-1" || value == L"yes"
            || value == L"on";
    }

    // "#RRGGBB" or "RRGGBB" as 0xFFRRGGBB; nothing for anything else.
    std::optional<std::uint32_t> parse_colour(const std::wstring& text)
    {
        std::wstring digits = (!text.empty() && text[0] == L'#') ? text.substr(1) : text;
        if (digits.size() != 6)
            return std::nullopt;
        std::uint32_t value = 0;
        for (wchar_t ch : digits) {
            if (!std::iswxdigit(static_cast<wint_t>(ch)))
                return std::nullopt;
            wchar_t low = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
            value = value * 16
                + static_cast<std::uint32_t>(low <= L'9' ? low - L'0' : low - L'a' + 10);
        }
        return 0xFF000000u | value;
    }

    // The movie at `path`, read whole. Only a regular file is read, never through a link (the
    // reader refuses both), so a pipe or device cannot block the UI thread and a link planted at
    // the path cannot show another movie; a file another descriptor holds exclusively counts as
    // unreadable.
    swf::Result<std::shared_ptr<const swf::Movie>> open_movie(const std::wstring& path)
    {
        using swf::Error;
        using swf::ErrorCode;
        if (path.empty())
            return Error { ErrorCode::FileUnreadable, "no movie path" };
        std::string narrow = wide_to_utf8(path);
        if (is_held_exclusively(path))
            return Error { ErrorCode::FileUnreadable, narrow + " is held open exclusively" };
        return swf::Movie::load_file(std::filesystem::path(narrow));
    }

    struct CairoDeleter {
        void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    };
    using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

    void set_source_argb(cairo_t* cr, std::uint32_t argb)
    {
        cairo_set_source_rgb(
            cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0);
    }

} // namespace

void set_movie_ready_mode(MovieReadyMode mode)
{
    g_ready_mode = mode;
}

MovieReadyMode movie_ready_mode()
{
    return g_ready_mode;
}

MovieControlProperties MovieControlProperties::from_template(
    const std::map<std::wstring, std::wstring>& properties)
{
    MovieControlProperties result;
    for (const auto& [name, value] : properties) {
        std::wstring key = lower(name);
        if (key == L"wmode")
            result.wmode = value;
        else if (key == L"quality")
            result.quality = value;
        else if (key == L"scalemode" || key == L"scale")
            result.scale_mode = value;
        else if (key == L"play")
            result.play = read_bool(value);
        else if (key == L"loop")
            result.loop = read_bool(value);
        else if (key == L"menu")
            result.menu = read_bool(value);
        else if (key == L"movie")
            result.movie = value;
        else if (key == L"embedmovie")
            result.embed_movie = read_bool(value);
        else if (key == L"allowfullscreen")
            result.allow_full_screen = value;
        else if (key == L"allownetworking")
            result.allow_networking = value;
    }
    return result;
}

IMPLEMENT_DYNAMIC(MovieControl, CWnd)

BEGIN_MESSAGE_MAP(MovieControl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_MOVIE_CONTROL_READY, &MovieControl::OnMovieReady)
END_MESSAGE_MAP()

MovieControl::MovieControl(MovieControlProperties properties)
    : m_properties(std::move(properties))
    , m_menu(m_properties.menu)
    , m_embed_movie(m_properties.embed_movie)
{
}

MovieControl::~MovieControl() = default;

BOOL MovieControl::create(CWnd& parent, UINT id, DWORD style, const RECT& rect)
{
    LPCTSTR window_class = AfxRegisterWndClass(
        CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW));
    if (!Create(window_class, L"", style | WS_CHILD, rect, &parent, id))
        return FALSE;
    if (!m_properties.movie.empty())
        load_movie(m_properties.movie);
    return TRUE;
}

// ---- Automation ---------------------------------------------------------------------------------

bool MovieControl::invoke(DISPID dispid, WORD flags, Variant& result, std::vector<Variant>& args)
{
    const bool get = flags == DISPATCH_PROPERTYGET && args.empty();
    const bool put = flags == DISPATCH_PROPERTYPUT && args.size() == 1;
    const bool method = (flags & DISPATCH_METHOD) && args.empty();
    switch (dispid) {
    case movie_dispid::movie:
        if (!put)
            return false;
        load_movie(args[0].text.value_or(std::wstring()));
        return true;
    case movie_dispid::frame_num:
        if (get) {
            result = Variant::from_long(frame());
            return true;
        }
        if (!put)
            return false;
        set_frame(args[0].as_long());
        return true;
    case movie_dispid::play:
        if (!method)
            return false;
        play();
        return true;
    case movie_dispid::total_frames:
        if (!get)
            return false;
        result = Variant::from_long(total_frames());
        return true;
    case movie_dispid::stop_play:
        if (!method)
            return false;
        stop_play();
        return true;
    case movie_dispid::menu:
        if (!put)
            return false;
        m_menu = args[0].as_bool();
        return true;
    case movie_dispid::embed_movie:
        if (!put)
            return false;
        m_embed_movie = args[0].as_bool();
        return true;
    case movie_dispid::bg_color:
        if (get) {
            result = Variant::from_string(m_bg_color_text ? m_bg_color_text->c_str() : L"");
            return true;
        }
        if (!put)
            return false;
        if (args[0].text && !args[0].text->empty()) {
            m_bg_color_text = *args[0].text;
            m_bg_color = parse_colour(*args[0].text);
        } else {
            m_bg_color_text.reset();
            m_bg_color.reset();
        }
        m_back_stale = true;
        if (m_hWnd)
            Invalidate(FALSE);
        return true;
    default:
        return false;
    }
}

bool MovieControl::load_movie(const std::wstring& path)
{
    ++m_load_serial;
    unload();
    auto loaded = open_movie(path);
    if (!loaded) {
        m_load_error = loaded.error();
        report_ready(k_ready_state_failed);
        return false;
    }
    std::shared_ptr<const swf::Movie> movie = loaded.release_value();
    double rate = movie->frame_rate();
    m_frame_rate
        = rate > 0 ? std::clamp(rate, k_min_frame_rate, k_max_frame_rate) : k_default_frame_rate;
    m_interval_ms = static_cast<UINT>(std::max(1.0, std::floor(1000.0 / m_frame_rate)));
    m_player = std::make_unique<swf::Player>(std::move(movie));
    m_player->set_loop(m_properties.loop);
    m_player->start();
    if (!m_properties.play)
        m_player->stop();
    picture_changed();
    sync_clock();
    report_ready(k_ready_state_complete);
    return true;
}

void MovieControl::unload()
{
    m_player.reset();
    m_load_error.reset();
    sync_clock();
    picture_changed();
}

void MovieControl::play()
{
    if (!m_player)
        return;
    m_player->play();
    sync_clock();
}

void MovieControl::stop_play()
{
    if (!m_player)
        return;
    m_player->stop();
    sync_clock();
}

void MovieControl::set_frame(LONG frame)
{
    if (!m_player)
        return;
    m_player->goto_frame(static_cast<int>(frame));
    sync_clock();
    if (m_player->changed())
        picture_changed();
}

LONG MovieControl::frame() const
{
    return m_player ? static_cast<LONG>(m_player->current_frame()) : 0;
}

LONG MovieControl::total_frames() const
{
    return m_player ? static_cast<LONG>(m_player->frame_count()) : 0;
}

bool MovieControl::is_playing() const
{
    return m_player && m_player->is_playing();
}

// ---- Ready event --------------------------------------------------------------------------------

void MovieControl::report_ready(LONG state)
{
    switch (g_ready_mode) {
    case MovieReadyMode::Never:
        return;
    case MovieReadyMode::Synchronous:
        raise_ready(state);
        return;
    case MovieReadyMode::Twice:
        if (m_hWnd)
            ::PostMessageW(m_hWnd, WM_MOVIE_CONTROL_READY, m_load_serial, state);
        [[fallthrough]];
    case MovieReadyMode::Posted:
        if (m_hWnd)
            ::PostMessageW(m_hWnd, WM_MOVIE_CONTROL_READY, m_load_serial, state);
        return;
    }
}

void MovieControl::raise_ready(LONG state)
{
    fire_control_event(*this, movie_dispid::ready_state_change, { Variant::from_long(state) });
}

LRESULT MovieControl::OnMovieReady(WPARAM wParam, LPARAM lParam)
{
    // A report of a load that a later put replaced is dropped.
    if (static_cast<std::uint32_t>(wParam) == m_load_serial)
        raise_ready(static_cast<LONG>(lParam));
    return 0;
}

// ---- Frame clock --------------------------------------------------------------------------------

void MovieControl::sync_clock()
{
    bool wanted = m_hWnd && m_player && m_player->is_playing();
    if (wanted == m_clock_running)
        return;
    if (wanted) {
        m_clock_start_ms = Clock::the().now_ms();
        m_frames_run = 0;
        m_clock_running = SetTimer(k_movie_frame_timer, m_interval_ms) != 0;
        return;
    }
    if (m_hWnd)
        KillTimer(k_movie_frame_timer);
    m_clock_running = false;
}

void MovieControl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != k_movie_frame_timer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    advance_due_frames();
}

// Frame n of a run is due at n / rate seconds after the run began, rounded to the nearest
// millisecond tick, so the timer's whole-millisecond period does not make the movie drift.
void MovieControl::advance_due_frames()
{
    if (!m_player || !m_clock_running)
        return;
    double elapsed = static_cast<double>(Clock::the().now_ms() - m_clock_start_ms);
    auto due = static_cast<std::int64_t>(std::floor(elapsed * m_frame_rate / 1000.0 + 0.5));
    std::int64_t count = due - m_frames_run;
    if (count > k_max_catch_up_frames) {
        // Too far behind (the UI thread was busy): go on from now instead of racing.
        m_clock_start_ms = Clock::the().now_ms();
        m_frames_run = 0;
        count = 1;
    } else {
        m_frames_run = due;
    }
    for (std::int64_t i = 0; i < count && m_player->is_playing(); ++i)
        m_player->advance();
    if (m_player->changed())
        picture_changed();
    sync_clock();
}

// ---- Painting -----------------------------------------------------------------------------------

void MovieControl::picture_changed()
{
    // Pixels stale for another reason (a new size, colour or movie) are drawn whole.
    bool const partial = !m_back_stale || m_damage.has_value();
    m_back_stale = true;
    m_damage = partial ? changed_since_drawn() : std::nullopt;
    if (!m_hWnd)
        return;
    if (m_damage)
        InvalidateRect(&*m_damage, FALSE);
    else
        Invalidate(FALSE);
}

swf::DeviceRect MovieControl::movie_destination(int width, int height) const
{
    swf::DeviceRect client { 0, 0, static_cast<double>(width), static_cast<double>(height) };
    // With a colour of our own, only the stage shows the movie's background.
    return m_bg_color && m_player
        ? swf::Viewport::show_all(m_player->movie().stage_twips(), client).stage_area()
        : client;
}

std::optional<RECT> MovieControl::changed_since_drawn() const
{
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    if (!m_player || !drawn_matches(client.Width(), client.Height()))
        return std::nullopt;
    swf::Viewport const viewport = swf::Viewport::show_all(
        m_player->movie().stage_twips(), movie_destination(m_drawn->width, m_drawn->height));
    auto area
        = swf::changed_area(m_player->movie(), m_drawn->look, swf::frame_look(*m_player), viewport);
    if (!area)
        return std::nullopt;
    RECT r { static_cast<LONG>(area->x), static_cast<LONG>(area->y),
        static_cast<LONG>(area->x + area->width), static_cast<LONG>(area->y + area->height) };
    RECT const bounds { 0, 0, m_drawn->width, m_drawn->height };
    // Whole rows: Cairo's antialiasing inside a clip narrower than the surface can differ by a
    // level from the whole drawing's, while a clip of whole rows gives the same pixels.
    r.left = 0;
    r.right = m_drawn->width;
    if (!IntersectRect(&r, &r, &bounds))
        return RECT {};
    return r;
}

std::uint32_t MovieControl::background_argb() const
{
    if (m_bg_color)
        return *m_bg_color;
    if (!m_player)
        return 0xFFFFFFFFu;
    swf::Rgba bg = m_player->movie().background();
    return 0xFF000000u | (std::uint32_t { bg.r } << 16) | (std::uint32_t { bg.g } << 8) | bg.b;
}

bool MovieControl::drawn_matches(int width, int height) const
{
    return m_drawn && m_drawn->width == width && m_drawn->height == height
        && m_drawn->load_serial == m_load_serial && m_drawn->bg_color == m_bg_color;
}

bool MovieControl::draw_rows(
    Surface& surface, POINT origin, const RECT& rows, int width, int height)
{
    // A Cairo surface over the window's own pixels where the client area shows, with the client's
    // (0,0) at `origin`: the frame is drawn straight into the window, with no buffer between.
    RECT const visible = visible_client_rect_in_surface(m_hWnd);
    if (IsRectEmpty(&visible))
        return false;
    cairo_surface_flush(surface.cairo_surface());
    auto* data = reinterpret_cast<unsigned char*>(surface.row(visible.top) + visible.left);
    cairo_surface_t* client = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32,
        visible.right - visible.left, visible.bottom - visible.top, surface.stride());
    cairo_surface_set_device_offset(client, static_cast<double>(origin.x - visible.left),
        static_cast<double>(origin.y - visible.top));
    CairoPtr cr(cairo_create(client));
    bool const drawn = cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
    if (drawn) {
        cairo_rectangle(
            cr.get(), rows.left, rows.top, rows.right - rows.left, rows.bottom - rows.top);
        cairo_clip(cr.get());
        set_source_argb(cr.get(), background_argb());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
        if (m_player)
            swf::render(cr.get(), *m_player, movie_destination(width, height));
    }
    cr.reset();
    cairo_surface_flush(client);
    cairo_surface_destroy(client);
    cairo_surface_mark_dirty(surface.cairo_surface());
    return drawn;
}

void MovieControl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    std::optional<DrawTarget> target = dc_target(dc.m_hDC);
    if (client.Width() <= 0 || client.Height() <= 0 || !target || target->clip_empty())
        return;
    int const width = client.Width();
    int const height = client.Height();
    // The painted rows are drawn again across the whole width: Cairo's antialiasing inside a clip
    // narrower than the client can differ by a level from the whole drawing's. Rows outside the
    // paint keep what they show: only rows where the picture changed were invalidated.
    bool const whole = (m_back_stale && !m_damage) || !drawn_matches(width, height);
    RECT rows { 0, target->clip.top - target->origin.y, width,
        target->clip.bottom - target->origin.y };
    if (whole)
        rows = { 0, 0, width, height };
    m_damage.reset();
    if (!draw_rows(*target->surface, target->origin, rows, width, height))
        return;
    // Drawn whole but painted in part: the rest of the client is presented by one more paint.
    RECT const visible = visible_client_rect_in_surface(m_hWnd);
    if (whole && !EqualRect(&visible, &target->clip))
        Invalidate(FALSE);
    m_drawn.reset();
    if (m_player) {
        m_player->clear_changed();
        m_drawn
            = DrawnFrame { m_load_serial, width, height, m_bg_color, swf::frame_look(*m_player) };
    }
    ++m_render_count;
    m_back_stale = false;
}

BOOL MovieControl::OnEraseBkgnd(CDC*)
{
    return TRUE; // the paint covers every pixel
}

void MovieControl::OnSize(UINT, int, int)
{
    m_back_stale = true;
    m_damage.reset();
}

// ---- Mouse --------------------------------------------------------------------------------------

void MovieControl::log_mouse(UINT message, POINT point)
{
    m_mouse_log.push_back({ message, point });
}

bool MovieControl::to_stage(POINT client, double& x, double& y) const
{
    if (!m_player || !m_hWnd)
        return false;
    CRect rect;
    GetClientRect(&rect);
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    swf::DeviceRect destination { 0, 0, static_cast<double>(rect.Width()),
        static_cast<double>(rect.Height()) };
    auto viewport = swf::Viewport::show_all(m_player->movie().stage_twips(), destination);
    // The pixel's centre.
    viewport.to_stage(client.x + 0.5, client.y + 0.5, x, y);
    return true;
}

void MovieControl::OnMouseMove(UINT, CPoint point)
{
    log_mouse(WM_MOUSEMOVE, point);
    double x = 0, y = 0;
    if (to_stage(point, x, y) && m_player->pointer_move(x, y))
        picture_changed();
}

void MovieControl::OnLButtonDown(UINT, CPoint point)
{
    log_mouse(WM_LBUTTONDOWN, point);
    double x = 0, y = 0;
    if (to_stage(point, x, y) && m_player->pointer_down(x, y))
        picture_changed();
}

void MovieControl::OnLButtonUp(UINT, CPoint point)
{
    log_mouse(WM_LBUTTONUP, point);
    double x = 0, y = 0;
    if (!to_stage(point, x, y))
        return;
    if (m_player->pointer_up(x, y))
        picture_changed();
    sync_clock(); // a release may have run Play or Stop
}

// A double click that reaches the movie is its second press.
void MovieControl::OnLButtonDblClk(UINT, CPoint point)
{
    log_mouse(WM_LBUTTONDBLCLK, point);
    double x = 0, y = 0;
    if (to_stage(point, x, y) && m_player->pointer_down(x, y))
        picture_changed();
}

// No context menu: the press is logged and goes no further.
void MovieControl::OnRButtonDown(UINT, CPoint point)
{
    log_mouse(WM_RBUTTONDOWN, point);
}

BOOL MovieControl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    POINT point {};
    double x = 0, y = 0;
    if (nHitTest == HTCLIENT && pWnd == this && ::GetCursorPos(&point)
        && ::ScreenToClient(m_hWnd, &point) && to_stage(point, x, y) && m_player->button_at(x, y)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// ---- Registration -------------------------------------------------------------------------------

std::unique_ptr<CWnd> make_movie_control(
    CWnd& container, const DialogItemTemplate& item, const RECT& rect)
{
    auto control
        = std::make_unique<MovieControl>(MovieControlProperties::from_template(item.properties));
    if (!control->create(container, item.id, item.style, rect))
        return nullptr;
    return control;
}

void register_movie_control()
{
    register_activex_control(k_movie_control_clsid, &make_movie_control);
}

} // namespace platform
