// A second process for the registry tests: writes or reads one value of a user's key in a loop.
//   registry_peer write SID COUNT BYTE_A BYTE_B   alternates a 3000-byte block of BYTE_A and a
//                                                 7000-byte block of BYTE_B
//   registry_peer read SID COUNT                  exit 0 when every read was whole, 1 when torn
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "registry.h"
#include "text.h"

namespace {

std::wstring KeyPath(const char* sid) {
    return L"SOFTWARE\\Ravendel\\Sorvane\\Users\\" + platform::FromUtf8(sid);
}

int Write(const char* sid, int count, int a, int b) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath(sid).c_str(), &key) != 0)
        return 2;
    platform::UniqueRegKey guard(key);
    for (int i = 0; i < count; ++i) {
        bool first = i % 2 == 0;
        std::vector<BYTE> block(first ? 3000 : 7000, static_cast<BYTE>(first ? a : b));
        if (RegSetValueExW(key, L"block", REG_BINARY, block.data(),
                           static_cast<DWORD>(block.size())) != 0)
            return 2;
    }
    return 0;
}

int Read(const char* sid, int count) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath(sid).c_str(), &key) != 0)
        return 2;
    platform::UniqueRegKey guard(key);
    std::vector<BYTE> buffer(8192);
    for (int i = 0; i < count; ++i) {
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD type = 0;
        LONG r = RegQueryValueExW(key, L"block", &type, buffer.data(), &size);
        if (r == ERROR_FILE_NOT_FOUND)
            continue;
        if (r != 0)
            return 2;
        // Whole means: one byte value throughout, and the length its writer uses for it.
        for (DWORD j = 1; j < size; ++j)
            if (buffer[j] != buffer[0])
                return 1;
        bool shortBlock = buffer[0] == 'A' || buffer[0] == 'C';
        if (size != (shortBlock ? 3000u : 7000u))
            return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "read")
        return Read(argv[2], std::atoi(argv[3]));
    if (argc >= 6 && std::string(argv[1]) == "write")
        return Write(argv[2], std::atoi(argv[3]), argv[4][0], argv[5][0]);
    std::fprintf(stderr, "usage: registry_peer write SID COUNT A B | read SID COUNT\n");
    return 2;
}
