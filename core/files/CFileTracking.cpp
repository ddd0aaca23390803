/*
 * Keeps the problem list that derived trackers fill while walking and that callers drain; a mutex
 * guards it because filling and draining may run on different threads.
 */
#include "CFileTracking.h"

#include <utility>

#include "CPassFiles.h"

CFileTracking::~CFileTracking() = default;

std::vector<STrackingProblem> CFileTracking::TakeProblems() {
    std::lock_guard lock(m_problemLock);
    // Swapping in an empty vector hands over everything recorded so far and starts a fresh list,
    // in one locked step.
    return std::exchange(m_problems, {});
}

void CFileTracking::RecordProblem(STrackingProblem problem) {
    std::lock_guard lock(m_problemLock);
    m_problems.push_back(std::move(problem));
}

void CFileTracking::ClearProblems() {
    std::lock_guard lock(m_problemLock);
    m_problems.clear();
}

void CFileTracking::PassOverClash(CPassFiles* filter, CFileAttributes& record,
                                  const std::vector<std::wstring>& others) {
    // The filter compares without letter case: one entry covers every spelling.
    if (filter != nullptr)
        filter->Add(record.GetRelPath(), 1, 2, 0);
    RecordProblem({STrackingProblem::EKind::NAME_CLASH, 0, record.GetAbsPath(), others});
}
