// Decoders from encoded image bytes to Surfaces: PNG (with alpha), JPEG, GIF (every frame composed
// onto the logical screen, disposal applied) and the sniffing that picks one.
// [X] PNG any colour type   [X] baseline/progressive JPEG, grey or colour   [X] GIF87a/89a
// animations [ ] CMYK JPEG; colour management (embedded profiles are ignored)
#pragma once

#include "platform/base/Types.h"
#include "platform/gdi/Surface.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

enum class ImageFormat {
    Unknown,
    Png,
    Jpeg,
    Gif,
    Bmp,
};

ImageFormat sniff_image_format(const BYTE* data, std::size_t size);

// Each returns null (or no frames) for anything malformed, truncated or too large.
std::shared_ptr<Surface> decode_png(const BYTE* data, std::size_t size);
std::shared_ptr<Surface> decode_jpeg(const BYTE* data, std::size_t size);
// Every frame as it appears on screen once it has been drawn over what came before.
std::vector<std::shared_ptr<Surface>> decode_gif(const BYTE* data, std::size_t size);

// Any of the formats above; a still image gives one frame.
std::vector<std::shared_ptr<Surface>> decode_image(const BYTE* data, std::size_t size);

} // namespace platform
