/*
 * Answers terminal questions with isatty and TIOCGWINSZ on the standard descriptors, and reads a
 * secret line with echo off, restoring the saved terminal settings afterwards.
 */
#include "console.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Any stream other than Output maps to standard error.
int Descriptor(ConsoleStream stream) {
    return stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

bool IsTerminal(ConsoleStream stream) {
    return isatty(Descriptor(stream)) == 1;
}

int TerminalColumns(ConsoleStream stream) {
    winsize size{};
    if (!IsTerminal(stream) || ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

bool IsInputTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool ReadHiddenLine(std::string& line) {
    line.clear();
    line.reserve(512);  // one block: no copy of a secret left behind by growth
    termios saved{};
    const bool hide = IsInputTerminal() && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still echoes the newline, so the cursor moves on after the hidden input.
        quiet.c_lflag |= ECHONL;
        (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    bool got = false;
    for (;;) {
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n') {
            // A last line without a newline still counts; end of input with nothing read returns
            // false.
            got = n > 0 || !line.empty();
            break;
        }
        line.push_back(c);
    }
    if (hide)
        (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // Drops the carriage return of a CRLF line ending.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return got;
}

}  // namespace platform
