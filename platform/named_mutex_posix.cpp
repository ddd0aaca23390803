#include "named_mutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

#include "last_error.h"
#include "machine_root.h"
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

// Makes the object's file complete under a private name, then publishes it with link(), which
// fails if another process published first. So an opener never sees a half-made object.
// `fill` prepares the open descriptor. Returns the published file's descriptor through `fd`:
// 0 when this call created it, ERROR_ALREADY_EXISTS when another did, else a code.
template <typename Fill>
DWORD CreatePublished(const std::string& file, std::size_t size, std::optional<unsigned> owner,
                      Fill fill, int* fd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *fd = open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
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
        if (ftruncate(t, static_cast<off_t>(size)) != 0 ||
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

NamedMutex::NamedMutex(NamedMutex&& other) noexcept : m_shared(other.m_shared) {
    other.m_shared = nullptr;
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        Close();
        m_shared = other.m_shared;
        other.m_shared = nullptr;
    }
    return *this;
}

NamedMutex::~NamedMutex() {
    Close();
}

DWORD NamedMutex::Create(std::wstring_view name, std::optional<unsigned> owner) {
    Close();
    int fd = -1;
    DWORD r =
        CreatePublished(NamedObjectFile(name, "mutex"), sizeof(Shared), owner, InitMutex, &fd);
    if (r != ERROR_SUCCESS && r != ERROR_ALREADY_EXISTS)
        return r;
    m_shared = static_cast<Shared*>(MapFile(fd, sizeof(Shared)));
    int err = errno;
    close(fd);
    if (m_shared == nullptr)
        return SetLastErrorFromErrno(err);
    SetLastError(r);
    return r;
}

DWORD NamedMutex::Open(std::wstring_view name) {
    Close();
    int fd = open(NamedObjectFile(name, "mutex").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return SetLastErrorFromErrno();
    m_shared = static_cast<Shared*>(MapFile(fd, sizeof(Shared)));
    int err = errno;
    close(fd);
    return m_shared == nullptr ? SetLastErrorFromErrno(err) : ERROR_SUCCESS;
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
}

SharedSection::SharedSection(SharedSection&& other) noexcept
    : m_address(other.m_address), m_size(other.m_size) {
    other.m_address = nullptr;
    other.m_size = 0;
}

SharedSection& SharedSection::operator=(SharedSection&& other) noexcept {
    if (this != &other) {
        Close();
        m_address = other.m_address;
        m_size = other.m_size;
        other.m_address = nullptr;
        other.m_size = 0;
    }
    return *this;
}

SharedSection::~SharedSection() {
    Close();
}

namespace {

// Maps `size` bytes of the section file `fd` (closing it), refusing a file smaller than that.
DWORD MapSection(int fd, std::size_t size, void** address) {
    struct stat st {};
    DWORD r = ERROR_SUCCESS;
    if (fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < size) {
        r = ERROR_INVALID_PARAMETER;
    } else if ((*address = MapFile(fd, size)) == nullptr) {
        r = ErrnoToWindows(errno);
    }
    close(fd);
    SetLastError(r);
    return r;
}

}  // namespace

DWORD SharedSection::Create(std::wstring_view name, std::size_t size,
                            std::optional<unsigned> owner) {
    Close();
    int fd = -1;
    DWORD r = CreatePublished(
        NamedObjectFile(name, "section"), size, owner, [](int) { return ERROR_SUCCESS; }, &fd);
    if (r != ERROR_SUCCESS && r != ERROR_ALREADY_EXISTS)
        return r;
    if (DWORD m = MapSection(fd, size, &m_address); m != ERROR_SUCCESS)
        return m;
    m_size = size;
    SetLastError(r);
    return r;
}

DWORD SharedSection::Open(std::wstring_view name, std::size_t size) {
    Close();
    int fd = open(NamedObjectFile(name, "section").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return SetLastErrorFromErrno();
    if (DWORD m = MapSection(fd, size, &m_address); m != ERROR_SUCCESS)
        return m;
    m_size = size;
    return ERROR_SUCCESS;
}

void SharedSection::Close() {
    if (m_address)
        munmap(m_address, m_size);
    m_address = nullptr;
    m_size = 0;
}

}  // namespace platform
