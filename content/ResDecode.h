// The lesson store: a resource that packs the sixteen lesson cartoons behind a directory, and the
// extraction of one cartoon into the temporary file "data" on a worker thread.
//
// Arrangement of the lesson data (written by tools/storepack): the cartoons stand one after the
// other; an entry's second value is the offset of its first byte from the start of the resource,
// its third the number of bytes stored (equal to the first, the length), its fourth is reserved
// (0).
#pragma once

#include "platform/base/CString.h"

#include <atomic>
#include <map>
#include <string>

struct LessonStoreEntry {
    DWORD dwLength; // length of the lesson's SWF file
    DWORD dwOffset; // offset of its first byte from the start of the resource
    DWORD dwStored; // bytes stored for it; summed into the store total
    DWORD dwReserved; // 0
};

class CResDecode {
public:
    explicit CResDecode(HWND* phOwner);
    virtual ~CResDecode();
    CResDecode(const CResDecode&) = delete;
    CResDecode& operator=(const CResDecode&) = delete;

    // Checks the store's header and reads its directory. FALSE leaves the directory empty.
    BOOL LoadIndex();
    // "LessonOne" ... "LessonSixteen" for 0 to 15; FALSE (output untouched) for any other index.
    static BOOL LessonIndexToName(int nIndex, CString& strName);

    // Starts writing lesson nIndex into the temporary file; returns its path, or an empty path when
    // nothing was started (m_strFailure says why). Completion is posted to the owner as
    // WM_MOVIE_EXTRACTED. The file is always made anew: whatever held its name (a link, a second
    // name of a file elsewhere) is removed first, never written through. An extraction that does
    // not write every byte leaves no file: its completion carries 0 and no descriptor.
    const CString& Extract(int nIndex);
    // Clears the temporary file's path of what an earlier run left there: a file (or a link, or a
    // pipe) is deleted, never followed; a folder is moved aside as "data.1", "data.2", ... TRUE
    // when the path is free. Only the one running copy of the program may call it.
    BOOL RemoveStaleFile();
    // Removes the folders of this user's runs that are over (killed before they could clear up),
    // never anything of a run still going. Any copy of the program may call it.
    static void RemoveEndedRuns();
    // Stops and joins a running worker, closes the descriptors of completions still queued for the
    // owner (they belong to the extraction it ends), deletes the temporary file, empties the path.
    void Cancel();
    // Takes the completions still queued for `hWnd` out of its queue and closes their descriptors.
    static void DiscardQueuedCompletions(HWND hWnd);
    // TRUE when the folder exists or was created; GetLastError tells why not.
    BOOL EnsureDirectory(const CString& strPath);

    static unsigned ExtractThread(void* pParam);

    UINT m_nResID { 5000 };
    std::atomic<HANDLE> m_hThread { nullptr };
    std::atomic<LONG> m_bStop { 0 };
    HWND* m_phOwner { nullptr };
    DWORD m_dwStoreTotal { 0 };
    std::map<CString, LessonStoreEntry> m_mapIndex;
    CString m_strFilePath;
    CString m_strLessonName;
    // Why the last extraction failed, in words: set by Extract, or by the worker before it posts
    // its completion.
    CString m_strFailure;

    // Bytes written between two looks at the stop flag.
    static constexpr DWORD kPieceSize = 64 * 1024;
    // Names tried for a folder moved aside from the temporary file's path.
    static constexpr int kMaxAsideNames = 100;

private:
    // The temporary file's path in the temporary-files folder, made when missing.
    BOOL _PrepareFilePath(CString& strPath);
    void _JoinWorker();
    unsigned _RunExtraction();
    // The temporary file, made anew and held exclusively; -1 when it cannot be.
    int _CreateFile();
    // TRUE when every byte was written before a stop.
    BOOL _WriteLesson(int fd, const unsigned char* pLesson, DWORD nLength);
    void _Fail(const std::string& strWhy);
};
