// Global memory blocks and the in-memory stream over one, as image loading uses them.
// [X] GlobalAlloc (fixed or movable, zero-fill), GlobalLock/Unlock/Free/Size; bad handles refused
// [X] CreateStreamOnHGlobal: a reference-counted IStream reading (and writing) the block
// [ ] GlobalReAlloc, GlobalHandle, lock counts
#pragma once

#include "platform/base/Types.h"
#include "platform/gdiplus/ComBase.h"

#include <cstdint>

using SIZE_T = std::size_t;

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define STREAM_SEEK_SET 0u
#define STREAM_SEEK_CUR 1u
#define STREAM_SEEK_END 2u

// Null when `bytes` cannot be had. A zero-byte block is allowed.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
// Null on success, `memory` itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL memory);
// 0 for a handle that is not a live block.
SIZE_T GlobalSize(HGLOBAL memory);

struct IStream : IUnknown {
    virtual HRESULT Read(void* out, ULONG bytes, ULONG* read) = 0;
    virtual HRESULT Write(const void* data, ULONG bytes, ULONG* written) = 0;
    // `origin` is STREAM_SEEK_*; `position` (may be null) receives the new position.
    virtual HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* position) = 0;
    // Total bytes in the stream.
    virtual HRESULT Size(std::uint64_t* size) = 0;
};
using LPSTREAM = IStream*;

// A stream over `memory` (a new block when null) that frees the block on its last Release when
// `delete_on_release` is TRUE. The stream starts with one reference.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL delete_on_release, IStream** stream);
