// Global memory blocks in a process-wide table, and the IStream that reads and writes one.
#include "platform/gdiplus/GlobalMemory.h"

#include "platform/base/WinError.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// One allocation. data points at no less than one byte from malloc, calloc or realloc, even when
// size is 0. movable decides whether a stream Write may grow it.
struct Block {
    BYTE* data { nullptr };
    SIZE_T size { 0 };
    bool movable { false };
};

// A fixed block's handle is its address; a movable block's handle is a number from a counter
// that never repeats, so a freed movable handle is never mistaken for a live one.
class BlockTable {
public:
    // Created on first use and never destroyed, so a GlobalFree or a stream Release that runs
    // during static destruction still finds the table and its mutex.
    static BlockTable& the()
    {
        static auto* table = new BlockTable();
        return *table;
    }

    std::mutex& mutex() { return m_mutex; }
    std::unordered_map<void*, Block>& blocks() { return m_blocks; }
    // Each call steps the counter by 8 and returns the result as a handle. Callers hold mutex(),
    // because the counter has no lock of its own.
    void* next_movable_handle()
    {
        m_next += 8;
        return reinterpret_cast<void*>(m_next);
    }

private:
    std::mutex m_mutex;
    std::unordered_map<void*, Block> m_blocks;
    // Starting value of the movable-handle counter; the first handle given out is this value plus
    // 8.
    std::uintptr_t m_next { 0x7F0000000000u };
};

// The caller must hold the table mutex. The returned pointer stays valid until that entry is
// erased, because unordered_map does not move its elements.
Block* find_block(HGLOBAL memory)
{
    auto& blocks = BlockTable::the().blocks();
    auto it = blocks.find(memory);
    return it == blocks.end() ? nullptr : &it->second;
}

// Keeps the handle, not a data pointer. Each call looks the block up again under the mutex, so it
// sees a block that another stream has grown, and returns E_FAIL once GlobalFree has removed it.
class MemoryStream final : public IStream {
public:
    MemoryStream(HGLOBAL memory, bool delete_on_release)
        : m_memory(memory)
        , m_delete_on_release(delete_on_release)
    {
    }

    // Answers E_NOINTERFACE for every IID, IUnknown included, after setting *out to null.
    HRESULT QueryInterface(REFIID, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return E_NOINTERFACE;
    }

    ULONG AddRef() override { return ++m_references; }

    // The last Release frees the block if the stream was created with delete_on_release, then
    // deletes the stream. The value returned comes from the decrement itself, not from a second
    // read of m_references.
    ULONG Release() override
    {
        auto const left = --m_references;
        if (left == 0) {
            if (m_delete_on_release)
                GlobalFree(m_memory);
            delete this;
        }
        return left;
    }

    HRESULT Read(void* out, ULONG bytes, ULONG* read) override
    {
        if (read)
            *read = 0;
        if (!out && bytes > 0)
            return E_POINTER;
        std::lock_guard lock(BlockTable::the().mutex());
        auto* block = find_block(m_memory);
        if (!block)
            return E_FAIL;
        // A position past the end, which Seek allows, gives 0 bytes. Example: size 10, position 8,
        // bytes 5 → n 2, position becomes 10, result S_FALSE.
        auto const available = m_position < block->size ? block->size - m_position : 0;
        auto const n = std::min<SIZE_T>(bytes, available);
        if (n > 0)
            std::memcpy(out, block->data + m_position, n);
        m_position += n;
        if (read)
            *read = static_cast<ULONG>(n);
        return n == bytes ? S_OK : S_FALSE;
    }

    HRESULT Write(const void* data, ULONG bytes, ULONG* written) override
    {
        if (written)
            *written = 0;
        if (!data && bytes > 0)
            return E_POINTER;
        std::lock_guard lock(BlockTable::the().mutex());
        auto* block = find_block(m_memory);
        if (!block)
            return E_FAIL;
        // Only a movable block grows. A fixed block refuses the whole write, so nothing is copied
        // and the position stays where it was.
        auto const end = m_position + bytes;
        if (end > block->size) {
            if (!block->movable)
                return E_OUTOFMEMORY;
            auto* grown = static_cast<BYTE*>(std::realloc(block->data, std::max<SIZE_T>(end, 1)));
            if (!grown)
                return E_OUTOFMEMORY;
            // Zeroes from the old end onward, which includes any gap left by seeking past it.
            // Example: size 4, position 10, 2 bytes → realloc to 12, bytes 4..11 zeroed, then
            // bytes 10..11 written.
            std::memset(grown + block->size, 0, end - block->size);
            block->data = grown;
            block->size = end;
        }
        if (bytes > 0)
            std::memcpy(block->data + m_position, data, bytes);
        m_position = end;
        if (written)
            *written = bytes;
        return S_OK;
    }

    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* position) override
    {
        std::int64_t base = 0;
        if (origin == STREAM_SEEK_CUR) {
            base = static_cast<std::int64_t>(m_position);
        } else if (origin == STREAM_SEEK_END) {
            std::lock_guard lock(BlockTable::the().mutex());
            auto* block = find_block(m_memory);
            if (!block)
                return E_FAIL;
            base = static_cast<std::int64_t>(block->size);
        } else if (origin != STREAM_SEEK_SET) {
            return STG_E_INVALIDFUNCTION;
        }
        // Only a negative result is refused, and seeking past the end is allowed. Example: size 6
        // with SEEK_END: move −2 → 4; move −8 → STG_E_INVALIDFUNCTION with the position unchanged.
        if (move < 0 && base + move < 0)
            return STG_E_INVALIDFUNCTION;
        m_position = static_cast<SIZE_T>(base + move);
        if (position)
            *position = m_position;
        return S_OK;
    }

    HRESULT Size(std::uint64_t* size) override
    {
        if (!size)
            return E_POINTER;
        std::lock_guard lock(BlockTable::the().mutex());
        auto* block = find_block(m_memory);
        if (!block)
            return E_FAIL;
        *size = block->size;
        return S_OK;
    }

private:
    ~MemoryStream() override = default;

    HGLOBAL m_memory;
    bool m_delete_on_release;
    SIZE_T m_position { 0 };
    std::atomic<ULONG> m_references { 1 };
};

} // namespace

// Requests above 2^40 bytes fail at once. At least one byte is allocated, so a zero-byte request
// still gets a non-null address while the recorded size stays 0. GMEM_ZEROINIT selects calloc.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (bytes > (SIZE_T { 1 } << 40)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* data
        = static_cast<BYTE*>((flags & GMEM_ZEROINIT) ? std::calloc(std::max<SIZE_T>(bytes, 1), 1)
                                                     : std::malloc(std::max<SIZE_T>(bytes, 1)));
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto& table = BlockTable::the();
    std::lock_guard lock(table.mutex());
    bool const movable = (flags & GMEM_MOVEABLE) != 0;
    // A fixed block's handle is its data address, so GlobalLock on a fixed handle returns the
    // handle itself.
    void* handle = movable ? table.next_movable_handle() : data;
    table.blocks()[handle] = Block { data, bytes, movable };
    return handle;
}

LPVOID GlobalLock(HGLOBAL memory)
{
    std::lock_guard lock(BlockTable::the().mutex());
    auto* block = find_block(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return block->data;
}

// A live handle and an unknown one both return FALSE. Only the last error, ERROR_SUCCESS or
// ERROR_INVALID_HANDLE, tells them apart.
BOOL GlobalUnlock(HGLOBAL memory)
{
    std::lock_guard lock(BlockTable::the().mutex());
    if (!find_block(memory))
        SetLastError(ERROR_INVALID_HANDLE);
    else
        SetLastError(ERROR_SUCCESS);
    // No lock counts are kept: the block is never locked after this call.
    return FALSE;
}

// Frees the data and erases the entry under one lock, so no stream can find a block whose data is
// already gone. An unknown or already freed handle comes back unchanged.
HGLOBAL GlobalFree(HGLOBAL memory)
{
    auto& table = BlockTable::the();
    std::lock_guard lock(table.mutex());
    auto it = table.blocks().find(memory);
    if (it == table.blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    std::free(it->second.data);
    table.blocks().erase(it);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    std::lock_guard lock(BlockTable::the().mutex());
    auto* block = find_block(memory);
    return block ? block->size : 0;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL delete_on_release, IStream** stream)
{
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    if (!memory) {
        memory = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!memory)
            return E_OUTOFMEMORY;
    } else if (GlobalSize(memory) == 0 && !GlobalLock(memory)) {
        return E_INVALIDARG;
    }
    *stream = new MemoryStream(memory, delete_on_release != FALSE);
    return S_OK;
}
