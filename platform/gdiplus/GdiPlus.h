// GDI+ on Cairo and Pango: start-up, geometry and colour types, images (PNG, JPEG, GIF frames),
// 32-bit bitmaps, and a Graphics that fills, outlines, copies images and draws text into a DC or
// a bitmap.
// [X] GdiplusStartup/Shutdown: every call fails before start-up and after shut-down (and is
//     counted; see platform::gdiplus_state)
// [X] Image from an IStream or a file: PNG (alpha), JPEG, GIF (frames composed, disposal applied),
//     BMP; GetLastStatus returns the last failure and resets it; frame dimensions and selection
// [X] Bitmap(w, h, PixelFormat32bppARGB) as a drawing target; GetPixel/SetPixel
// [X] FillRectangle, FillPie, FillEllipse, DrawRectangle, DrawLine, DrawLines, Clear: SourceOver,
//     not antialiased unless SetSmoothingMode asks for it
// [X] DrawImage: own size, scaled (bilinear), source sub-rectangle (exact when 1:1)
// [X] Font in points (96 DPI), pixels or world units, bold/italic/underline/strikeout;
//     "微软雅黑" falls back to an installed CJK sans-serif
// [X] DrawString: wrapping (CJK between characters), alignment, line alignment, clipping to the
//     layout rectangle, ellipsis trimming; MeasureString
// [ ] transforms, SetClip, paths, gradient and texture brushes, image attributes, saving images
#pragma once

#include "platform/base/Types.h"
#include "platform/gdiplus/ComBase.h"
#include "platform/gdiplus/GlobalMemory.h"

#include <memory>
#include <string>
#include <vector>

#ifndef LANG_NEUTRAL
// A fallback definition, used only where the platform headers have not supplied one.
#define LANG_NEUTRAL 0x00
#endif
#ifndef LF_FACESIZE
// Sizes the name buffer of FontFamily::GetFamilyName.
#define LF_FACESIZE 32
#endif
using LANGID = WORD;

namespace platform {
// Declared only, so this header does not pull in the pixel-buffer header.
class Surface;
struct ImageFrames;
} // namespace platform

namespace Gdiplus {

using REAL = float;
using UINT32 = std::uint32_t;
using PixelFormat = INT;
using GraphicsState = UINT;
using DrawImageAbort = BOOL (*)(void*);

// A pixel format packs an index in the low byte and bits per pixel in the second byte, with these
// flags above. PixelFormat32bppARGB is 10 | 0x2000 | 0x40000 | 0x20000 | 0x200000 = 0x26200A.
#define PixelFormatIndexed 0x00010000
#define PixelFormatGDI 0x00020000
#define PixelFormatAlpha 0x00040000
#define PixelFormatPAlpha 0x00080000
#define PixelFormatCanonical 0x00200000
// 8 | 0x1800 | 0x20000 = 0x21808.
#define PixelFormat24bppRGB (8 | (24 << 8) | PixelFormatGDI)
#define PixelFormat32bppRGB (9 | (32 << 8) | PixelFormatGDI)
// The default format of Image and Bitmap.
#define PixelFormat32bppARGB                                                                       \
    (10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical)
#define PixelFormat32bppPARGB                                                                      \
    (11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI)

// Ok is 0, so a status converted to bool is true only for a failure.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    // What calls return before GdiplusStartup or after the matching GdiplusShutdown.
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

// The units a Font size or a DrawImage source rectangle may be given in.
enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

// Bit flags combined with OR: Bold | Underline is 5, and BoldItalic is just Bold | Italic.
enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

// Near, centre or far along a line (SetAlignment) or across the lines (SetLineAlignment); the
// setters refuse anything outside 0 to 2.
enum StringAlignment {
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2,
};

// StringFormat starts at Character trimming; GenericTypographic uses None.
enum StringTrimming {
    StringTrimmingNone = 0,
    StringTrimmingCharacter = 1,
    StringTrimmingWord = 2,
    StringTrimmingEllipsisCharacter = 3,
    StringTrimmingEllipsisWord = 4,
    StringTrimmingEllipsisPath = 5,
};

// Bit flags; SetFormatFlags stores any combination without checking it.
enum StringFormatFlags {
    StringFormatFlagsDirectionRightToLeft = 0x0001,
    StringFormatFlagsDirectionVertical = 0x0002,
    StringFormatFlagsNoFitBlackBox = 0x0004,
    StringFormatFlagsDisplayFormatControl = 0x0020,
    StringFormatFlagsNoFontFallback = 0x0400,
    StringFormatFlagsMeasureTrailingSpaces = 0x0800,
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000,
    StringFormatFlagsNoClip = 0x4000,
};

// In each of these mode enums the Invalid member is -1, and every Graphics starts each mode at its
// member numbered 0.
enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

enum CompositingMode {
    CompositingModeSourceOver = 0,
    CompositingModeSourceCopy = 1,
};

enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};

enum PixelOffsetMode {
    PixelOffsetModeInvalid = -1,
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4,
};

// {6AEDBD6D-3FB5-418A-83A6-7F45229DC872} and {7462DC86-6180-4C7E-8E3F-EE7333A7A483}
inline constexpr GUID FrameDimensionTime { 0x6aedbd6d, 0x3fb5, 0x418a,
    { 0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72 } };
// Dimension ids for the frame calls. GUID equality compares all sixteen bytes, so only an
// identical value matches.
inline constexpr GUID FrameDimensionPage { 0x7462dc86, 0x6180, 0x4c7e,
    { 0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83 } };

// ---- Start-up ---------------------------------------------------------------------------------

struct GdiplusStartupInput {
    // The defaults ask for version 1 with nothing suppressed, which GdiplusStartup accepts as is.
    GdiplusStartupInput(void* debug_event_callback = nullptr,
        BOOL suppress_background_thread = FALSE, BOOL suppress_external_codecs = FALSE)
        : DebugEventCallback(debug_event_callback)
        , SuppressBackgroundThread(suppress_background_thread)
        , SuppressExternalCodecs(suppress_external_codecs)
    {
    }
    // Not a constructor parameter; any value but 1 makes GdiplusStartup fail with
    // UnsupportedGdiplusVersion.
    UINT32 GdiplusVersion { 1 };
    void* DebugEventCallback;
    // When TRUE, GdiplusStartup requires a non-null output.
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};

// GdiplusStartup fills both hooks with null.
struct GdiplusStartupOutput {
    void* NotificationHook { nullptr };
    void* NotificationUnhook { nullptr };
};

// Ok and a token when `input` asks for version 1; the library is usable until the matching
// shut-down. Start-ups nest.
Status GdiplusStartup(
    ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Ignores a zero token; any other token ends one level of nesting, and only the outermost one
// makes the library unusable.
void GdiplusShutdown(ULONG_PTR token);

// ---- Values -----------------------------------------------------------------------------------

class Color {
public:
    // Named colours as ARGB values. Green is half intensity (0x80) while Lime is full, and
    // Transparent is white with alpha 0.
    enum : ARGB {
        Black = 0xFF000000,
        White = 0xFFFFFFFF,
        Red = 0xFFFF0000,
        Green = 0xFF008000,
        Lime = 0xFF00FF00,
        Blue = 0xFF0000FF,
        Yellow = 0xFFFFFF00,
        Gray = 0xFF808080,
        Transparent = 0x00FFFFFF,
    };
    // A default Color is opaque black.
    Color() = default;
    Color(ARGB argb)
        : m_argb(argb)
    {
    }
    // Three channels mean opaque: Color(1, 2, 3) is 0xFF010203.
    Color(BYTE r, BYTE g, BYTE b)
        : m_argb(MakeARGB(255, r, g, b))
    {
    }
    Color(BYTE a, BYTE r, BYTE g, BYTE b)
        : m_argb(MakeARGB(a, r, g, b))
    {
    }
    ARGB GetValue() const { return m_argb; }
    void SetValue(ARGB argb) { m_argb = argb; }
    BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    BYTE GetAlpha() const { return GetA(); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetBlue() const { return GetB(); }
    // Drops alpha; the channels go through RGB into COLORREF order.
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    void SetFromCOLORREF(COLORREF c)
    {
        // Alpha is set to 255 whatever it was before.
        m_argb = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c));
    }
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        // MakeARGB(0x80, 1, 2, 3) is 0x80010203.
        return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16)
            | (static_cast<ARGB>(g) << 8) | b;
    }

private:
    ARGB m_argb { Black };
};

class Point {
public:
    Point() = default;
    Point(INT x, INT y)
        : X(x)
        , Y(y)
    {
    }
    Point operator+(const Point& p) const { return Point(X + p.X, Y + p.Y); }
    Point operator-(const Point& p) const { return Point(X - p.X, Y - p.Y); }
    BOOL Equals(const Point& p) const { return X == p.X && Y == p.Y; }
    INT X { 0 };
    INT Y { 0 };
};

class PointF {
public:
    PointF() = default;
    PointF(REAL x, REAL y)
        : X(x)
        , Y(y)
    {
    }
    // Not explicit, so a Point can be passed wherever a PointF is expected.
    PointF(const Point& p)
        : X(static_cast<REAL>(p.X))
        , Y(static_cast<REAL>(p.Y))
    {
    }
    PointF operator+(const PointF& p) const { return PointF(X + p.X, Y + p.Y); }
    PointF operator-(const PointF& p) const { return PointF(X - p.X, Y - p.Y); }
    BOOL Equals(const PointF& p) const { return X == p.X && Y == p.Y; }
    REAL X { 0 };
    REAL Y { 0 };
};

class Size {
public:
    Size() = default;
    Size(INT width, INT height)
        : Width(width)
        , Height(height)
    {
    }
    // True only when both are zero: Size(0, 5) is not Empty.
    BOOL Empty() const { return Width == 0 && Height == 0; }
    BOOL Equals(const Size& s) const { return Width == s.Width && Height == s.Height; }
    INT Width { 0 };
    INT Height { 0 };
};

class SizeF {
public:
    SizeF() = default;
    SizeF(REAL width, REAL height)
        : Width(width)
        , Height(height)
    {
    }
    // Same rule as Size: both dimensions must be zero.
    BOOL Empty() const { return Width == 0 && Height == 0; }
    REAL Width { 0 };
    REAL Height { 0 };
};

// X and Y are the top-left corner. The right and bottom edges are exclusive, and Intersect may
// leave negative sizes.
class Rect {
public:
    Rect() = default;
    Rect(INT x, INT y, INT width, INT height)
        : X(x)
        , Y(y)
        , Width(width)
        , Height(height)
    {
    }
    Rect(const Point& location, const Size& size)
        : Rect(location.X, location.Y, size.Width, size.Height)
    {
    }
    // The caller owns the returned copy.
    Rect* Clone() const { return new Rect(*this); }
    // These getters write through their pointer without a check, so it must not be null.
    void GetLocation(Point* p) const { *p = Point(X, Y); }
    void GetSize(Size* s) const { *s = Size(Width, Height); }
    void GetBounds(Rect* r) const { *r = *this; }
    INT GetLeft() const { return X; }
    INT GetTop() const { return Y; }
    INT GetRight() const { return X + Width; }
    INT GetBottom() const { return Y + Height; }
    // Negative sizes count as empty; Intersect leaves such sizes for rectangles that do not meet.
    BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
    BOOL Equals(const Rect& r) const
    {
        return X == r.X && Y == r.Y && Width == r.Width && Height == r.Height;
    }
    BOOL Contains(INT x, INT y) const
    {
        // Half-open: (0,0,10,10) contains (9,9) but not (10,10).
        return x >= X && x < X + Width && y >= Y && y < Y + Height;
    }
    BOOL Contains(const Point& p) const { return Contains(p.X, p.Y); }
    BOOL Contains(const Rect& r) const
    {
        // Edges may coincide, so a rectangle contains itself.
        return X <= r.X && r.GetRight() <= GetRight() && Y <= r.Y && r.GetBottom() <= GetBottom();
    }
    void Inflate(INT dx, INT dy)
    {
        // Each side moves out by dx or dy: (10,10,20,20) inflated by (2,3) becomes (8,7,24,26).
        // Negative amounts shrink it.
        X -= dx;
        Y -= dy;
        Width += 2 * dx;
        Height += 2 * dy;
    }
    void Offset(INT dx, INT dy)
    {
        X += dx;
        Y += dy;
    }
    void Offset(const Point& p) { Offset(p.X, p.Y); }
    // The overlap: left and top are the larger edges, width and height run to the smaller right
    // and bottom edges (negative when the rectangles do not meet). TRUE when it has area.
    BOOL Intersect(const Rect& r) { return Intersect(*this, *this, r); }
    static BOOL Intersect(Rect& out, const Rect& a, const Rect& b);
    BOOL IntersectsWith(const Rect& r) const
    {
        // Strict comparisons: rectangles that only share an edge, such as (0,0,10,10) and
        // (10,0,5,5), do not intersect.
        return GetLeft() < r.GetRight() && GetTop() < r.GetBottom() && GetRight() > r.GetLeft()
            && GetBottom() > r.GetTop();
    }
    // Writes the bounding box of both to `out`; TRUE when that box has area.
    static BOOL Union(Rect& out, const Rect& a, const Rect& b);

    INT X { 0 };
    INT Y { 0 };
    INT Width { 0 };
    INT Height { 0 };
};

// The same geometry as Rect in floats, without Contains(RectF) or Union.
class RectF {
public:
    RectF() = default;
    RectF(REAL x, REAL y, REAL width, REAL height)
        : X(x)
        , Y(y)
        , Width(width)
        , Height(height)
    {
    }
    RectF(const PointF& location, const SizeF& size)
        : RectF(location.X, location.Y, size.Width, size.Height)
    {
    }
    RectF* Clone() const { return new RectF(*this); }
    void GetLocation(PointF* p) const { *p = PointF(X, Y); }
    void GetSize(SizeF* s) const { *s = SizeF(Width, Height); }
    void GetBounds(RectF* r) const { *r = *this; }
    REAL GetLeft() const { return X; }
    REAL GetTop() const { return Y; }
    REAL GetRight() const { return X + Width; }
    REAL GetBottom() const { return Y + Height; }
    BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
    BOOL Equals(const RectF& r) const
    {
        return X == r.X && Y == r.Y && Width == r.Width && Height == r.Height;
    }
    // Half-open, as for Rect.
    BOOL Contains(REAL x, REAL y) const
    {
        return x >= X && x < X + Width && y >= Y && y < Y + Height;
    }
    BOOL Contains(const PointF& p) const { return Contains(p.X, p.Y); }
    void Inflate(REAL dx, REAL dy)
    {
        X -= dx;
        Y -= dy;
        Width += 2 * dx;
        Height += 2 * dy;
    }
    void Offset(REAL dx, REAL dy)
    {
        X += dx;
        Y += dy;
    }
    // Shrinks *this to the overlap, with negative sizes when the rectangles are apart; TRUE when
    // the overlap has area.
    BOOL Intersect(const RectF& r) { return Intersect(*this, *this, r); }
    static BOOL Intersect(RectF& out, const RectF& a, const RectF& b);
    BOOL IntersectsWith(const RectF& r) const
    {
        return GetLeft() < r.GetRight() && GetTop() < r.GetBottom() && GetRight() > r.GetLeft()
            && GetBottom() > r.GetTop();
    }

    REAL X { 0 };
    REAL Y { 0 };
    REAL Width { 0 };
    REAL Height { 0 };
};

// ---- Brushes and pens -------------------------------------------------------------------------

class Brush {
public:
    // Virtual, so brushes may be deleted through Brush*.
    virtual ~Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    // Returns the pending failure and resets it to Ok.
    Status GetLastStatus() const;
    // The single colour the brush paints with.
    virtual ARGB argb() const = 0;

protected:
    // Protected: only concrete brushes such as SolidBrush are made. It also runs the library check
    // for every brush.
    Brush();
    // Records a failure and returns the status unchanged; an Ok leaves any pending failure in
    // place.
    Status set_status(Status status) const;
    // Mutable, so const calls can record and reset failures.
    mutable Status m_last { Ok };
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color);
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);
    // Pen(const Brush*) copies its colour through this.
    ARGB argb() const override { return m_color.GetValue(); }

private:
    Color m_color;
};

class Pen {
public:
    explicit Pen(const Color& color, REAL width = 1.0f);
    // Not explicit. It copies the brush's colour once, at construction.
    Pen(const Brush* brush, REAL width = 1.0f);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    Status GetLastStatus() const;
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);
    REAL GetWidth() const { return m_width; }
    // Any value is stored without a check.
    Status SetWidth(REAL width);

private:
    Color m_color;
    REAL m_width { 1.0f };
    // The same read-and-reset status as the brushes.
    mutable Status m_last { Ok };
};

// ---- Fonts and text layout --------------------------------------------------------------------

class FontFamily {
public:
    FontFamily();
    explicit FontFamily(const WCHAR* name, const void* font_collection = nullptr);
    ~FontFamily();
    FontFamily(const FontFamily&) = delete;
    FontFamily& operator=(const FontFamily&) = delete;

    // Shared families for the generic kinds.
    static const FontFamily* GenericSansSerif();
    static const FontFamily* GenericSerif();
    static const FontFamily* GenericMonospace();

    BOOL IsAvailable() const;
    Status GetLastStatus() const;
    // Copies the name into a caller buffer of LF_FACESIZE characters.
    Status GetFamilyName(WCHAR name[LF_FACESIZE], LANGID language = 0) const;
    FontFamily* Clone() const;

    // The family name Pango is asked for (after our own aliases); empty when unavailable.
    const std::string& resolved_name() const { return m_resolved; }

private:
    // The name as given, kept apart from the resolved name passed to Pango.
    std::wstring m_name;
    std::string m_resolved;
    mutable Status m_last { Ok };
};

class Font {
public:
    // The em size is in `unit`, points by default.
    Font(const FontFamily* family, REAL em_size, INT style = FontStyleRegular,
        Unit unit = UnitPoint);
    Font(const WCHAR* family_name, REAL em_size, INT style = FontStyleRegular,
        Unit unit = UnitPoint, const void* font_collection = nullptr);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    BOOL IsAvailable() const;
    Status GetLastStatus() const;
    REAL GetSize() const { return m_em_size; }
    INT GetStyle() const { return m_style; }
    Unit GetUnit() const { return m_unit; }
    Status GetFamily(FontFamily* family) const;
    // The caller owns the returned copy.
    Font* Clone() const;
    // Line spacing in pixels.
    REAL GetHeight(REAL dpi = 96.0f) const;

    // The em size in pixels at 96 DPI.
    REAL pixel_size() const;
    // The family name in narrow characters.
    const std::string& family_name() const { return m_family; }

private:
    // Shared by both constructors.
    void init(const FontFamily* family);
    std::wstring m_family_wide;
    std::string m_family;
    // In m_unit units, as passed in; pixel_size gives the 96 DPI pixel value.
    REAL m_em_size { 0 };
    INT m_style { FontStyleRegular };
    Unit m_unit { UnitPoint };
    mutable Status m_last { Ok };
};

// Unlike the other drawing types, StringFormat can be copied, and Clone relies on that copy.
class StringFormat {
public:
    explicit StringFormat(INT flags = 0, LANGID language = LANG_NEUTRAL);
    StringFormat(const StringFormat* format);
    // The default copy carries m_last along with the settings.
    StringFormat(const StringFormat&) = default;
    StringFormat& operator=(const StringFormat&) = default;
    ~StringFormat();

    static const StringFormat* GenericDefault();
    static const StringFormat* GenericTypographic();

    Status SetFormatFlags(INT flags);
    INT GetFormatFlags() const { return m_flags; }
    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment() const { return m_alignment; }
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment() const { return m_line_alignment; }
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming() const { return m_trimming; }
    Status GetLastStatus() const;
    // The caller owns the returned copy.
    StringFormat* Clone() const { return new StringFormat(*this); }

private:
    INT m_flags { 0 };
    [[maybe_unused]] LANGID m_language { LANG_NEUTRAL }; // kept; no drawing depends on it
    StringAlignment m_alignment { StringAlignmentNear };
    StringAlignment m_line_alignment { StringAlignmentNear };
    // Character trimming until SetTrimming changes it.
    StringTrimming m_trimming { StringTrimmingCharacter };
    mutable Status m_last { Ok };
};

// ---- Images -----------------------------------------------------------------------------------

class ImageAttributes {
public:
    // Has no state; the DrawImage overloads take a pointer to it that may be null.
    ImageAttributes() = default;
};

// Holds the decoded frames, one of which is selected as active.
class Image {
public:
    // Decodes the whole stream now; a failure shows in GetLastStatus.
    Image(IStream* stream, BOOL use_embedded_color_management = FALSE);
    // Decodes up front, like the stream constructor.
    Image(const WCHAR* filename, BOOL use_embedded_color_management = FALSE);
    // The caller owns the returned Image.
    static Image* FromStream(IStream* stream, BOOL use_embedded_color_management = FALSE);
    static Image* FromFile(const WCHAR* filename, BOOL use_embedded_color_management = FALSE);
    // Virtual, so a Bitmap can be deleted through Image*.
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The last failure since the previous call (Ok when there was none); reading it resets it.
    Status GetLastStatus() const;
    UINT GetWidth();
    UINT GetHeight();
    PixelFormat GetPixelFormat();
    UINT GetFrameDimensionsCount();
    Status GetFrameDimensionsList(GUID* dimension_ids, UINT count);
    UINT GetFrameCount(const GUID* dimension_id);
    // Chooses the frame that active_surface returns.
    Status SelectActiveFrame(const GUID* dimension_id, UINT frame_index);
    Image* Clone();

    // The pixels of the selected frame; null when the image failed to load.
    std::shared_ptr<platform::Surface> active_surface() const;

protected:
    // Protected, so Bitmap can start empty and fill its frames itself.
    Image();
    Status set_status(Status status);
    // Decodes a byte buffer into m_frames.
    void load_bytes(const BYTE* data, std::size_t size);

    // The decoded frames; m_active indexes into this vector.
    std::vector<std::shared_ptr<platform::Surface>> m_frames;
    UINT m_active { 0 };
    bool m_animated { false };
    PixelFormat m_format { PixelFormat32bppARGB };
    // Mutable, so the const GetLastStatus can reset it.
    mutable Status m_last { Ok };
};

class Bitmap : public Image {
public:
    // A blank drawing target; PixelFormat32bppARGB is the default format.
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    Bitmap(IStream* stream, BOOL use_embedded_color_management = FALSE);
    Bitmap(const WCHAR* filename, BOOL use_embedded_color_management = FALSE);
    static Bitmap* FromStream(IStream* stream, BOOL use_embedded_color_management = FALSE);
    static Bitmap* FromFile(const WCHAR* filename, BOOL use_embedded_color_management = FALSE);

    Status GetPixel(INT x, INT y, Color* color);
    Status SetPixel(INT x, INT y, const Color& color);
};

// ---- Graphics ---------------------------------------------------------------------------------

class Graphics {
public:
    // Draws into a DC, such as one from create_surface_dc.
    explicit Graphics(HDC dc);
    explicit Graphics(Image* image);
    // The caller owns the returned Graphics.
    static Graphics* FromHDC(HDC dc);
    static Graphics* FromImage(Image* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Status GetLastStatus() const;

    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const { return m_compositing; }
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return m_text_hint; }
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const { return m_pixel_offset; }
    // Does no work and returns Ok.
    Status Flush() { return Ok; }

    // Covers the whole target with the colour.
    Status Clear(const Color& color);

    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);

    // Angles in degrees, clockwise from the positive x axis.
    Status FillPie(const Brush* brush, const Rect& rect, REAL start_angle, REAL sweep_angle);
    Status FillPie(const Brush* brush, const RectF& rect, REAL start_angle, REAL sweep_angle);
    Status FillPie(const Brush* brush, INT x, INT y, INT width, INT height, REAL start_angle,
        REAL sweep_angle);
    Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL start_angle,
        REAL sweep_angle);
    Status FillEllipse(const Brush* brush, const Rect& rect);
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);

    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, const Point& a, const Point& b);
    Status DrawLine(const Pen* pen, const PointF& a, const PointF& b);
    // An open polyline through `count` points.
    Status DrawLines(const Pen* pen, const Point* points, INT count);
    Status DrawLines(const Pen* pen, const PointF* points, INT count);

    // At the image's own size.
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, const Point& point);
    Status DrawImage(Image* image, const PointF& point);
    // Scaled into the rectangle.
    Status DrawImage(Image* image, const Rect& rect);
    Status DrawImage(Image* image, const RectF& rect);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    // The source rectangle at (x, y), one to one.
    Status DrawImage(Image* image, INT x, INT y, INT source_x, INT source_y, INT source_width,
        INT source_height, Unit source_unit);
    Status DrawImage(Image* image, REAL x, REAL y, REAL source_x, REAL source_y, REAL source_width,
        REAL source_height, Unit source_unit);
    // The source rectangle scaled into `dest`; exact when the sizes match.
    Status DrawImage(Image* image, const Rect& dest, INT source_x, INT source_y, INT source_width,
        INT source_height, Unit source_unit, const ImageAttributes* attributes = nullptr,
        DrawImageAbort abort = nullptr, void* abort_data = nullptr);
    Status DrawImage(Image* image, const RectF& dest, REAL source_x, REAL source_y,
        REAL source_width, REAL source_height, Unit source_unit,
        const ImageAttributes* attributes = nullptr, DrawImageAbort abort = nullptr,
        void* abort_data = nullptr);

    // `length` -1 means up to the terminating NUL.
    Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
        const StringFormat* format, const Brush* brush);
    Status DrawString(
        const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush);
    Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
        const StringFormat* format, const Brush* brush);
    // Const: measuring never draws, and failures still go to the mutable m_last.
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
        const StringFormat* format, RectF* bounds, INT* characters_fitted = nullptr,
        INT* lines_filled = nullptr) const;
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
        const StringFormat* format, RectF* bounds) const;
    Status MeasureString(
        const WCHAR* text, INT length, const Font* font, const PointF& origin, RectF* bounds) const;
    Status MeasureString(
        const WCHAR* text, INT length, const Font* font, const RectF& layout, RectF* bounds) const;

    // Where the drawing lands (the drawing layer's own use).
    struct Target;

private:
    // Fills `out` from the DC or image the Graphics was made for.
    bool resolve(Target& out) const;
    Status set_status(Status status) const;
    // The outlines fill_shape can fill, one for each family of public fill calls.
    enum class Shape {
        Rectangle,
        Pie,
        Ellipse,
    };
    // start and sweep matter only for pies; they default to 0.
    Status fill_shape(
        const Brush* brush, Shape shape, const RectF& box, REAL start = 0, REAL sweep = 0);
    // `closed` joins the last point back to the first.
    Status stroke_points(const Pen* pen, const PointF* points, INT count, bool closed);
    // The common path for the DrawImage overloads, with both rectangles in floats.
    Status draw_image(Image* image, const RectF& dest, const RectF& source);
    // Shared by drawing and measuring. measured, fitted and lines are optional out pointers, so
    // the method is const.
    Status draw_text(const std::wstring& text, const Font* font, const RectF& layout,
        const StringFormat* format, const Brush* brush, RectF* measured, INT* fitted,
        INT* lines) const;

    // The target given at construction.
    HDC m_dc { nullptr };
    Image* m_image { nullptr };
    SmoothingMode m_smoothing { SmoothingModeDefault };
    InterpolationMode m_interpolation { InterpolationModeDefault };
    // SourceOver until SetCompositingMode changes it.
    CompositingMode m_compositing { CompositingModeSourceOver };
    TextRenderingHint m_text_hint { TextRenderingHintSystemDefault };
    PixelOffsetMode m_pixel_offset { PixelOffsetModeDefault };
    mutable Status m_last { Ok };
};

} // namespace Gdiplus

namespace platform {

// What tests learn about the GDI+ lifecycle.
struct GdiplusState {
    bool running { false }; // between a start-up and its shut-down
    int startups { 0 };
    int shutdowns { 0 };
    int calls_after_shutdown {
        0
    }; // GDI+ calls (object use or destruction) after the last shut-down
    // Calls refused before any start-up, or since reset_gdiplus_for_testing.
    int calls_before_startup { 0 };
};
// A copy taken under the lifecycle lock.
GdiplusState gdiplus_state();
// Back to "never started", counters zero. For tests.
void reset_gdiplus_for_testing();
// Whether the library may be used now; a call made while it may not is counted.
bool gdiplus_enter();

} // namespace platform
