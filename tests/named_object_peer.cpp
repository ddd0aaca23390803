// A second process for the named-object tests.
//   named_object_peer hold NAME MARKER    takes the mutex, creates MARKER, then sleeps until killed
//   named_object_peer write NAME SIZE MARKER   creates the section, writes "peer" at its start,
//                                              creates MARKER, then holds it until killed
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "named_mutex.h"
#include "text.h"

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    std::string mode = argv[1];
    std::wstring name = platform::FromUtf8(argv[2]);
    if (mode == "hold") {
        platform::NamedMutex mutex;
        DWORD r = mutex.Create(name);
        if (r != 0 && r != ERROR_ALREADY_EXISTS)
            return 2;
        if (mutex.Wait(std::chrono::seconds(30)) == platform::WaitResult::TIMEOUT)
            return 3;
        std::ofstream(argv[3]) << "held";
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (mode == "write" && argc >= 5) {
        platform::SharedSection section;
        DWORD r = section.Create(name, static_cast<std::size_t>(std::atoi(argv[3])));
        if (r != 0 && r != ERROR_ALREADY_EXISTS)
            return 2;
        if (r != 0)
            return 1;
        std::memcpy(section.Address(), "peer", 4);
        std::ofstream(argv[4]) << "written";
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return 2;
}
