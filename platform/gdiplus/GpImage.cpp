// GDI+ images: decoding from streams and files (every frame up front), frame selection, and
// 32-bit bitmaps made in memory.
#include "platform/base/CString.h"
#include "platform/gdi/ImageCodecs.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/GdiPlus.h"

#include <cairo.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Gdiplus {

namespace {

    constexpr std::uint64_t max_encoded_bytes = 256u * 1024 * 1024;

    bool read_stream(IStream* stream, std::vector<BYTE>& bytes)
    {
        std::uint64_t position = 0;
        std::uint64_t size = 0;
        if (FAILED(stream->Seek(0, STREAM_SEEK_CUR, &position)) || FAILED(stream->Size(&size)))
            return false;
        if (position > size || size - position > max_encoded_bytes)
            return false;
        bytes.resize(static_cast<std::size_t>(size - position));
        ULONG read = 0;
        if (bytes.empty())
            return true;
        if (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)))
            return false;
        bytes.resize(read);
        return true;
    }

    bool read_file(const WCHAR* filename, std::vector<BYTE>& bytes)
    {
        if (!filename || !*filename)
            return false;
        auto path = platform::wide_to_utf8(filename);
        std::replace(path.begin(), path.end(), '\\', '/');
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return false;
        file.seekg(0, std::ios::end);
        auto const size = file.tellg();
        if (size < 0 || static_cast<std::uint64_t>(size) > max_encoded_bytes)
            return false;
        file.seekg(0);
        bytes.resize(static_cast<std::size_t>(size));
        file.read(reinterpret_cast<char*>(bytes.data()), size);
        return static_cast<bool>(file);
    }

} // namespace

Image::Image()
{
    if (!platform::gdiplus_enter())
        m_last = GdiplusNotInitialized;
}

Image::Image(IStream* stream, BOOL)
{
    if (!platform::gdiplus_enter()) {
        m_last = GdiplusNotInitialized;
        return;
    }
    std::vector<BYTE> bytes;
    if (!stream || !read_stream(stream, bytes)) {
        m_last = InvalidParameter;
        return;
    }
    load_bytes(bytes.data(), bytes.size());
}

Image::Image(const WCHAR* filename, BOOL)
{
    if (!platform::gdiplus_enter()) {
        m_last = GdiplusNotInitialized;
        return;
    }
    std::vector<BYTE> bytes;
    if (!read_file(filename, bytes)) {
        m_last = FileNotFound;
        return;
    }
    load_bytes(bytes.data(), bytes.size());
}

void Image::load_bytes(const BYTE* data, std::size_t size)
{
    auto const format = platform::sniff_image_format(data, size);
    if (format == platform::ImageFormat::Unknown) {
        m_last = UnknownImageFormat;
        return;
    }
    m_frames = platform::decode_image(data, size);
    if (m_frames.empty()) {
        m_last = format == platform::ImageFormat::Unknown ? UnknownImageFormat : OutOfMemory;
        return;
    }
    m_animated = format == platform::ImageFormat::Gif;
    m_format = format == platform::ImageFormat::Jpeg ? PixelFormat24bppRGB : PixelFormat32bppARGB;
}

Image* Image::FromStream(IStream* stream, BOOL use_embedded_color_management)
{
    return new Image(stream, use_embedded_color_management);
}

Image* Image::FromFile(const WCHAR* filename, BOOL use_embedded_color_management)
{
    return new Image(filename, use_embedded_color_management);
}

Image::~Image()
{
    platform::gdiplus_enter();
}

Status Image::GetLastStatus() const
{
    auto const status = m_last;
    m_last = Ok;
    return status;
}

Status Image::set_status(Status status)
{
    if (status != Ok)
        m_last = status;
    return status;
}

std::shared_ptr<platform::Surface> Image::active_surface() const
{
    if (m_active >= m_frames.size())
        return nullptr;
    return m_frames[m_active];
}

UINT Image::GetWidth()
{
    if (!platform::gdiplus_enter()) {
        set_status(GdiplusNotInitialized);
        return 0;
    }
    auto surface = active_surface();
    if (!surface) {
        set_status(InvalidParameter);
        return 0;
    }
    return static_cast<UINT>(surface->width());
}

UINT Image::GetHeight()
{
    if (!platform::gdiplus_enter()) {
        set_status(GdiplusNotInitialized);
        return 0;
    }
    auto surface = active_surface();
    if (!surface) {
        set_status(InvalidParameter);
        return 0;
    }
    return static_cast<UINT>(surface->height());
}

PixelFormat Image::GetPixelFormat()
{
    if (!platform::gdiplus_enter()) {
        set_status(GdiplusNotInitialized);
        return 0;
    }
    return m_format;
}

UINT Image::GetFrameDimensionsCount()
{
    if (!platform::gdiplus_enter()) {
        set_status(GdiplusNotInitialized);
        return 0;
    }
    if (m_frames.empty()) {
        set_status(InvalidParameter);
        return 0;
    }
    return 1;
}

Status Image::GetFrameDimensionsList(GUID* dimension_ids, UINT count)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    if (m_frames.empty() || !dimension_ids || count < 1)
        return set_status(InvalidParameter);
    dimension_ids[0] = m_animated ? FrameDimensionTime : FrameDimensionPage;
    return Ok;
}

UINT Image::GetFrameCount(const GUID* dimension_id)
{
    if (!platform::gdiplus_enter()) {
        set_status(GdiplusNotInitialized);
        return 0;
    }
    if (m_frames.empty() || !dimension_id) {
        set_status(InvalidParameter);
        return 0;
    }
    auto const& ours = m_animated ? FrameDimensionTime : FrameDimensionPage;
    if (*dimension_id != ours) {
        set_status(InvalidParameter);
        return 0;
    }
    return static_cast<UINT>(m_frames.size());
}

Status Image::SelectActiveFrame(const GUID* dimension_id, UINT frame_index)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    if (m_frames.empty() || !dimension_id)
        return set_status(InvalidParameter);
    auto const& ours = m_animated ? FrameDimensionTime : FrameDimensionPage;
    if (*dimension_id != ours || frame_index >= m_frames.size())
        return set_status(InvalidParameter);
    m_active = frame_index;
    return Ok;
}

Image* Image::Clone()
{
    if (!platform::gdiplus_enter()) {
        set_status(GdiplusNotInitialized);
        return nullptr;
    }
    auto* copy = new Image();
    copy->m_animated = m_animated;
    copy->m_active = m_active;
    copy->m_format = m_format;
    for (auto const& frame : m_frames) {
        auto duplicate = platform::Surface::create(frame->width(), frame->height());
        if (!duplicate) {
            copy->m_frames.clear();
            copy->m_last = OutOfMemory;
            break;
        }
        auto* cr = cairo_create(duplicate->cairo_surface());
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, frame->cairo_surface(), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        copy->m_frames.push_back(std::move(duplicate));
    }
    return copy;
}

// ---- Bitmap ----

Bitmap::Bitmap(INT width, INT height, PixelFormat format)
{
    if (m_last != Ok)
        return;
    bool const known = format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB
        || format == PixelFormat32bppRGB || format == PixelFormat24bppRGB;
    if (!known) {
        m_last = InvalidParameter;
        return;
    }
    auto surface = platform::Surface::create(width, height);
    if (!surface) {
        m_last = width <= 0 || height <= 0 ? InvalidParameter : OutOfMemory;
        return;
    }
    // New pixels are transparent black; formats without alpha start opaque black.
    if (format == PixelFormat32bppRGB || format == PixelFormat24bppRGB)
        surface->fill(0xFF000000u);
    m_format = format;
    m_frames.push_back(std::move(surface));
}

Bitmap::Bitmap(IStream* stream, BOOL use_embedded_color_management)
    : Image(stream, use_embedded_color_management)
{
}

Bitmap::Bitmap(const WCHAR* filename, BOOL use_embedded_color_management)
    : Image(filename, use_embedded_color_management)
{
}

Bitmap* Bitmap::FromStream(IStream* stream, BOOL use_embedded_color_management)
{
    return new Bitmap(stream, use_embedded_color_management);
}

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL use_embedded_color_management)
{
    return new Bitmap(filename, use_embedded_color_management);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    auto surface = active_surface();
    if (!surface || !color || x < 0 || y < 0 || x >= surface->width() || y >= surface->height())
        return set_status(InvalidParameter);
    *color = Color(surface->pixel(x, y));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    if (!platform::gdiplus_enter())
        return set_status(GdiplusNotInitialized);
    auto surface = active_surface();
    if (!surface || x < 0 || y < 0 || x >= surface->width() || y >= surface->height())
        return set_status(InvalidParameter);
    cairo_surface_flush(surface->cairo_surface());
    surface->row(y)[x] = platform::premultiply(color.GetValue());
    cairo_surface_mark_dirty(surface->cairo_surface());
    return Ok;
}

} // namespace Gdiplus
