// libFuzzer target over the picture decoders (PNG, JPEG, GIF, BMP) and the drawing of each frame.
#include "FuzzEntry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return picture_fuzz::run_one_input(data, size);
}
