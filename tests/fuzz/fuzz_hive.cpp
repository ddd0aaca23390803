// The settings store opened on a hive file that was damaged or written on purpose: every key is
// read or refused with a code, nothing planted runs, and a write either lands or is refused.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "machine_root.h"
#include "registry.h"

namespace {

constexpr int kMostKeys = 64;

// Reads every value of `key` and walks its subkeys, `depth` levels down at most.
void ReadTree(HKEY key, int depth) {
    DWORD subKeys = 0;
    DWORD values = 0;
    (void)RegQueryInfoKeyW(key, &subKeys, &values);
    for (const wchar_t* name : {L"", L"SVBase", L"name", L"interval", L"dic"}) {
        DWORD type = 0;
        DWORD bytes = 0;
        if (RegQueryValueExW(key, name, &type, nullptr, &bytes) != ERROR_SUCCESS)
            continue;
        std::vector<BYTE> data(bytes > (1u << 20) ? (1u << 20) : bytes);
        DWORD capacity = static_cast<DWORD>(data.size());
        (void)RegQueryValueExW(key, name, &type, data.data(), &capacity);
    }
    if (depth == 0)
        return;
    for (DWORD i = 0; i < kMostKeys; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length) != ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, &sub) == ERROR_SUCCESS) {
            ReadTree(sub, depth - 1);
            RegCloseKey(sub);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::Root();
    const std::string folder = platform::GetMachineRoot().state + "/registry";
    std::filesystem::create_directories(folder);
    const std::string hive = folder.substr(fuzz::Root().size() + 1) + "/machine.hive";
    (void)fuzz::WriteInput(hive, data, size);

    ReadTree(HKEY_LOCAL_MACHINE, 4);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ravendel\\Sorvane\\Entry", &key) ==
        ERROR_SUCCESS) {
        const DWORD one = 1;
        (void)RegSetValueExW(key, L"enable", REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                             sizeof one);
        ReadTree(key, 1);
        (void)RegDeleteValueW(key, L"enable");
        RegCloseKey(key);
    }
    (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ravendel\\Sorvane\\Entry");
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fuzz::RemoveInput(hive + suffix);
    return 0;
}
