// Picks the display backend by name: the SDL display when it opens, the headless one otherwise.
#include "platform/sdl/SdlBackend.h"
#include "platform/win/backend/DisplayBackend.h"
#include "platform/win/backend/HeadlessBackend.h"

#include <cstdio>

namespace platform {

std::unique_ptr<DisplayBackend> make_display_backend(const std::string& name)
{
    if (name == "headless")
        return std::make_unique<HeadlessBackend>();
    if (name != "sdl") {
        std::fprintf(stderr, "display: unknown backend \"%s\"; using headless\n", name.c_str());
        return std::make_unique<HeadlessBackend>();
    }
    std::string error;
    if (auto backend = SdlBackend::create(error))
        return backend;
    std::fprintf(
        stderr, "display: cannot open the SDL display (%s); using headless\n", error.c_str());
    return std::make_unique<HeadlessBackend>();
}

} // namespace platform
