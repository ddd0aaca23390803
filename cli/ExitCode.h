// The exit codes of the sorvane command. They agree with SVCmd's where both have the case, so a
// script that runs either reads them the same way.
#pragma once

#include "CCommandRequest.h"

enum EXIT_CODE {
    EXIT_DONE = 0,           // success
    EXIT_USAGE = 1,          // unknown subcommand or option, missing or refused value
    EXIT_UNREACHABLE = 2,    // no engine serves the entry (start, stop)
    EXIT_FAILED = 3,         // the run failed or was refused; start/stop saw no reaction
    EXIT_NOT_FOUND = 4,      // no entry, or several, answer to the name given
    EXIT_SETTINGS = 5,       // the settings cannot be read or written
    EXIT_INTERRUPTED = 130,  // the run was stopped: Ctrl-C, SIGTERM or a stop request
};

static_assert(static_cast<int>(EXIT_USAGE) == CCommandRequest::RESULT_USAGE);
static_assert(static_cast<int>(EXIT_UNREACHABLE) == CCommandRequest::RESULT_UNREACHABLE);
static_assert(static_cast<int>(EXIT_FAILED) == CCommandRequest::RESULT_NO_REACTION);
