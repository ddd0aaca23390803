// CMailControl: the daily report as one mail: takes the server, sender, subject, recipients and
// report time from the user's mail settings and sends a body over SMTP (CSendMail). A mail that
// cannot be sent ends in error event 0xC0000321 with the server's reply or the socket error.
// Ownership: owns its copies of the settings and its CSendMail; the CMailEntry it was set from
// is not owned. Threads: one Send at a time (the engine's statistics thread).
//
//   CMailControl mail;
//   if (mail.SetIniInfo(ini.GetMailEntry()) == 0)
//       schedule.AddSchedule(mail.GetSendTime().c_str());
//   ...
//   int result = mail.Send(body.data());   // 0 sent and the server said goodbye, else -1
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CSendMail.h"

class CMailEntry;

class CMailControl {
  public:
    CMailControl();
    explicit CMailControl(void* unused);
    CMailControl(const CMailControl& other);
    CMailControl& operator=(const CMailControl& other);
    virtual ~CMailControl();

    // Copies server, port, subject, sender (also the reply-to), report time and the recipients
    // ("mailto" items, in order) from `mail`. 0; -1 for a null `mail`.
    int SetIniInfo(CMailEntry* mail);
    // Sends `body` to every recipient: 0 when the server took the mail and answered QUIT with
    // 221; -1 after one error event 0xC0000321 otherwise (nothing is sent without a sender).
    int Send(const wchar_t* body);
    // The report time as the settings' "time" key held it.
    [[nodiscard]] const std::wstring& GetSendTime() const { return m_sendTime; }

    // The connection's waits (tests: a server that never answers).
    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds reply) {
        m_mail->SetTimeouts(connect, reply);
    }
    // What CSendMail::SetAbort says: the sending thread's stop.
    void SetAbort(std::function<bool()> abort) { m_mail->SetAbort(std::move(abort)); }

  private:
    std::wstring m_server;
    int m_port = 25;
    std::wstring m_subject;
    std::wstring m_sender;
    std::wstring m_replyTo;
    std::vector<std::wstring> m_recipients;
    std::wstring m_sendTime;
    std::unique_ptr<CSendMail> m_mail;
    CMailEntry* m_entry = nullptr;
};
