// The process's console: whether a standard stream is a terminal, and how wide that terminal is.
// A program draws live progress only on a terminal and writes plain lines everywhere else.
//
//   if (platform::IsTerminal(platform::ConsoleStream::Error))
//       DrawProgress(platform::TerminalColumns(platform::ConsoleStream::Error));
#pragma once

#include <string>

namespace platform {

enum class ConsoleStream { Output, Error };

[[nodiscard]] bool IsTerminal(ConsoleStream stream);
// Columns of the terminal behind `stream`; 0 when it is no terminal or its width is unknown.
[[nodiscard]] int TerminalColumns(ConsoleStream stream);
// Whether standard input is a terminal.
[[nodiscard]] bool IsInputTerminal();
// Reads one line from standard input into `line`, without its line break; on a terminal the
// typed characters are not shown (a secret). False at the end of input or on a read error.
[[nodiscard]] bool ReadHiddenLine(std::string& line);

}  // namespace platform
