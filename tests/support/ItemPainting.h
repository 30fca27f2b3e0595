// Painting as an item owner must: the invalid area drawn double-buffered, background first, then
// the items in their fixed order, copied to the window in one piece.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <vector>

class CItem;

namespace test_support {

// Handles WM_PAINT for `hwnd` whose items are `items`, on a background of `background` (ARGB).
void paint_items(HWND hwnd, const std::vector<CItem*>& items, std::uint32_t background);

} // namespace test_support
