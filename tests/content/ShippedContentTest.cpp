// The catalogue, cartoons and store the program carries agree with each other.
#include "content/ResDecode.h"
#include "content/XmlFactory.h"
#include "platform/flash/swf/Movie.h"
#include "platform/flash/swf/Player.h"
#include "platform/flash/swf/Renderer.h"
#include "platform/gdi/Surface.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Thread.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One knowledge point of the catalogue: its title and its start and end frames.
struct Point {
    CString title;
    int start;
    int end;
};
struct Lesson {
    int index;
    CString title;
    std::vector<Point> points;
};

// Walks resource "XML" 5000. Each child of the root element is a lesson, read for index and title.
// Each child of a lesson is a point, read for title, startFrame and endFrame. A missing attribute
// fails the test that called this, but the entry is still kept with its zero or empty default.
std::vector<Lesson> read_catalogue()
{
    CXmlFactory factory;
    factory.LoadFromResource(5000, L"XML");
    std::vector<Lesson> lessons;
    TiXmlElement* root = factory.m_pDoc->FirstChildElement();
    // A document with no root element gives an empty list.
    for (TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        Lesson lesson {};
        EXPECT_TRUE(CXmlFactory::GetIntAttribute(e, L"index", lesson.index));
        EXPECT_TRUE(CXmlFactory::GetAttribute(e, L"title", lesson.title));
        for (TiXmlElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            Point point {};
            EXPECT_TRUE(CXmlFactory::GetAttribute(k, L"title", point.title));
            EXPECT_TRUE(CXmlFactory::GetIntAttribute(k, L"startFrame", point.start));
            EXPECT_TRUE(CXmlFactory::GetIntAttribute(k, L"endFrame", point.end));
            lesson.points.push_back(point);
        }
        lessons.push_back(lesson);
    }
    return lessons;
}

std::vector<unsigned char> read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Returns the file's bytes, or an empty vector if the file cannot be opened; the store test
    // asserts against that empty case.
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Frame count of an SWF file: the last field of its header, after inflating a CWS body's start.
int frame_count_of(const std::vector<unsigned char>& swf);

// A built cartoon and its stage colour as a pixel; no movie when it does not load.
std::pair<std::shared_ptr<const platform::swf::Movie>, std::uint32_t> load_cartoon(int index)
{
    CString name;
    CResDecode::LessonIndexToName(index, name);
    auto movie = platform::swf::Movie::load_file(
        (fs::path(CONTENT_DIR) / "lessons" / (name.to_utf8() + ".swf")).string());
    if (!movie.has_value())
        return { nullptr, 0 };
    auto const background = movie.value()->background();
    // Builds an opaque pixel from the stage background so that it compares directly with rendered
    // pixels. For example, background (255, 255, 240) gives 0xFFFFFFF0.
    return { movie.value(),
        0xFF000000u | (background.r << 16) | (background.g << 8) | background.b };
}

} // namespace

TEST(ShippedContent, CatalogueHoldsSixteenLessonsAndTheirFixedFrames)
{
    auto lessons = read_catalogue();
    ASSERT_EQ(lessons.size(), 16u);
    std::size_t points = 0;
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        EXPECT_EQ(lessons[i].index, static_cast<int>(i));
        points += lessons[i].points.size();
        for (auto const& p : lessons[i].points)
            EXPECT_LT(p.start, p.end) << lessons[i].title.to_utf8();
    }
    // Sixteen lessons numbered 0 to 15 in order must hold 64 points in all.
    EXPECT_EQ(points, 64u);
    EXPECT_EQ(lessons[0].title, L"第一课：什么是围棋");
    EXPECT_EQ(lessons[10].title, L"第十一课：常见死活（上）");
    EXPECT_EQ(lessons[10].points[0].title, L"火眼金睛辩死活");
    struct Fixed {
        int lesson, point, start, end;
    } const fixed[] = { { 0, 0, 0, 4260 }, { 0, 1, 2640, 3000 }, { 0, 2, 4260, 5688 },
        { 3, 2, 3168, -1 }, { 12, 0, 0, 9000 }, { 14, 1, 4080, 10320 }, { 14, 2, 10332, 11172 } };
    for (auto const& f : fixed) {
        auto const& p
            = lessons[static_cast<std::size_t>(f.lesson)].points[static_cast<std::size_t>(f.point)];
        EXPECT_EQ(p.start, f.start) << p.title.to_utf8();
        if (f.end >= 0) {
            EXPECT_EQ(p.end, f.end) << p.title.to_utf8();
        }
    }
    EXPECT_EQ(lessons[3].points[1].end, 1140);
    EXPECT_EQ(lessons[1].points[0].start, 636);
}

TEST(ShippedContent, StoreGivesBackEveryCartoonAndEachCartoonCoversItsPoints)
{
    char pattern[] = "/tmp/shipped-content-XXXXXX";
    // mkdtemp replaces the XXXXXX in `pattern` itself. The temporary path is then set with a
    // trailing slash so that extracted cartoons land in this folder.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path folder = pattern;
    platform::set_temp_path_for_testing(
        platform::TempPathMode::Fixed, CString::from_utf8(folder.string() + "/").str());

    auto lessons = read_catalogue();
    HWND owner = nullptr;
    CResDecode store(&owner);
    ASSERT_TRUE(store.LoadIndex());
    for (int i = 0; i < 16; ++i) {
        CString name;
        CResDecode::LessonIndexToName(i, name);
        auto expected = read_all(fs::path(CONTENT_DIR) / "lessons" / (name.to_utf8() + ".swf"));
        ASSERT_FALSE(expected.empty()) << name.to_utf8();
        CString path = store.Extract(i);
        ASSERT_FALSE(path.IsEmpty());
        // If Extract left a thread handle in m_hThread, the test waits for that thread to finish
        // before reading the file back. Cancel runs after each lesson, before the next Extract.
        HANDLE thread = store.m_hThread.load();
        if (thread)
            WaitForSingleObject(thread, INFINITE);
        EXPECT_EQ(read_all(path.to_utf8()), expected) << name.to_utf8();
        store.Cancel();

        // With frames counted from zero, the last frame a cartoon has is frames - 1. No point may
        // end later than that.
        int frames = frame_count_of(expected);
        for (auto const& p : lessons[static_cast<std::size_t>(i)].points)
            EXPECT_LE(p.end, frames - 1)
                << p.title.to_utf8() << ": the player could never stop there";
    }
    platform::set_temp_path_for_testing(platform::TempPathMode::Private);
    fs::remove_all(folder);
}

#include <zlib.h>

TEST(ShippedContent, EveryKnowledgePointShowsAScene)
{
    // Captures the middle frame of each point into <build>/content/frames/ for a person to look at,
    // and checks that it shows a board or a card with a caption rather than an empty stage.
    auto lessons = read_catalogue();
    // Pictures go to CONTENT_DIR/frames, and the folder is created if it is missing.
    fs::path frames = fs::path(CONTENT_DIR) / "frames";
    fs::create_directories(frames);
    for (int i = 0; i < 16; ++i) {
        auto const loaded = load_cartoon(i);
        auto const& movie = loaded.first;
        std::uint32_t const paper = loaded.second;
        ASSERT_TRUE(movie) << "lesson " << i;
        int k = 0;
        for (auto const& point : lessons[static_cast<std::size_t>(i)].points) {
            platform::swf::Player player(movie);
            player.start();
            // The middle of the point. For example, 2640 to 3000 gives frame 2820.
            player.goto_frame((point.start + point.end) / 2);
            auto surface = platform::Surface::create(400, 300);
            ASSERT_TRUE(platform::swf::render_to_pixels(player, surface->pixels(), 400, 300,
                surface->stride(), platform::swf::DeviceRect { 0, 0, 400, 300 }));
            int ink = 0;
            int caption_ink = 0;
            for (int y = 0; y < 300; ++y) {
                for (int x = 0; x < 400; ++x) {
                    // Any pixel that differs from the stage colour counts as ink. Caption ink is
                    // ink in the strip from x = 270 rightwards or in the top 40 rows.
                    bool marked = surface->pixel(x, y) != paper;
                    ink += marked;
                    caption_ink
                        += marked && (x >= 270 || y < 40); // the caption panel or a card's title
                }
            }
            // 400 × 300 / 200 = 600 pixels, which is half a percent of the stage.
            EXPECT_GT(ink, 400 * 300 / 200) << point.title.to_utf8() << ": an empty stage";
            EXPECT_GT(caption_ink, 50) << point.title.to_utf8() << ": no caption";
            char file[32];
            // Names count from one, for example L01_1.png for lesson 1, point 1. The %02d keeps
            // lessons 1 to 16 sorting in order.
            std::snprintf(file, sizeof file, "L%02d_%d.png", i + 1, ++k);
            EXPECT_TRUE(surface->write_png((frames / file).string()));
        }
    }
}

TEST(ShippedContent, EveryKnowledgePointEndsOnItsOwnFinalPicture)
{
    // A player stops at a check a little past a point's end frame: from the point's last frame
    // until 12 frames past its end, the stage keeps showing the point's final board and caption.
    auto lessons = read_catalogue();
    for (int i = 0; i < 16; ++i) {
        auto const loaded = load_cartoon(i);
        auto const& movie = loaded.first;
        std::uint32_t const paper = loaded.second;
        ASSERT_TRUE(movie) << "lesson " << i;
        platform::swf::Player player(movie);
        player.start();
        // Renders a given frame at 200 × 150 into a tightly packed buffer: 200 pixels × 4 bytes
        // makes a stride of 800 bytes.
        auto picture = [&](int frame) {
            player.goto_frame(frame);
            std::vector<std::uint32_t> pixels(200 * 150);
            EXPECT_TRUE(platform::swf::render_to_pixels(player, pixels.data(), 200, 150, 200 * 4,
                platform::swf::DeviceRect { 0, 0, 200, 150 }));
            return pixels;
        };
        for (auto const& point : lessons[static_cast<std::size_t>(i)].points) {
            SCOPED_TRACE(point.title.to_utf8());
            // The point's last frame is end - 1. It must show more than 200 × 150 / 100 = 300
            // marked pixels.
            auto final_picture = picture(point.end - 1);
            EXPECT_GT(std::count_if(final_picture.begin(), final_picture.end(),
                          [&](std::uint32_t pixel) { return pixel != paper; }),
                200 * 150 / 100)
                << "an empty stage at the end";
            // Frames from end to end + 12 inclusive, thirteen in all, must be pixel-for-pixel
            // equal to the final picture.
            for (int frame = point.end; frame <= point.end + 12; ++frame)
                EXPECT_TRUE(picture(frame) == final_picture) << "frame " << frame;
        }
    }
}

namespace {
int frame_count_of(const std::vector<unsigned char>& swf)
{
    // Anything shorter than the 8-byte SWF header gives -1.
    if (swf.size() < 8)
        return -1;
    std::vector<unsigned char> body(64);
    // A leading 'C' marks a compressed SWF: everything after the 8-byte header is zlib data.
    // Z_SYNC_FLUSH inflates only as much as fits in 64 bytes, which covers the stage rectangle,
    // the frame rate and the frame count.
    if (swf[0] == 'C') {
        uLongf n = body.size();
        z_stream z {};
        inflateInit(&z);
        z.next_in = const_cast<unsigned char*>(swf.data() + 8);
        z.avail_in = static_cast<uInt>(swf.size() - 8);
        z.next_out = body.data();
        z.avail_out = static_cast<uInt>(n);
        inflate(&z, Z_SYNC_FLUSH);
        inflateEnd(&z);
    } else {
        // For an uncompressed file, up to 64 bytes after the header are copied. A shorter file
        // leaves the rest of the buffer zero.
        std::copy(swf.begin() + 8, swf.begin() + 72 < swf.end() ? swf.begin() + 72 : swf.end(),
            body.begin());
    }
    int nbits = body[0] >> 3;
    // The rectangle uses 5 bits for its field width plus four fields of nbits each, rounded up to
    // whole bytes. Two bytes of frame rate follow, then the little-endian count. For example,
    // nbits = 15 gives (5 + 60 + 7) / 8 = 9 bytes, so the count is in bytes 11 and 12.
    std::size_t rect_bytes = (5 + 4 * static_cast<std::size_t>(nbits) + 7) / 8;
    return body[rect_bytes + 2] | (body[rect_bytes + 3] << 8);
}
} // namespace
