// Small helpers shared by the SDL backend tests: a scoped environment variable and pixel buffers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace sdl_test {

// Sets (or clears, with nullopt) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// A width x height ARGB picture with `padding` spare pixels at the end of every row.
struct Picture {
    int width { 0 };
    int height { 0 };
    int stride_pixels { 0 };
    std::vector<std::uint32_t> pixels;

    Picture(int w, int h, std::uint32_t fill, int padding = 0)
        : width(w)
        , height(h)
        , stride_pixels(w + padding)
        , pixels(static_cast<std::size_t>(stride_pixels) * h, fill)
    {
    }
    std::uint32_t& at(int x, int y)
    {
        return pixels[static_cast<std::size_t>(y) * stride_pixels + x];
    }
    int stride_bytes() const { return stride_pixels * 4; }
};

// Four quadrants: red top left, green top right, blue bottom left, white bottom right.
inline Picture quadrant_picture(int width, int height, int padding = 0)
{
    Picture picture(width, height, 0, padding);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool right = x >= width / 2;
            bool bottom = y >= height / 2;
            picture.at(x, y) = !bottom ? (right ? 0xFF00FF00u : 0xFFFF0000u)
                                       : (right ? 0xFFFFFFFFu : 0xFF0000FFu);
        }
    }
    return picture;
}

} // namespace sdl_test
