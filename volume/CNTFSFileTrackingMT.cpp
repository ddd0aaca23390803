#include "CNTFSFileTrackingMT.h"

#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "CDirInfo.h"
#include "CPassFiles.h"
#include "CSVJournal.h"
#include "CW2000.h"
#include "ErrorEvent.h"
#include "file_system.h"
#include "last_error.h"

namespace {

constexpr int kPriorityAboveNormal = 1;
constexpr std::chrono::milliseconds kPollPause(1);

}  // namespace

CNTFSFileTrackingMT::CNTFSFileTrackingMT(CPassFiles* filter, BYTE report, int noSubdirectories,
                                         int capacity)
    : m_filter(filter), m_report(report), m_noSubdirectories(noSubdirectories), m_queue(capacity) {}

CNTFSFileTrackingMT::~CNTFSFileTrackingMT() {
    // The reader uses this object's members: it must be gone before they are.
    Close();
    End();
}

long CNTFSFileTrackingMT::MoveFirst() {
    // A walk still going (or a reader still ending) must be gone before the queue is reset,
    // or its last items would open the new sequence.
    Close();
    End();
    SetEndFlag(0);
    m_queue.Reset();
    ClearProblems();
    if (Start() != 0)
        return -1;
    // Raising a priority may be refused; the walk then runs at the normal one.
    (void)SetPriority(kPriorityAboveNormal);
    return StartTriggerProc() != 0 ? 0 : -1;
}

CFileAttributes* CNTFSFileTrackingMT::GetNext() {
    if (GetEndFlag() != 0)
        return &m_current;
    for (;;) {
        Item item = GetItem();
        switch (item.Kind) {
            case QUEUE_ITEM_FAILED:
                return nullptr;
            case QUEUE_ITEM_RECORD:
            case QUEUE_ITEM_RECORD2:
                m_current = item.Record;
                if (m_current.GetEOF() || !IsPassed(m_current))
                    return &m_current;
                break;
            default:
                if (GetEndFlag() != 0)
                    return &m_current;
                break;
        }
    }
}

long CNTFSFileTrackingMT::Close() {
    SetEndFlag(1);
    m_queue.Close();
    return 0;
}

int CNTFSFileTrackingMT::SetPath(const std::wstring& root) {
    if (IsNetworkPath(root)) {
        SetAuthPath(root);
    } else if (CW2000::FileExists(root.c_str()) > 0) {
        m_reachable = 1;
    } else {
        if (m_reachable == 1 && m_report != 0)
            LogErrorEvent(EVENT_PATH_UNREACHABLE, root.c_str(),
                          CSVJournal::GetMessageW(GetLastError()));
        m_reachable = 0;
    }
    std::lock_guard lock(m_rootLock);
    m_root = root;
    return m_reachable;
}

int CNTFSFileTrackingMT::UserAuth(const wchar_t* domain, const wchar_t* user,
                                  const wchar_t* password) {
    return CNTFSUserAuth::UserAuth(domain, user, password);
}

CFileAttributes* CNTFSFileTrackingMT::CreateTemporaryName(const wchar_t* name) {
    std::wstring root;
    {
        std::lock_guard lock(m_rootLock);
        root = m_root;
    }
    m_temporary = CNTFSFileAttributes(root.c_str(), name);
    return m_temporary.GetEOF() ? nullptr : &m_temporary;
}

void CNTFSFileTrackingMT::run() {
    while (GetEndFlag() == 0) {
        if (WaitTrigger() == 0)
            break;
        std::wstring root;
        {
            std::lock_guard lock(m_rootLock);
            root = m_root;
        }
        int result = 1;
        try {
            result = Walk(root);
        } catch (const std::exception&) {
            // Without an item the consumer would wait for ever.
            LogErrorEvent(EVENT_OPERATION_FAILED, L"CNTFSFileTrackingMT::run",
                          CSVJournal::GetMessageW(ERROR_NOT_ENOUGH_MEMORY));
            PushFailure(root);
        }
        if (result == 0)
            m_queue.Push(m_endItem);
        m_queue.Flush();
    }
}

int CNTFSFileTrackingMT::Walk(const std::wstring& root) {
    // An explicit stack: a deep tree must not exhaust the reader's stack.
    std::vector<std::unique_ptr<CDirInfo>> stack;
    stack.push_back(std::make_unique<CDirInfo>());
    if (Enter(root, *stack.back()) != 0)
        return 1;
    while (!stack.empty()) {
        if (GetEndFlag() != 0)
            return 1;
        CDirInfo& directory = *stack.back();
        const WIN32_FIND_DATAW* entry = directory.Next();
        if (entry == nullptr) {
            stack.pop_back();
            continue;
        }
        Item item(QUEUE_ITEM_RECORD,
                  CNTFSFileAttributes(root.c_str(), directory.GetRelDir().c_str(), entry));
        // Before the record is queued, so that the merge already passes it over.
        if (entry->dwReserved1 & CListSort2::kNameClash)
            PassOverClash(m_filter, item.Record, directory.GetClashNames());
        std::unique_ptr<CDirInfo> child;
        if (item.Record.IsDirectory() != 0 && !IsPassed(item.Record)) {
            std::wstring relDir = item.Record.GetRelPath();
            relDir.push_back(platform::kPathSeparator);
            child = std::make_unique<CDirInfo>(std::move(relDir));
            // Listed before its record is queued: a directory that cannot be read is then
            // already excluded when GetNext takes its record, so it is never delivered.
            if (Enter(root, *child) != 0)
                return 1;
        }
        m_queue.Push(std::move(item));
        if (child)
            stack.push_back(std::move(child));
    }
    return 0;
}

int CNTFSFileTrackingMT::Enter(const std::wstring& root, CDirInfo& dir) {
    m_queue.Flush();
    DWORD code = dir.List(root, m_noSubdirectories, this);
    if (code == CDirInfo::kStopped)
        return 1;
    if (code == ERROR_SUCCESS) {
        m_reported = 0;
        return 0;
    }
    // The directory and everything below it stay out of this run, on both sides; the run
    // counts and logs it, and never takes it for empty.
    if (m_filter != nullptr)
        m_filter->Add(dir.GetRelPath().c_str(), 1, 2, 0);
    // A subdirectory removed during the walk is a change the next run sees, not a fault.
    const bool vanished = code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND;
    if (!vanished || dir.GetRelDir().empty()) {
        std::wstring path = dir.GetDirPath(root);
        if (path.size() > 1)
            CW2000::DelBackslash(path);
        RecordProblem({STrackingProblem::EKind::UNREADABLE_DIRECTORY, code, std::move(path), {}});
    }
    if (dir.GetRelDir().empty() && m_report != 0) {
        if (m_reported == 0) {
            LogErrorEvent(EVENT_PATH_UNREACHABLE, dir.GetDirPath(root).c_str(),
                          CSVJournal::GetMessageW(code));
            m_reported = 1;
        }
        // Through the queue, not a flag the consumer reads: a later walk that reads the root
        // again must not be failed by this one.
        PushFailure(root);
        return 1;
    }
    if (CW2000::FileExists(root.c_str()) <= 0) {
        PushFailure(root);
        return 1;
    }
    return 0;  // on with whatever was listed
}

void CNTFSFileTrackingMT::PushFailure(const std::wstring& root) {
    Item failure;
    failure.Kind = QUEUE_ITEM_FAILED;
    failure.Record.SetNameBuff(root.c_str(), L"", L"");
    m_queue.Push(failure);
    m_queue.Flush();
}

CNTFSFileTrackingMT::Item CNTFSFileTrackingMT::GetItem() {
    while (GetEndFlag() == 0) {
        Item item = m_queue.Pop();
        if (item.Kind != QUEUE_ITEM_NONE)
            return item;
        std::this_thread::sleep_for(kPollPause);
    }
    return Item();
}

bool CNTFSFileTrackingMT::IsPassed(CNTFSFileAttributes& record) {
    return m_filter != nullptr && m_filter->IsPass(&record) != 0;
}
