// GDI+ fonts and text on Pango: family resolution through fontconfig (with our own aliases for the
// interface font), and DrawString/MeasureString layout: wrapping, alignment, ellipsis, clipping.
#include "platform/base/CString.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/GpInternal.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>

namespace Gdiplus {

namespace {

    // The interface font of the original platform, and the installed families that stand in for it.
    struct FamilyAlias {
        const char* name;
        const char* target;
    };
    constexpr FamilyAlias g_aliases[] = {
        { "微软雅黑", "WenQuanYi Micro Hei" },
        { "Microsoft YaHei", "WenQuanYi Micro Hei" },
        { "Microsoft YaHei UI", "WenQuanYi Micro Hei" },
    };

    constexpr const char* g_generic_families[] = { "sans-serif", "serif", "monospace" };

    const char* alias_fontconfig_xml()
    {
        return R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>微软雅黑</family>
    <prefer><family>WenQuanYi Micro Hei</family><family>Noto Sans CJK SC</family></prefer>
    <default><family>sans-serif</family></default></alias>
  <alias binding="same"><family>Microsoft YaHei</family>
    <prefer><family>WenQuanYi Micro Hei</family><family>Noto Sans CJK SC</family></prefer>
    <default><family>sans-serif</family></default></alias>
  <alias binding="same"><family>Microsoft YaHei UI</family>
    <prefer><family>WenQuanYi Micro Hei</family><family>Noto Sans CJK SC</family></prefer>
    <default><family>sans-serif</family></default></alias>
</fontconfig>
)";
    }

    // Fontconfig and Pango state for all text, made at first use. Pango's font maps are not safe to
    // share between threads, so every text call holds the mutex.
    class TextSystem {
    public:
        static TextSystem& the()
        {
            static auto* system = new TextSystem();
            return *system;
        }

        std::mutex& mutex() { return m_mutex; }
        FcConfig* config() { return m_config; }
        PangoFontMap* font_map() { return m_font_map; }

    private:
        TextSystem()
        {
            FcInit();
            m_config = FcConfigGetCurrent();
            FcConfigParseAndLoadFromMemory(
                m_config, reinterpret_cast<const FcChar8*>(alias_fontconfig_xml()), FcFalse);
            m_font_map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
            if (m_font_map && PANGO_IS_FC_FONT_MAP(m_font_map))
                pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_font_map), m_config);
            if (!m_font_map)
                m_font_map = pango_cairo_font_map_new();
        }

        std::mutex m_mutex;
        FcConfig* m_config { nullptr };
        PangoFontMap* m_font_map { nullptr };
    };

    // Whether fontconfig has a font whose family is `family` itself (not a substitute).
    bool family_installed(FcConfig* config, const std::string& family)
    {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match)
            return false;
        bool found = false;
        FcChar8* name = nullptr;
        for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch;
             ++i)
            found = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
        FcPatternDestroy(match);
        return found;
    }

    // The family Pango should be asked for, or empty when `name` names nothing installed.
    std::string resolve_family(const std::wstring& name)
    {
        auto const utf8 = platform::wide_to_utf8(name);
        if (utf8.empty())
            return {};
        for (auto const* generic : g_generic_families) {
            if (utf8 == generic)
                return utf8;
        }
        auto& text = TextSystem::the();
        std::lock_guard lock(text.mutex());
        // The installed fonts do not change while the program runs: each name is looked up once.
        static std::map<std::string, std::string> s_resolved;
        if (auto known = s_resolved.find(utf8); known != s_resolved.end())
            return known->second;
        std::string resolved;
        bool aliased = false;
        for (auto const& alias : g_aliases) {
            if (utf8 == alias.name) {
                aliased = true;
                resolved
                    = family_installed(text.config(), alias.target) ? alias.target : std::string {};
                break;
            }
        }
        if (!aliased)
            resolved = family_installed(text.config(), utf8) ? utf8 : std::string {};
        s_resolved.emplace(utf8, resolved);
        return resolved;
    }

    REAL points_to_pixels(REAL em_size, Unit unit)
    {
        switch (unit) {
        case UnitPoint:
            return em_size * 96.0f / 72.0f;
        case UnitInch:
            return em_size * 96.0f;
        case UnitDocument:
            return em_size * 96.0f / 300.0f;
        case UnitMillimeter:
            return em_size * 96.0f / 25.4f;
        case UnitWorld:
        case UnitDisplay:
        case UnitPixel:
            break;
        }
        return em_size;
    }

    struct LayoutDeleter {
        void operator()(PangoLayout* layout) const { g_object_unref(layout); }
    };
    using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

    // Where the laid-out text goes: the layout and its top-left corner in user space.
    struct PlacedText {
        LayoutPtr layout;
        double x { 0 };
        double y { 0 };
        double width { 0 };
        double height { 0 };
    };

    PlacedText place_text(cairo_t* cr, const std::string& utf8, const Font& font, const RectF& box,
        const StringFormat& format)
    {
        auto& text = TextSystem::the();
        PangoContext* context = pango_font_map_create_context(text.font_map());
        pango_cairo_update_context(cr, context);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);

        PlacedText placed;
        placed.layout.reset(pango_layout_new(context));
        g_object_unref(context);
        auto* layout = placed.layout.get();

        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, font.family_name().c_str());
        pango_font_description_set_absolute_size(description, font.pixel_size() * PANGO_SCALE);
        int const style = font.GetStyle();
        pango_font_description_set_weight(
            description, (style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(
            description, (style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        if (style & (FontStyleUnderline | FontStyleStrikeout)) {
            PangoAttrList* attributes = pango_attr_list_new();
            if (style & FontStyleUnderline)
                pango_attr_list_insert(
                    attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (style & FontStyleStrikeout)
                pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
            pango_layout_set_attributes(layout, attributes);
            pango_attr_list_unref(attributes);
        }

        INT const flags = format.GetFormatFlags();
        bool const wrap = !(flags & StringFormatFlagsNoWrap);
        bool const has_width = box.Width > 0;
        bool const has_height = box.Height > 0;
        auto const trimming = format.GetTrimming();
        bool const ellipsis = trimming == StringTrimmingEllipsisCharacter
            || trimming == StringTrimmingEllipsisWord || trimming == StringTrimmingEllipsisPath;
        auto const align = format.GetAlignment();
        // Without wrapping, Pango gets a width only when it has to ellipsise; otherwise the block
        // is placed inside the box below.
        bool const pango_width = has_width && (wrap || ellipsis);
        if (pango_width) {
            pango_layout_set_width(layout, static_cast<int>(box.Width * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            if (ellipsis && (has_height || !wrap)) {
                pango_layout_set_ellipsize(layout,
                    trimming == StringTrimmingEllipsisPath ? PANGO_ELLIPSIZE_MIDDLE
                                                           : PANGO_ELLIPSIZE_END);
                // A positive height keeps the lines that fit; -1 keeps one line per paragraph.
                pango_layout_set_height(
                    layout, wrap ? static_cast<int>(box.Height * PANGO_SCALE) : -1);
            }
        }
        pango_layout_set_alignment(layout,
            align == StringAlignmentCenter    ? PANGO_ALIGN_CENTER
                : align == StringAlignmentFar ? PANGO_ALIGN_RIGHT
                                              : PANGO_ALIGN_LEFT);
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));

        PangoRectangle logical {};
        pango_layout_get_extents(layout, nullptr, &logical);
        placed.width = static_cast<double>(logical.width) / PANGO_SCALE;
        placed.height = static_cast<double>(logical.height) / PANGO_SCALE;
        placed.x = box.X;
        if (!pango_width) {
            // The block is aligned in the box's width, or around the point when there is none.
            double const room_x = has_width ? box.Width : 0.0;
            double const left = static_cast<double>(logical.x) / PANGO_SCALE;
            if (align == StringAlignmentCenter)
                placed.x += (room_x - placed.width) / 2 - left;
            else if (align == StringAlignmentFar)
                placed.x += room_x - placed.width - left;
            else
                placed.x -= left;
        }
        double const room = has_height ? box.Height : 0.0;
        switch (format.GetLineAlignment()) {
        case StringAlignmentCenter:
            placed.y = box.Y + (room - placed.height) / 2;
            break;
        case StringAlignmentFar:
            placed.y = box.Y + room - placed.height;
            break;
        case StringAlignmentNear:
            placed.y = box.Y;
            break;
        }
        return placed;
    }

    std::wstring text_of(const WCHAR* text, INT length)
    {
        if (!text)
            return {};
        if (length < 0)
            return std::wstring(text);
        // A NUL inside the given length ends the text, as it does for GDI+.
        std::wstring out(text, static_cast<std::size_t>(length));
        auto const nul = out.find(L'\0');
        if (nul != std::wstring::npos)
            out.resize(nul);
        return out;
    }

} // namespace

// ---- Families ----

FontFamily::FontFamily()
{
    if (!platform::gdiplus_enter())
        m_last = GdiplusNotInitialized;
    else
        m_last = FontFamilyNotFound;
}

FontFamily::FontFamily(const WCHAR* name, const void*)
    : m_name(name ? name : L"")
{
    if (!platform::gdiplus_enter()) {
        m_last = GdiplusNotInitialized;
        return;
    }
    m_resolved = resolve_family(m_name);
    if (m_resolved.empty())
        m_last = FontFamilyNotFound;
}

FontFamily::~FontFamily()
{
    platform::gdiplus_enter();
}

const FontFamily* FontFamily::GenericSansSerif()
{
    static auto* family = [] {
        auto* f = new FontFamily();
        f->m_name = L"sans-serif";
        f->m_resolved = "sans-serif";
        f->m_last = Ok;
        return f;
    }();
    return family;
}

const FontFamily* FontFamily::GenericSerif()
{
    static auto* family = [] {
        auto* f = new FontFamily();
        f->m_name = L"serif";
        f->m_resolved = "serif";
        f->m_last = Ok;
        return f;
    }();
    return family;
}

const FontFamily* FontFamily::GenericMonospace()
{
    static auto* family = [] {
        auto* f = new FontFamily();
        f->m_name = L"monospace";
        f->m_resolved = "monospace";
        f->m_last = Ok;
        return f;
    }();
    return family;
}

BOOL FontFamily::IsAvailable() const
{
    return m_resolved.empty() ? FALSE : TRUE;
}

Status FontFamily::GetLastStatus() const
{
    auto const status = m_last;
    m_last = Ok;
    return status;
}

Status FontFamily::GetFamilyName(WCHAR name[LF_FACESIZE], LANGID) const
{
    if (!platform::gdiplus_enter())
        return m_last = GdiplusNotInitialized;
    if (!name)
        return m_last = InvalidParameter;
    auto const count = std::min<std::size_t>(m_name.size(), LF_FACESIZE - 1);
    std::wmemcpy(name, m_name.c_str(), count);
    name[count] = L'\0';
    return Ok;
}

FontFamily* FontFamily::Clone() const
{
    auto* copy = new FontFamily();
    copy->m_name = m_name;
    copy->m_resolved = m_resolved;
    copy->m_last = m_resolved.empty() ? FontFamilyNotFound : Ok;
    return copy;
}

// ---- Fonts ----

Font::Font(const FontFamily* family, REAL em_size, INT style, Unit unit)
    : m_em_size(em_size)
    , m_style(style)
    , m_unit(unit)
{
    init(family);
}

Font::Font(const WCHAR* family_name, REAL em_size, INT style, Unit unit, const void*)
    : m_em_size(em_size)
    , m_style(style)
    , m_unit(unit)
{
    FontFamily family(family_name);
    init(&family);
}

void Font::init(const FontFamily* family)
{
    if (!platform::gdiplus_enter()) {
        m_last = GdiplusNotInitialized;
        return;
    }
    if (!family || !(m_em_size > 0) || m_unit == UnitDisplay) {
        m_last = InvalidParameter;
        return;
    }
    if (!family->IsAvailable()) {
        m_last = FontFamilyNotFound;
        return;
    }
    m_family = family->resolved_name();
    WCHAR name[LF_FACESIZE] {};
    family->GetFamilyName(name);
    m_family_wide = name;
}

Font::~Font()
{
    platform::gdiplus_enter();
}

BOOL Font::IsAvailable() const
{
    return m_family.empty() ? FALSE : TRUE;
}

Status Font::GetLastStatus() const
{
    auto const status = m_last;
    m_last = Ok;
    return status;
}

Status Font::GetFamily(FontFamily* family) const
{
    if (!family)
        return m_last = InvalidParameter;
    if (m_family.empty())
        return m_last = FontFamilyNotFound;
    family->~FontFamily();
    new (family) FontFamily(m_family_wide.c_str());
    return Ok;
}

Font* Font::Clone() const
{
    FontFamily family(m_family_wide.c_str());
    return new Font(&family, m_em_size, m_style, m_unit);
}

REAL Font::pixel_size() const
{
    return points_to_pixels(m_em_size, m_unit);
}

REAL Font::GetHeight(REAL dpi) const
{
    if (m_family.empty())
        return 0;
    auto& text = TextSystem::the();
    std::lock_guard lock(text.mutex());
    PangoContext* context = pango_font_map_create_context(text.font_map());
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, m_family.c_str());
    pango_font_description_set_absolute_size(description, pixel_size() * PANGO_SCALE);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
    double const height = metrics ? pango_font_metrics_get_height(metrics) / double(PANGO_SCALE)
                                  : pixel_size() * 1.2;
    if (metrics)
        pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    g_object_unref(context);
    return static_cast<REAL>(height * dpi / 96.0f);
}

// ---- Drawing and measuring ----

Status Graphics::draw_text(const std::wstring& text, const Font* font, const RectF& layout,
    const StringFormat* format, const Brush* brush, RectF* measured, INT* fitted, INT* lines) const
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    Target target;
    if (!font || (!brush && !measured) || !resolve(target))
        return set_status(InvalidParameter);
    if (!font->IsAvailable())
        return set_status(FontFamilyNotFound);
    if (measured)
        *measured = RectF(layout.X, layout.Y, 0, 0);
    if (fitted)
        *fitted = 0;
    if (lines)
        *lines = 0;
    if (text.empty())
        return Ok;
    StringFormat const fallback(0, LANG_NEUTRAL);
    StringFormat const& rules = format ? *format : fallback;
    auto const utf8 = platform::wide_to_utf8(text);

    auto& system = TextSystem::the();
    std::lock_guard lock(system.mutex());
    auto cr = platform::gdiplus_detail::make_context(target);
    auto* c = cr.get();
    auto placed = place_text(c, utf8, *font, layout, rules);
    if (measured) {
        double const width
            = layout.Width > 0 ? std::min<double>(placed.width, layout.Width) : placed.width;
        double const height
            = layout.Height > 0 ? std::min<double>(placed.height, layout.Height) : placed.height;
        double const x = layout.Width > 0 ? std::max<double>(placed.x, layout.X) : placed.x;
        double const y = layout.Height > 0 ? std::max<double>(placed.y, layout.Y) : placed.y;
        *measured = RectF(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
            static_cast<REAL>(height));
    }
    if (lines)
        *lines = pango_layout_get_line_count(placed.layout.get());
    if (fitted) {
        *fitted = static_cast<INT>(text.size());
        if (pango_layout_is_ellipsized(placed.layout.get())) {
            // Characters before the ellipsised line are the ones that fit entirely.
            auto* last = pango_layout_get_line_readonly(
                placed.layout.get(), pango_layout_get_line_count(placed.layout.get()) - 1);
            auto const prefix
                = utf8.substr(0, static_cast<std::size_t>(last ? last->start_index : 0));
            *fitted = static_cast<INT>(platform::utf8_to_wide(prefix).size());
        }
    }
    if (!brush)
        return Ok;
    if (!(rules.GetFormatFlags() & StringFormatFlagsNoClip) && layout.Width > 0
        && layout.Height > 0) {
        cairo_rectangle(c, layout.X, layout.Y, layout.Width, layout.Height);
        cairo_clip(c);
    }
    platform::gdiplus_detail::set_source_argb(c, brush->argb());
    cairo_move_to(c, placed.x, placed.y);
    pango_cairo_show_layout(c, placed.layout.get());
    cairo_surface_flush(target.surface->cairo_surface());
    return Ok;
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
    const StringFormat* format, const Brush* brush)
{
    if (!text || !brush)
        return set_status(InvalidParameter);
    return draw_text(text_of(text, length), font, layout, format, brush, nullptr, nullptr, nullptr);
}

Status Graphics::DrawString(
    const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush)
{
    return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
    const StringFormat* format, const Brush* brush)
{
    return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
    const StringFormat* format, RectF* bounds, INT* characters_fitted, INT* lines_filled) const
{
    if (!text || !bounds)
        return set_status(InvalidParameter);
    return draw_text(text_of(text, length), font, layout, format, nullptr, bounds,
        characters_fitted, lines_filled);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font,
    const PointF& origin, const StringFormat* format, RectF* bounds) const
{
    return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, bounds);
}

Status Graphics::MeasureString(
    const WCHAR* text, INT length, const Font* font, const PointF& origin, RectF* bounds) const
{
    return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, bounds);
}

Status Graphics::MeasureString(
    const WCHAR* text, INT length, const Font* font, const RectF& layout, RectF* bounds) const
{
    return MeasureString(text, length, font, layout, nullptr, bounds);
}

} // namespace Gdiplus
