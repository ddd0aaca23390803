// The common start of the commands that act on one stored entry (show, remove, run): the
// command line (no option, one ENTRY operand, --help), the user's settings, and the entry.
#pragma once

#include <optional>
#include <string>

#include "CArgumentParser.h"
#include "CSettingsSession.h"
#include "Commands.h"

// Nothing when the command goes on with `*entry` (which lives as long as `session`); otherwise
// the exit code to end with (help shown, usage error, settings unreadable, entry not found).
// `help` is the help's message id.
std::optional<int> OpenEntryCommand(const Arguments& arguments, const wchar_t* command,
                                    const char* help, CSettingsSession& session, CEntry** entry);
// The same for a command that takes the options `args` knows; `args` holds them afterwards;
// `help` is shown as it is.
std::optional<int> OpenEntryCommand(const Arguments& arguments, const wchar_t* command,
                                    const std::wstring& help, CArgumentParser& args,
                                    CSettingsSession& session, CEntry** entry);
