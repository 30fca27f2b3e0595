// Fuzz entry: load, a few player steps and button events, and a render into a small surface.
#include "FuzzEntry.h"

#include "platform/flash/swf/Movie.h"
#include "platform/flash/swf/Player.h"
#include "platform/flash/swf/Renderer.h"

#include <span>
#include <vector>

namespace swf_fuzz {

namespace {

    constexpr int k_width = 64;
    constexpr int k_height = 48;

    void exercise(platform::swf::Player& player)
    {
        // One 32-bit pixel per cell, 64 × 48 = 3072 of them, so each row is 64 × 4 = 256 bytes,
        // the stride passed below.
        std::vector<std::uint32_t> pixels(k_width * k_height);
        platform::swf::DeviceRect dest { 0, 0, k_width, k_height };
        const auto& stage = player.movie().stage_twips();
        // The stage's centre in twips, where the press and release land, so a button covering it
        // gets both.
        double cx = (stage.x_min + stage.x_max) / 2.0, cy = (stage.y_min + stage.y_max) / 2.0;
        player.start();
        (void)platform::swf::render_to_pixels(
            player, pixels.data(), k_width, k_height, k_width * 4, dest);
        for (int step = 0; step < 4; ++step)
            player.advance();
        player.pointer_down(cx, cy);
        player.pointer_up(cx, cy);
        // Jumps to the middle frame: 7 frames give frame 3, and 0 or 1 frames give frame 0.
        player.goto_frame(player.frame_count() / 2);
        player.play();
        player.advance();
        (void)platform::swf::render_to_pixels(
            player, pixels.data(), k_width, k_height, k_width * 4, dest);
    }

} // namespace

int run_one_input(const std::uint8_t* data, std::size_t size)
{
    auto movie = platform::swf::Movie::load(std::span<const std::uint8_t>(data, size));
    // Bytes that do not load as a movie end the input at once.
    if (!movie)
        return 0;
    platform::swf::Player player(movie.value());
    exercise(player);
    return 0;
}

} // namespace swf_fuzz
