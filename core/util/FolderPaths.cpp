/*
 * Builds the install folder from a registry value and the user and all-users data folders from
 * platform calls. WithSeparator gives each one a trailing separator and copies it into a
 * thread_local buffer, which the next call on the same thread overwrites.
 */
#include "FolderPaths.h"

#include <string>
#include <vector>

#include "environment.h"
#include "file_system.h"
#include "last_error.h"
#include "machine_root.h"
#include "registry.h"
#include "text.h"

namespace {

constexpr DWORD kMaxCommandPath = 260;       // characters, as MAX_PATH
constexpr std::size_t kFolderBuffer = 4096;  // characters with the terminator

// Copies `text` plus a trailing separator into `buffer`; null when it does not fit.
const wchar_t* WithSeparator(std::wstring text, wchar_t* buffer, std::size_t capacity) {
    if (text.empty() || text.back() != platform::kPathSeparator)
        text += platform::kPathSeparator;
    // The +1 is for the terminator; when the text does not fit, nothing is written to the buffer.
    if (text.size() + 1 > capacity)
        return nullptr;
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return buffer;
}

}  // namespace

const wchar_t* GetCommandPath() {
    // Room for 260 characters, one added separator and the terminator, so a 260-character value
    // without a trailing separator still fits.
    thread_local wchar_t buffer[kMaxCommandPath + 2];
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ravendel\\Sorvane", &raw) != ERROR_SUCCESS)
        return nullptr;
    platform::UniqueRegKey key(raw);
    // Room for 260 UTF-16 units and a terminator; a longer value gives ERROR_MORE_DATA.
    std::vector<BYTE> data((kMaxCommandPath + 1) * 2);
    // On entry, the buffer's size in bytes; on return, the byte count of the value, which
    // FromUtf16Le then decodes.
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = REG_NONE;
    if (RegQueryValueExW(key.get(), L"SVBase", &type, data.data(), &size) != ERROR_SUCCESS)
        return nullptr;
    // Only string types are accepted; any other type sets ERROR_INVALID_PARAMETER for the caller.
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::wstring text = platform::FromUtf16Le(data.data(), size);
    if (text.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return WithSeparator(std::move(text), buffer, sizeof(buffer) / sizeof(buffer[0]));
}

const wchar_t* GetUserFolderPath() {
    thread_local wchar_t buffer[kFolderBuffer];
    return WithSeparator(platform::FromUtf8(platform::UserDataFolder()), buffer, kFolderBuffer);
}

const wchar_t* GetSpecialFolderPath() {
    thread_local wchar_t buffer[kFolderBuffer];
    return WithSeparator(platform::FromUtf8(platform::GetMachineRoot().state), buffer,
                         kFolderBuffer);
}
