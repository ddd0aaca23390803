/*
 * Implements the due-time evaluator. AddSchedule sorts each string into a flag or a parsed rule
 * and drops the computed due time. SetNextTime arms "A" and recomputes. CheckSchedule compares the
 * clock with m_next, and each time it answers due it clears one flag and recomputes past now.
 * Recompute takes the earliest NextAfter over all rules, pulls it to now while "A" is armed or "S"
 * is pending, and refreshes the fixed-size text that GetNextTime returns.
 */
#include "CScheduler.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "DebugTrace.h"
#include "LocalSeconds.h"
#include "WideFormat.h"
#include "file_time.h"

namespace {

// Taken when the library is loaded, which for the engine is when its process starts.
const std::chrono::steady_clock::time_point g_loaded = std::chrono::steady_clock::now();

// An "S" counts only when added while processAge is below this, that is within 60 seconds of the
// library being loaded.
constexpr std::chrono::seconds kStartWindow{60};

}  // namespace

CScheduler::SClock CScheduler::SystemClock() {
    return SClock{
        [] {
            SYSTEMTIME now{};
            GetLocalTime(&now);
            return now;
        },
        [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::steady_clock::now() - g_loaded);
        },
    };
}

CScheduler::CScheduler() : CScheduler(SystemClock()) {}

CScheduler::CScheduler(SClock clock) : m_clock(std::move(clock)) {}

void CScheduler::Clear() {
    m_rules.clear();
    m_always = false;
    m_alwaysArmed = false;
    m_startPending = false;
    m_next.reset();
    m_computedAt.reset();
    m_nextText[0] = 0;
}

int CScheduler::AddSchedule(const wchar_t* text) {
    const std::wstring_view schedule = text != nullptr ? text : L"";
    // Any added string drops the computed due time, so the next CheckSchedule works it out again
    // even without SetNextTime.
    m_computedAt.reset();
    if (schedule.empty() || schedule == L"N")
        return 0;
    if (schedule == L"A") {
        m_always = true;
        return 0;
    }
    if (schedule == L"S") {
        // m_startAnswered survives Clear, so once "S" has fired it is never armed again for this
        // object.
        if (!m_startAnswered && m_clock.processAge() < kStartWindow)
            m_startPending = true;
        return 0;
    }
    if (auto rule = CScheduleRule::Parse(schedule)) {
        m_rules.push_back(*rule);
        return 0;
    }
    CPutDebugMessage(__FILE__, __LINE__)(L"schedule not understood, never due: [%s]", "ERRO", text);
    return -1;
}

unsigned CScheduler::SetNextTime() {
    m_alwaysArmed = m_always;
    Recompute(Now());
    return m_next ? 1 : 0;
}

int CScheduler::CheckSchedule() {
    const std::int64_t now = Now();
    // Also recomputes when the clock has gone back before the last computation: computed at 10:00
    // with next 11:00, a clock set back to 09:00 then finds 09:30 for a rule that allows it.
    if (!m_computedAt || now < *m_computedAt)
        Recompute(now);
    // One reason is used up per call: an armed "A" first, then a pending "S", then the rule time.
    // The Recompute below moves m_next past now, or keeps it at now while the other flag is still
    // set.
    if (m_alwaysArmed) {
        m_alwaysArmed = false;
    } else if (m_startPending) {
        m_startPending = false;
        m_startAnswered = true;
    } else if (!m_next || now < *m_next) {
        return 0;
    }
    Recompute(now);
    return 1;
}

std::int64_t CScheduler::Now() const {
    return ToLocalSeconds(m_clock.localTime());
}

void CScheduler::Recompute(std::int64_t now) {
    m_next.reset();
    for (const CScheduleRule& rule : m_rules) {
        if (const auto next = rule.NextAfter(now); next && (!m_next || *next < *m_next))
            m_next = next;
    }
    if (m_alwaysArmed || m_startPending)
        m_next = now;
    m_computedAt = now;

    m_nextText[0] = 0;
    if (!m_next)
        return;
    const SYSTEMTIME next = FromLocalSeconds(*m_next);
    std::wstring text;
    if (!FormatWide(text, L"%04d/%02d/%02d %02d:%02d:%02d", next.wYear % 10000, next.wMonth,
                    next.wDay, next.wHour, next.wMinute, next.wSecond))
        return;
    // The formatted time is exactly 19 characters because the year is taken modulo 10000; the
    // clamp keeps room for the terminator.
    const std::size_t length = std::min<std::size_t>(text.size(), std::size(m_nextText) - 1);
    std::copy_n(text.c_str(), length, m_nextText);
    m_nextText[length] = 0;
}
