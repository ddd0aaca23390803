#include "CListBatch.h"

#include <array>
#include <exception>

#include "CListControl.h"
#include "CSVJournal.h"
#include "ErrorEvent.h"
#include "file_system.h"

namespace {

constexpr auto kInterval = std::chrono::seconds(1);
constexpr std::int64_t kChangesPerBatch = 4096;
// Changes after which the trees start going to disk beside the walk. A sync costs a journal
// commit of its own: for a handful of changes the commit's sync alone is cheaper.
constexpr std::int64_t kChangesBeforeEarlyFlush = 256;

}  // namespace

CListBatch::CListBatch(CListControl* list, std::wstring side1Root, std::wstring side2Root)
    : m_list(list),
      m_side1Root(std::move(side1Root)),
      m_side2Root(std::move(side2Root)),
      m_last(std::chrono::steady_clock::now()) {
    m_open = m_list != nullptr && m_list->Begin() == 0;
}

CListBatch::~CListBatch() {
    Finish();
}

void CListBatch::Checkpoint(bool directoryEnded) {
    if (!m_open)
        return;
    // Only changes make a batch due: a commit costs a sync of both trees, and items that changed
    // nothing add nothing to lose. The clock is read only where a batch may end on time.
    const std::int64_t changes = m_list->CountChanges();
    if (changes >= kChangesBeforeEarlyFlush && !m_earlyFlush.valid())
        StartEarlyFlush();
    if (changes >= kChangesPerBatch ||
        (changes > 0 && directoryEnded && std::chrono::steady_clock::now() - m_last >= kInterval))
        Commit(true);
}

int CListBatch::Finish() {
    if (m_open)
        Commit(false);
    return m_failed ? -1 : 0;
}

void CListBatch::Commit(bool again) {
    m_open = false;
    // A batch that recorded nothing makes nothing durable: it needs no sync before it ends.
    // Unsynced copies must not be remembered: the list forgets the batch instead, and the next
    // run finds the copies equal on both sides and remembers them then.
    if (m_earlyFlush.valid())
        m_earlyFlush.wait();
    m_earlyFlush = {};
    const bool synced = m_list->CountChanges() == 0 || SyncTrees();
    if (!synced || m_list->Commit() != 0) {
        m_list->RollBack();
        m_failed = true;
    }
    m_last = std::chrono::steady_clock::now();
    if (again)
        m_open = m_list->Begin() == 0;
}

void CListBatch::StartEarlyFlush() {
    try {
        // Failures show in the commit's own sync, which decides.
        m_earlyFlush = std::async(std::launch::async,
                                  [roots = std::array<std::wstring, 2>{m_side1Root, m_side2Root}] {
                                      for (const std::wstring& root : roots)
                                          (void)platform::SyncFileSystem(root);
                                  });
    } catch (const std::exception&) {
        // No thread or memory to spare: the commit's own sync does it all.
    }
}

bool CListBatch::SyncTrees() {
    bool synced = true;
    for (const std::wstring& root : {m_side1Root, m_side2Root}) {
        if (DWORD error = platform::SyncFileSystem(root); error != ERROR_SUCCESS) {
            LogErrorEvent(EVENT_LIST_WRITE_FAILED, root.c_str(), CSVJournal::GetMessageW(error));
            synced = false;
        }
    }
    return synced;
}
