/*
 * Implements DirectoryReader: Open finds the parent through Locate and opens the last component
 * with openat, never through a link, then wraps it in a DIR stream. Next turns each entry into
 * WIN32_FIND_DATAW with ReadStatus, AttributesOf and ToFileTime. Impl owns the stream, so
 * resetting m_impl closes it.
 */
#include "directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "file_ops_posix.h"
#include "file_status_posix.h"
#include "file_system.h"
#include "last_error.h"
#include "text.h"

namespace platform {

// closedir also closes the descriptor that fdopendir took over.
struct DirectoryReader::Impl {
    DIR* dir = nullptr;

    explicit Impl(DIR* d) : dir(d) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { closedir(dir); }
};

namespace {

// Why a located directory could not be opened, in the codes Windows gives for a search.
DWORD OpenFailure(int err) {
    if (err == ENOENT)
        return ERROR_PATH_NOT_FOUND;
    // O_NOFOLLOW on a link gives ELOOP and O_DIRECTORY on a non-directory gives ENOTDIR; both
    // become ERROR_DIRECTORY.
    return err == ELOOP || err == ENOTDIR ? ERROR_DIRECTORY : ErrnoToWindows(err);
}

}  // namespace

DirectoryReader::DirectoryReader() = default;
DirectoryReader::DirectoryReader(DirectoryReader&& other) noexcept = default;
DirectoryReader& DirectoryReader::operator=(DirectoryReader&& other) noexcept = default;
DirectoryReader::~DirectoryReader() = default;

DWORD DirectoryReader::Open(std::wstring_view path) {
    Close();
    m_skipped = 0;
    Location at;
    if (DWORD r = Locate(path, &at); r != ERROR_SUCCESS)
        return Report(r);
    int fd = openat(at.dir.Get(), at.name.c_str(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Report(OpenFailure(errno));
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        int err = errno;
        // When fdopendir fails the descriptor is still owned here, so it is closed; errno is saved
        // first because close can change it.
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
        // readdir returns null both at the end and on an error; clearing errno first tells the two
        // apart.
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
        // cFileName holds MAX_PATH units including the terminator, so a wide name of MAX_PATH or
        // more units cannot fit and is skipped.
        if (wide.size() >= MAX_PATH) {
            ++m_skipped;
            continue;
        }
        EntryStatus status;
        if (int err = ReadStatus(dirfd(m_impl->dir), entry->d_name, &status); err != 0) {
            // An entry removed between readdir and the status read is passed over instead of
            // ending the listing.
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
            // The 64-bit size is split in two; 5 GiB, 0x140000000, gives high 1 and low
            // 0x40000000.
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
