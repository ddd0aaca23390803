// SVDaemon: the service that keeps one engine running for every registered user.
//   SVDaemon -RegServer | -Service     register and install the service (exit code: the result)
//   SVDaemon -UnregServer              remove the registration and installation (exit code 0)
//   SVDaemon                           the service's loop: under systemd as its service, else in
//                                      the foreground until SIGTERM or Ctrl-C
#include <string>

#include "CServiceModule.h"
#include "text.h"

int main(int argc, char** argv) {
    // The command line after the program's own name, as one text.
    std::wstring commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += L' ';
        commandLine += platform::FromUtf8(argv[i]);
    }
    CServiceModule module;
    return module.Main(commandLine);
}
