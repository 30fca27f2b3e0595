// libFuzzer target over the SWF loader, a few player steps and a small render.
#include "FuzzEntry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return swf_fuzz::run_one_input(data, size);
}
