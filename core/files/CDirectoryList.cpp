/*
 * Runs a lazy directory search as a small state machine: Open only builds the pattern (READY, or
 * DONE with the error), the first GetNext opens the search (SEARCHING), and the end or a failure
 * goes through Finish to DONE. Finish closes the search and keeps the code, so later calls repeat
 * it until Open or Close, which returns to NONE.
 */
#include "CDirectoryList.h"

#include "DebugTrace.h"
#include "last_error.h"

CDirectoryList::~CDirectoryList() = default;

int CDirectoryList::Open(const wchar_t* directory) {
    Close();
    int result = m_pattern.SetNameBuff(directory, nullptr, L"*");
    m_state = result == 0 ? State::READY : State::DONE;
    m_result = result == 0 ? ERROR_SUCCESS : static_cast<DWORD>(result);
    return result;
}

WIN32_FIND_DATAW* CDirectoryList::GetNext() {
    if (m_state == State::READY) {
        if (DWORD r = m_search.Open(m_pattern.GetDirPath()); r != ERROR_SUCCESS)
            return Finish(r);
        m_state = State::SEARCHING;
    }
    if (m_state != State::SEARCHING) {
        SetLastError(m_result);
        return nullptr;
    }
    // A change in the skipped count during this one Next call means names too long for the entry
    // were passed over; that is logged and the search goes on.
    std::size_t skipped = m_search.SkippedNames();
    DWORD r = m_search.Next(&m_findData);
    if (m_search.SkippedNames() != skipped)
        CPutDebugMessage(__FILE__, __LINE__)(L"names too long for a find entry passed over in [%s]",
                                             "ERRO", m_pattern.GetDirPath());
    if (r != ERROR_SUCCESS)
        return Finish(r == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : r);
    SetLastError(ERROR_SUCCESS);
    return &m_findData;
}

int CDirectoryList::Close() {
    m_search.Close();
    m_state = State::NONE;
    m_result = ERROR_INVALID_HANDLE;
    return 0;
}

WIN32_FIND_DATAW* CDirectoryList::Finish(DWORD code) {
    m_search.Close();
    m_state = State::DONE;
    m_result = code;
    SetLastError(code);
    return nullptr;
}
