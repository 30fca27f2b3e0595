/*
 * Keeps the program's linked-in resources in one process-wide table keyed by upper-cased type name
 * and numeric id, and answers the Win32 resource calls from it. The build's entries arrive through
 * register_embedded, tests add, hide and restore entries, and every lookup goes through find. The
 * handle handed out is the address of a table Entry, so FindResourceW, LoadResource, LockResource
 * and SizeofResource pass that pointer along. Name and type arguments are first turned into an id
 * and a type text by resource_id_from_name and resource_type_name.
 */
#include "platform/kernel/Resource.h"

#include "platform/base/CString.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <cwctype>
#include <list>
#include <map>
#include <mutex>

// For an embedded resource bytes views the build's static data and owned stays empty; for a test
// resource owned holds the bytes and bytes views them.
struct platform::ResourceTable::Entry {
    std::span<const unsigned char> bytes;
    std::vector<unsigned char> owned;
};

namespace platform {
namespace {

    using Key = std::pair<std::wstring, unsigned>;

    // active is what lookups see, and embedded is the build's set, copied back into active to undo
    // test changes; both point into storage, and one lock guards all three.
    struct TableState {
        std::mutex lock;
        std::map<Key, ResourceTable::Entry*> active;
        std::map<Key, ResourceTable::Entry*> embedded;
        std::list<ResourceTable::Entry> storage; // stable addresses: handles stay valid
    };

    TableState& state()
    {
        static TableState s;
        return s;
    }

    // Upper-cases each character so lookups ignore the type's case, e.g. L"png" and L"PNG" give
    // the same key.
    std::wstring upper(std::wstring text)
    {
        for (auto& ch : text)
            ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
        return text;
    }

} // namespace

ResourceTable& ResourceTable::the()
{
    static ResourceTable table;
    return table;
}

void ResourceTable::register_embedded(const EmbeddedResource* entries, std::size_t count)
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    for (std::size_t i = 0; i < count; ++i) {
        std::wstring type;
        // Widens the type one char at a time, which carries ASCII names over unchanged.
        for (const char* p = entries[i].type; *p; ++p)
            type += static_cast<wchar_t>(*p);
        auto& entry = s.storage.emplace_back();
        entry.bytes = std::span(entries[i].data, entries[i].size);
        Key key { upper(type), entries[i].id };
        // A repeated (type, id) replaces the earlier pointer in both maps, while the earlier entry
        // stays in storage.
        s.embedded[key] = &entry;
        s.active[key] = &entry;
    }
}

void ResourceTable::add_for_testing(
    std::wstring type, unsigned id, std::vector<unsigned char> bytes)
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    auto& entry = s.storage.emplace_back();
    // The bytes are moved into the entry first so the span views the entry's own vector, not the
    // argument.
    entry.owned = std::move(bytes);
    entry.bytes = std::span<const unsigned char>(entry.owned.data(), entry.owned.size());
    // Only active changes, so reset_for_testing brings back an embedded resource this replaced.
    s.active[Key { upper(std::move(type)), id }] = &entry;
}

void ResourceTable::remove_for_testing(const std::wstring& type, unsigned id)
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    // embedded keeps the entry, so reset_for_testing shows it again.
    s.active.erase(Key { upper(type), id });
}

void ResourceTable::reset_for_testing()
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.active = s.embedded;
    // Owned test bytes stay allocated: a handle handed out earlier must never dangle.
}

void ResourceTable::release_for_testing()
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.active = s.embedded;
    // Frees each stored entry that no embedded key points to, scanning the whole embedded map for
    // every entry.
    s.storage.remove_if([&s](const Entry& entry) {
        return std::none_of(s.embedded.begin(), s.embedded.end(),
            [&entry](const auto& embedded) { return embedded.second == &entry; });
    });
}

const ResourceTable::Entry* ResourceTable::find(const std::wstring& type, unsigned id) const
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    auto it = s.active.find(Key { upper(type), id });
    return it == s.active.end() ? nullptr : it->second;
}

std::span<const unsigned char> ResourceTable::bytes_of(const Entry* entry)
{
    return entry ? entry->bytes : std::span<const unsigned char> {};
}

std::optional<unsigned> resource_id_from_name(LPCWSTR name)
{
    if (!name)
        return std::nullopt;
    if (IS_INTRESOURCE(name))
        return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name));
    // Only "#" followed by decimal digits names an id; "#" alone, any other string, or a stray
    // character as in "#12a" gives nothing, so a string-named resource is never found.
    if (name[0] != L'#' || name[1] == L'\0')
        return std::nullopt;
    unsigned long value = 0;
    for (const wchar_t* p = name + 1; *p; ++p) {
        if (*p < L'0' || *p > L'9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(*p - L'0');
        // Checked after each digit so the value never passes 16 bits: "#65535" gives 65535, while
        // "#65536" reaches 65536 on its last digit and is refused; "#007" gives 7.
        if (value > 0xFFFF)
            return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

std::wstring resource_type_name(LPCWSTR type)
{
    if (!type)
        return {};
    if (!IS_INTRESOURCE(type))
        return upper(type);
    // Integer types 3 and 14 both become "ICON"; an unlisted one becomes its number after '#',
    // e.g. 10 gives "#10".
    switch (reinterpret_cast<std::uintptr_t>(type)) {
    case 2:
        return L"BITMAP";
    case 3:
    case 14:
        return L"ICON";
    case 5:
        return L"DIALOG";
    case 6:
        return L"STRING";
    default:
        return L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(type));
    }
}

std::optional<std::span<const unsigned char>> resource_bytes(LPCWSTR type, unsigned id)
{
    auto const* entry = ResourceTable::the().find(resource_type_name(type), id);
    if (!entry)
        return std::nullopt;
    return ResourceTable::bytes_of(entry);
}

} // namespace platform

HMODULE GetModuleHandleW(LPCWSTR module_name)
{
    // Only the program's own module exists.
    if (module_name)
        return nullptr;
    // The address of a static gives a fixed non-null handle; no call here looks at the module
    // argument.
    static int self;
    return reinterpret_cast<HMODULE>(&self);
}

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type)
{
    auto id = platform::resource_id_from_name(name);
    if (!id || !type) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto const* entry
        = platform::ResourceTable::the().find(platform::resource_type_name(type), *id);
    if (!entry) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The handle is the entry's address; the const_cast only fits the handle type, and the bytes
    // are never written through it.
    return reinterpret_cast<HRSRC>(const_cast<platform::ResourceTable::Entry*>(entry));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    if (!resource) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The resource handle already points at the entry, so loading just hands it back.
    return resource;
}

LPVOID LockResource(HGLOBAL data)
{
    if (!data)
        return nullptr;
    auto bytes = platform::ResourceTable::bytes_of(
        static_cast<const platform::ResourceTable::Entry*>(data));
    // An empty resource still locks to a valid (if zero-length) address.
    static const unsigned char empty = 0;
    return const_cast<unsigned char*>(bytes.empty() ? &empty : bytes.data());
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (!resource)
        return 0;
    return static_cast<DWORD>(platform::ResourceTable::bytes_of(
        reinterpret_cast<const platform::ResourceTable::Entry*>(resource))
                                  .size());
}

// The string table is a resource, so CString (in base/, which uses nothing) has its loader here.
BOOL CString::LoadString(UINT id)
{
    auto bytes = platform::resource_bytes(L"STRING", id);
    if (!bytes)
        return FALSE;
    // The text is replaced only when the resource exists: its bytes are read as UTF-8 and trailing
    // line ends dropped, e.g. "Open\r\n" becomes "Open".
    m_text = platform::utf8_to_wide(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    while (!m_text.empty() && (m_text.back() == L'\n' || m_text.back() == L'\r'))
        m_text.pop_back();
    return TRUE;
}
