// Stream connections to a named host (IPv4 or IPv6) with bounded waits, for protocols that talk
// in lines (the report mail's SMTP). Failures are WinSock codes (WSAE*, 10000 and up; the
// resolver's 11001-11004), also left as the thread's last error, so callers can show the texts
// they have for them.
//
//   platform::Socket s;
//   if (s.Connect("mail.example.org", 25, 30s) == 0 && s.Send("QUIT\r\n", 60s) == 0)
//       (void)s.Receive(reply, 4096, 60s);
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win_types.h"

// The WinSock codes this layer gives.
inline constexpr DWORD WSAEINTR = 10004;
inline constexpr DWORD WSAEACCES = 10013;
inline constexpr DWORD WSAEINVAL = 10022;
inline constexpr DWORD WSAEMFILE = 10024;
inline constexpr DWORD WSAEAFNOSUPPORT = 10047;
inline constexpr DWORD WSAEADDRNOTAVAIL = 10049;
inline constexpr DWORD WSAENETDOWN = 10050;
inline constexpr DWORD WSAENETUNREACH = 10051;
inline constexpr DWORD WSAECONNABORTED = 10053;
inline constexpr DWORD WSAECONNRESET = 10054;
inline constexpr DWORD WSAENOBUFS = 10055;
inline constexpr DWORD WSAENOTCONN = 10057;
inline constexpr DWORD WSAETIMEDOUT = 10060;
inline constexpr DWORD WSAECONNREFUSED = 10061;
inline constexpr DWORD WSAEHOSTDOWN = 10064;
inline constexpr DWORD WSAEHOSTUNREACH = 10065;
inline constexpr DWORD WSAHOST_NOT_FOUND = 11001;
inline constexpr DWORD WSATRY_AGAIN = 11002;
inline constexpr DWORD WSANO_RECOVERY = 11003;
inline constexpr DWORD WSANO_DATA = 11004;

namespace platform {

// One TCP connection; closed on destruction. Used by one thread at a time. Writing to a
// connection the peer closed fails with a code, never with a signal.
class Socket {
  public:
    Socket() = default;
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Resolves `host` (a name, or an IPv4 or IPv6 address text) and connects to its addresses in
    // the resolver's order until one accepts, each within `timeout`. Closes any earlier
    // connection first. 0, or the code of the last failure: WSAHOST_NOT_FOUND for a name that
    // does not exist, WSAECONNREFUSED, WSAETIMEDOUT, WSAENETUNREACH, ...
    [[nodiscard]] DWORD Connect(const std::string& host, std::uint16_t port,
                                std::chrono::milliseconds timeout);
    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    // Sends every byte, waiting at most `timeout` for room each time. 0 or a code
    // (WSAENOTCONN when not connected, WSAETIMEDOUT, WSAECONNRESET, ...).
    [[nodiscard]] DWORD Send(std::string_view bytes, std::chrono::milliseconds timeout);
    // Appends what arrives, at most `maxBytes`, waiting at most `timeout` for the first byte.
    // 0 with at least one byte; WSAECONNRESET when the peer closed the connection (nothing more
    // will come); WSAETIMEDOUT; another code on failure.
    [[nodiscard]] DWORD Receive(std::string& out, std::size_t maxBytes,
                                std::chrono::milliseconds timeout);
    void Close();

  private:
    int m_fd = -1;
};

// The port of a named TCP service in the services database ("mail"), if it lists one.
[[nodiscard]] std::optional<std::uint16_t> ServicePort(const char* service);

}  // namespace platform
