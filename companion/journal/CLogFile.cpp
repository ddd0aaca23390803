/*
 * Formats log lines, stamps them with the local time, encodes them as UTF-16LE or CP932 and
 * appends them through one AppendFile shared by all copies of a CLogFile. Encoding runs outside
 * the lock; only opening and appending are serialized, so copies on different threads write whole
 * lines one at a time.
 */
#include "CLogFile.h"

#include <cwchar>
#include <mutex>

#include "file_system.h"
#include "file_time.h"
#include "last_error.h"
#include "text.h"

namespace {

constexpr char kByteOrderMark[] = {'\xFF', '\xFE'};  // U+FEFF in UTF-16LE

bool IsSjis(const wchar_t* encoding) {
    return encoding != nullptr && platform::CompareNoCase(encoding, L"SJIS") == 0;
}

}  // namespace

// The open file behind a log and copies of it.
struct CLogFile::SOpenFile {
    std::mutex lock;
    platform::AppendFile file;  // guarded by lock; closed until the first line, or after a failure
};

CLogFile::CLogFile() = default;

CLogFile::CLogFile(const wchar_t* path, const wchar_t* encoding, int level)
    : m_path(path != nullptr ? path : L""), m_unicode(!IsSjis(encoding)), m_level(level) {
    // With an empty path no SOpenFile is made, and WriteLogV tests m_file to turn every write into
    // a no-op.
    if (!m_path.empty())
        m_file = std::make_shared<SOpenFile>();
}

CLogFile::~CLogFile() = default;

int CLogFile::WriteLogF(int level, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int result = WriteLogV(level, format, args);
    va_end(args);
    return result;
}

int CLogFile::WriteLogV(int level, const wchar_t* format, va_list args) {
    // A mask test: with loglevel 4 a level-1 line is dropped and a level-4 line is written.
    if (!m_file || (level & m_level) == 0)
        return 0;
    std::wstring text;
    if (!FormatWideV(text, format, args)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    }
    return WriteLine(text);
}

int CLogFile::WriteLine(const std::wstring& text) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t stamp[32];
    std::swprintf(stamp, sizeof(stamp) / sizeof(stamp[0]), L"%04u/%02u/%02u %02u:%02u:%02u\t",
                  unsigned{now.wYear}, unsigned{now.wMonth}, unsigned{now.wDay},
                  unsigned{now.wHour}, unsigned{now.wMinute}, unsigned{now.wSecond});
    std::wstring line = stamp + text + L"\r\n";
    std::string bytes =
        m_unicode ? platform::ToUtf16Le(platform::Printable(line)) : platform::ToCp932(line);

    std::lock_guard guard(m_file->lock);
    platform::AppendFile& file = m_file->file;
    // A closed file (before the first line, or after a failed write) is opened again here under
    // the lock, so two writers never open it twice.
    if (!file.IsOpen()) {
        if (DWORD r = file.Open(m_path); r != ERROR_SUCCESS)
            return static_cast<int>(r);
    }
    // The byte-order mark goes along with every line so that AppendFirst can put it in front of
    // the first line of a new or empty file.
    DWORD r = m_unicode ? file.AppendFirst(kByteOrderMark, sizeof(kByteOrderMark), bytes.data(),
                                           bytes.size())
                        : file.Append(bytes.data(), bytes.size());
    if (r != ERROR_SUCCESS) {
        file.Close();  // the next line opens it again: the disk may have room by then
        SetLastError(r);
    }
    return static_cast<int>(r);
}
