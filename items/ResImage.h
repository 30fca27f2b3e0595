// Holder of one picture loaded from the program's resources ("PNG", "JPG", "GIF" with a numeric
// id): the GDI+ image and the memory block it was decoded from.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/gdiplus/GdiPlus.h"

// Items and windows embed one holder per picture and draw `m_pImage` with GDI+. The holder owns
// the image and its block; drawers never free them. User-interface thread only.
struct CResImage {
    CResImage() = default;
    // Releases the image, then its block.
    ~CResImage();
    CResImage(const CResImage&) = delete;
    CResImage& operator=(const CResImage&) = delete;

    // Empties the holder, then loads resource (type, id) of the program. TRUE when an image is
    // now held; any failure (missing or empty resource, memory, stream, undecodable bytes, width
    // 0) returns FALSE and leaves the holder empty.
    BOOL LoadFromResource(const CString& type, WORD id);
    // TRUE when an image is held, its last status is Ok (reading it resets it) and its width is
    // not 0.
    BOOL IsLoaded();
    // Deletes the image, then frees the block: the holder is empty. Owners that outlive GDI+ call
    // it while GDI+ still runs.
    void release();

    Gdiplus::Image* m_pImage { nullptr }; // the loaded image, or null
    HGLOBAL m_hGlobal { nullptr }; // the fixed block the image reads from, or null

private:
    // A fixed block holding a copy of `bytes`, locked; null on failure.
    static HGLOBAL copy_to_locked_block(const void* bytes, DWORD size);
};
