// GDI+ start-up and shut-down, geometry helpers, brushes, pens and string formats.
#include "platform/gdiplus/GdiPlus.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform {

namespace {

    // Process-wide start-up state. The mutex guards every write; alive is also read without it on
    // gdiplus_enter's fast path.
    struct Lifecycle {
        std::mutex mutex;
        // Nesting depth: each start-up adds one and each accepted shut-down removes one.
        int running { 0 }; // start-ups not yet shut down
        // Set by the first start-up and kept through shut-down, so a refused call can be told
        // apart as coming after shut-down or before any start-up.
        bool ever_started { false };
        int startups { 0 };
        int shutdowns { 0 };
        std::atomic<int> calls_after_shutdown { 0 };
        std::atomic<int> calls_before_startup { 0 };
        // Atomic so gdiplus_enter can test it without taking the mutex.
        std::atomic<bool> alive { false };
        // Tokens are pre-incremented, so the first one issued is 0x6D01 and none is zero, which
        // GdiplusShutdown ignores. reset_gdiplus_for_testing leaves this counter running.
        ULONG_PTR next_token { 0x6D00 };
    };

    Lifecycle& lifecycle()
    {
        // Allocated once and never deleted, so it stays usable by objects destroyed during static
        // destruction at exit.
        static auto* state = new Lifecycle();
        return *state;
    }

} // namespace

bool gdiplus_enter()
{
    auto& state = lifecycle();
    // Fast path while started; only refused calls take the lock and are counted.
    if (state.alive.load())
        return true;
    std::lock_guard lock(state.mutex);
    if (state.ever_started)
        ++state.calls_after_shutdown;
    else
        ++state.calls_before_startup;
    return false;
}

GdiplusState gdiplus_state()
{
    auto& state = lifecycle();
    std::lock_guard lock(state.mutex);
    GdiplusState out;
    // One locked snapshot, so the counters agree with each other.
    out.running = state.running > 0;
    out.startups = state.startups;
    out.shutdowns = state.shutdowns;
    out.calls_after_shutdown = state.calls_after_shutdown.load();
    out.calls_before_startup = state.calls_before_startup.load();
    return out;
}

void reset_gdiplus_for_testing()
{
    auto& state = lifecycle();
    std::lock_guard lock(state.mutex);
    state.running = 0;
    state.ever_started = false;
    state.startups = 0;
    state.shutdowns = 0;
    state.calls_after_shutdown = 0;
    state.calls_before_startup = 0;
    state.alive = false;
}

} // namespace platform

namespace Gdiplus {

Status GdiplusStartup(
    ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    // A null token or input is InvalidParameter before the version is read; only version 1 passes.
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    // Suppressing the background thread is accepted only with an output to fill.
    if (input->SuppressBackgroundThread && !output)
        return InvalidParameter;
    auto& state = platform::lifecycle();
    std::lock_guard lock(state.mutex);
    ++state.running;
    ++state.startups;
    state.ever_started = true;
    state.alive = true;
    *token = ++state.next_token;
    // The output's hooks are always returned null.
    if (output)
        *output = GdiplusStartupOutput {};
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    auto& state = platform::lifecycle();
    std::lock_guard lock(state.mutex);
    // A zero token, or a shut-down with nothing running, is ignored and not counted. Any other
    // token ends one nesting level; it is not matched against the value issued.
    if (token == 0 || state.running == 0)
        return;
    ++state.shutdowns;
    // The library stops being usable only when the outermost start-up ends: two start-ups and then
    // one shut-down leave it alive.
    if (--state.running == 0)
        state.alive = false;
}

BOOL Rect::Intersect(Rect& out, const Rect& a, const Rect& b)
{
    INT const right = std::min(a.GetRight(), b.GetRight());
    INT const bottom = std::min(a.GetBottom(), b.GetBottom());
    INT const left = std::max(a.GetLeft(), b.GetLeft());
    INT const top = std::max(a.GetTop(), b.GetTop());
    // (0,0,10,10) and (5,5,10,10) give (5,5,5,5) and TRUE. (0,0,2,2) and (5,5,2,2) give width and
    // height -3 and FALSE, and `out` is still written.
    out = Rect(left, top, right - left, bottom - top);
    return out.IsEmptyArea() ? FALSE : TRUE;
}

BOOL Rect::Union(Rect& out, const Rect& a, const Rect& b)
{
    INT const right = std::max(a.GetRight(), b.GetRight());
    INT const bottom = std::max(a.GetBottom(), b.GetBottom());
    INT const left = std::min(a.GetLeft(), b.GetLeft());
    INT const top = std::min(a.GetTop(), b.GetTop());
    // The bounding box of both, empty inputs included: (0,0,0,0) and (5,5,2,2) give (0,0,7,7).
    out = Rect(left, top, right - left, bottom - top);
    return out.IsEmptyArea() ? FALSE : TRUE;
}

BOOL RectF::Intersect(RectF& out, const RectF& a, const RectF& b)
{
    REAL const right = std::min(a.GetRight(), b.GetRight());
    REAL const bottom = std::min(a.GetBottom(), b.GetBottom());
    REAL const left = std::max(a.GetLeft(), b.GetLeft());
    REAL const top = std::max(a.GetTop(), b.GetTop());
    out = RectF(left, top, right - left, bottom - top);
    return out.IsEmptyArea() ? FALSE : TRUE;
}

// ---- Brushes ----

Brush::Brush()
{
    // The object is still built; the failure waits in GetLastStatus.
    if (!platform::gdiplus_enter())
        m_last = GdiplusNotInitialized;
}

Brush::~Brush()
{
    // Called only so that a destruction after shut-down is counted; the result is not needed.
    platform::gdiplus_enter();
}

Status Brush::GetLastStatus() const
{
    auto const status = m_last;
    // Reading the status clears it, so a second call returns Ok.
    m_last = Ok;
    return status;
}

Status Brush::set_status(Status status) const
{
    // An Ok result never clears a failure recorded earlier.
    if (status != Ok)
        m_last = status;
    return status;
}

SolidBrush::SolidBrush(const Color& color)
    : m_color(color)
{
}

Status SolidBrush::GetColor(Color* color) const
{
    // The library check comes first, so a call outside start-up reports GdiplusNotInitialized even
    // with a null argument.
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    if (!color)
        return set_status(InvalidParameter);
    *color = m_color;
    return Ok;
}

Status SolidBrush::SetColor(const Color& color)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    m_color = color;
    return Ok;
}

// ---- Pens ----

Pen::Pen(const Color& color, REAL width)
    : m_color(color)
    , m_width(width)
{
    if (!platform::gdiplus_enter())
        m_last = GdiplusNotInitialized;
}

// The brush's colour is copied now, so later changes to the brush do not reach the pen. A null
// brush leaves the default colour and records InvalidParameter, unless the library check failed
// first.
Pen::Pen(const Brush* brush, REAL width)
    : m_color(brush ? Color(brush->argb()) : Color())
    , m_width(width)
{
    if (!platform::gdiplus_enter())
        m_last = GdiplusNotInitialized;
    else if (!brush)
        m_last = InvalidParameter;
}

Pen::~Pen()
{
    platform::gdiplus_enter();
}

Status Pen::GetLastStatus() const
{
    auto const status = m_last;
    m_last = Ok;
    return status;
}

Status Pen::GetColor(Color* color) const
{
    if (!color)
        return m_last = InvalidParameter;
    *color = m_color;
    return Ok;
}

Status Pen::SetColor(const Color& color)
{
    if (!platform::gdiplus_enter())
        return m_last = GdiplusNotInitialized;
    m_color = color;
    return Ok;
}

Status Pen::SetWidth(REAL width)
{
    if (!platform::gdiplus_enter())
        return m_last = GdiplusNotInitialized;
    m_width = width;
    return Ok;
}

// ---- String formats ----

StringFormat::StringFormat(INT flags, LANGID language)
    : m_flags(flags)
    , m_language(language)
{
    if (!platform::gdiplus_enter())
        m_last = GdiplusNotInitialized;
}

StringFormat::StringFormat(const StringFormat* format)
{
    // The copy includes the source's pending last status, which the checks below replace only on
    // failure.
    if (format)
        *this = *format;
    if (!platform::gdiplus_enter())
        m_last = GdiplusNotInitialized;
    else if (!format)
        m_last = InvalidParameter;
}

StringFormat::~StringFormat()
{
    platform::gdiplus_enter();
}

const StringFormat* StringFormat::GenericDefault()
{
    // Built on first use and never freed. Its constructor runs the library check at that moment,
    // so a first call before start-up is counted and leaves GdiplusNotInitialized pending on the
    // shared object.
    static auto* format = new StringFormat(0, LANG_NEUTRAL);
    return format;
}

const StringFormat* StringFormat::GenericTypographic()
{
    static auto* format = [] {
        auto* f = new StringFormat(
            StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip,
            LANG_NEUTRAL);
        // Trimming None replaces the default of character trimming.
        f->SetTrimming(StringTrimmingNone);
        return f;
    }();
    return format;
}

Status StringFormat::SetFormatFlags(INT flags)
{
    // Any flag combination is stored without checks.
    m_flags = flags;
    return Ok;
}

Status StringFormat::SetAlignment(StringAlignment align)
{
    // Only the three defined alignments, 0 to 2, are accepted; on failure the stored value is
    // unchanged.
    if (align < StringAlignmentNear || align > StringAlignmentFar)
        return m_last = InvalidParameter;
    m_alignment = align;
    return Ok;
}

Status StringFormat::SetLineAlignment(StringAlignment align)
{
    if (align < StringAlignmentNear || align > StringAlignmentFar)
        return m_last = InvalidParameter;
    m_line_alignment = align;
    return Ok;
}

Status StringFormat::SetTrimming(StringTrimming trimming)
{
    // Accepts 0 to 5, StringTrimmingNone through StringTrimmingEllipsisPath; anything else leaves
    // the trimming unchanged.
    if (trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath)
        return m_last = InvalidParameter;
    m_trimming = trimming;
    return Ok;
}

Status StringFormat::GetLastStatus() const
{
    auto const status = m_last;
    m_last = Ok;
    return status;
}

} // namespace Gdiplus
