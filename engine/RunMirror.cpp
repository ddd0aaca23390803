// The merge of one run: the file list and both trees, in one pass over three sorted sequences.
#include <cstdio>
#include <cwchar>

#include "CDryRun.h"
#include "CFileAttributes.h"
#include "CFileTracking.h"
#include "CListBatch.h"
#include "CListControl.h"
#include "CMirroringEngine.h"
#include "CMirroringPublish.h"
#include "CPassFiles.h"
#include "CPubEntry.h"
#include "CSVJournal.h"
#include "DeleteLimit.h"
#include "ErrorEvent.h"
#include "Translate.h"
#include "file_system.h"
#include "last_error.h"
#include "text.h"

namespace {

// Null-safe match of a setting's text: a missing setting never matches, so !Is(...) holds for it.
bool Is(const wchar_t* value, const wchar_t* expected) {
    return value != nullptr && std::wcscmp(value, expected) == 0;
}

// The message for the thread's last error as it stands at the call, so it must be read before
// anything else changes that error.
const wchar_t* SystemText() {
    return CSVJournal::GetMessageW(GetLastError());
}

// Where a failure inside one case happened, for its event.
struct SCaseFailure {
    // Filled in before each step of a merge case, so the catch can name the case and the step that
    // threw, e.g. "Type 1" with step 2 when m_list->Remove throws.
    const wchar_t* where;
    int step;
};

}  // namespace

// Sees the first record of each sequence. A list empty from the start never refuses; otherwise a
// side that is empty refuses the run, and side 1 is named when both are. Side 1 arrives here empty
// only with copyatempty set.
bool CMirroringEngine::RefuseEmptySide(const CFileAttributes* side1, const CFileAttributes* side2,
                                       const CFileAttributes* listed) {
    if (listed->GetEOF() || (!side1->GetEOF() && !side2->GetEOF()))
        return false;
    ReportEmptySide(
        side1->GetEOF() ? m_runSide1 : m_runSide2,
        N_("ディレクトリに項目が一つもありませんが、ファイルリストには前回のミラーリング"
           "の記録があります。すべてを削除する恐れがあるため、ミラーリングを中止しま"
           "した。"));
    return true;
}

void CMirroringEngine::ReportEmptySide(const std::wstring& directory, const char* detailId) {
    const std::wstring detail = platform::FromUtf8(detailId);
    LogErrorEvent(EVENT_PATH_UNREACHABLE, directory.c_str(), detail.c_str());
    m_log.WriteLog(LOG_LVL_ERROR, L"ERRO (D) Empty Directory Name = [%s] ErrorInfo = [%s]",
                   directory.c_str(), detail.c_str());
}

int CMirroringEngine::Compare(CFileAttributes* side1, CFileAttributes* side2, int inList,
                              CFileAttributes* shown, CFileAttributes* subject,
                              std::wstring& currentDir) {
    // The shown record names the action; the subject is filtered on failure and, when a directory,
    // becomes currentDir, which RunMirror watches for directory changes.
    SetAction(shown->GetRelPath());
    const int result =
        m_operation.FileCompAndCopy(side1, side2, inList, m_list.get(), m_history.get());
    // What failed is passed over for the rest of the run, a directory with its contents.
    if (result != 0)
        m_filter->Add(subject->GetRelPath(), subject->IsDirectory() ? 1 : 0, 2, 0);
    // A directory removed with its tree: the trackers still hold its contents, which are gone.
    for (CFileAttributes* side : {side1, side2}) {
        if (!side->GetEOF() && side->GetAttribute() & FILE_ATTRIBUTE_DIRECTORY &&
            side->IsExists(1) == 0)
            m_filter->Add(side->GetRelPath(), 1, 2, 0);
    }
    // currentDir moves only on directories, so after a file it still holds the last directory
    // compared.
    if (subject->IsDirectory())
        currentDir = subject->GetRelPath();
    return result;
}

CFileAttributes* CMirroringEngine::Counterpart(bool onSide1, CFileAttributes* record,
                                               CFileAttributes& absent) {
    // onSide1 asks the side 1 tracker for the item's counterpart there; false asks side 2's.
    CFileTracking* tracker = onSide1 ? m_side1.get() : m_side2.get();
    if (CFileAttributes* other = tracker->CreateTemporaryName(record->GetRelPath()))
        return other;
    // An archive can name nothing it does not hold: as directory 1 the item is simply absent
    // there, and what only directory 2 has is decided as for any other source.
    const std::wstring path = record->GetRelPath();
    const std::size_t cut = path.rfind(platform::kPathSeparator);
    const std::wstring directory = cut == std::wstring::npos ? L"" : path.substr(0, cut);
    const std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    // The fallback serves only a counterpart on side 1 whose srctype is not "Folder", a missing
    // srctype included. RunMirror's single `absent` record is refilled on each use, so the pointer
    // holds until the next call.
    if (onSide1 && !Is(GetString(L"srctype"), L"Folder") &&
        absent.SetNameBuff(m_runSide1.c_str(), directory.c_str(), name.c_str()) == 0)
        return &absent;
    // Any other failure logs an event and gives null; the caller then ends the run with -1.
    LogErrorEvent(EVENT_OBJECT_CREATE_FAILED, L"dmmy", nullptr);
    return nullptr;
}

int CMirroringEngine::RunMirror() {
    m_stopped = false;
    CFileAttributes* listed = nullptr;
    CFileAttributes* s = nullptr;
    CFileAttributes* t = nullptr;
    try {
        if (m_list->MoveFirst() != 0)
            return -1;
        struct SSide {
            CFileTracking* tracker;
            const wchar_t* user;
            const wchar_t* domain;
            const wchar_t* password;
            const wchar_t* removal;
            const wchar_t* root;
            const wchar_t* where;
        };
        const SSide sides[] = {
            {m_side1.get(), L"srcuser", L"srcdomain", L"srcpass", L"srcremoval", L"src",
             L"CMirroringEngine::RunMirror SrcSetting"},
            {m_side2.get(), L"dstuser", L"dstdomain", L"dstpass", L"dstremoval", L"dst",
             L"CMirroringEngine::RunMirror DstSetting"},
        };
        // Credentials are tried only when a user is set; a side that cannot be opened ends the run
        // with -1, with an event only when its removal setting is "Event".
        for (const SSide& side : sides) {
            const wchar_t* user = GetString(side.user);
            if (user != nullptr && *user != 0 &&
                side.tracker->UserAuth(GetString(side.domain), user, GetString(side.password)) != 0)
                return -1;
            if (side.tracker->MoveFirst() != 0) {
                if (Is(GetString(side.removal), L"Event"))
                    LogErrorEvent(EVENT_PATH_UNREACHABLE, GetString(side.root), SystemText());
                return -1;
            }
        }
        listed = m_list->GetNext();
        s = m_side1->GetNext();
        t = m_side2->GetNext();
        if (listed == nullptr || s == nullptr || t == nullptr)
            return -1;
        // Checked before RefuseEmptySide, so an empty side 1 without copyatempty gets its own
        // message even when the list is empty.
        if (s->GetEOF() && !GetBool(L"copyatempty")) {
            // Nothing was mirrored: the run has not done its job.
            ReportEmptySide(m_runSide1,
                            N_("ディレクトリ1に項目が一つもないため、ミラーリングを中止しました。"
                               "空のディレクトリ1をミラーリングするには、空でもコピーする設定に"
                               "して下さい。"));
            return -1;
        }
        if (RefuseEmptySide(s, t, listed))
            return -1;
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::RunMirror List Matching",
                      SystemText());
        return -1;
    }

    std::wstring currentDir, previousDir;
    CFileAttributes absent;
    // Two-way runs measure removals against the list's remembered items and hand the list to the
    // batch; one-way runs use the items seen on side 2.
    const bool twoWay = Is(GetString(L"direction"), L"Both");
    m_plan.Clear();
    // Removals planned during the merge gather in m_plan and are carried out only by
    // FinishRemovals, after its checks; clearing here drops a plan left by a refused or stopped
    // run.
    m_operation.SetRemovalPlan(&m_plan);
    STally tally;
    CListBatch batch(twoWay ? m_list.get() : nullptr, m_side1Root, m_side2Root);
    try {
        for (;;) {
            // A stop returns 0 with m_stopped set and the planned removals undone; the entry's
            // stop control is reset so the next run does not stop at once.
            if (GetEndFlag() ||
                (m_publish && m_publish->GetEntryControl() == CPubEntry::CONTROL_STOP)) {
                if (m_publish)
                    m_publish->SetEntryControl(CPubEntry::CONTROL_NONE);
                m_stopped = true;
                return 0;
            }
            bool directoryEnded = false;
            // previousDir follows currentDir one directory behind: the first directory is only
            // recorded, and each later change syncs the levels left and marks directoryEnded for
            // the checkpoint.
            if (!currentDir.empty()) {
                if (previousDir.empty()) {
                    previousDir = currentDir;
                } else if (previousDir != currentDir) {
                    if (DiffCheckDirName(previousDir, currentDir) != 0)
                        return 0;
                    previousDir = currentDir;
                    directoryEnded = true;
                }
            }
            batch.Checkpoint(directoryEnded);
            if (listed == nullptr || s == nullptr || t == nullptr)
                return -1;
            // All three at their ends: every level of the last directory is synced, then removals
            // run; a batch that fails to finish makes the result -1 even after the removals
            // succeeded.
            if (listed->GetEOF() && s->GetEOF() && t->GetEOF()) {
                if (!previousDir.empty())
                    DiffCheckDirName(previousDir, L"");
                int result = FinishRemovals(twoWay, tally);
                if (batch.Finish() != 0)
                    result = -1;
                return result;
            }
            const bool listedFile = !listed->GetEOF() && listed->IsDirectory() == 0;

            // The order is antisymmetric, and names equal under it order alike: the list's
            // record is compared with side 2 only when the two sides differ.
            const int st = s->equals(t);
            const int ds = listed->equals(s);
            const int dt = st == 0 ? ds : listed->equals(t);
            // Each case advances exactly the sequences whose record it handled, so every record is
            // handled once.
            SCaseFailure failure{L"", 1};
            try {
                // The list record sorts before both sides' items, so it is on neither side any
                // more and is dropped from the list.
                if (ds < 0 && dt < 0) {
                    failure = {L"CMirroringEngine::RunMirror Type 1", 1};
                    SetAction(listed->GetRelPath());
                    failure.step = 2;
                    m_list->Remove(*listed);
                    tally.ListedFiles += listedFile ? 1 : 0;
                    failure.step = 3;
                    listed = m_list->GetNext();
                } else if (st == 0 && ds == 0) {
                    failure = {L"CMirroringEngine::RunMirror Type 2", 2};
                    Compare(s, t, 1, t, s, currentDir);
                    tally.Count(listedFile, true, true);
                    ++tally.Side2Items;
                    failure.step = 3;
                    listed = m_list->GetNext();
                    s = m_side1->GetNext();
                    t = m_side2->GetNext();
                } else if (st == 0) {
                    failure = {L"CMirroringEngine::RunMirror Type 3", 2};
                    Compare(s, t, 0, s, s, currentDir);
                    ++tally.Side2Items;
                    failure.step = 3;
                    s = m_side1->GetNext();
                    t = m_side2->GetNext();
                } else if (ds > 0 && st < 0) {
                    failure = {L"CMirroringEngine::RunMirror Type 4", 2};
                    CFileAttributes* other = Counterpart(false, s, absent);
                    if (other == nullptr)
                        return -1;
                    Compare(s, other, 0, s, s, currentDir);
                    failure.step = 3;
                    s = m_side1->GetNext();
                } else if (dt > 0 && st > 0) {
                    failure = {L"CMirroringEngine::RunMirror Type 5", 2};
                    CFileAttributes* other = Counterpart(true, t, absent);
                    if (other == nullptr)
                        return -1;
                    Compare(other, t, 0, t, t, currentDir);
                    ++tally.Side2Items;
                    failure.step = 3;
                    t = m_side2->GetNext();
                } else if (ds == 0 && st < 0) {
                    failure = {L"CMirroringEngine::RunMirror Type 6", 2};
                    CFileAttributes* other = Counterpart(false, s, absent);
                    if (other == nullptr)
                        return -1;
                    Compare(s, other, 1, s, s, currentDir);
                    tally.Count(listedFile, true, false);
                    failure.step = 3;
                    s = m_side1->GetNext();
                    listed = m_list->GetNext();
                } else if (dt == 0 && st > 0) {
                    failure = {L"CMirroringEngine::RunMirror Type 7", 2};
                    CFileAttributes* other = Counterpart(true, t, absent);
                    if (other == nullptr)
                        return -1;
                    Compare(other, t, 1, t, t, currentDir);
                    tally.Count(listedFile, false, true);
                    ++tally.Side2Items;
                    failure.step = 3;
                    t = m_side2->GetNext();
                    listed = m_list->GetNext();
                } else {
                    // The three orders admit no other case; a source out of order would loop.
                    LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::RunMirror Main Loop",
                                  platform::FromUtf8(N_("順序が不正です")).c_str());
                    return -1;
                }
            } catch (...) {
                wchar_t detail[600];
                std::swprintf(detail, 600, L"%ls Step [%d]", SystemText(), failure.step);
                LogErrorEvent(EVENT_OPERATION_FAILED, failure.where, detail);
                return -1;
            }
            Pause();
        }
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::RunMirror Main Loop",
                      SystemText());
        return -1;
    }
}

int CMirroringEngine::FinishRemovals(bool twoWay, const STally& tally) {
    // An empty plan needs none of the checks below.
    if (m_plan.GetRemovals().empty())
        return 0;
    // A side that holds none of the files the list remembers stands in for a tree that is not
    // there (a fresh mount point, a tree of empty directories): it drives no removal.
    if (twoWay && tally.ListedFiles > 0) {
        for (int side : {1, 2}) {
            const std::int64_t present = side == 1 ? tally.Side1Present : tally.Side2Present;
            if (present == 0 && m_plan.HasSide(3 - side)) {
                ReportEmptySide(side == 1 ? m_runSide1 : m_runSide2,
                                N_("ディレクトリに前回のミラーリングで記録したファイルが一つも"
                                   "ありません。すべてを削除する恐れがあるため、削除を行いません"
                                   "でした。"));
                ReportRefusedRemovals(L"absent-side");
                return -1;
            }
        }
    }
    // A missing or unparsable maxdelete falls back to the default-constructed limit.
    SDeleteLimit limit;
    const wchar_t* text = GetString(L"maxdelete");
    if (!ParseDeleteLimit(text != nullptr ? text : L"", &limit))
        limit = SDeleteLimit{};
    // The list's remembered items in two-way runs, the items seen on side 2 otherwise; a negative
    // count ends with -1 and removes nothing.
    const std::int64_t base = twoWay ? m_list->CountRemembered() : tally.Side2Items;
    if (base < 0)
        return -1;
    if (limit.Exceeded(m_plan.GetItems(), base, twoWay)) {
        // The sentence first, the figures after it: a console in another language translates the
        // sentence alone.
        wchar_t figures[64];
        std::swprintf(figures, 64, L": %lld / %lld", static_cast<long long>(m_plan.GetItems()),
                      static_cast<long long>(base));
        const std::wstring detail =
            platform::FromUtf8(N_("削除する項目が多すぎるため、削除を行いませんでした（削除する"
                                  "項目の数 / 比較した項目の数）")) +
            figures;
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::RunMirror Deletion Limit",
                      detail.c_str());
        m_log.WriteLog(LOG_LVL_ERROR,
                       L"ERRO (D) Deletion Limit Name = [%s] Planned = [%lld] Compared = [%lld]",
                       m_runSide2.c_str(), static_cast<long long>(m_plan.GetItems()),
                       static_cast<long long>(base));
        ReportRefusedRemovals(L"deletion-limit");
        return -1;
    }
    // Removals run in plan order; the end flag stops them between items, and the plan is cleared
    // either way.
    for (const SPlannedRemoval& removal : m_plan.GetRemovals()) {
        if (GetEndFlag())
            break;
        SetAction(removal.RelPath.c_str());
        m_operation.RemovePlanned(removal, m_list.get());
    }
    m_plan.Clear();
    return 0;
}

void CMirroringEngine::ReportRefusedRemovals(const wchar_t* reason) {
    // Reported only in a dry run, each as a skip marked D for a directory or F for a file, with
    // its full path and the reason.
    if (m_dryRun == nullptr)
        return;
    for (const SPlannedRemoval& removal : m_plan.GetRemovals())
        m_dryRun->Report({EDryRunAction::SKIP, removal.Kind == EItemKind::DIRECTORY ? L'D' : L'F',
                          removal.Root + removal.RelPath, reason});
}

// Syncs, deepest first, each directory level of `previous` below the deepest directory it shares
// with `current`; an empty `current` shares none, so every level is synced.
int CMirroringEngine::DiffCheckDirName(const std::wstring& previous, const std::wstring& current) {
    try {
        constexpr wchar_t kSeparator = platform::kPathSeparator;
        std::size_t common = 0;
        // common stops at the last position where both paths end a component with equal text
        // before it, so for a path of levels a, bc against a, b only a is shared.
        if (!current.empty()) {
            std::size_t i = 0;
            for (;; ++i) {
                const bool endPrev = i == previous.size();
                const bool endCur = i == current.size();
                const bool boundaryPrev = endPrev || previous[i] == kSeparator;
                const bool boundaryCur = endCur || current[i] == kSeparator;
                if (boundaryPrev && boundaryCur)
                    common = i;
                if (endPrev || endCur || previous[i] != current[i])
                    break;
            }
        }
        const std::wstring base = previous.substr(0, common);
        const std::wstring rest = previous.substr(common);
        // Visits the end of rest and each separator inside it, never position 0: previous a, b, c
        // against current a, d syncs a/b/c then a/b; entering a subdirectory leaves rest empty.
        for (std::size_t i = rest.size(); i >= 1; --i) {
            if (i != rest.size() && rest[i] != kSeparator)
                continue;
            std::wstring path = base + rest.substr(0, i);
            if (!path.empty() && path.front() == kSeparator)
                path.erase(0, 1);
            if (path.empty())
                continue;
            CFileAttributes* d1 = m_side1->CreateTemporaryName(path.c_str());
            if (d1 == nullptr)
                continue;
            CFileAttributes* d2 = m_side2->CreateTemporaryName(path.c_str());
            if (d2 == nullptr)
                continue;
            m_operation.DirSync(d1, d2);
        }
        return 0;
    } catch (...) {
        LogErrorEvent(EVENT_OPERATION_FAILED, L"CMirroringEngine::DiffCheckDirName", SystemText());
        return -1;
    }
}
