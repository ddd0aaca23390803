/*
 * Speaks SMTP for CSendMail: Connect greets with HELO, SendMail sends MAIL FROM, one RCPT TO per
 * recipient, DATA and the dot-stuffed body, and Disconnect sends QUIT. Every command goes out
 * through SendText or SendBytes, and every answer is read by Expect, which gathers the whole
 * reply, multi-line or not, under one deadline and compares its code. Any failure leaves its
 * reason in m_status, either the server's reply text or the socket error text.
 */
#include "CSendMail.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "DebugTrace.h"
#include "HeaderEncoding.h"
#include "SocketErrorText.h"
#include "TimeText.h"
#include "file_time.h"
#include "text.h"

namespace {

constexpr std::size_t kStatusLength = 4095;
// A reply longer than this is no SMTP reply; reading stops there.
constexpr std::size_t kMaxReply = 64 * 1024;
constexpr std::uint16_t kDefaultPort = 25;
// How often a wait for a reply asks whether to give up.
constexpr std::chrono::milliseconds kSlice{250};

// The address of a recipient text: the part between "<" and ">", or the whole text.
std::wstring AddressOf(const std::wstring& display) {
    const std::size_t open = display.find(L'<');
    if (open == std::wstring::npos)
        return display;
    const std::size_t close = display.find(L'>', open + 1);
    return display.substr(open + 1,
                          close == std::wstring::npos ? std::wstring::npos : close - open - 1);
}

std::string JoinEncoded(const std::vector<CSendMail::CRecipient>& list) {
    std::string joined;
    for (const auto& recipient : list) {
        // Each display text is encoded on its own and the results are joined with commas.
        if (!joined.empty())
            joined += ",";
        joined += EncodeHeaderText(OneLine(recipient.display));
    }
    return joined;
}

// The reply code: the decimal number at the start of the reply.
int ReplyCode(const std::string& reply) {
    int code = 0;
    // At most four leading digits are read: "250 OK" and "250-first" both give 250, and a reply
    // that starts with no digit gives 0.
    for (std::size_t i = 0; i < reply.size() && i < 4 && reply[i] >= '0' && reply[i] <= '9'; ++i)
        code = code * 10 + (reply[i] - '0');
    return code;
}

// Whether `reply` holds its last line: it ends with a line feed and that line's code is not
// followed by "-".
bool IsWholeReply(const std::string& reply) {
    if (reply.empty() || reply.back() != '\n')
        return false;
    const std::size_t end = reply.size() - 1;
    // For "250-a\r\n250 b\r\n" the search starts before the final line feed, finds the one after
    // "a", and the last line's fourth character is a space, so the reply is whole; for "250-a\r\n"
    // alone nothing is found, the line starts at 0 and its "-" means more is coming.
    const std::size_t begin = reply.rfind('\n', end - (end > 0 ? 1 : 0));
    const std::size_t line = (begin == std::string::npos || begin >= end) ? 0 : begin + 1;
    // A last line shorter than four characters counts as final.
    return !(line + 3 < reply.size() && reply[line + 3] == '-');
}

// A line that begins with "." gets another, so that the data can only end where it is meant to.
std::string DotStuffed(const std::string& data) {
    std::string out;
    out.reserve(data.size() + 8);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // "a\n.b" becomes "a\n..b"; the receiver drops one dot again, and a body line of "."
        // cannot end the data early.
        if (data[i] == '.' && (i == 0 || data[i - 1] == '\n'))
            out.push_back('.');
        out.push_back(data[i]);
    }
    return out;
}

std::string DateLine() {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const platform::SLocalStamp now = platform::LocalStamp();
    const SYSTEMTIME& t = now.time;
    // The offset is split into sign and magnitude: -330 minutes prints as "-0530".
    const int offset = now.offsetMinutes < 0 ? -now.offsetMinutes : now.offsetMinutes;
    char line[128];
    // The modulo keeps both table indexes in range: month 1 gives Jan, 12 gives Dec, and an
    // out-of-range value wraps instead of reading past the table.
    std::snprintf(line, sizeof(line), "DATE: %s, %02d %s %04d %02d:%02d:%02d %c%02d%02d",
                  platform::ToUtf8(GetWeekString(t.wDayOfWeek % 7)).c_str(), t.wDay,
                  kMonths[(t.wMonth + 11) % 12], t.wYear, t.wHour, t.wMinute, t.wSecond,
                  now.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    std::string date = line;
    if (!now.zone.empty())
        date += " (" + now.zone + ")";
    return date + "\r\n";
}

}  // namespace

CSendMail::CSendMail() = default;

CSendMail::~CSendMail() {
    // A connection still open is ended with QUIT; the answer is of no use here.
    if (m_connected)
        (void)Disconnect();  // best effort: the object goes
}

void CSendMail::SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds reply) {
    m_connectTimeout = connect;
    m_replyTimeout = reply;
}

void CSendMail::SetStatus(const std::wstring& text) {
    // The status is cut to its first 4095 characters.
    m_status = text.substr(0, kStatusLength);
    CPutDebugLog(__FILE__, __LINE__)(L"statmsg=[%s]\n", m_status.c_str());
}

void CSendMail::SetSocketStatus(DWORD code) {
    SetStatus(SocketErrorText(code));
}

bool CSendMail::Connect(const std::wstring& server, int port) {
    if (m_connected)
        (void)Disconnect();  // one mail, one connection
    m_status.clear();
    // The port is masked to 16 bits, so 65561 becomes 25; 0 falls back to the "mail" service, or
    // 25.
    auto number = static_cast<std::uint16_t>(port & 0xFFFF);
    if (number == 0)
        number = platform::ServicePort("mail").value_or(kDefaultPort);
    // OneLine keeps line breaks in the server name out of the HELO command.
    const std::wstring host = OneLine(server);
    if (const DWORD code = m_socket.Connect(platform::ToUtf8(host), number, m_connectTimeout);
        code != 0) {
        SetSocketStatus(code);
        return false;
    }
    // On a failed greeting the socket is closed but m_connected stays false, so a later Disconnect
    // does nothing.
    if (!Expect(220) || !SendText(L"HELO " + host + L"\r\n") || !Expect(250)) {
        m_socket.Close();
        return false;
    }
    m_connected = true;
    return true;
}

bool CSendMail::SendMail() {
    // These two cases return false without touching m_status, which keeps its earlier text.
    if (!m_connected || m_sender.empty())
        return false;
    const std::string header = Header();
    if (m_to.empty()) {
        CPutDebugMessage(__FILE__, __LINE__)(L"Please add a message recipient!\r\n", "ERRO");
        return false;
    }
    if (!SendText(L"MAIL FROM: <" + OneLine(m_sender) + L">\r\n") || !Expect(250))
        return false;
    // To, then Cc, then Bcc each get one RCPT; the first refusal ends the whole mail.
    for (const auto* list : {&m_to, &m_cc, &m_bcc}) {
        for (const auto& recipient : *list) {
            const std::wstring address = OneLine(AddressOf(recipient.display));
            if (list == &m_to)
                CPutDebugLog(__FILE__, __LINE__)(L"Recept Address [%s]\n", address.c_str());
            if (!SendText(L"RCPT TO: " + address + L"\r\n") || !Expect(250))
                return false;
        }
    }
    if (!SendText(L"DATA\r\n") || !Expect(354))
        return false;
    // The body is converted to ISO-2022-JP before the dots are stuffed, and the CRLF "." CRLF that
    // ends the data goes last.
    const std::string data = header + DotStuffed(platform::ToIso2022Jp(m_body)) + "\r\n.\r\n";
    return SendBytes(data, L"<DATA>") && Expect(250);
}

bool CSendMail::Disconnect() {
    if (!m_connected)
        return false;
    // m_connected is cleared and the socket closed even when QUIT fails, so a second call returns
    // false.
    bool quit = SendText(L"QUIT\r\n") && Expect(221);
    m_connected = false;
    m_socket.Close();
    return quit;
}

std::string CSendMail::Header() const {
    std::string header = DateLine();
    if (!m_from.empty())
        header += "FROM: " + EncodeHeaderText(OneLine(m_from)) + "\r\n";
    header += "To: " + JoinEncoded(m_to) + "\r\n";
    if (!m_cc.empty())
        header += "Cc: " + JoinEncoded(m_cc) + "\r\n";
    if (!m_bcc.empty())
        header += "Bcc: " + JoinEncoded(m_bcc) + "\r\n";
    if (!m_subject.empty())
        header += "Subject: " + EncodeHeaderText(OneLine(m_subject)) + "\r\n";
    if (!m_xMailer.empty())
        header += "X-Mailer: " + platform::ToIso2022Jp(OneLine(m_xMailer)) + "\r\n";
    if (!m_replyTo.empty())
        header += "Reply-To: " + platform::ToIso2022Jp(OneLine(m_replyTo)) + "\r\n";
    return header + "MIME-Version: 1.0\r\nContent-type: text/plain; charset=ISO-2022-JP\r\n\r\n";
}

bool CSendMail::SendText(const std::wstring& text) {
    return SendBytes(platform::ToIso2022Jp(text), text);
}

bool CSendMail::SendBytes(const std::string& bytes, const std::wstring& traced) {
    CPutDebugLog(__FILE__, __LINE__)(L"MAIL SEND [%s]\n", traced.c_str());
    if (const DWORD code = m_socket.Send(bytes, m_replyTimeout); code != 0) {
        CPutDebugLog(__FILE__, __LINE__)(L"Socket send error: %d\r\n", static_cast<int>(code));
        SetSocketStatus(code);
        return false;
    }
    return true;
}

// One deadline for the whole reply: a server that trickles bytes cannot stretch it.
bool CSendMail::Expect(int expected) {
    // The deadline is fixed once, before the first read.
    const auto deadline = std::chrono::steady_clock::now() + m_replyTimeout;
    std::string reply;
    while (!IsWholeReply(reply)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        DWORD code = WSAETIMEDOUT;
        // Checked in this order: a reply too big, the abort hook, and time left; with no time left
        // the code stays WSAETIMEDOUT.
        if (reply.size() >= kMaxReply)
            code = WSAENOBUFS;
        else if (m_abort && m_abort())
            code = WSAEINTR;
        else if (left.count() > 0)
            code = m_socket.Receive(reply, kMaxReply - reply.size(), std::min(left, kSlice));
        // A read that timed out with more than a slice left only loops; a timeout in the last
        // slice ends the wait as a failure.
        if (code == WSAETIMEDOUT && left > kSlice)
            continue;
        if (code != 0) {
            CPutDebugLog(__FILE__, __LINE__)(L"Socket receive error: %d\r\n",
                                             static_cast<int>(code));
            SetSocketStatus(code);
            return false;
        }
    }
    // CP932 is used only for the trace and the status text; the code is read from the raw bytes.
    const std::wstring text = platform::FromCp932(reply);
    CPutDebugLog(__FILE__, __LINE__)(L"MAIL RECV [%s]\n", text.c_str());
    if (ReplyCode(reply) == expected)
        return true;
    CPutDebugLog(__FILE__, __LINE__)(L"Socket receive error: %d\r\n", ReplyCode(reply));
    SetStatus(text);
    return false;
}
