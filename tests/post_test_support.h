// A real SMTP server on loopback (tests/support/smtp_peer.py on Debian's aiosmtpd) for the
// report-mail tests, and the error events a test provokes.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "event_log.h"
#include "process.h"

namespace test {

class SmtpPeer {
  public:
    // Starts the peer on `host` in `mode` (see the script); Port() is 0 when it did not come up.
    SmtpPeer(const std::filesystem::path& dir, const std::string& mode = "normal",
             const std::string& host = "127.0.0.1", const std::string& refuse = "")
        : m_dir(dir) {
        std::filesystem::create_directories(dir);
        const std::string portFile = (dir / "port").string();
        std::vector<std::string> args = {
            SORVANE_SMTP_PEER, "--host", host, "--port-file", portFile, "--dir",
            dir.string(),      "--mode", mode, "--refuse",    refuse};
        if (m_child.Start("/usr/bin/python3", args, (dir / "peer.log").string()) != 0)
            return;
        if (Eventually([&] { return std::filesystem::exists(portFile) || !Alive(); },
                       std::chrono::seconds(60)) &&
            std::filesystem::exists(portFile))
            m_port = std::stoi(ReadFile(portFile));
    }
    ~SmtpPeer() { Stop(); }
    SmtpPeer(const SmtpPeer&) = delete;
    SmtpPeer& operator=(const SmtpPeer&) = delete;

    [[nodiscard]] int Port() const { return m_port; }
    void Stop() {
        if (m_child.IsRunning())
            m_child.Kill();
    }
    // A part of message `n` (1 for the first): "helo", "from", "rcpt", "subject", "to", "body"
    // (decoded, UTF-8) or "eml" (the raw data); waits for the message to arrive.
    [[nodiscard]] std::optional<std::string> Part(int n, const std::string& part) const {
        const auto eml = m_dir / (std::to_string(n) + ".eml");
        if (!Eventually([&] { return std::filesystem::exists(eml); }, std::chrono::seconds(60)))
            return std::nullopt;
        return ReadFile(m_dir / (std::to_string(n) + "." + part));
    }
    // Whether a message `n` was recorded (no wait: ask after the client finished).
    [[nodiscard]] bool Has(int n) const {
        return std::filesystem::exists(m_dir / (std::to_string(n) + ".eml"));
    }

  private:
    bool Alive() {
        return m_child.IsRunning() && !m_child.Wait(std::chrono::milliseconds(0)).has_value();
    }

    std::filesystem::path m_dir;
    platform::ChildProcess m_child;
    int m_port = 0;
};

// Every error event written while it lives.
class EventRecorder {
  public:
    struct SEvent {
        DWORD id;
        std::wstring where;
        std::wstring detail;
    };
    EventRecorder() {
        platform::SetEventObserver([this](DWORD id, const wchar_t* where, const wchar_t* detail) {
            events.push_back({id, where ? where : L"", detail ? detail : L""});
        });
    }
    ~EventRecorder() { platform::SetEventObserver({}); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    std::vector<SEvent> events;
};

}  // namespace test
