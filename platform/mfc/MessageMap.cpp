// The root of message and event sink maps, and the lookups that walk a map and its bases.
#include "platform/mfc/MessageMap.h"

#include "platform/win/WinUser.h"

namespace platform {

// The search works from the most derived table toward the base tables and stops at the first
// match, so a derived class's entry hides a base entry for the same key.
const MessageMapEntry* find_message_entry(const MessageMap* map, UINT message, UINT code, UINT id)
{
    // The root map's base is null, which ends the chain; each base table is fetched only when the
    // one before it has no match.
    for (; map; map = map->base ? map->base() : nullptr) {
        // The terminator entry, whose thunk is null, ends each table.
        for (const MessageMapEntry* entry = map->entries; entry && entry->thunk; ++entry) {
            // An id matches when it is within first_id to last_id inclusive; for plain window
            // entries both are 0.
            if (entry->message == message && entry->code == code && id >= entry->first_id
                && id <= entry->last_id)
                return entry;
        }
    }
    return nullptr;
}

// This is the same walk, derived first, over event sink tables, matching control id and dispatch
// id exactly.
const EventSinkEntry* find_event_entry(const EventSinkMap* map, UINT control_id, DISPID dispid)
{
    for (; map; map = map->base ? map->base() : nullptr) {
        for (const EventSinkEntry* entry = map->entries; entry && entry->thunk; ++entry) {
            if (entry->control_id == control_id && entry->dispid == dispid)
                return entry;
        }
    }
    return nullptr;
}

} // namespace platform

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const platform::MessageMap* CCmdTarget::GetThisMessageMap()
{
    // The root table holds only the terminator, so any lookup that reaches it fails.
    static constexpr platform::MessageMapEntry s_entries[] = { { 0, 0, 0, 0, nullptr } };
    static constexpr platform::MessageMap s_map = { nullptr, s_entries };
    return &s_map;
}

const platform::MessageMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const platform::EventSinkMap* CCmdTarget::GetThisEventSinkMap()
{
    static constexpr platform::EventSinkEntry s_entries[] = { { 0, 0, nullptr } };
    static constexpr platform::EventSinkMap s_map = { nullptr, s_entries };
    return &s_map;
}

const platform::EventSinkMap* CCmdTarget::GetEventSinkMap() const
{
    return GetThisEventSinkMap();
}

BOOL CCmdTarget::route_command(UINT id, UINT code)
{
    // GetMessageMap is virtual, so the search starts at the most derived class's table.
    const auto* entry = platform::find_message_entry(GetMessageMap(), WM_COMMAND, code, id);
    if (!entry)
        return FALSE;
    // Command thunks ignore wParam and lParam, so zeros are passed.
    entry->thunk(this, 0, 0);
    return TRUE;
}

BOOL CCmdTarget::route_event(
    UINT control_id, DISPID dispid, const std::vector<platform::Variant>& args)
{
    const auto* entry = platform::find_event_entry(GetEventSinkMap(), control_id, dispid);
    if (!entry)
        return FALSE;
    // The arguments go to the thunk as they are; it converts each one to the handler's parameter
    // type.
    entry->thunk(this, args);
    return TRUE;
}
