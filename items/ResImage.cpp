// Loading a resource picture into a GDI+ image through a stream on a global memory block.
#include "items/ResImage.h"

#include "platform/kernel/Resource.h"

#include <cstring>
#include <new>

CResImage::~CResImage()
{
    release();
}

void CResImage::release()
{
    if (m_pImage) {
        // The image is deleted before the block it decodes from is freed.
        delete m_pImage;
        m_pImage = nullptr;
    }
    if (m_hGlobal) {
        GlobalFree(m_hGlobal);
        m_hGlobal = nullptr;
    }
}

HGLOBAL CResImage::copy_to_locked_block(const void* bytes, DWORD size)
{
    // A fixed block, so the copied bytes stay at the same address after unlocking.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (!block)
        return nullptr;
    void* data = GlobalLock(block);
    if (!data) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(data, bytes, size);
    return block;
}

BOOL CResImage::LoadFromResource(const CString& type, WORD id)
{
    release();

    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type.GetString());
    if (!resource)
        return FALSE;
    const DWORD size = SizeofResource(module, resource);
    if (size == 0)
        return FALSE;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return FALSE;

    HGLOBAL block = copy_to_locked_block(bytes, size);
    if (!block)
        return FALSE;
    IStream* stream = nullptr;
    // FALSE leaves the block alive when the stream goes away; the holder frees it in release().
    if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream)) || !stream) {
        GlobalUnlock(block);
        GlobalFree(block);
        return FALSE;
    }
    auto* image = new (std::nothrow) Gdiplus::Image(stream, FALSE);
    // Only this function's stream reference is dropped; the image was built from the stream.
    stream->Release();
    if (!image) {
        GlobalUnlock(block);
        GlobalFree(block);
        return FALSE;
    }
    // A decoded image with a bad status or zero width counts as a failure, so IsLoaded can only
    // fail afterwards through a later status change.
    if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) {
        delete image;
        GlobalUnlock(block);
        GlobalFree(block);
        return FALSE;
    }
    m_pImage = image;
    m_hGlobal = block;
    // Balances the lock taken in copy_to_locked_block; the block stays allocated and is owned
    // through m_hGlobal.
    GlobalUnlock(block);
    return TRUE;
}

BOOL CResImage::IsLoaded()
{
    if (!m_pImage)
        return FALSE;
    if (m_pImage->GetLastStatus() != Gdiplus::Ok)
        return FALSE;
    return m_pImage->GetWidth() != 0;
}
