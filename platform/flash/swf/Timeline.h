// The display list and the timeline of control tags: frame n shows the effect of every place and
// remove up to its ShowFrame. Random access replays from the nearest stored snapshot.
//
// Memory: a snapshot is stored only after at least max(64, list size) tags since the previous
// one, so snapshots never outweigh the tags themselves, and a seek replays at most that many.
#pragma once

#include "platform/flash/swf/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace platform::swf {

// One object on the stage.
struct Placement {
    std::uint16_t depth { 0 };
    std::uint16_t character { 0 };
    std::uint16_t ratio { 0 };
    std::uint16_t clip_depth { 0 }; // non-zero: a clip layer (masks depths up to this one)
    Matrix matrix;
    ColorTransform colour;
    bool operator==(const Placement&) const = default;
};

// A PlaceObject/PlaceObject2/RemoveObject/RemoveObject2 tag.
struct ControlOp {
    enum class Kind : std::uint8_t { Place, Remove };
    Kind kind { Kind::Place };
    bool move { false }; // modify the object at depth instead of placing a new one
    bool has_character { false };
    bool has_matrix { false };
    bool has_colour { false };
    bool has_ratio { false };
    bool has_clip_depth { false };
    Placement placement; // depth always; other fields when flagged
};

// Objects ordered by ascending depth.
class DisplayList {
public:
    // Applies one tag; returns how many objects it shifted in the list (its cost).
    std::size_t apply(const ControlOp& op);
    void clear() { m_items.clear(); }
    std::span<const Placement> items() const { return m_items; }
    const Placement* find(std::uint16_t depth) const;
    bool operator==(const DisplayList&) const = default;

private:
    std::size_t place(const ControlOp& op);
    void modify(Placement& target, const ControlOp& op);
    std::vector<Placement>::iterator lower(std::uint16_t depth);

    std::vector<Placement> m_items;
};

class Timeline {
public:
    Timeline() = default;
    // `frame_starts` holds one index into `ops` per frame plus a final end index.
    Timeline(std::vector<ControlOp> ops, std::vector<std::uint32_t> frame_starts);

    int frame_count() const { return static_cast<int>(m_frame_starts.size()) - 1; }
    std::span<const ControlOp> frame_ops(int frame) const;
    // The display list shown at `frame` (clamped to the frame range).
    DisplayList display_list_at(int frame) const;
    // Applies the ops of `frame` to a list that shows `frame - 1`.
    void step(DisplayList& list, int frame) const;

    std::size_t snapshot_count() const { return m_snapshots.size(); }
    // True when replaying the whole timeline once shifts more list entries than the reader
    // accepts (a hostile file inserting at the front of a huge list); such a movie is refused.
    bool too_costly() const { return m_too_costly; }
    // Approximate heap bytes of the ops and snapshots.
    std::size_t memory_bytes() const;

private:
    void build_snapshots();

    std::vector<ControlOp> m_ops;
    std::vector<std::uint32_t> m_frame_starts { 0 };
    std::vector<std::pair<int, DisplayList>> m_snapshots; // ascending frame
    bool m_too_costly { false };
};

} // namespace platform::swf
