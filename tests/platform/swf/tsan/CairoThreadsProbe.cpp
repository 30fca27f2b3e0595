// A program whose threads share no Cairo object: each draws rows of its own through a surface
// and a context it makes and drops for every picture, as a band of the renderer does. Built with
// -fsanitize=thread and run without suppressions, ThreadSanitizer still reports races on 72-byte
// blocks allocated inside libcairo: Cairo's own lock-free pools hand freed records between
// threads with atomics that the uninstrumented library keeps out of its sight (see cairo.supp).
// It prints how many pictures it drew; scripts/test.sh runs it and shows the reports.
#include <cairo.h>

#include <array>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int k_threads = 4;
constexpr int k_side = 64;
constexpr int k_pictures = 300;

void draw_pictures(unsigned char* rows)
{
    for (int picture = 0; picture < k_pictures; ++picture) {
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            rows, CAIRO_FORMAT_ARGB32, k_side, k_side, k_side * 4);
        cairo_t* cr = cairo_create(surface);
        for (int i = 0; i < 20; ++i) {
            cairo_set_source_rgba(cr, i % 7 / 7.0, 0.5, 0.2, 0.8);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, i, 0);
            cairo_line_to(cr, 40, 30 + i);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

} // namespace

int main()
{
    static std::array<std::array<unsigned char, k_side * k_side * 4>, k_threads> pixels {};
    std::vector<std::thread> threads;
    for (int t = 1; t < k_threads; ++t)
        threads.emplace_back(draw_pictures, pixels[t].data());
    draw_pictures(pixels[0].data());
    for (std::thread& thread : threads)
        thread.join();
    std::printf(
        "%d threads drew %d pictures each, sharing no Cairo object\n", k_threads, k_pictures);
    return 0;
}
