// Parse, seek and render timings on a synthetic lesson-sized movie: 11,208 frames at 12 fps on an
// 800 x 600 stage, a board, stones and a few hundred glyph-heavy caption shapes.
#include "SwfWriter.h"
#include "platform/flash/swf/Movie.h"
#include "platform/flash/swf/Player.h"
#include "platform/flash/swf/Renderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <ctime>
#include <random>

using namespace platform::swf;
using namespace swf_test;

namespace {

// At 12 fps these 11,208 frames last about 934 seconds, and random seeks pick frames from 0 to
// 11,207.
constexpr int k_frames = 11208;
// Captions get ids 10 to 309, and each beat takes the next one; with 312 beats, beats 300 to 311
// reuse ids 10 to 21.
constexpr int k_captions = 300;
constexpr std::uint16_t k_board = 1, k_black = 2, k_white = 3, k_first_caption = 10;
// The caption's depth lies above every stone depth (10 to 370), so in SWF drawing order it is
// painted after the stones.
constexpr std::uint16_t k_caption_depth = 1000;

// The circle is made of eight quadratic curves of 45 degrees each; it starts at angle 0 and the
// eighth curve ends there again.
void add_circle(ShapeWriter& shape, int cx, int cy, int r)
{
    shape.move_to(cx + r, cy);
    for (int i = 1; i <= 8; ++i) {
        double a0 = (i - 0.5) * M_PI / 4, a1 = i * M_PI / 4;
        // Each control point sits at the segment's middle angle, at distance r / cos(22.5
        // degrees), where the tangents at both ends meet; for r = 230 that is about 249. All
        // coordinates are truncated to int.
        double k = r / std::cos(M_PI / 8);
        shape.curve_to(cx + int(k * std::cos(a0)), cy + int(k * std::sin(a0)),
            cx + int(r * std::cos(a1)), cy + int(r * std::sin(a1)));
    }
}

Bytes board_shape()
{
    ShapeWriter board(k_board);
    board.set_styles(board.add_fill(rgb(220, 180, 110)), 0, 0);
    board.rectangle(800, 800, 10400, 10400);
    unsigned ink = board.add_fill(rgb(40, 30, 20));
    board.set_styles(ink, 0, 0);
    // There are 19 lines in each direction, 20 twips wide and 500 twips apart from 1000 to 10000,
    // on the same grid that make_lesson uses to place stones.
    for (int i = 0; i < 19; ++i) {
        int at = 1000 + i * 500;
        board.rectangle(at - 10, 1000, at + 10, 10000);
        board.rectangle(1000, at - 10, 10000, at + 10);
    }
    return board.tag_bytes();
}

Bytes stone_shape(std::uint16_t id, Rgba colour)
{
    ShapeWriter stone(id);
    // The stone is a disc of radius 230 centred on the origin, so a translation puts its centre on
    // a grid point; two radii make 460, which is less than the 500 pitch, so neighbouring stones
    // do not overlap.
    stone.set_styles(stone.add_fill(colour), 0, stone.add_line(20, rgb(0, 0, 0)));
    add_circle(stone, 0, 0, 230);
    return stone.tag_bytes();
}

// A caption line: 12 "glyphs" of curved outlines with counters, like CJK text turned to shapes.
Bytes caption_shape(std::uint16_t id, std::mt19937& random)
{
    ShapeWriter caption(id);
    caption.set_styles(caption.add_fill(rgb(30, 30, 30)), 0, 0);
    // Each caption has 48 circles (384 curves). Its shape depends on the random draws taken before
    // it, so shapes depend on both the seed and the call order.
    for (int glyph = 0; glyph < 12; ++glyph) {
        int x = glyph * 420;
        for (int stroke = 0; stroke < 4; ++stroke)
            add_circle(caption, x + 200 + int(random() % 100), 200 + stroke * 60,
                60 + int(random() % 120));
    }
    return caption.tag_bytes();
}

Bytes make_lesson()
{
    // The fixed seed gives the same movie on every run, as long as random numbers are taken in
    // this order.
    std::mt19937 random(7);
    MovieWriter writer;
    writer.stage = { 0, 16000, 0, 12000 };
    writer.add(tag(69, { 0, 0, 0, 0 }));
    writer.background(rgb(250, 240, 220));
    writer.add(board_shape());
    writer.add(stone_shape(k_black, rgb(0, 0, 0)));
    writer.add(stone_shape(k_white, rgb(255, 255, 255)));
    for (int i = 0; i < k_captions; ++i)
        writer.add(caption_shape(static_cast<std::uint16_t>(k_first_caption + i), random));
    // The board goes at depth 1, below every stone and the caption.
    writer.place(1, k_board);
    for (int frame = 0; frame < k_frames; ++frame) {
        if (frame % 36 == 0) { // a beat: a stone, sometimes a capture, a caption swap
            // The point is one of the 361 intersections, at column point % 19 and row point / 19;
            // for example, 40 gives column 2, row 2, at (2000, 2000), and depth 50.
            std::uint16_t point = static_cast<std::uint16_t>(random() % 361);
            // frame % 72 is 0 on every other beat, so beats alternate between white (frames 0, 72,
            // ...) and black (36, 108, ...).
            writer.place(static_cast<std::uint16_t>(10 + point), frame % 72 ? k_black : k_white,
                translate(1000 + (point % 19) * 500, 1000 + (point / 19) * 500));
            // About one beat in three removes a random stone depth, which may be empty.
            if (random() % 3 == 0)
                writer.remove(static_cast<std::uint16_t>(10 + random() % 361));
            auto caption = static_cast<std::uint16_t>(k_first_caption + (frame / 36) % k_captions);
            // The first beat places the caption; each later beat keeps the same depth and changes
            // its character to the next caption.
            if (frame == 0)
                writer.place(k_caption_depth, caption, translate(10600, 1000));
            else
                writer.move(k_caption_depth, std::nullopt, caption);
        }
        // The stop action on the last frame ends playback there.
        if (frame == k_frames - 1)
            writer.actions(action_stop());
        writer.show_frame();
    }
    return writer.bytes(true);
}

const Bytes& lesson()
{
    // The bytes are built once, on the first call, and shared by every benchmark that loads the
    // lesson.
    static const Bytes bytes = make_lesson();
    return bytes;
}

std::shared_ptr<const Movie> load_lesson()
{
    auto movie = Movie::load(lesson());
    // A failed load throws with the error's detail, which ends the run.
    if (!movie)
        throw std::runtime_error(movie.error().detail);
    return movie.value();
}

void BM_ParseLesson(benchmark::State& state)
{
    std::size_t memory = 0;
    for (auto _ : state) {
        auto movie = load_lesson();
        // The value comes from the last iteration's movie and feeds timeline_bytes.
        memory = movie->timeline().memory_bytes();
        benchmark::DoNotOptimize(movie);
    }
    // Another load after the loop supplies the counters, outside the timing.
    auto movie = load_lesson();
    state.counters["file_bytes"] = double(lesson().size());
    state.counters["inflated_bytes"] = double(movie->header().file_length);
    state.counters["frames"] = movie->frame_count();
    state.counters["snapshots"] = double(movie->timeline().snapshot_count());
    state.counters["timeline_bytes"] = double(memory);
    // Throughput counts the header's file_length, the inflated size, not lesson().size().
    state.SetBytesProcessed(std::int64_t(state.iterations()) * movie->header().file_length);
}
BENCHMARK(BM_ParseLesson)->Unit(benchmark::kMillisecond);

// A stress case for memory: 300 objects on stage, 20 of them moved every frame.
Bytes make_busy_timeline()
{
    std::mt19937 random(11);
    MovieWriter writer;
    writer.stage = { 0, 16000, 0, 12000 };
    writer.add(stone_shape(k_black, rgb(0, 0, 0)));
    // Depths 1 to 300 each hold a stone; each frame then moves 20 depths chosen at random, so one
    // depth may move twice in a frame.
    for (std::uint16_t depth = 1; depth <= 300; ++depth)
        writer.place(depth, k_black, translate(random() % 16000, random() % 12000));
    for (int frame = 0; frame < k_frames; ++frame) {
        for (int i = 0; i < 20; ++i)
            writer.move(static_cast<std::uint16_t>(1 + random() % 300),
                translate(random() % 16000, random() % 12000));
        writer.show_frame();
    }
    return writer.bytes(true);
}

void BM_ParseBusyTimeline(benchmark::State& state)
{
    static const Bytes bytes = make_busy_timeline();
    std::shared_ptr<const Movie> movie;
    for (auto _ : state) {
        auto result = Movie::load(bytes);
        if (!result)
            throw std::runtime_error(result.error().detail);
        // The movie is assigned on every iteration, so the last one outlives the loop for the
        // counters.
        movie = result.value();
    }
    const Timeline& timeline = movie->timeline();
    state.counters["frames"] = movie->frame_count();
    state.counters["snapshots"] = double(timeline.snapshot_count());
    state.counters["timeline_bytes"] = double(timeline.memory_bytes());
    // A full copy of 300 placements per frame would be 11,208 x 300 = 3,362,400 placements, for
    // comparison with timeline_bytes.
    state.counters["full_copy_bytes"] = double(k_frames) * 300 * sizeof(Placement);
}
BENCHMARK(BM_ParseBusyTimeline)->Unit(benchmark::kMillisecond);

void BM_SeekRandomFrame(benchmark::State& state)
{
    auto movie = load_lesson();
    Player player(movie);
    player.start();
    // The fixed seed gives the same sequence of seek targets on every run.
    std::mt19937 random(3);
    for (auto _ : state) {
        player.goto_frame(int(random() % k_frames));
        benchmark::DoNotOptimize(player.display_list());
    }
    // This count comes from the timeline's last frame, not from the frame where the player was
    // left.
    state.counters["objects_at_end"]
        = double(movie->timeline().display_list_at(k_frames - 1).items().size());
}
BENCHMARK(BM_SeekRandomFrame)->Unit(benchmark::kMicrosecond);

// The fullest board drawn at the player's size, as the player draws it: in bands of rows on
// several threads (wall time), and on one thread. The Time column is wall time; the CPU column
// is the whole process's CPU time over all threads (the counter cpu_ms says the same per frame).
void render_fullest_board(benchmark::State& state, bool one_core)
{
    auto movie = load_lesson();
    Player player(movie);
    player.start();
    player.goto_frame(k_frames - 1); // the fullest board
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1316, 988);
    cairo_t* cr = cairo_create(surface);
    DeviceRect const whole { 0, 0, 1316, 988 };
    Viewport const viewport = Viewport::show_all(movie->stage_twips(), whole);
    // The lambda holds a reference to the player, which stays valid because the player outlives
    // the loop.
    ButtonLookFunction const looks
        = [&player](std::uint16_t depth) { return player.button_look(depth); };
    timespec cpu_start {};
    // CPU time for the whole process is read only around the loop, so setup and teardown are left
    // out.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_start);
    for (auto _ : state) {
        if (one_core)
            render_display_list(cr, player.movie(), player.display_list(), viewport, looks);
        else
            render(cr, player, whole);
        // Flushing on each pass finishes the pending drawing inside the timed iteration.
        cairo_surface_flush(surface);
    }
    timespec cpu_end {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_end);
    double const cpu_seconds = static_cast<double>(cpu_end.tv_sec - cpu_start.tv_sec)
        + static_cast<double>(cpu_end.tv_nsec - cpu_start.tv_nsec) * 1e-9;
    // For example, 2.4 CPU seconds over 120 iterations gives 20 ms per frame.
    state.counters["cpu_ms"] = 1000 * cpu_seconds / static_cast<double>(state.iterations());
    state.counters["objects"] = double(player.display_list().items().size());
    // The context is destroyed before its surface.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void BM_RenderFrame1316x988(benchmark::State& state)
{
    render_fullest_board(state, false);
}
BENCHMARK(BM_RenderFrame1316x988)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_RenderFrame1316x988OneCore(benchmark::State& state)
{
    render_fullest_board(state, true);
}
BENCHMARK(BM_RenderFrame1316x988OneCore)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
