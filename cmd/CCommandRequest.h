// CCommandRequest: one request of SVCmd: parse the command line, place the request in the
// entry's board row, and wait for the worker's reaction.
// Ownership: holds the row section open while it lives. Threads: one.
//
//   CCommandRequest request;
//   if (!request.Parse(args)) return Usage();
//   if (request.Place() != 0) return CannotReach();
//   return request.Wait(CCommandRequest::kStartBound);
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class CSharedMemory;

class CCommandRequest {
  public:
    enum COMMAND { COMMAND_START, COMMAND_END };
    enum RESULT {
        RESULT_DONE = 0,         // the row reached the awaited status
        RESULT_USAGE = 1,        // bad command line
        RESULT_UNREACHABLE = 2,  // no engine serves the entry
        RESULT_NO_REACTION = 3,  // disabled entry, or no reaction within the bound
    };
    // How long to wait for the worker: it looks at its row about once a second while waiting,
    // and stops a run only after the item in hand (a large file copy finishes first).
    static constexpr std::chrono::seconds kStartBound{60};
    static constexpr std::chrono::seconds kEndBound{600};
    // The longest switch that is taken as one.
    static constexpr std::size_t kMaxSwitch = 1023;

    CCommandRequest();
    ~CCommandRequest();
    CCommandRequest(const CCommandRequest&) = delete;
    CCommandRequest& operator=(const CCommandRequest&) = delete;

    // The two arguments after the program name: a switch ("/" or "-" and START or END in any
    // case) and an object identifier (any case, braces optional). False for anything else.
    bool Parse(const std::vector<std::wstring>& arguments);
    [[nodiscard]] COMMAND Command() const { return m_command; }
    // The row section's name: the identifier in lower case without braces.
    [[nodiscard]] const std::wstring& ObjectId() const { return m_objectId; }

    // Opens the row and sets its entry control: RESULT_DONE or RESULT_UNREACHABLE.
    RESULT Place();
    // Polls the row until the awaited status: RESULT_DONE, or RESULT_NO_REACTION for a disabled
    // entry (START) or when `bound` passes without a reaction.
    RESULT Wait(std::chrono::milliseconds bound);
    // Why Wait gave RESULT_NO_REACTION, for the message.
    [[nodiscard]] bool WasDisabled() const { return m_disabled; }

  private:
    [[nodiscard]] std::wstring StartTime() const;

    COMMAND m_command = COMMAND_START;
    std::wstring m_objectId;
    std::unique_ptr<CSharedMemory> m_row;
    std::wstring m_startTimeBefore;
    bool m_disabled = false;
};
