/*
 * Carries out one SVCmd request in three calls that must come in order. Parse sets the command and
 * the object id. Place opens the shared row named by that id and writes the control byte. Wait
 * polls the same row for the status that answers the request. Place also records the row's start
 * time, so Wait can recognise a run that began and ended between two polls.
 */
#include "CCommandRequest.h"

#include <thread>

#include "CPubEntry.h"
#include "CSharedMemory.h"
#include "text.h"

CCommandRequest::CCommandRequest() = default;

CCommandRequest::~CCommandRequest() = default;

bool CCommandRequest::Parse(const std::vector<std::wstring>& arguments) {
    // More than two arguments, or a switch longer than kMaxSwitch, is refused before any copy;
    // after upper-casing, "/start" and "-End" are both accepted.
    if (arguments.size() != 2 || arguments[0].size() > kMaxSwitch)
        return false;
    std::wstring word = arguments[0];
    for (wchar_t& c : word)
        c = platform::ToUpper(c);
    if (word.empty() || (word[0] != L'-' && word[0] != L'/'))
        return false;
    word.erase(0, 1);
    if (word == L"START")
        m_command = COMMAND_START;
    else if (word == L"END")
        m_command = COMMAND_END;
    else
        return false;

    std::wstring id = arguments[1];
    for (wchar_t& c : id)
        c = static_cast<wchar_t>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
    if (!id.empty() && id.front() == L'{')
        id.erase(0, 1);
    if (!id.empty() && id.back() == L'}')
        id.pop_back();
    m_objectId = id;
    return true;
}

CCommandRequest::RESULT CCommandRequest::Place() {
    m_row =
        std::make_unique<CSharedMemory>(m_objectId.c_str(), static_cast<long>(CPubEntry::kSize));
    if (m_objectId.empty() || m_row->Open() != 0)
        return RESULT_UNREACHABLE;
    const int control =
        m_command == COMMAND_START ? CPubEntry::CONTROL_RUN : CPubEntry::CONTROL_STOP;
    // A lock that cannot be had does not stop the request: the control is a single byte.
    void* locked = m_row->Lock();
    CPubEntry row(m_row->GetAddress());
    // The start time is read before the control is set, under the same lock, so a run caused by
    // this request cannot have changed it yet.
    m_startTimeBefore = StartTime();
    row.SetEntryControl(control);
    if (locked != nullptr)
        m_row->UnLock();
    return RESULT_DONE;
}

std::wstring CCommandRequest::StartTime() const {
    wchar_t text[CPubEntry::kTimeCapacity] = {};
    CPubEntry(m_row->GetAddress()).GetStartTime(text, CPubEntry::kTimeCapacity);
    return text;
}

CCommandRequest::RESULT CCommandRequest::Wait(std::chrono::milliseconds bound) {
    const CPubEntry row(m_row->GetAddress());
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Polls about once a millisecond. The deadline is tested after the status, so a status reached
    // on the last poll still counts as done.
    for (int polls = 0;; ++polls) {
        const int status = row.GetEntryStatus();
        if (m_command == COMMAND_START) {
            if (status == CPubEntry::STATUS_RUNNING || status == CPubEntry::STATUS_REMOVING_HISTORY)
                return RESULT_DONE;
            // A disabled entry ends the wait at once instead of using up the bound, and
            // WasDisabled tells the caller why.
            if (status == CPubEntry::STATUS_DISABLED) {
                m_disabled = true;
                return RESULT_NO_REACTION;
            }
            // A run short enough to begin and end between two polls still leaves its start
            // time. Text fields are read under the lock, so only now and then.
            if (polls % 100 == 99 && row.GetEntryControl() == CPubEntry::CONTROL_NONE) {
                void* locked = m_row->Lock();
                const bool started = StartTime() != m_startTimeBefore;
                if (locked != nullptr)
                    m_row->UnLock();
                if (started)
                    return RESULT_DONE;
            }
        } else if (status == CPubEntry::STATUS_STOPPED_ELSEWHERE ||
                   status == CPubEntry::STATUS_WAITING) {
            // For END either status means the run has stopped; the END path never reports a
            // disabled entry.
            return RESULT_DONE;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return RESULT_NO_REACTION;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
