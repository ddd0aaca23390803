#include "named_mutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <utility>

#include "event_log.h"
#include "last_error.h"
#include "machine_root.h"
#include "regular_file_posix.h"
#include "text.h"

namespace platform {

struct NamedMutex::Shared {
    pthread_mutex_t mutex;
};

namespace {

std::string Escape(std::wstring_view name) {
    constexpr std::wstring_view kGlobal = L"Global\\";
    if (name.substr(0, kGlobal.size()) == kGlobal)
        name.remove_prefix(kGlobal.size());
    std::string out;
    for (unsigned char c : ToUtf8(name)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || (c == '.' && !out.empty())) {
            out.push_back(static_cast<char>(c));
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// An object's file lives as long as a handle on it, as a named object does: every handle holds a
// shared flock on the file, and the handle that closes last (it alone can turn its lock
// exclusive) removes the file. A file that nobody holds was left by processes that died; it is
// removed when found, so a new object starts from zero again.

bool IsPublished(const std::string& file, int fd) {
    struct stat mine {
    }, named{};
    return fstat(fd, &mine) == 0 && stat(file.c_str(), &named) == 0 &&
           mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
}

constexpr DWORD kEventObjectCreateFailed = 0xC0000385;

// Who may have made an object this process joins: the user it is made for (root acts for a
// user), else this process's own user; root in any case.
uid_t ExpectedOwner(std::optional<unsigned> owner) {
    return owner && geteuid() == 0 ? static_cast<uid_t>(*owner) : geteuid();
}

// The runtime folder is writable by every user: a file another user put under a name of this
// user's would hand them this user's locks and board.
bool IsTrusted(int fd, uid_t owner, std::wstring_view name) {
    if (IsOwnRegularFile(fd, owner))
        return true;
    WriteEvent(kEventObjectCreateFailed, std::wstring(name).c_str(),
               ErrorText(ERROR_ACCESS_DENIED).c_str());
    return false;
}

// Opens the published object and joins its holders: the descriptor, or -1 with errno (ENOENT
// when there is no live object of that name, EACCES when another user than `owner` made it).
int JoinExisting(const std::string& file, uid_t owner, std::wstring_view name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return -1;
        if (!IsTrusted(fd, owner, name)) {
            close(fd);
            errno = EACCES;
            return -1;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (IsPublished(file, fd))
                unlink(file.c_str());
            close(fd);
            continue;
        }
        // Blocks only while a last closer removes the file.
        if (flock(fd, LOCK_SH) == 0 && IsPublished(file, fd))
            return fd;
        close(fd);
    }
    errno = ENOENT;
    return -1;
}

// Makes the object's file complete under a private name, then publishes it with link(), which
// fails if another process published first. So an opener never sees a half-made object.
// `fill` prepares the open descriptor. Returns the published file's descriptor through `fd`:
// 0 when this call created it, ERROR_ALREADY_EXISTS when another did, else a code.
template <typename Fill>
DWORD CreatePublished(const std::string& file, std::wstring_view name, std::size_t size,
                      std::optional<unsigned> owner, Fill fill, int* fd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *fd = JoinExisting(file, ExpectedOwner(owner), name);
        if (*fd >= 0)
            return ERROR_ALREADY_EXISTS;
        if (errno != ENOENT)
            return SetLastErrorFromErrno();

        std::string temp = file + ".new." + std::to_string(getpid()) + "." +
                           std::to_string(std::random_device{}());
        int t = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (t < 0)
            return SetLastErrorFromErrno();
        DWORD r = ERROR_SUCCESS;
        if (ftruncate(t, static_cast<off_t>(size)) != 0 || flock(t, LOCK_SH) != 0 ||
            (owner && geteuid() == 0 && fchown(t, *owner, static_cast<gid_t>(-1)) != 0)) {
            r = ErrnoToWindows(errno);
        } else {
            r = fill(t);
        }
        if (r == ERROR_SUCCESS && link(temp.c_str(), file.c_str()) == 0) {
            unlink(temp.c_str());
            *fd = t;
            return ERROR_SUCCESS;
        }
        int err = errno;
        unlink(temp.c_str());
        close(t);
        if (r != ERROR_SUCCESS)
            return SetLastError(r), r;
        if (err != EEXIST)
            return SetLastErrorFromErrno(err);
    }
    return SetLastError(ERROR_BUSY), ERROR_BUSY;
}

// Leaves the object: the last holder removes its file.
void Leave(const std::string& file, int fd) {
    if (fd < 0)
        return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && IsPublished(file, fd))
        unlink(file.c_str());
    close(fd);
}

void* MapFile(int fd, std::size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

DWORD InitMutex(int fd) {
    void* p = MapFile(fd, sizeof(pthread_mutex_t));
    if (p == nullptr)
        return ErrnoToWindows(errno);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int err = pthread_mutex_init(static_cast<pthread_mutex_t*>(p), &attr);
    pthread_mutexattr_destroy(&attr);
    munmap(p, sizeof(pthread_mutex_t));
    return ErrnoToWindows(err);
}

}  // namespace

std::string NamedObjectFile(std::wstring_view name, const char* kind) {
    return GetMachineRoot().runtime + "/" + kind + "." + Escape(name);
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : m_shared(std::exchange(other.m_shared, nullptr)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_file(std::move(other.m_file)) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        Close();
        m_shared = std::exchange(other.m_shared, nullptr);
        m_fd = std::exchange(other.m_fd, -1);
        m_file = std::move(other.m_file);
    }
    return *this;
}

NamedMutex::~NamedMutex() {
    Close();
}

DWORD NamedMutex::Create(std::wstring_view name, std::optional<unsigned> owner) {
    Close();
    std::string file = NamedObjectFile(name, "mutex");
    int fd = -1;
    DWORD r = CreatePublished(file, name, sizeof(Shared), owner, InitMutex, &fd);
    if (r != ERROR_SUCCESS && r != ERROR_ALREADY_EXISTS)
        return r;
    if (DWORD m = Adopt(file, fd); m != ERROR_SUCCESS)
        return m;
    SetLastError(r);
    return r;
}

DWORD NamedMutex::Open(std::wstring_view name) {
    Close();
    std::string file = NamedObjectFile(name, "mutex");
    int fd = JoinExisting(file, ExpectedOwner({}), name);
    if (fd < 0)
        return SetLastErrorFromErrno();
    return Adopt(file, fd);
}

DWORD NamedMutex::Adopt(const std::string& file, int fd) {
    m_shared = static_cast<Shared*>(MapFile(fd, sizeof(Shared)));
    if (m_shared == nullptr) {
        DWORD r = SetLastErrorFromErrno();
        Leave(file, fd);
        return r;
    }
    m_fd = fd;
    m_file = file;
    return ERROR_SUCCESS;
}

WaitResult NamedMutex::Wait(std::chrono::milliseconds timeout) {
    if (m_shared == nullptr)
        return SetLastError(ERROR_INVALID_HANDLE), WaitResult::FAILED;
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    auto ms = timeout.count();
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += (ms % 1000) * 1'000'000;
    if (deadline.tv_nsec >= 1'000'000'000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1'000'000'000;
    }
    int err = pthread_mutex_timedlock(&m_shared->mutex, &deadline);
    switch (err) {
        case 0:
            return WaitResult::ACQUIRED;
        case EOWNERDEAD:
            pthread_mutex_consistent(&m_shared->mutex);
            return WaitResult::ABANDONED;
        case ETIMEDOUT:
            return WaitResult::TIMEOUT;
        default:
            SetLastErrorFromErrno(err);
            return WaitResult::FAILED;
    }
}

DWORD NamedMutex::Release() {
    if (m_shared == nullptr)
        return SetLastError(ERROR_INVALID_HANDLE), ERROR_INVALID_HANDLE;
    int err = pthread_mutex_unlock(&m_shared->mutex);
    if (err == EPERM)
        return SetLastError(ERROR_NOT_OWNER), ERROR_NOT_OWNER;
    return err == 0 ? ERROR_SUCCESS : SetLastErrorFromErrno(err);
}

void NamedMutex::Close() {
    if (m_shared)
        munmap(m_shared, sizeof(Shared));
    m_shared = nullptr;
    Leave(m_file, std::exchange(m_fd, -1));
    m_file.clear();
}

SharedSection::SharedSection(SharedSection&& other) noexcept
    : m_address(std::exchange(other.m_address, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_file(std::move(other.m_file)) {}

SharedSection& SharedSection::operator=(SharedSection&& other) noexcept {
    if (this != &other) {
        Close();
        m_address = std::exchange(other.m_address, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_fd = std::exchange(other.m_fd, -1);
        m_file = std::move(other.m_file);
    }
    return *this;
}

SharedSection::~SharedSection() {
    Close();
}

DWORD SharedSection::Create(std::wstring_view name, std::size_t size,
                            std::optional<unsigned> owner) {
    Close();
    std::string file = NamedObjectFile(name, "section");
    int fd = -1;
    DWORD r = CreatePublished(
        file, name, size, owner, [](int) { return ERROR_SUCCESS; }, &fd);
    if (r != ERROR_SUCCESS && r != ERROR_ALREADY_EXISTS)
        return r;
    if (DWORD m = Adopt(file, fd, size); m != ERROR_SUCCESS)
        return m;
    SetLastError(r);
    return r;
}

DWORD SharedSection::Open(std::wstring_view name, std::size_t size) {
    Close();
    std::string file = NamedObjectFile(name, "section");
    int fd = JoinExisting(file, ExpectedOwner({}), name);
    if (fd < 0)
        return SetLastErrorFromErrno();
    return Adopt(file, fd, size);
}

// Maps `size` bytes, refusing a file smaller than that.
DWORD SharedSection::Adopt(const std::string& file, int fd, std::size_t size) {
    struct stat st {};
    DWORD r = ERROR_SUCCESS;
    if (fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < size) {
        r = ERROR_INVALID_PARAMETER;
    } else if ((m_address = MapFile(fd, size)) == nullptr) {
        r = ErrnoToWindows(errno);
    }
    SetLastError(r);
    if (r != ERROR_SUCCESS) {
        Leave(file, fd);
        return r;
    }
    m_size = size;
    m_fd = fd;
    m_file = file;
    return r;
}

void SharedSection::Close() {
    if (m_address)
        munmap(m_address, m_size);
    m_address = nullptr;
    m_size = 0;
    Leave(m_file, std::exchange(m_fd, -1));
    m_file.clear();
}

}  // namespace platform
