// File encoders for the generated pictures (PNG, JPEG, GIF89a, 24-bit BMP) and a safe file writer.
// Every encoder works in memory and is deterministic: no timestamps, fixed settings.
#pragma once

#include "Image.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace picgen {

using Bytes = std::vector<uint8_t>;

// 8-bit RGBA PNG at a fixed zlib level; nothing on failure.
[[nodiscard]] std::optional<Bytes> encode_png(Image const& image);

// Baseline JPEG (quality 1-100); transparent pixels are laid on white first.
[[nodiscard]] std::optional<Bytes> encode_jpeg(Image const& image, int quality);

// Looping GIF89a of full-size frames sharing one 256-colour palette, no transparency.
// All frames must have the first frame's size. The delay is in hundredths of a second.
[[nodiscard]] std::optional<Bytes> encode_gif(std::vector<Image> const& frames, int delay);

// Plain .bmp file: 14-byte file header, 40-byte info header, 24-bit bottom-up rows padded to
// four bytes. Alpha is ignored.
[[nodiscard]] std::optional<Bytes> encode_bmp24(Image const& image);

// Writes the bytes through a temporary file renamed into place, so a failure leaves no file.
// Returns an empty string on success, otherwise the reason.
[[nodiscard]] std::string save_bytes(std::filesystem::path const& path, Bytes const& bytes);

} // namespace picgen
