#include "directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "file_system.h"
#include "file_time.h"
#include "last_error.h"
#include "text.h"

namespace platform {

struct DirectoryReader::Impl {
    DIR* dir = nullptr;

    explicit Impl(DIR* d) : dir(d) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { closedir(dir); }
};

namespace {

// What one entry is: the entry itself, never what a link points to.
struct EntryStatus {
    mode_t mode = 0;
    std::int64_t size = 0;
    timespec lastWrite{};
    timespec lastAccess{};
    timespec creation{};
};

timespec FromStatx(const struct statx_timestamp& t) {
    return timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
}

// One status call per entry. statx also gives the birth time; where the kernel or a sandbox
// refuses it, fstatat stands in and the change time serves as creation time. 0 or errno.
int ReadStatus(int dirFd, const char* name, EntryStatus* out) {
    struct statx sx {};
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME,
              &sx) == 0) {
        out->mode = sx.stx_mode;
        out->size = static_cast<std::int64_t>(sx.stx_size);
        out->lastWrite = FromStatx(sx.stx_mtime);
        out->lastAccess = FromStatx(sx.stx_atime);
        out->creation = FromStatx((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
        return 0;
    }
    if (errno != ENOSYS && errno != EPERM)
        return errno;
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    out->mode = st.st_mode;
    out->size = st.st_size;
    out->lastWrite = st.st_mtim;
    out->lastAccess = st.st_atim;
    out->creation = st.st_ctim;
    return 0;
}

FILETIME ToFileTime(const timespec& t) {
    FileTicks ticks = FileTicks::FromUnix(t.tv_sec, t.tv_nsec);
    // A time before 1601 has no FILETIME; the earliest one stands for it.
    return (ticks.value < 0 ? FileTicks{} : ticks).ToFileTime();
}

DWORD AttributesOf(mode_t mode, std::string_view name) {
    DWORD attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISLNK(mode))
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    else if (S_ISSOCK(mode) || S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode))
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    if ((mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (name.starts_with('.'))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

// FromUtf8 leaves a byte sequence it cannot decode as a value outside Unicode.
bool IsWholeText(std::wstring_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](wchar_t c) { return static_cast<std::uint32_t>(c) > 0x10FFFF; });
}

// Why `path` could not be opened as a directory, in the codes Windows gives for a search.
DWORD OpenFailure(const std::string& path, int err) {
    if (err == ENOENT)
        return ERROR_PATH_NOT_FOUND;
    if (err != ELOOP && err != ENOTDIR)
        return ErrnoToWindows(err);
    // Either the last component is a link or no directory, or a component above it is wrong.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0)
        return ERROR_DIRECTORY;
    return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWindows(errno);
}

// Leaves `code` as the thread's last error and returns it.
DWORD Report(DWORD code) {
    SetLastError(code);
    return code;
}

}  // namespace

DirectoryReader::DirectoryReader() = default;
DirectoryReader::DirectoryReader(DirectoryReader&& other) noexcept = default;
DirectoryReader& DirectoryReader::operator=(DirectoryReader&& other) noexcept = default;
DirectoryReader::~DirectoryReader() = default;

DWORD DirectoryReader::Open(std::wstring_view path) {
    Close();
    m_skipped = 0;
    // The OS would end the path at a NUL and open something else.
    if (path.find(L'\0') != std::wstring_view::npos)
        return Report(ERROR_INVALID_NAME);
    // A trailing separator would make the OS follow a link in the last component.
    while (path.size() > 1 && path.back() == kPathSeparator)
        path.remove_suffix(1);
    std::string bytes = ToUtf8(path);
    int fd = open(bytes.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Report(OpenFailure(bytes, errno));
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        int err = errno;
        close(fd);
        return SetLastErrorFromErrno(err);
    }
    m_impl = std::make_unique<Impl>(dir);
    return Report(ERROR_SUCCESS);
}

DWORD DirectoryReader::Next(WIN32_FIND_DATAW* out) {
    if (!m_impl)
        return Report(ERROR_INVALID_HANDLE);
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(m_impl->dir);
        if (entry == nullptr) {
            int err = errno;
            Close();
            return Report(err == 0 ? ERROR_NO_MORE_FILES : ErrnoToWindows(err));
        }
        std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        std::wstring wide = FromUtf8(name);
        if (!IsWholeText(wide) || wide.size() >= MAX_PATH) {
            ++m_skipped;
            continue;
        }
        EntryStatus status;
        if (int err = ReadStatus(dirfd(m_impl->dir), entry->d_name, &status); err != 0) {
            if (err == ENOENT)
                continue;
            Close();
            return SetLastErrorFromErrno(err);
        }
        *out = WIN32_FIND_DATAW{};
        out->dwFileAttributes = AttributesOf(status.mode, name);
        out->ftCreationTime = ToFileTime(status.creation);
        out->ftLastAccessTime = ToFileTime(status.lastAccess);
        out->ftLastWriteTime = ToFileTime(status.lastWrite);
        if (S_ISREG(status.mode)) {
            auto size = static_cast<std::uint64_t>(status.size);
            out->nFileSizeHigh = static_cast<DWORD>(size >> 32);
            out->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        }
        std::copy(wide.begin(), wide.end(), out->cFileName);
        return Report(ERROR_SUCCESS);
    }
}

std::size_t DirectoryReader::SkippedNames() const {
    return m_skipped;
}

bool DirectoryReader::IsOpen() const {
    return m_impl != nullptr;
}

void DirectoryReader::Close() {
    m_impl.reset();
}

}  // namespace platform
