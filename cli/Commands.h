// The subcommands of the sorvane command, one function each (one source file each), taking the
// arguments after the subcommand's words and returning an EXIT_CODE.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CConsole.h"
#include "ExitCode.h"
#include "ScheduleText.h"
#include "Translate.h"

using Arguments = std::vector<std::wstring>;

int CommandEntryAdd(const Arguments& arguments);
int CommandEntryList(const Arguments& arguments);
int CommandEntryShow(const Arguments& arguments);
int CommandEntrySet(const Arguments& arguments);
int CommandEntryRemove(const Arguments& arguments);
int CommandRun(const Arguments& arguments);
int CommandMirror(const Arguments& arguments);
int CommandStatus(const Arguments& arguments);
// start and stop: the same request with another switch.
int CommandStart(const Arguments& arguments);
int CommandStop(const Arguments& arguments);
// service start|stop|status|register|unregister|password.
int CommandService(const Arguments& arguments);

// A refused command line: the message, where help is, EXIT_USAGE.
inline int Usage(std::wstring_view command, std::wstring_view message) {
    CConsole::UsageError(command, message);
    return EXIT_USAGE;
}

// Any other failure: the message and `code`.
inline int Fail(int code, std::wstring_view message) {
    CConsole::Error(message);
    return code;
}

// The help of a command, EXIT_DONE.
inline int Help(std::wstring_view text) {
    CConsole::Out(text);
    return EXIT_DONE;
}
