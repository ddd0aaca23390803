#include "CListFile.h"

#include <array>
#include <cstdint>

#include "CSVJournal.h"
#include "ErrorEvent.h"
#include "file_reader.h"

namespace {

constexpr std::size_t kBlockBytes = 4096;
constexpr std::uint32_t kVersion = 1;

}  // namespace

bool CListFile::IsFileList(const wchar_t* path) {
    const wchar_t* where = path != nullptr ? path : L"";
    platform::FileReader file;
    if (DWORD r = file.Open(where, true); r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_LIST_OPEN_FAILED, where, CSVJournal::GetMessageW(r));
        throw static_cast<int>(r);
    }
    std::array<unsigned char, kBlockBytes> block{};
    std::size_t read = 0;
    if (DWORD r = file.Read(block.data(), block.size(), &read); r != ERROR_SUCCESS) {
        LogErrorEvent(EVENT_LIST_READ_FAILED, where, CSVJournal::GetMessageW(r));
        throw static_cast<int>(r);
    }
    file.Close();
    const std::uint32_t version =
        static_cast<std::uint32_t>(block[4]) | static_cast<std::uint32_t>(block[5]) << 8 |
        static_cast<std::uint32_t>(block[6]) << 16 | static_cast<std::uint32_t>(block[7]) << 24;
    return read == kBlockBytes && block[0] == 'S' && block[1] == 'V' && version == kVersion;
}
