#include "console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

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

}  // namespace platform
