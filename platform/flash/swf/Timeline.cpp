// Display list updates and snapshot-based random access to frames.
#include "platform/flash/swf/Timeline.h"

#include <algorithm>

namespace platform::swf {

namespace {

    // A snapshot is taken once this many ops (or the list's size, if larger) were applied since the
    // previous one, so snapshots never cost more memory than the ops themselves and a seek replays
    // at most that many ops.
    constexpr std::size_t k_min_ops_between_snapshots = 64;
    // List entries all tags together may shift in one pass over the timeline. A seek replays a part
    // of that pass, so this also bounds the cost of any seek.
    constexpr std::size_t k_max_total_shifts = 16u << 20;

} // namespace

std::vector<Placement>::iterator DisplayList::lower(std::uint16_t depth)
{
    // Binary search that relies on `m_items` staying sorted by depth. Insertions at `lower` keep
    // that order.
    return std::lower_bound(m_items.begin(), m_items.end(), depth,
        [](const Placement& item, std::uint16_t d) { return item.depth < d; });
}

const Placement* DisplayList::find(std::uint16_t depth) const
{
    auto it = std::lower_bound(m_items.begin(), m_items.end(), depth,
        [](const Placement& item, std::uint16_t d) { return item.depth < d; });
    return it != m_items.end() && it->depth == depth ? &*it : nullptr;
}

void DisplayList::modify(Placement& target, const ControlOp& op)
{
    if (op.has_character)
        target.character = op.placement.character;
    if (op.has_matrix)
        target.matrix = op.placement.matrix;
    if (op.has_colour)
        target.colour = op.placement.colour;
    if (op.has_ratio)
        target.ratio = op.placement.ratio;
    if (op.has_clip_depth)
        target.clip_depth = op.placement.clip_depth;
}

std::size_t DisplayList::place(const ControlOp& op)
{
    std::uint16_t depth = op.placement.depth;
    auto it = lower(depth);
    // Every item at or after the insertion point moves when a new item goes in. For example, with
    // depths 1, 5, 9, placing at depth 3 shifts 2 items.
    std::size_t shifted = static_cast<std::size_t>(m_items.end() - it);
    bool exists = it != m_items.end() && it->depth == depth;
    // A move onto an existing depth changes only the flagged fields and costs nothing.
    if (exists && op.move) {
        modify(*it, op);
        return 0;
    }
    // Without a character there is nothing to place. This covers both a move to an empty depth and
    // a plain place that lacks a character.
    if (!op.has_character)
        return 0;
    if (exists) {
        *it = op.placement;
        return 0;
    }
    m_items.insert(it, op.placement);
    return shifted;
}

std::size_t DisplayList::apply(const ControlOp& op)
{
    if (op.kind == ControlOp::Kind::Place)
        return place(op);
    // Removing an empty depth does nothing. Otherwise the cost counts the erased item and all
    // items after it, so removing depth 5 from 1, 5, 9 costs 2.
    auto it = lower(op.placement.depth);
    if (it == m_items.end() || it->depth != op.placement.depth)
        return 0;
    std::size_t shifted = static_cast<std::size_t>(m_items.end() - it);
    m_items.erase(it);
    return shifted;
}

Timeline::Timeline(std::vector<ControlOp> ops, std::vector<std::uint32_t> frame_starts)
    : m_ops(std::move(ops))
    , m_frame_starts(std::move(frame_starts))
{
    // With no frame starts the timeline has zero frames, and `frame_count` gives 0 instead of -1.
    if (m_frame_starts.empty())
        m_frame_starts.push_back(0);
    build_snapshots();
}

std::span<const ControlOp> Timeline::frame_ops(int frame) const
{
    if (frame < 0 || frame >= frame_count())
        return {};
    std::uint32_t begin = m_frame_starts[frame], end = m_frame_starts[frame + 1];
    // Assumes the starts ascend and never exceed `m_ops.size()`. Frame n's ops are [starts[n],
    // starts[n+1]).
    return std::span<const ControlOp>(m_ops).subspan(begin, end - begin);
}

void Timeline::step(DisplayList& list, int frame) const
{
    for (const ControlOp& op : frame_ops(frame))
        list.apply(op);
}

void Timeline::build_snapshots()
{
    DisplayList list;
    std::size_t since_snapshot = 0, shifts = 0;
    for (int frame = 0; frame < frame_count(); ++frame) {
        for (const ControlOp& op : frame_ops(frame)) {
            shifts += list.apply(op);
            // The build stops at the limit and keeps the snapshots taken so far. The caller is
            // expected to check `too_costly`.
            if (shifts > k_max_total_shifts) {
                m_too_costly = true;
                return;
            }
        }
        // The count advances by whole frames, so a snapshot always captures the list after a
        // frame's last op.
        since_snapshot += frame_ops(frame).size();
        if (since_snapshot >= std::max(k_min_ops_between_snapshots, list.items().size())) {
            m_snapshots.emplace_back(frame, list);
            since_snapshot = 0;
        }
    }
}

DisplayList Timeline::display_list_at(int frame) const
{
    // Even a zero-frame timeline clamps to frame 0, which replays an empty op range and yields an
    // empty list.
    frame = std::clamp(frame, 0, std::max(0, frame_count() - 1));
    auto it = std::upper_bound(m_snapshots.begin(), m_snapshots.end(), frame,
        [](int f, const auto& snapshot) { return f < snapshot.first; });
    DisplayList list;
    int next = 0;
    if (it != m_snapshots.begin()) {
        --it;
        list = it->second;
        next = it->first + 1;
    }
    for (; next <= frame; ++next)
        step(list, next);
    return list;
}

std::size_t Timeline::memory_bytes() const
{
    // Counts ops by capacity but snapshot lists by item count.
    std::size_t bytes = m_ops.capacity() * sizeof(ControlOp);
    bytes += m_frame_starts.capacity() * sizeof(std::uint32_t);
    for (const auto& snapshot : m_snapshots)
        bytes += sizeof(snapshot) + snapshot.second.items().size() * sizeof(Placement);
    return bytes;
}

} // namespace platform::swf
