// The fuzz entry shared by the libFuzzer target and the corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swf_fuzz {

// Loads `size` bytes as a movie, steps its player a little and renders into a small surface.
// Returns 0 always; any fault shows up as a crash or a sanitizer report.
int run_one_input(const std::uint8_t* data, std::size_t size);

} // namespace swf_fuzz
