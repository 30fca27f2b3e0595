// The fuzz entry shared by the libFuzzer target and the corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace picture_fuzz {

// Decodes `size` bytes as a picture (PNG, JPEG, GIF or BMP) from memory the way the program loads
// its pictures, and draws every frame, at its own size and scaled. Returns 0 always; any fault
// shows up as a crash or a sanitizer report.
int run_one_input(const std::uint8_t* data, std::size_t size);
// The same work; the number of frames drawn, 0 when the bytes are not a picture.
unsigned draw_picture(const std::uint8_t* data, std::size_t size);

} // namespace picture_fuzz
