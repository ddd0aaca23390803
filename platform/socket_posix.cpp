// TCP connections through getaddrinfo and non-blocking sockets waited on with poll.
#include "socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "last_error.h"

namespace platform {

namespace {

DWORD Fail(DWORD code) {
    SetLastError(code);
    return code;
}

// errno values with no case here all become WSAEINVAL.
DWORD WinSockCode(int err) {
    switch (err) {
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        case ENETDOWN:
            return WSAENETDOWN;
        case EHOSTDOWN:
            return WSAEHOSTDOWN;
        case ECONNRESET:
        case EPIPE:
            return WSAECONNRESET;
        case ECONNABORTED:
            return WSAECONNABORTED;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case EAFNOSUPPORT:
            return WSAEAFNOSUPPORT;
        case EACCES:
        case EPERM:
            return WSAEACCES;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
        case ENOBUFS:
        case ENOMEM:
            return WSAENOBUFS;
        case ENOTCONN:
            return WSAENOTCONN;
        case EINTR:
            return WSAEINTR;
        default:
            return WSAEINVAL;
    }
}

DWORD ResolverCode(int result) {
    switch (result) {
        case EAI_NONAME:
#ifdef EAI_NODATA
        case EAI_NODATA:
#endif
            return WSAHOST_NOT_FOUND;
        case EAI_AGAIN:
            return WSATRY_AGAIN;
        case EAI_FAIL:
            return WSANO_RECOVERY;
        case EAI_SYSTEM:
            // EAI_SYSTEM leaves the real cause in errno.
            return WinSockCode(errno);
        default:
            // Every other resolver failure, such as EAI_SERVICE or EAI_MEMORY, is reported as
            // WSANO_DATA.
            return WSANO_DATA;
    }
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The wait is clamped to 0..2^30 ms so it fits poll's int. A deadline 5 s ahead gives 5000,
    // and a passed one gives 0, which polls once without waiting.
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits until `fd` is ready for `events` or the deadline passes: 0, WSAETIMEDOUT or a code.
DWORD WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // Each retry after EINTR recomputes the time left, so signals never stretch the wait past
        // `deadline`.
        const int n = poll(&p, 1, MillisecondsLeft(deadline));
        if (n > 0)
            return 0;
        if (n == 0)
            return WSAETIMEDOUT;
        if (errno != EINTR)
            return WinSockCode(errno);
    }
}

// One attempt at one address: the connected descriptor, or -1 with `code` set.
int ConnectOne(const addrinfo& address, std::chrono::milliseconds timeout, DWORD& code) {
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                          address.ai_protocol);
    if (fd < 0) {
        code = WinSockCode(errno);
        return -1;
    }
    // On a non-blocking socket, connect usually answers EINPROGRESS. Writability then means the
    // attempt ended, and SO_ERROR tells whether it succeeded.
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            code = WinSockCode(errno);
            close(fd);
            return -1;
        }
        // Each address gets its own full `timeout`, so a host with three addresses may take up to
        // three times as long.
        code = WaitFor(fd, POLLOUT, std::chrono::steady_clock::now() + timeout);
        int err = 0;
        socklen_t len = sizeof(err);
        if (code == 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        if (code == 0 && err != 0)
            code = WinSockCode(err);
        if (code != 0) {
            close(fd);
            return -1;
        }
    }
    code = 0;
    return fd;
}

}  // namespace

Socket::~Socket() {
    Close();
}

Socket::Socket(Socket&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void Socket::Close() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

DWORD Socket::Connect(const std::string& host, std::uint16_t port,
                      std::chrono::milliseconds timeout) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int result =
        host.empty() ? EAI_NONAME : getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (result != 0)
        return Fail(ResolverCode(result));
    // Frees the resolver's list on every return, including success.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);

    // This starts as the answer for an empty address list. Otherwise each failed attempt
    // overwrites it, so the last address's failure is returned.
    DWORD code = WSAHOST_NOT_FOUND;
    for (const addrinfo* a = addresses.get(); a != nullptr; a = a->ai_next) {
        const int fd = ConnectOne(*a, timeout, code);
        if (fd >= 0) {
            m_fd = fd;
            return 0;
        }
    }
    return Fail(code);
}

DWORD Socket::Send(std::string_view bytes, std::chrono::milliseconds timeout) {
    if (m_fd < 0)
        return Fail(WSAENOTCONN);
    // One deadline covers all waits of the call, so `timeout` bounds the whole send, not each
    // chunk.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes writing to a closed peer give EPIPE, mapped to WSAECONNRESET, instead
        // of SIGPIPE.
        const ssize_t n = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(WinSockCode(errno));
        if (const DWORD code = WaitFor(m_fd, POLLOUT, deadline); code != 0)
            return Fail(code);
    }
    return 0;
}

DWORD Socket::Receive(std::string& out, std::size_t maxBytes, std::chrono::milliseconds timeout) {
    if (m_fd < 0)
        return Fail(WSAENOTCONN);
    if (maxBytes == 0)
        return Fail(WSAEINVAL);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        // At most 4096 bytes arrive per call even when `maxBytes` is larger. For example, maxBytes
        // 10000 appends up to 4096, and the caller loops for more.
        const ssize_t n = recv(m_fd, buffer, std::min(maxBytes, sizeof(buffer)), 0);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            return 0;
        }
        // recv returning 0 means the peer finished sending.
        if (n == 0)
            return Fail(WSAECONNRESET);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(WinSockCode(errno));
        if (const DWORD code = WaitFor(m_fd, POLLIN, deadline); code != 0)
            return Fail(code);
    }
}

std::optional<std::uint16_t> ServicePort(const char* service) {
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    if (getservbyname_r(service, "tcp", &entry, buffer, sizeof(buffer), &found) != 0 || !found)
        return std::nullopt;
    // s_port holds the port in network byte order in an int, so it is narrowed and then converted
    // to host order.
    return ntohs(static_cast<std::uint16_t>(found->s_port));
}

}  // namespace platform
