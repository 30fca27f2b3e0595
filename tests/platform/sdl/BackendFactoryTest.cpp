// The display backend factory: names, and the fall-back to headless when SDL cannot open a display.
#include "SdlTestSupport.h"
#include "platform/win/backend/DisplayBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

TEST(BackendFactory, MakesTheNamedBackendOrFallsBackToHeadless)
{
    struct Case {
        const char* name;
        const char* video_driver;
        const char* expected;
    };
    const Case cases[] = {
        { "headless", "dummy", "headless" },
        { "sdl", "dummy", "sdl" },
        { "sdl", "OFFSCREEN", "sdl" },
        { "sdl", "no-such-video-driver", "headless" },
        { "", "dummy", "headless" },
        { "SDL", "dummy", "headless" },
        { "vulkan", "dummy", "headless" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on " + c.video_driver);
        sdl_test::ScopedEnv driver("SDL_VIDEODRIVER", std::string(c.video_driver));
        auto backend = platform::make_display_backend(c.name);
        ASSERT_NE(backend, nullptr);
        EXPECT_STREQ(backend->name(), c.expected);
    }
}

TEST(BackendFactory, SdlWithoutADisplayFallsBackToHeadless)
{
    // SDL itself would settle for its invisible offscreen driver here.
    if (access("/dev/dri", F_OK) == 0)
        GTEST_SKIP() << "a DRM device may let SDL open the console";
    sdl_test::ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
    sdl_test::ScopedEnv x11("DISPLAY", std::nullopt);
    sdl_test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    auto backend = platform::make_display_backend("sdl");
    EXPECT_STREQ(backend->name(), "headless");
}

TEST(BackendFactory, FallbackBackendIsUsable)
{
    sdl_test::ScopedEnv driver("SDL_VIDEODRIVER", std::string("no-such-video-driver"));
    auto backend = platform::make_display_backend("sdl");
    platform::SurfaceId id = backend->create_surface({ 0, 0, 10, 10 }, "fallback");
    EXPECT_NE(id, 0u);
    backend->destroy_surface(id);
}

} // namespace
