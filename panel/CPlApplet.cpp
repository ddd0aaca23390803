#include "CPlApplet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "MessageBox.h"
#include "Translate.h"
#include "file_system.h"
#include "process.h"
#include "registry.h"
#include "text.h"

namespace {

constexpr wchar_t kProductKey[] = L"SOFTWARE\\Ravendel\\Sorvane";
constexpr DWORD kBaseCapacity = 8192;  // bytes

std::wstring Caption() {
    return Translate("Sorvaneの設定");
}

std::wstring Description() {
    std::wstring description = Translate("%sを行います");
    if (const auto at = description.find(L"%s"); at != std::wstring::npos)
        description.replace(at, 2, Caption());
    return description;
}

// Copies `text` into a fixed UTF-16 field, cut to leave room for the terminator.
template <std::size_t N>
void Put(char16_t (&field)[N], const std::wstring& text) {
    const std::string bytes = platform::ToUtf16Le(text);
    std::size_t units = std::min(bytes.size() / 2, N - 1);
    // A surrogate pair is never cut in half.
    if (units > 0 && units < bytes.size() / 2) {
        const auto last = static_cast<unsigned char>(bytes[2 * units - 1]);
        if (last >= 0xD8 && last <= 0xDB)
            --units;
    }
    for (std::size_t i = 0; i < units; ++i)
        field[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    std::fill(field + units, field + N, u'\0');
}

// The installation folder; empty (after the message) when it cannot be read or is empty. False
// (after the message) when the key cannot be opened.
bool ReadBase(std::wstring* base) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, &key) != ERROR_SUCCESS) {
        SVMessageBox(nullptr, Translate("レジストリキーがオープン出来ません。").c_str(),
                     Caption().c_str());
        return false;
    }
    platform::UniqueRegKey owned(key);
    std::vector<BYTE> data(kBaseCapacity);
    DWORD type = REG_NONE;
    DWORD size = kBaseCapacity;
    base->clear();
    if (RegQueryValueExW(key, L"SVBase", &type, data.data(), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        *base = platform::FromUtf16Le(data.data(), size);
        if (const auto end = base->find(L'\0'); end != std::wstring::npos)
            base->resize(end);
    }
    // Without a folder the bare name would run whatever the working folder holds under it.
    if (base->empty())
        SVMessageBox(nullptr, Translate("レジストリキーが読み込めません。").c_str(),
                     Caption().c_str());
    return true;
}

}  // namespace

std::wstring SettingsProgramPath(const std::wstring& base) {
    std::wstring path = base;
    if (!path.empty() && path.back() != platform::kPathSeparator)
        path += platform::kPathSeparator;
    return path + L"SVSettings";
}

long CPlApplet(HWND /*window*/, unsigned message, std::intptr_t /*param1*/, std::intptr_t param2) {
    switch (message) {
        case CPL_INIT:
        case CPL_GETCOUNT:
            return 1;
        case CPL_INQUIRE: {
            auto* info = reinterpret_cast<CPLINFO*>(param2);
            if (info != nullptr)
                *info = CPLINFO{kAppletIcon, kAppletNameString, kAppletInfoString, 0};
            return 0;
        }
        case CPL_NEWINQUIRE: {
            auto* info = reinterpret_cast<NEWCPLINFO*>(param2);
            if (info == nullptr)
                return 0;
            info->dwSize = sizeof(NEWCPLINFO);
            info->dwFlags = 0;
            info->dwHelpContext = 0;
            info->lData = 0;
            info->hIcon = kAppletIcon;
            Put(info->szName, Caption());
            Put(info->szInfo, Description());
            Put(info->szHelpFile, L"");
            return 0;
        }
        case CPL_DBLCLK: {
            std::wstring base;
            if (!ReadBase(&base))
                return 1;
            if (base.empty())
                return 1;
            // Nothing waits for the settings application, and a start that fails says nothing.
            (void)platform::StartDetached(platform::ToUtf8(SettingsProgramPath(base)));
            return 0;
        }
        case CPL_STARTWPARMS:
            return 1;
        default:
            return 0;
    }
}

static_assert(sizeof(NEWCPLINFO) == 468, "the 32-bit form of the record");
static_assert(sizeof(CPLINFO) == 16, "the 32-bit form of the record");
