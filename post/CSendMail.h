// CSendMail: one plain-text mail over one SMTP connection (no authentication, no encryption):
// connect and greet, envelope and recipients, the header and body as ISO-2022-JP, quit. It keeps
// the last unexpected server reply, or the text of the socket error, as its status message.
// Ownership: owns its connection and texts. Threads: one at a time.
//
//   CSendMail mail;
//   mail.SetSenderAddress(L"engine@example.org");  mail.AddTo(L"報告 <ops@example.org>");
//   mail.SetSubject(L"日報");  mail.SetBody(text);
//   bool sent = mail.Connect(L"smtp.example.org", 25) && mail.SendMail();
//   bool quit = mail.Disconnect();   // true only for the server's 221
//   if (!sent || !quit) Report(mail.GetStatusMessage());
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "socket.h"

class CSendMail {
  public:
    class CRecipient {
      public:
        std::wstring display;  // "name <address>" or a bare address
    };

    CSendMail();
    virtual ~CSendMail();
    CSendMail(const CSendMail&) = delete;
    CSendMail& operator=(const CSendMail&) = delete;

    void SetSubject(const std::wstring& subject) { m_subject = subject; }
    void SetSenderAddress(const std::wstring& address) { m_sender = address; }
    void SetFromHeader(const std::wstring& from) { m_from = from; }
    void SetReplyTo(const std::wstring& replyTo) { m_replyTo = replyTo; }
    void SetXMailer(const std::wstring& mailer) { m_xMailer = mailer; }
    void SetBody(const std::wstring& body) { m_body = body; }
    void ClearTo() { m_to.clear(); }
    void AddTo(const std::wstring& display) { m_to.push_back(CRecipient{display}); }

    // Connects (after disconnecting an earlier connection) and greets with HELO `server`:
    // true once the server answered 220 and 250. Port 0 is the services database's "mail", or 25.
    bool Connect(const std::wstring& server, int port);
    // The envelope, the recipients and the data: true when the server took the mail (250).
    // Needs a sender address and at least one recipient.
    bool SendMail();
    // QUIT and close when connected: true only when the server answered 221.
    bool Disconnect();
    [[nodiscard]] bool IsConnected() const { return m_connected; }

    // The last unexpected server reply, or the socket error text (at most 4095 characters).
    [[nodiscard]] const std::wstring& GetStatusMessage() const { return m_status; }

    // How long a connection attempt and each reply may take.
    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds reply);
    // Asked while waiting for a reply: true gives up the wait (the step fails), so the owner's
    // thread can stop however slowly the server answers.
    void SetAbort(std::function<bool()> abort) { m_abort = std::move(abort); }

  private:
    // Sends `text` as ISO-2022-JP bytes; false (and the status message) on a socket error.
    bool SendText(const std::wstring& text);
    bool SendBytes(const std::string& bytes, const std::wstring& traced);
    // Reads one whole reply (every line of a multi-line one); true when its code is `expected`.
    bool Expect(int expected);
    void SetStatus(const std::wstring& text);
    void SetSocketStatus(DWORD code);
    [[nodiscard]] std::string Header() const;

    bool m_connected = false;
    std::wstring m_sender;
    std::wstring m_from;
    std::wstring m_subject;
    std::wstring m_body;
    std::wstring m_xMailer;
    std::wstring m_replyTo;
    std::wstring m_status;
    platform::Socket m_socket;
    std::vector<CRecipient> m_to;
    std::vector<CRecipient> m_cc;
    std::vector<CRecipient> m_bcc;
    // Each wait stays below the 30 s in which the engine's shutdown waits for the report's
    // thread, so a stalled server cannot outlive the process's stop.
    std::chrono::milliseconds m_connectTimeout{20'000};
    std::chrono::milliseconds m_replyTimeout{20'000};
    std::function<bool()> m_abort;
};
