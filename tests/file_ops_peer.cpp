// A second process for the file-operation tests.
//   file_ops_peer copy SRC DST [noreplace]   platform::CopyFile; exits with its result
//   file_ops_peer w2000-copy SRC DST         CW2000::CopyFileW; exits 0 on success, else with
//                                            the last error
//   file_ops_peer hold PATH SHARE MARKER     holds PATH with FileHold and share mode SHARE,
//                                            creates MARKER, then sleeps until killed
// Results above 254 exit as 255.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "CW2000.h"
#include "file_ops.h"
#include "last_error.h"
#include "text.h"

namespace {

int ExitCode(DWORD code) {
    return code > 254 ? 255 : static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return 255;
    const std::string mode = argv[1];
    const std::wstring first = platform::FromUtf8(argv[2]);
    const std::wstring second = platform::FromUtf8(argv[3]);
    if (mode == "copy") {
        bool noReplace = argc > 4 && std::string(argv[4]) == "noreplace";
        return ExitCode(platform::CopyFile(first, second, noReplace));
    }
    if (mode == "w2000-copy") {
        if (CW2000::CopyFileW(first.c_str(), second.c_str(), 0))
            return 0;
        return ExitCode(GetLastError());
    }
    if (mode == "hold" && argc > 4) {
        platform::FileHold hold;
        if (DWORD r = hold.Open(first, static_cast<DWORD>(std::atoi(argv[3]))); r != 0)
            return ExitCode(r);
        std::ofstream(argv[4]) << "held";
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return 255;
}
