// SWF loading: signature and inflation, header, and the tag stream into a Movie.
#include "platform/flash/swf/Movie.h"

#include "platform/flash/swf/Reader.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::swf {

namespace {

    // Tags not listed here reach read_definition, which skips them.
    enum TagCode : int {
        k_tag_end = 0,
        k_tag_show_frame = 1,
        k_tag_define_shape = 2,
        k_tag_place_object = 4,
        k_tag_remove_object = 5,
        k_tag_set_background_colour = 9,
        k_tag_do_action = 12,
        k_tag_define_shape2 = 22,
        k_tag_place_object2 = 26,
        k_tag_remove_object2 = 28,
        k_tag_define_shape3 = 32,
        k_tag_define_button2 = 34,
        k_tag_frame_label = 43,
        k_tag_place_object3 = 70,
    };

    // Signature, version and FileLength: these 8 bytes are stored uncompressed even in CWS files.
    constexpr std::size_t k_signature_bytes = 8;

    Error error(ErrorCode code, std::string detail)
    {
        return Error { code, std::move(detail) };
    }

    // Inflates everything after the first 8 bytes into a buffer of exactly FileLength bytes, in
    // one Z_FINISH call. A stream that ends before the buffer fills is too short. Z_BUF_ERROR with
    // the buffer full means there was more data than FileLength. expand ensures that both sizes
    // are at least 8 before calling.
    Result<std::vector<std::uint8_t>> inflate_body(
        std::span<const std::uint8_t> bytes, std::uint32_t length)
    {
        std::vector<std::uint8_t> out(length);
        std::memcpy(out.data(), bytes.data(), k_signature_bytes);
        z_stream stream {};
        if (inflateInit(&stream) != Z_OK)
            return error(ErrorCode::BadZlibStream, "zlib could not start");
        stream.next_in = const_cast<Bytef*>(bytes.data() + k_signature_bytes);
        stream.avail_in = static_cast<uInt>(bytes.size() - k_signature_bytes);
        stream.next_out = out.data() + k_signature_bytes;
        stream.avail_out = static_cast<uInt>(length - k_signature_bytes);
        int status = inflate(&stream, Z_FINISH);
        bool output_full = stream.avail_out == 0;
        inflateEnd(&stream);
        if (status == Z_STREAM_END && output_full)
            return out;
        if (status == Z_STREAM_END)
            return error(ErrorCode::LengthMismatch, "inflated body is shorter than FileLength");
        if (status == Z_BUF_ERROR && output_full)
            return error(ErrorCode::LengthMismatch, "inflated body is longer than FileLength");
        return error(ErrorCode::BadZlibStream, "the compressed body does not inflate");
    }

    // Checks the signature and lengths and returns the whole uncompressed file.
    Result<std::vector<std::uint8_t>> expand(std::span<const std::uint8_t> bytes)
    {
        // ZWS is tested before the other signatures so that it gets its own error rather than
        // BadSignature.
        if (bytes.size() >= 3 && bytes[0] == 'Z' && bytes[1] == 'W' && bytes[2] == 'S')
            return error(
                ErrorCode::UnsupportedCompression, "LZMA-compressed movies are not supported");
        bool plain = bytes.size() >= 3 && bytes[0] == 'F' && bytes[1] == 'W' && bytes[2] == 'S';
        bool packed = bytes.size() >= 3 && bytes[0] == 'C' && bytes[1] == 'W' && bytes[2] == 'S';
        if (!plain && !packed)
            return error(ErrorCode::BadSignature, "not an SWF file");
        if (bytes.size() < k_signature_bytes)
            return error(ErrorCode::TruncatedHeader, "file ends inside the header");
        // FileLength occupies bytes 4 to 7.
        Reader reader(bytes.subspan(4, 4));
        std::uint32_t length = reader.u32();
        // Checked before inflate_body allocates length bytes, which bounds that allocation.
        if (length > k_max_file_bytes || bytes.size() > k_max_file_bytes)
            return error(ErrorCode::TooLarge, "movie is larger than the reader accepts");
        if (length < k_signature_bytes)
            return error(ErrorCode::LengthMismatch, "FileLength is smaller than the header");
        if (packed)
            return inflate_body(bytes, length);
        // An uncompressed file must be exactly FileLength bytes long, with no truncation or
        // trailing data.
        if (length != bytes.size())
            return error(ErrorCode::LengthMismatch, "FileLength differs from the file size");
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

} // namespace

namespace {

    // Reads from the start of the expanded file, including the signature again. Short input is not
    // tested here: callers check overrun afterwards.
    Header read_header_fields(Reader& reader)
    {
        Header header;
        header.compressed = reader.u8() == 'C';
        reader.skip(2);
        header.version = reader.u8();
        header.file_length = reader.u32();
        header.stage = read_rect(reader);
        header.frame_rate_8_8 = reader.u16();
        header.frame_count = reader.u16();
        return header;
    }

} // namespace

Result<Header> read_header(std::span<const std::uint8_t> uncompressed)
{
    Reader reader(uncompressed);
    Header header = read_header_fields(reader);
    if (reader.overrun())
        return error(ErrorCode::TruncatedHeader, "file ends inside the header");
    return header;
}

// Turns the tag stream into a Movie.
class MovieBuilder {
public:
    // Frame 0's entry exists before any tag, so DoAction and FrameLabel tags before the first
    // ShowFrame have a frame to land in.
    explicit MovieBuilder(Movie& movie)
        : m_movie(movie)
    {
        m_movie.m_frames.emplace_back();
    }

    std::optional<Error> read_tags(Reader& reader);
    std::optional<Error> finish();

private:
    std::optional<Error> handle_tag(int code, Reader& body);
    std::optional<Error> read_definition(int code, Reader& body);
    // PlaceObject2, or PlaceObject3 when `version3` (its filters, blend and cache fields, which
    // follow the ones read here, are ignored).
    std::optional<Error> read_place_object2(Reader& body, bool version3);
    std::optional<Error> read_place_object(Reader& body);
    std::optional<Error> add_op(const ControlOp& op, const Reader& body, int code);
    void show_frame();

    Movie& m_movie;
    std::vector<ControlOp> m_ops;
    // Index in m_ops of the first op of each frame; frame 0 starts at 0.
    std::vector<std::uint32_t> m_frame_starts { 0 };
    // A single budget of k_max_edges, passed to read_shape for every shape in the file.
    std::size_t m_edge_budget { k_max_edges };
};

// A record header packs a 10-bit code and a 6-bit length; a length of 0x3F means a 32-bit length
// follows. For example, 0x0040 is code 1 (ShowFrame) with length 0. Handlers read only body, so
// how much they consume does not move where the next tag is read.
std::optional<Error> MovieBuilder::read_tags(Reader& reader)
{
    while (!reader.at_end()) {
        std::size_t offset = reader.position();
        std::uint16_t code_and_length = reader.u16();
        int code = code_and_length >> 6;
        std::uint32_t length = code_and_length & 0x3F;
        if (length == 0x3F)
            length = reader.u32();
        // Also catches a file that ends inside the tag header itself.
        if (reader.overrun() || length > reader.remaining())
            return error(ErrorCode::TagPastEnd,
                "tag " + std::to_string(code) + " at " + std::to_string(offset)
                    + " runs past the end");
        Reader body = reader.sub(length);
        // Tags after End are ignored. Data that ends without an End tag is accepted.
        if (code == k_tag_end)
            return std::nullopt;
        if (auto failure = handle_tag(code, body))
            return failure;
    }
    return std::nullopt;
}

std::optional<Error> MovieBuilder::handle_tag(int code, Reader& body)
{
    // show_frame appends to m_frames, so that case returns without touching frame.
    FrameInfo& frame = m_movie.m_frames.back();
    switch (code) {
    case k_tag_show_frame:
        show_frame();
        return std::nullopt;
    // Only this case breaks out to the overrun check below; all the others return directly.
    case k_tag_set_background_colour:
        m_movie.m_background = read_rgb(body);
        break;
    case k_tag_do_action: {
        std::vector<Action> actions = read_actions(body);
        frame.actions.insert(frame.actions.end(), actions.begin(), actions.end());
        return std::nullopt;
    }
    case k_tag_frame_label:
        frame.label = body.string();
        return std::nullopt;
    case k_tag_place_object2:
        return read_place_object2(body, false);
    case k_tag_place_object3:
        return read_place_object2(body, true);
    case k_tag_place_object:
        return read_place_object(body);
    // RemoveObject stores a character id before the depth; it is skipped, and both tags then share
    // the depth read.
    case k_tag_remove_object:
        body.u16();
        [[fallthrough]];
    case k_tag_remove_object2: {
        ControlOp op { .kind = ControlOp::Kind::Remove };
        op.placement.depth = body.u16();
        return add_op(op, body, code);
    }
    default:
        return read_definition(code, body);
    }
    if (body.overrun())
        return error(ErrorCode::MalformedTag, "tag " + std::to_string(code) + " is too short");
    return std::nullopt;
}

std::optional<Error> MovieBuilder::read_definition(int code, Reader& body)
{
    if (code == k_tag_define_shape || code == k_tag_define_shape2 || code == k_tag_define_shape3) {
        Result<Shape> shape = read_shape(body, code, m_edge_budget);
        if (!shape)
            return shape.error();
        // try_emplace keeps the first definition of an id; a later tag with the same id is
        // dropped.
        m_movie.m_shapes.try_emplace(shape.value().id, shape.release_value());
    } else if (code == k_tag_define_button2) {
        Result<Button> button = read_button2(body);
        if (!button)
            return button.error();
        m_movie.m_buttons.try_emplace(button.value().id, button.release_value());
    }
    return std::nullopt;
}

std::optional<Error> MovieBuilder::read_place_object2(Reader& body, bool version3)
{
    ControlOp op;
    std::uint8_t flags = body.u8();
    // PlaceObject3 has a second flag byte before the depth.
    std::uint8_t flags3 = version3 ? body.u8() : 0;
    op.placement.depth = body.u16();
    bool has_image = flags3 & 0x10, has_class_name = flags3 & 0x08;
    if (has_class_name || (has_image && (flags & 0x02)))
        body.string(); // class name, unused
    // The optional fields follow in the order of their flag bits, so they must be read in exactly
    // this sequence.
    op.move = flags & 0x01;
    op.has_character = flags & 0x02;
    op.has_matrix = flags & 0x04;
    op.has_colour = flags & 0x08;
    op.has_ratio = flags & 0x10;
    op.has_clip_depth = flags & 0x40;
    if (op.has_character)
        op.placement.character = body.u16();
    if (op.has_matrix)
        op.placement.matrix = read_matrix(body);
    if (op.has_colour)
        op.placement.colour = read_color_transform(body, true);
    if (op.has_ratio)
        op.placement.ratio = body.u16();
    if (flags & 0x20)
        body.string(); // instance name, unused
    if (op.has_clip_depth)
        op.placement.clip_depth = body.u16();
    return add_op(op, body, version3 ? k_tag_place_object3 : k_tag_place_object2);
}

std::optional<Error> MovieBuilder::read_place_object(Reader& body)
{
    // PlaceObject always carries a character and a matrix. A colour transform, without alpha, is
    // present only if bytes remain in the tag.
    ControlOp op { .has_character = true, .has_matrix = true };
    op.placement.character = body.u16();
    op.placement.depth = body.u16();
    op.placement.matrix = read_matrix(body);
    if (!body.at_end()) {
        op.has_colour = true;
        op.placement.colour = read_color_transform(body, false);
    }
    return add_op(op, body, k_tag_place_object);
}

// Every place and remove tag passes through here: a short body is rejected before the op counts
// against k_max_control_ops.
std::optional<Error> MovieBuilder::add_op(const ControlOp& op, const Reader& body, int code)
{
    if (body.overrun())
        return error(ErrorCode::MalformedTag, "tag " + std::to_string(code) + " is too short");
    if (m_ops.size() >= k_max_control_ops)
        return error(ErrorCode::TooLarge, "too many place and remove tags");
    m_ops.push_back(op);
    return std::nullopt;
}

// The op count at this ShowFrame becomes the start index of the next frame.
void MovieBuilder::show_frame()
{
    ++m_movie.m_show_frames;
    m_frame_starts.push_back(static_cast<std::uint32_t>(m_ops.size()));
    m_movie.m_frames.emplace_back();
}

// Fits the frames found to the header's count: missing frames repeat the last list, extra
// frames are dropped.
std::optional<Error> MovieBuilder::finish()
{
    // A header count of 0 is treated as 1. Example: with ShowFrames after ops 4 and 7 and 7 ops in
    // all, the starts are {0,4,7,7}. A header count of 5 pads this to {0,4,7,7,7,7}, so frames 3
    // and 4 change nothing. A count of 1 cuts it to {0,4}, dropping later ops.
    std::size_t count = std::max<std::size_t>(1, m_movie.m_header.frame_count);
    m_frame_starts.push_back(static_cast<std::uint32_t>(m_ops.size()));
    m_frame_starts.resize(count + 1, static_cast<std::uint32_t>(m_ops.size()));
    m_movie.m_frames.resize(count);
    m_movie.m_timeline = Timeline(std::move(m_ops), std::move(m_frame_starts));
    if (m_movie.m_timeline.too_costly())
        return error(ErrorCode::TooLarge, "the timeline reshuffles too many objects");
    return std::nullopt;
}

// The constructor is private, so the pointer is made with new rather than make_shared. The header
// is read from the expanded file, so FileLength there is the uncompressed length.
Result<std::shared_ptr<const Movie>> Movie::load(std::span<const std::uint8_t> bytes)
{
    Result<std::vector<std::uint8_t>> file = expand(bytes);
    if (!file)
        return file.error();
    Reader reader(file.value());
    std::shared_ptr<Movie> movie(new Movie());
    movie->m_header = read_header_fields(reader);
    if (reader.overrun())
        return error(ErrorCode::TruncatedHeader, "file ends inside the header");
    MovieBuilder builder(*movie);
    if (auto failure = builder.read_tags(reader))
        return *failure;
    if (auto failure = builder.finish())
        return *failure;
    return std::shared_ptr<const Movie>(std::move(movie));
}

Result<std::shared_ptr<const Movie>> Movie::load_file(const std::filesystem::path& path)
{
    Result<std::vector<std::uint8_t>> bytes = read_whole_file(path);
    if (!bytes)
        return bytes.error();
    return load(bytes.value());
}

const Shape* Movie::shape(std::uint16_t id) const
{
    auto it = m_shapes.find(id);
    return it != m_shapes.end() ? &it->second : nullptr;
}

const Button* Movie::button(std::uint16_t id) const
{
    auto it = m_buttons.find(id);
    return it != m_buttons.end() ? &it->second : nullptr;
}

std::span<const Action> Movie::frame_actions(int frame) const
{
    if (frame < 0 || frame >= static_cast<int>(m_frames.size()))
        return {};
    return m_frames[frame].actions;
}

std::string_view Movie::frame_label(int frame) const
{
    if (frame < 0 || frame >= static_cast<int>(m_frames.size()))
        return {};
    return m_frames[frame].label;
}

// An empty label never matches, so unlabelled frames are not found by "". The first matching frame
// wins.
std::optional<int> Movie::find_label(std::string_view label) const
{
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        if (!label.empty() && m_frames[i].label == label)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// O_NONBLOCK keeps open from waiting on a FIFO, and fstat then rejects anything that is not a
// regular file. EINTR retries the read. The size check after each chunk bounds memory to
// k_max_file_bytes plus one buffer.
Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path)
{
    // Never through a link, and only a regular file: a pipe or device could block the reader.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return error(ErrorCode::FileUnreadable, "cannot open " + path.string());
    struct stat st { };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return error(ErrorCode::FileUnreadable, path.string() + " is not a regular file");
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return error(ErrorCode::FileUnreadable, "cannot read " + path.string());
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > k_max_file_bytes) {
            close(fd);
            return error(ErrorCode::TooLarge, path.string() + " is larger than the reader accepts");
        }
    }
    close(fd);
    return bytes;
}

// Each enumerator has its own text; the fallback only covers values outside the enumeration.
const char* to_string(ErrorCode code)
{
    switch (code) {
    case ErrorCode::BadSignature:
        return "bad signature";
    case ErrorCode::UnsupportedCompression:
        return "unsupported compression";
    case ErrorCode::TruncatedHeader:
        return "truncated header";
    case ErrorCode::LengthMismatch:
        return "length mismatch";
    case ErrorCode::BadZlibStream:
        return "bad zlib stream";
    case ErrorCode::TooLarge:
        return "too large";
    case ErrorCode::TagPastEnd:
        return "tag runs past the end";
    case ErrorCode::MalformedTag:
        return "malformed tag";
    case ErrorCode::FileUnreadable:
        return "file unreadable";
    }
    return "unknown error";
}

} // namespace platform::swf
