// Movie control timings on the headless desktop: from the Movie put to ReadyStateChange 4 for a
// lesson-sized movie (the longest built cartoon, else a synthetic 11,208-frame one), and drawing
// one frame into a 1316 x 988 control.
#include "SwfWriter.h"
#include "platform/flash/control/MovieControl.h"
#include "platform/flash/swf/Movie.h"
#include "platform/mfc/Afx.h"
#include "platform/win/testing/TestDesktop.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

using namespace swf_test;

namespace {

// The same id names the control in create() and in the event sink map, so the control's events
// reach Host.
constexpr UINT k_flash_id = 1004;

// A lesson-like movie: 11,208 frames at 12 fps on an 800 x 600 stage; a board, a stone placed
// every 3 seconds, and a caption shape of curved glyphs changed every 10 seconds.
Bytes synthetic_lesson()
{
    // The fixed seed 11 gives the same movie on every run. The stage is 16000 x 12000 twips, 800 x
    // 600 px at 20 twips per pixel, and all coordinates below are in twips.
    constexpr int frames = 11208;
    std::mt19937 random(11);
    MovieWriter writer;
    writer.stage = { 0, 16000, 0, 12000 };
    writer.add(tag(69, { 0, 0, 0, 0 }));
    writer.background(rgb(250, 240, 220));
    ShapeWriter board(1);
    board.set_styles(board.add_fill(rgb(220, 180, 110)), 0, 0);
    board.rectangle(800, 800, 10400, 10400);
    board.set_styles(board.add_fill(rgb(40, 30, 20)), 0, 0);
    // 19 lines each way, 500 apart from 1000 to 10000, each 20 twips thick.
    for (int i = 0; i < 19; ++i) {
        int at = 1000 + i * 500;
        board.rectangle(at - 10, 1000, at + 10, 10000);
        board.rectangle(1000, at - 10, 10000, at + 10);
    }
    writer.add(board.tag_bytes());
    for (std::uint16_t id : { 2, 3 }) {
        ShapeWriter stone(id);
        stone.set_styles(stone.add_fill(id == 2 ? rgb(0, 0, 0) : rgb(255, 255, 255)), 0,
            stone.add_line(20, rgb(0, 0, 0)));
        stone.move_to(230, 0);
        // Eight quadratic curves approximate a circle of radius 230. Each control point sits at
        // the half angle at radius 230 / cos(pi/8), where the tangents at the two end points meet.
        for (int k = 1; k <= 8; ++k) {
            double a0 = (k - 0.5) * M_PI / 4, a1 = k * M_PI / 4, r = 230 / std::cos(M_PI / 8);
            stone.curve_to(int(r * std::cos(a0)), int(r * std::sin(a0)), int(230 * std::cos(a1)),
                int(230 * std::sin(a1)));
        }
        writer.add(stone.tag_bytes());
    }
    // Makes 100 caption shapes with ids 10 to 109, each of 12 glyphs with 4 random rounded strokes
    // of 4 curves.
    constexpr std::uint16_t first_caption = 10, captions = 100;
    for (std::uint16_t c = 0; c < captions; ++c) {
        ShapeWriter caption(first_caption + c);
        caption.set_styles(caption.add_fill(rgb(30, 30, 30)), 0, 0);
        for (int glyph = 0; glyph < 12; ++glyph)
            for (int stroke = 0; stroke < 4; ++stroke) {
                int x = glyph * 420 + 200 + int(random() % 100), y = 200 + stroke * 60;
                int r = 60 + int(random() % 120);
                caption.move_to(x + r, y);
                caption.curve_to(x + r, y + r, x, y + r);
                caption.curve_to(x - r, y + r, x - r, y);
                caption.curve_to(x - r, y - r, x, y - r);
                caption.curve_to(x + r, y - r, x + r, y);
            }
        writer.add(caption.tag_bytes());
    }
    writer.place(1, 1);
    int stones = 0;
    for (int frame = 0; frame < frames; ++frame) {
        // A new caption every 120 frames, 10 seconds at 12 fps. For example, frame 240 shows
        // caption 10 + 2 = 12. The first one is placed at 1000, and later ones change the
        // character at that same 1000.
        if (frame % 120 == 0) {
            std::uint16_t caption
                = first_caption + static_cast<std::uint16_t>((frame / 120) % captions);
            if (frame == 0)
                writer.place(1000, caption, translate(10800, 1000));
            else
                writer.move(1000, std::nullopt, caption);
        }
        // Every 36 frames (3 seconds) a stone goes on one of the 361 points, up to 300 stones.
        // Point 40 lands on column 40 % 19 = 2 and row 40 / 19 = 2, at (2000, 2000). Stones
        // alternate shape 2 and shape 3, beginning with 2.
        if (frame % 36 == 0 && stones < 300) {
            int point = static_cast<int>(random() % 361);
            writer.place(static_cast<std::uint16_t>(10 + stones), stones % 2 ? 3 : 2,
                translate(1000 + 500 * (point % 19), 1000 + 500 * (point / 19)));
            ++stones;
        }
        // The last frame stops the movie, so it does not loop.
        if (frame == frames - 1)
            writer.actions(action_stop());
        writer.show_frame();
    }
    return writer.bytes(true);
}

// The cartoon with the most frames in the build's lesson folder, if any was built.
std::optional<std::filesystem::path> longest_lesson()
{
    std::error_code error;
    std::optional<std::filesystem::path> best;
    int best_frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FLASH_LESSON_DIR, error)) {
        auto movie = platform::swf::Movie::load_file(entry.path());
        if (movie && movie.value()->frame_count() > best_frames) {
            best_frames = movie.value()->frame_count();
            best = entry.path();
        }
    }
    return best;
}

// Keeps the latest ready state the control reports, -1 until it reports one.
class Host : public CWnd {
public:
    LONG last_state { -1 };

protected:
    void OnReadyStateChange(long state) { last_state = state; }
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(Host, CWnd)
ON_EVENT(Host, k_flash_id, -609, Host::OnReadyStateChange, VTS_I4)
END_EVENTSINK_MAP()

// The headless desktop with a 1340 x 1040 host window and a 1316 x 988 control in it, and the
// movie file to put.
struct Stage {
    Host host;
    platform::MovieControl* control { nullptr };
    std::unique_ptr<platform::MovieControl> owned;
    std::wstring path;
    std::filesystem::path scratch;

    // The desktop is reset before and after each case, so no windows or queued messages carry
    // over. A movie file is written to the temp folder only when no built lesson exists; `scratch`
    // stays empty otherwise, so the destructor removes only a file it wrote.
    Stage()
    {
        platform::TestDesktop::the().reset();
        host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE,
            CRect(0, 0, 1340, 1040), nullptr, 0);
        owned = std::make_unique<platform::MovieControl>();
        owned->create(host, k_flash_id, WS_VISIBLE, CRect(0, 0, 1316, 988));
        control = owned.get();
        if (auto lesson = longest_lesson()) {
            path = platform::utf8_to_wide(lesson->string());
            return;
        }
        scratch = std::filesystem::temp_directory_path() / "flash_bench_lesson.swf";
        Bytes bytes = synthetic_lesson();
        std::ofstream(scratch, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        path = platform::utf8_to_wide(scratch.string());
    }
    ~Stage()
    {
        // The control is destroyed before its host window.
        owned.reset();
        host.DestroyWindow();
        if (!scratch.empty())
            std::filesystem::remove(scratch);
        platform::TestDesktop::the().reset();
    }

    // Setting last_state to -1 first keeps a state from an earlier put from ending the wait. The
    // loop pumps until the control reports a state or nothing is left to dispatch, and the result
    // is true only for the complete state.
    bool put_and_wait()
    {
        // The put takes one string argument, the movie's path.
        static BYTE params[] = VTS_BSTR;
        host.last_state = -1;
        control->InvokeHelper(platform::movie_dispid::movie, DISPATCH_PROPERTYPUT, VT_EMPTY,
            nullptr, params, path.c_str());
        while (host.last_state < 0 && platform::pump_until_idle() > 0) { }
        return host.last_state == platform::k_ready_state_complete;
    }
};

void BM_MoviePutToReady(benchmark::State& state)
{
    Stage stage;
    for (auto _ : state) {
        if (!stage.put_and_wait()) {
            state.SkipWithError("the movie did not become ready");
            return;
        }
    }
    state.counters["frames"] = stage.control->total_frames();
}
BENCHMARK(BM_MoviePutToReady)->Unit(benchmark::kMillisecond);

// The same frame drawn again: a background colour put marks the buffer stale.
void BM_DrawFrame1316x988(benchmark::State& state)
{
    Stage stage;
    if (!stage.put_and_wait()) {
        state.SkipWithError("the movie did not become ready");
        return;
    }
    // The draws below are all of the middle frame.
    stage.control->set_frame(stage.control->total_frames() / 2);
    static BYTE params[] = VTS_BSTR;
    for (auto _ : state) {
        stage.control->InvokeHelper(platform::movie_dispid::bg_color, DISPATCH_PROPERTYPUT,
            VT_EMPTY, nullptr, params, static_cast<const wchar_t*>(nullptr));
        // UpdateWindow paints the stale control at once, so each iteration times one full draw.
        stage.control->UpdateWindow();
    }
    state.counters["draws"] = stage.control->render_count();
}
BENCHMARK(BM_DrawFrame1316x988)->Unit(benchmark::kMillisecond);

// A seek as the progress bar makes it, then the paint: display list rebuilt and drawn.
void BM_SeekAndDraw1316x988(benchmark::State& state)
{
    Stage stage;
    if (!stage.put_and_wait()) {
        state.SkipWithError("the movie did not become ready");
        return;
    }
    LONG total = stage.control->total_frames();
    LONG frame = 0;
    for (auto _ : state) {
        // Stepping 997 frames at a time, modulo the total, sends each seek far from the last. With
        // 11208 frames the twelfth step wraps from 11964 to 756.
        frame = (frame + 997) % total;
        stage.control->set_frame(frame);
        stage.control->UpdateWindow();
    }
}
BENCHMARK(BM_SeekAndDraw1316x988)->Unit(benchmark::kMillisecond);

} // namespace
