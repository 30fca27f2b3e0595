#include "content/ResDecode.h"

#include "content/Messages.h"
#include "platform/base/WinError.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Resource.h"
#include "platform/kernel/Thread.h"
#include "platform/win/WinUser.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kHeaderSize = 24;
constexpr DWORD kEntrySize = 536;
constexpr DWORD kEntryCount = 16;
constexpr DWORD kDirectorySize = 4 + kEntryCount * kEntrySize; // 8,580
constexpr DWORD kNameUnits = 260;

DWORD ReadU32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

const wchar_t* const kLessonNames[] = { L"LessonOne", L"LessonTwo", L"LessonThree", L"LessonFour",
    L"LessonFive", L"LessonSix", L"LessonSeven", L"LessonEight", L"LessonNine", L"LessonTen",
    L"LessonEleven", L"LessonTwelve", L"LessonThirteen", L"LessonFourteen", L"LessonFifteen",
    L"LessonSixteen" };

// The store resource's bytes, or null.
const unsigned char* LockStore(UINT nResID, DWORD& nSize)
{
    CString strName;
    strName.Format(L"#%u", nResID);
    HRSRC hRes = FindResourceW(nullptr, strName, L"RESDB");
    if (!hRes)
        return nullptr;
    HGLOBAL hData = LoadResource(nullptr, hRes);
    if (!hData)
        return nullptr;
    nSize = SizeofResource(nullptr, hRes);
    return static_cast<const unsigned char*>(LockResource(hData));
}

} // namespace

CResDecode::CResDecode(HWND* phOwner)
    : m_phOwner(phOwner)
{
}

CResDecode::~CResDecode()
{
    // A worker still running uses this object's fields: stop it and wait before they go.
    m_bStop = 1;
    _JoinWorker();
}

BOOL CResDecode::LoadIndex()
{
    m_mapIndex.clear();
    m_dwStoreTotal = 0;

    DWORD nSize = 0;
    const unsigned char* pStore = LockStore(m_nResID, nSize);
    if (!pStore || nSize < kHeaderSize + kDirectorySize)
        return FALSE;

    static const char16_t kMagic[10] = u"DB_SWFRES";
    unsigned char magic[20];
    for (int i = 0; i < 10; ++i) {
        magic[2 * i] = static_cast<unsigned char>(kMagic[i] & 0xFF);
        magic[2 * i + 1] = static_cast<unsigned char>(kMagic[i] >> 8);
    }
    if (std::memcmp(pStore, magic, sizeof magic) != 0)
        return FALSE;
    DWORD nDirectory = ReadU32(pStore + 20);
    if (nDirectory != nSize - kDirectorySize)
        return FALSE;
    if (ReadU32(pStore + nDirectory) != kEntryCount)
        return FALSE;

    std::map<CString, LessonStoreEntry> mapIndex;
    DWORD dwTotal = 0;
    for (DWORD i = 0; i < kEntryCount; ++i) {
        const unsigned char* pEntry = pStore + nDirectory + 4 + i * kEntrySize;
        CString strName = CString::from_utf16le(pEntry, kNameUnits);
        LessonStoreEntry entry { ReadU32(pEntry + 520), ReadU32(pEntry + 524),
            ReadU32(pEntry + 528), ReadU32(pEntry + 532) };
        mapIndex[strName] = entry;
        dwTotal += entry.dwStored;
    }
    m_mapIndex = std::move(mapIndex);
    m_dwStoreTotal = dwTotal;
    return TRUE;
}

BOOL CResDecode::LessonIndexToName(int nIndex, CString& strName)
{
    if (static_cast<unsigned>(nIndex) > 15u)
        return FALSE;
    strName = kLessonNames[nIndex];
    return TRUE;
}

const CString& CResDecode::Extract(int nIndex)
{
    m_strFilePath.Empty();
    m_strFailure.Empty();
    if (!LessonIndexToName(nIndex, m_strLessonName)) {
        _Fail("no lesson has the index " + std::to_string(nIndex));
        return m_strFilePath;
    }
    if (m_mapIndex.find(m_strLessonName) == m_mapIndex.end()) {
        _Fail(m_strLessonName.to_utf8() + " is not in the lesson store");
        return m_strFilePath;
    }

    CString strPath;
    if (!_PrepareFilePath(strPath))
        return m_strFilePath;
    m_strFilePath = strPath;
    m_bStop = 0;

    std::uintptr_t hThread
        = _beginthreadex(nullptr, 0, &CResDecode::ExtractThread, this, 0, nullptr);
    if (!hThread) {
        // Nothing will post a completion: report the failure to the caller by an empty path.
        _Fail("the worker thread cannot start");
        m_strFilePath.Empty();
        return m_strFilePath;
    }
    m_hThread = reinterpret_cast<HANDLE>(hThread);
    return m_strFilePath;
}

BOOL CResDecode::_PrepareFilePath(CString& strPath)
{
    WCHAR szTemp[MAX_PATH] = {};
    DWORD nTemp = GetTempPathW(MAX_PATH, szTemp);
    // A folder that does not fit the buffer is a failure, not an empty name.
    if (nTemp >= MAX_PATH) {
        _Fail("the temporary folder's path is too long");
        return FALSE;
    }
    CString strFolder = nTemp == 0 ? CString(L"C:") : CString(szTemp);

    if (!EnsureDirectory(strFolder) && GetLastError() != ERROR_ALREADY_EXISTS) {
        _Fail(nTemp == 0 ? std::string("no private folder can be had for the lesson file")
                         : "cannot make the folder " + strFolder.to_utf8());
        return FALSE;
    }
    strFolder.TrimRight(L'/');
    strPath.Format(L"%s/%s", strFolder.GetString(), L"data");
    return TRUE;
}

void CResDecode::RemoveEndedRuns()
{
    platform::remove_folders_of_ended_runs();
}

BOOL CResDecode::RemoveStaleFile()
{
    CString strPath;
    if (!_PrepareFilePath(strPath))
        return FALSE;
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW(strPath, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return TRUE;
    FindClose(hFind);
    // A file, a link or a pipe: deleting removes the name only, never what a link points to.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return DeleteFileW(strPath);
    // A folder may hold something of the user's: it is moved aside, not deleted.
    for (int i = 1; i <= kMaxAsideNames; ++i) {
        CString strAside;
        strAside.Format(L"%s.%d", strPath.GetString(), i);
        if (MoveFileW(strPath, strAside))
            return TRUE;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return FALSE;
    }
    return FALSE;
}

void CResDecode::Cancel()
{
    m_bStop = 1;
    _JoinWorker();
    // The worker has posted its completion by now; while it waits in the queue its descriptor
    // holds the file, so close it here and the file can go.
    if (m_phOwner)
        DiscardQueuedCompletions(*m_phOwner);
    DeleteFileW(m_strFilePath);
    m_strFilePath.Empty();
}

void CResDecode::DiscardQueuedCompletions(HWND hWnd)
{
    MSG msg;
    while (hWnd && PeekMessageW(&msg, hWnd, WM_MOVIE_EXTRACTED, WM_MOVIE_EXTRACTED, PM_REMOVE)) {
        const int fd = static_cast<int>(msg.lParam);
        if (fd != -1)
            _close(fd);
    }
}

void CResDecode::_JoinWorker()
{
    // Whoever takes the handle out of the field ends its life: here, wait and close it.
    HANDLE hThread = m_hThread.exchange(nullptr);
    if (!hThread)
        return;
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
}

BOOL CResDecode::EnsureDirectory(const CString& strPath)
{
    if (strPath.GetLength() < 3)
        return FALSE;
    if (strPath[strPath.GetLength() - 1] == L':')
        return TRUE;

    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW(strPath, &data);
    if (hFind != INVALID_HANDLE_VALUE) {
        FindClose(hFind);
        return TRUE;
    }

    int nSlash = strPath.ReverseFind(L'/');
    CString strParent = nSlash < 0 ? CString() : strPath.Left(nSlash);
    hFind = FindFirstFileW(strParent, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        EnsureDirectory(strParent);
    else
        FindClose(hFind);

    return CreateDirectoryW(strPath, nullptr);
}

unsigned CResDecode::ExtractThread(void* pParam)
{
    auto* pThis = static_cast<CResDecode*>(pParam);
    return pThis->_RunExtraction();
}

unsigned CResDecode::_RunExtraction()
{
    DWORD nSize = 0;
    const unsigned char* pStore = LockStore(m_nResID, nSize);
    auto it = m_mapIndex.find(m_strLessonName);
    if (!pStore || it == m_mapIndex.end())
        return 0;

    const LessonStoreEntry& entry = it->second;
    // The lesson's bytes must lie inside the data area, between the header and the directory.
    const std::uint64_t nDataEnd
        = nSize >= kHeaderSize + kDirectorySize ? nSize - kDirectorySize : 0;
    const bool bInside = entry.dwOffset >= kHeaderSize && entry.dwStored == entry.dwLength
        && static_cast<std::uint64_t>(entry.dwOffset) + entry.dwLength <= nDataEnd;

    int fd = _CreateFile();
    WPARAM nResult = 0;
    if (fd != -1 && !bInside)
        _Fail("the lesson's bytes lie outside the store's data area");
    if (fd != -1 && bInside && _WriteLesson(fd, pStore + entry.dwOffset, entry.dwLength))
        nResult = 1;
    if (fd != -1 && !nResult) {
        // Whatever was written is not the lesson: nothing of it stays.
        _close(fd);
        fd = -1;
        DeleteFileW(m_strFilePath);
    }

    HWND hOwner = m_phOwner ? *m_phOwner : nullptr;
    if (hOwner && IsWindow(hOwner)) {
        PostMessageW(hOwner, WM_MOVIE_EXTRACTED, nResult, static_cast<LPARAM>(fd));
    } else if (fd != -1) {
        // Nobody will receive the descriptor: close it here.
        _close(fd);
    }

    HANDLE hThread = m_hThread.exchange(nullptr);
    if (hThread)
        CloseHandle(hThread);
    return 0;
}

int CResDecode::_CreateFile()
{
    // What the path holds goes first (a link or a second name of a file elsewhere is removed, not
    // followed), then the file is made anew: nothing but a new file of ours is ever written.
    DeleteFileW(m_strFilePath);
    int fd = -1;
    const errno_t err = _wsopen_s(&fd, m_strFilePath,
        _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYRW, _S_IREAD | _S_IWRITE);
    if (err != 0 || fd == -1) {
        _Fail("cannot create " + m_strFilePath.to_utf8() + ": " + std::strerror(err));
        return -1;
    }
    return fd;
}

BOOL CResDecode::_WriteLesson(int fd, const unsigned char* pLesson, DWORD nLength)
{
    DWORD nDone = 0;
    while (nDone < nLength) {
        if (m_bStop.load()) {
            _Fail("stopped");
            return FALSE;
        }
        const DWORD nPiece = nLength - nDone < kPieceSize ? nLength - nDone : kPieceSize;
        errno = 0;
        const int nWritten = _write(fd, pLesson + nDone, nPiece);
        if (nWritten != static_cast<int>(nPiece)) {
            const int error = errno;
            _Fail("writing " + m_strFilePath.to_utf8() + " failed: "
                + (error ? std::string(std::strerror(error)) : "only part of a piece was written"));
            return FALSE;
        }
        nDone += nPiece;
    }
    return TRUE;
}

void CResDecode::_Fail(const std::string& strWhy)
{
    m_strFailure = CString::from_utf8(strWhy);
}
