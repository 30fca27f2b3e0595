// Resources linked into the executable, found by (type, id) as the system's code asks for them.
// [X] FindResourceW with "#<id>" names and integer ids; type names compared without case
// [X] LoadResource, LockResource, SizeofResource: read-only bytes that live as long as the process
// [X] test fixtures: resources added, replaced and removed at run time
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#define MAKEINTRESOURCEW(id)                                                                       \
    (reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<std::uintptr_t>(p) >> 16) == 0)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

HMODULE GetModuleHandleW(LPCWSTR module_name);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

namespace platform {

// One resource linked into the program by the build.
struct EmbeddedResource {
    const char* type; // upper-case type name: "PNG", "XML", "RESDB", "BITMAP", "ICON", "STRING"...
    unsigned id;
    const unsigned char* data;
    std::size_t size;
};

class ResourceTable {
public:
    static ResourceTable& the();

    // Called once by the build's generated table, before main().
    void register_embedded(const EmbeddedResource* entries, std::size_t count);
    // Adds or replaces a resource whose bytes the table owns. For tests.
    void add_for_testing(std::wstring type, unsigned id, std::vector<unsigned char> bytes);
    // Hides a resource, embedded or not, until reset_for_testing(). For tests.
    void remove_for_testing(const std::wstring& type, unsigned id);
    // Drops every test resource and shows every embedded one again.
    void reset_for_testing();
    // The same, and frees the test resources' bytes: only for a caller that holds no handle or
    // pointer to them any more (a fuzz entry between two inputs).
    void release_for_testing();

    struct Entry;
    const Entry* find(const std::wstring& type, unsigned id) const;
    static std::span<const unsigned char> bytes_of(const Entry* entry);

private:
    ResourceTable() = default;
};

// The bytes of resource (type, id), or nothing when there is none.
std::optional<std::span<const unsigned char>> resource_bytes(LPCWSTR type, unsigned id);

// Turns a resource name or type argument into (text, id): "#5000" and MAKEINTRESOURCE(5000) give id
// 5000; integer types map to their names ("BITMAP", "ICON", "STRING", ...).
std::optional<unsigned> resource_id_from_name(LPCWSTR name);
std::wstring resource_type_name(LPCWSTR type);

} // namespace platform
