/*
 * Holds one set of mail settings, copied in by SetIniInfo, and turns each Send into one
 * conversation through its own CSendMail: addresses and recipients are set, then connect, send and
 * quit. A failure is logged once, through ReportFailure, with CSendMail's status message.
 */
#include "CMailControl.h"

#include "CMailEntry.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"

namespace {

// Settings that are missing come back as null and are kept as empty strings.
std::wstring Text(const wchar_t* text) {
    return text ? text : L"";
}

void ReportFailure(const std::wstring& status) {
    // An empty status is passed as null, so the event then carries no text.
    LogErrorEvent(EVENT_MAIL_SEND_FAILED, L"CMailControl::Send",
                  status.empty() ? nullptr : status.c_str());
}

}  // namespace

CMailControl::CMailControl() : m_mail(std::make_unique<CSendMail>()) {}

CMailControl::CMailControl(void* /*unused*/) : CMailControl() {}

// The copy first gets a CSendMail of its own, since operator= copies only the settings.
CMailControl::CMailControl(const CMailControl& other) : m_mail(std::make_unique<CSendMail>()) {
    *this = other;
}

// The connection is not copied: each object speaks SMTP on its own.
CMailControl& CMailControl::operator=(const CMailControl& other) {
    if (this == &other)
        return *this;
    m_server = other.m_server;
    m_port = other.m_port;
    m_subject = other.m_subject;
    m_sender = other.m_sender;
    m_replyTo = other.m_replyTo;
    m_recipients = other.m_recipients;
    m_sendTime = other.m_sendTime;
    m_entry = other.m_entry;
    return *this;
}

CMailControl::~CMailControl() = default;

int CMailControl::SetIniInfo(CMailEntry* mail) {
    if (mail == nullptr)
        return -1;
    m_entry = mail;
    m_server = Text(mail->GetString(L"server"));
    m_port = mail->GetInt(L"portnum");
    m_subject = Text(mail->GetString(L"subject"));
    m_sender = Text(mail->GetString(L"mailfromaddress"));
    // After this call Reply-To is always the sender.
    m_replyTo = m_sender;
    m_sendTime = Text(mail->GetString(L"time"));
    // Set again after a change, the list is the new one, not both.
    m_recipients.clear();
    const int count = mail->GetCount(L"mailto");
    for (int i = 0; i < count; ++i)
        m_recipients.push_back(Text(mail->GetString(L"mailto", i)));
    return 0;
}

int CMailControl::Send(const wchar_t* body) {
    m_mail->SetSubject(m_subject);
    m_mail->SetSenderAddress(m_sender);
    m_mail->SetFromHeader(m_sender);
    m_mail->SetReplyTo(m_replyTo);
    // Without this, recipients added by an earlier Send would get this mail too.
    m_mail->ClearTo();
    for (const std::wstring& recipient : m_recipients) {
        // A blank "mailto" item is skipped rather than sent as an empty RCPT.
        if (recipient.empty())
            continue;
        CPutDebugLog(__FILE__, __LINE__)(L"AddRecipient = [%s]\n", recipient.c_str());
        m_mail->AddTo(recipient);
    }
    m_mail->SetXMailer(L"Sorvane Daily Report");
    m_mail->SetBody(Text(body));

    // After a failed connect or send, Disconnect's result is ignored so that only one event is
    // logged.
    if (!m_mail->Connect(m_server, m_port) || !m_mail->SendMail()) {
        ReportFailure(m_mail->GetStatusMessage());
        (void)m_mail->Disconnect();  // the failure is reported already
        return -1;
    }
    // A mail the server accepted still counts as failed when QUIT gets no 221.
    if (!m_mail->Disconnect()) {
        ReportFailure(m_mail->GetStatusMessage());
        return -1;
    }
    return 0;
}
