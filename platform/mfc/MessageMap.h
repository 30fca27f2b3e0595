// Message maps and event sink maps: per-class static tables of handlers, each chained to its base
// class's table, and CCmdTarget, the root of every class that has one.
// [X] DECLARE_MESSAGE_MAP / BEGIN_MESSAGE_MAP(cls, base) / END_MESSAGE_MAP, entries in
//     platform/mfc/MessageDispatch.h; the most derived matching entry wins
// [X] DECLARE_EVENTSINK_MAP / BEGIN_EVENTSINK_MAP / ON_EVENT / END_EVENTSINK_MAP
// [ ] command routing through documents, views or frames; update-UI handlers; ranges of messages
#pragma once

#include "platform/base/Types.h"
#include "platform/mfc/Dispatch.h"
#include "platform/mfc/Object.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <vector>

class CCmdTarget;

namespace platform {

// Runs one handler: unpacks wParam and lParam as the handler's signature wants them.
using MessageThunk = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

// One handler. Window messages match on `message` alone (code and ids 0); WM_COMMAND matches on
// (id, notification code); WM_NOTIFY on (idFrom, code).
struct MessageMapEntry {
    UINT message;
    UINT code;
    UINT first_id;
    UINT last_id;
    MessageThunk thunk; // null ends a table
};

struct MessageMap {
    const MessageMap* (*base)(); // null for the root
    const MessageMapEntry* entries;
};

// Runs one event handler with the event's arguments.
using EventThunk = void (*)(CCmdTarget* target, const std::vector<Variant>& args);

struct EventSinkEntry {
    UINT control_id;
    DISPID dispid;
    EventThunk thunk; // null ends a table
};

struct EventSinkMap {
    const EventSinkMap* (*base)();
    const EventSinkEntry* entries;
};

// The first entry for (message, code, id) in `map` or its bases; null when there is none.
const MessageMapEntry* find_message_entry(const MessageMap* map, UINT message, UINT code, UINT id);
// The first event handler for (control id, dispatch id) in `map` or its bases.
const EventSinkEntry* find_event_entry(const EventSinkMap* map, UINT control_id, DISPID dispid);

// What a pointer to a member function is made of.
template<typename T>
struct MemberFunction;
template<typename C, typename R, typename... A>
struct MemberFunction<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Arguments = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};

// True when F is a member function of its class with exactly the result R and the arguments A.
template<auto F, typename R, typename... A>
constexpr bool is_handler
    = std::is_same_v<decltype(F), R (MemberFunction<decltype(F)>::Class::*)(A...)>;

} // namespace platform

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    ~CCmdTarget() override = default;

    // Runs the WM_COMMAND handler for (id, code) of this object's maps; FALSE when there is none.
    BOOL route_command(UINT id, UINT code);
    // Runs the event handler for (control id, dispatch id); FALSE when there is none.
    BOOL route_event(UINT control_id, DISPID dispid, const std::vector<platform::Variant>& args);

    static const platform::MessageMap* GetThisMessageMap();
    virtual const platform::MessageMap* GetMessageMap() const;
    static const platform::EventSinkMap* GetThisEventSinkMap();
    virtual const platform::EventSinkMap* GetEventSinkMap() const;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const platform::MessageMap* GetThisMessageMap();                                        \
    const platform::MessageMap* GetMessageMap() const override;

// The table is built inside a member function of the class, so handlers may be protected.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const platform::MessageMap* theClass::GetMessageMap() const                                    \
    {                                                                                              \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const platform::MessageMap* theClass::GetThisMessageMap()                                      \
    {                                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static constexpr platform::MessageMapEntry s_entries[] = {

#define END_MESSAGE_MAP()                                                                          \
    {                                                                                              \
        0, 0, 0, 0, nullptr                                                                        \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    static constexpr platform::MessageMap s_map = { &TheBaseClass::GetThisMessageMap, s_entries }; \
    return &s_map;                                                                                 \
    }

#define DECLARE_EVENTSINK_MAP()                                                                    \
protected:                                                                                         \
    static const platform::EventSinkMap* GetThisEventSinkMap();                                    \
    const platform::EventSinkMap* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                   \
    const platform::EventSinkMap* theClass::GetEventSinkMap() const                                \
    {                                                                                              \
        return GetThisEventSinkMap();                                                              \
    }                                                                                              \
    const platform::EventSinkMap* theClass::GetThisEventSinkMap()                                  \
    {                                                                                              \
        using TheBaseClass = baseClass;                                                            \
        static constexpr platform::EventSinkEntry s_entries[] = {

// `handler` is written as the wizard writes it, `Class::Method`; the parameter list is not checked
// (the handler's own signature says how each argument is converted).
#define ON_EVENT(theClass, id, dispid, handler, vtsParams)                                         \
    { static_cast<UINT>(id), static_cast<DISPID>(dispid), &platform::event_thunk<&handler> },

#define END_EVENTSINK_MAP()                                                                        \
    {                                                                                              \
        0, 0, nullptr                                                                              \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    static constexpr platform::EventSinkMap s_map                                                  \
        = { &TheBaseClass::GetThisEventSinkMap, s_entries };                                       \
    return &s_map;                                                                                 \
    }

namespace platform {

// Converts one event argument to the handler's parameter type.
template<typename T>
T event_argument(const Variant& value)
{
    using Bare = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_same_v<Bare, bool>) {
        return value.as_bool();
    } else if constexpr (std::is_integral_v<Bare>) {
        return static_cast<Bare>(value.as_long());
    } else if constexpr (std::is_same_v<Bare, const wchar_t*>) {
        return value.text ? value.text->c_str() : nullptr;
    } else {
        static_assert(
            std::is_same_v<Bare, Variant>, "event handlers take integers, BOOL, text or Variant");
        return value;
    }
}

template<auto F, std::size_t... I>
void call_event_handler(
    CCmdTarget* target, const std::vector<Variant>& args, std::index_sequence<I...>)
{
    using Traits = MemberFunction<decltype(F)>;
    using C = typename Traits::Class;
    static const Variant s_missing {};
    (static_cast<C*>(target)->*F)(
        event_argument<std::tuple_element_t<I, typename Traits::Arguments>>(
            I < args.size() ? args[I] : s_missing)...);
}

template<auto F>
void event_thunk(CCmdTarget* target, const std::vector<Variant>& args)
{
    using Traits = MemberFunction<decltype(F)>;
    call_event_handler<F>(target, args, std::make_index_sequence<Traits::arity> {});
}

} // namespace platform
