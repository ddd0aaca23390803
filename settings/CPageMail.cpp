/*
 * Builds the report-mail page and keeps its controls and the in-memory mail settings in step. Load
 * fills the controls with m_loading set, so the change handlers write nothing and mark nothing.
 * After that, each edit is written at once into the mail entry, fetched anew through Mail(), and
 * sets m_modified. Apply either checks the fields through FindProblem or, when sending is off,
 * blanks the mail settings, then saves only the mail part of the store. The send check box enables
 * or greys every control in m_controls, and the two radio buttons choose which of the daily-time
 * and hourly-minute fields is live, clearing the other.
 */
#include "CPageMail.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CCheckLogic.h"
#include "CIniControl.h"
#include "CMailAddress.h"
#include "CMailEntry.h"
#include "ScheduleForms.h"
#include "ScheduleText.h"
#include "SettingsMessage.h"
#include "UiText.h"

namespace {

// The port an empty field stands for.
constexpr int kDefaultPort = 25;

// A missing key reads as an empty string, and Load uses that to tell whether sending is on.
QString Text(const CMailEntry* mail, const wchar_t* key) {
    const wchar_t* text = mail->GetString(key);
    return text != nullptr ? QString::fromWCharArray(text) : QString();
}

}  // namespace

CPageMail::CPageMail(CIniControl* settings, QWidget* parent)
    : QWidget(parent),
      m_send(new QCheckBox(UiText("レポートメール送信を行う"), this)),
      m_server(new QLineEdit(this)),
      m_port(new QLineEdit(this)),
      m_subject(new QLineEdit(this)),
      m_from(new QLineEdit(this)),
      m_recipients(new QListWidget(this)),
      m_add(new QPushButton(UiText("追加"), this)),
      m_remove(new QPushButton(UiText("削除"), this)),
      m_atTime(new QRadioButton(UiText("指定時刻に送信"), this)),
      m_time(new QLineEdit(this)),
      m_hourly(new QRadioButton(UiText("毎時送信"), this)),
      m_minute(new QLineEdit(this)),
      m_settings(settings),
      m_mark(this) {
    // A port of up to five digits fits 65535, and five characters fit "HH:MM"; the minute field
    // takes two.
    m_server->setMaxLength(128);
    m_port->setMaxLength(5);
    m_subject->setMaxLength(128);
    m_from->setMaxLength(128);
    m_time->setMaxLength(5);
    m_minute->setMaxLength(2);
    // The three narrow fields fit six zeros plus a 12-pixel margin in the current font.
    const int narrow = m_port->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12;
    for (QLineEdit* edit : {m_port, m_time, m_minute})
        edit->setFixedWidth(narrow);

    auto* serverLabel = new QLabel(UiText("SMTPｻｰﾊﾞ："), this);
    auto* portLabel = new QLabel(UiText("ポート："), this);
    auto* subjectLabel = new QLabel(UiText("ﾒｰﾙﾀｲﾄﾙ："), this);
    auto* fromLabel = new QLabel(UiText("送信元ｱﾄﾞﾚｽ："), this);
    auto* toLabel = new QLabel(UiText("送信先ｱﾄﾞﾚｽ："), this);
    auto* timeHint = new QLabel(UiText(" (HH:MM形式で、入力して下さい)"), this);
    auto* hourlyLabel = new QLabel(UiText("毎時"), this);
    auto* minuteLabel = new QLabel(UiText("分に送信"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(serverLabel, 0, 0);
    grid->addWidget(m_server, 0, 1);
    grid->addWidget(portLabel, 0, 2);
    grid->addWidget(m_port, 0, 3);
    grid->addWidget(subjectLabel, 1, 0);
    grid->addWidget(m_subject, 1, 1, 1, 3);
    grid->addWidget(fromLabel, 2, 0);
    grid->addWidget(m_from, 2, 1, 1, 3);
    grid->addWidget(toLabel, 3, 0, Qt::AlignTop);
    grid->addWidget(m_recipients, 3, 1, 1, 3);
    auto* recipientButtons = new QVBoxLayout;
    recipientButtons->addWidget(m_add);
    recipientButtons->addWidget(m_remove);
    recipientButtons->addStretch(1);
    grid->addLayout(recipientButtons, 3, 4);
    grid->setColumnStretch(1, 1);

    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(m_atTime);
    timeRow->addWidget(m_time);
    timeRow->addWidget(timeHint);
    timeRow->addStretch(1);
    auto* hourlyRow = new QHBoxLayout;
    hourlyRow->addWidget(m_hourly);
    hourlyRow->addWidget(hourlyLabel);
    hourlyRow->addWidget(m_minute);
    hourlyRow->addWidget(minuteLabel);
    hourlyRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_send);
    layout->addLayout(grid);
    layout->addLayout(timeRow);
    layout->addLayout(hourlyRow);
    layout->addWidget(m_mark.Label());
    layout->addStretch(1);

    // Every control except the check box and the mark label, so unchecking greys the form but
    // leaves the box usable.
    m_controls = {serverLabel, m_server, portLabel,    m_port,   subjectLabel, m_subject, fromLabel,
                  m_from,      toLabel,  m_recipients, m_add,    m_remove,     m_atTime,  m_time,
                  timeHint,    m_hourly, hourlyLabel,  m_minute, minuteLabel};

    // During Load, SetModified ignores the toggle, but EnableControls still runs, so the form
    // follows the loaded state.
    connect(m_send, &QCheckBox::toggled, this, [this](bool on) {
        SetModified();
        EnableControls(on);
    });
    connect(m_server, &QLineEdit::textChanged, this,
            [this](const QString& text) { WriteText(L"server", text); });
    connect(m_subject, &QLineEdit::textChanged, this,
            [this](const QString& text) { WriteText(L"subject", text); });
    // One field feeds both the sender and the reply-to keys.
    connect(m_from, &QLineEdit::textChanged, this, [this](const QString& text) {
        WriteText(L"mailfromaddress", text);
        WriteText(L"mailreplyto", text);
    });
    connect(m_port, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_loading)
            return;
        // An empty field stores 25; otherwise the number LeadingNumber reads from the text is
        // stored. The text itself is judged only by FindProblem on Apply.
        const std::wstring typed = text.toStdWString();
        (void)Mail()->SetInt(L"portnum",
                             typed.empty() ? kDefaultPort : static_cast<int>(LeadingNumber(typed)));
        SetModified();
    });
    // The daily and hourly fields share one writer and differ only in the function that turns
    // their text into the stored schedule.
    connect(m_time, &QLineEdit::textChanged, this,
            [this](const QString& text) { WriteSendTime(text, &MailDailySchedule); });
    connect(m_minute, &QLineEdit::textChanged, this,
            [this](const QString& text) { WriteSendTime(text, &MailHourlySchedule); });
    // clicked, not toggled: Load's setChecked calls do not fire it, only a user's choice does.
    connect(m_atTime, &QRadioButton::clicked, this, &CPageMail::ApplySendChoice);
    connect(m_hourly, &QRadioButton::clicked, this, &CPageMail::ApplySendChoice);
    connect(m_add, &QPushButton::clicked, this, [this] {
        CMailAddress dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            AddRecipient(dialog.Recipient());
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const int index = m_recipients->currentRow();
        // Without a selected row, or on an empty row, nothing is asked or removed.
        if (index < 0 || m_recipients->item(index)->text().isEmpty())
            return;
        if (AskMessage(this, UiText("削除します。よろしいですか？"), QMessageBox::Warning,
                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            DeleteRecipient(index);
    });
    // Loading here means the page starts unmodified and shows the stored values before the main
    // window connects its own handlers.
    Load();
}

CMailEntry* CPageMail::Mail() const {
    return m_settings->GetMailEntry();
}

void CPageMail::Load() {
    m_loading = true;
    // Sending counts as on exactly when a server is stored; Apply with the box off writes the
    // server empty, so the next Load reads it as off.
    const bool on = !Text(Mail(), L"server").isEmpty();
    m_send->setChecked(on);
    m_recipients->clear();
    if (on) {
        m_server->setText(Text(Mail(), L"server"));
        m_port->setText(QString::number(Mail()->GetInt(L"portnum")));
        m_subject->setText(Text(Mail(), L"subject"));
        m_from->setText(Text(Mail(), L"mailfromaddress"));
        const int count = Mail()->GetCount(L"mailto");
        for (int i = 0; i < count; ++i) {
            const wchar_t* item = Mail()->GetString(L"mailto", i);
            // A null item shows as an empty row, which the remove button then refuses to delete.
            m_recipients->addItem(QString::fromWCharArray(item != nullptr ? item : L""));
        }
        const QString time = Text(Mail(), L"time");
        // Daily mode stores a time with a colon, such as "08:30"; hourly mode stores a bare
        // minute, such as "15". The radio buttons follow which form is found.
        const bool atTime = time.contains(QLatin1Char(':'));
        m_atTime->setChecked(atTime);
        m_hourly->setChecked(!atTime);
        m_time->setText(atTime ? time : QString());
        m_minute->setText(atTime ? QString() : time);
    } else {
        // With sending off, the fields start blank, the port shows 25 and daily mode is chosen, so
        // checking the box later starts from these values.
        for (QLineEdit* edit : {m_server, m_subject, m_from, m_time, m_minute})
            edit->clear();
        m_port->setText(QString::number(kDefaultPort));
        m_atTime->setChecked(true);
    }
    // Runs while m_loading is still set, so ApplySendChoice's clearing of the inactive field
    // writes nothing to the settings.
    EnableControls(on);
    m_loading = false;
    // Cleared after the controls are filled, whatever the handlers did during the fill.
    m_modified = false;
    // Stored values that fail the checks are marked only while sending is on; with it off, any
    // mark is cleared.
    Mark(on ? FindProblem() : SProblem{});
}

bool CPageMail::Apply() {
    // Nothing is checked or saved unless a handler has marked the page modified.
    if (!m_modified)
        return true;
    if (m_send->isChecked()) {
        const SProblem problem = FindProblem();
        Mark(problem);
        if (!problem.Message.empty()) {
            ShowMessage(window(), QString::fromStdWString(problem.Message), QMessageBox::Critical);
            if (problem.Field != nullptr)
                problem.Field->setFocus();
            return false;
        }
    } else {
        // With sending off, the settings are emptied and every recipient is dropped, so the saved
        // state has no server.
        for (const wchar_t* key : {L"server", L"subject", L"mailfromaddress", L"time"})
            (void)Mail()->SetString(key, L"");
        (void)Mail()->SetInt(L"portnum", kDefaultPort);
        (void)Mail()->DeleteToAll();
    }
    // Saves only the mail part. On failure m_modified stays set, so Apply remains offered and can
    // be retried.
    if (const int code = m_settings->Save(CIniControl::SAVE_MAIL); code != 0) {
        ShowErrorCode(window(), static_cast<unsigned long>(code));
        return false;
    }
    m_modified = false;
    return true;
}

void CPageMail::AddRecipient(const std::wstring& recipient) {
    const int count = Mail()->GetCount(L"mailto");
    // A full list or a refused write changes nothing. The list widget gains the row only after the
    // store took it, so widget row i stays stored item i.
    if (count >= CMailEntry::kMaxRecipients ||
        Mail()->SetString(L"mailto", count, recipient.c_str()) != 0)
        return;
    m_recipients->addItem(QString::fromStdWString(recipient));
    SetModified();
    UpdateRecipientButtons();
}

void CPageMail::DeleteRecipient(int index) {
    // The store deletes first, and the widget row is removed only on success, keeping rows and
    // stored indexes aligned.
    if (Mail()->DeleteItem(L"mailto", index) != 0)
        return;
    delete m_recipients->takeItem(index);
    SetModified();
    UpdateRecipientButtons();
}

CPageMail::SProblem CPageMail::FindProblem() const {
    // Checks run in screen order and the first failure wins, so the message and focus go to the
    // topmost wrong field.
    const CCheckLogic check;
    if (auto message = check.CheckRequired(m_server->text().toStdWString(), L"SMTPサーバ");
        !message.empty())
        return {message, m_server};
    // An empty port is checked as "25", the value the port handler stored for it.
    const std::wstring port =
        m_port->text().isEmpty() ? std::to_wstring(kDefaultPort) : m_port->text().toStdWString();
    if (auto message = check.CheckNumber(port, L"ポート番号", 0, 65535); !message.empty())
        return {message, m_port};
    if (auto message = check.CheckRequired(m_subject->text().toStdWString(), L"メールタイトル");
        !message.empty())
        return {message, m_subject};
    if (auto message = check.CheckRequired(m_from->text().toStdWString(), L"送信元アドレス");
        !message.empty())
        return {message, m_from};
    if (m_recipients->count() == 0)
        return {Translate("送信先アドレスは少なくとも１つ必要です。"), m_recipients};
    // The last check returns whatever message the time checker gives, empty meaning no problem,
    // with the field still set; callers test the message, not the field.
    if (m_atTime->isChecked())
        return {check.CheckMailTime(m_time->text().toStdWString()), m_time};
    return {check.CheckMailMinute(m_minute->text().toStdWString()), m_minute};
}

void CPageMail::Mark(const SProblem& problem) {
    m_mark.Mark(problem.Message, problem.Field);
}

void CPageMail::WriteSendTime(const QString& text,
                              std::optional<std::wstring> (*schedule)(std::wstring_view)) {
    // Writes are suppressed while Load fills the controls.
    if (m_loading)
        return;
    const std::wstring typed = text.toStdWString();
    (void)Mail()->SetString(L"time", typed.c_str());
    // A time that cannot be read leaves no schedule: Apply refuses it before anything is saved.
    (void)Mail()->SetString(L"sendtime", schedule(typed).value_or(L"").c_str());
    SetModified();
}

void CPageMail::SetModified() {
    // No change counts during Load.
    if (!m_loading)
        m_modified = true;
}

void CPageMail::EnableControls(bool on) {
    for (QWidget* control : m_controls)
        control->setEnabled(on);
    // Only when enabling are the time fields and recipient buttons re-derived; when disabling,
    // every control simply goes grey.
    if (on) {
        ApplySendChoice();
        UpdateRecipientButtons();
    }
}

void CPageMail::ApplySendChoice() {
    const bool atTime = m_atTime->isChecked();
    QLineEdit* const other = atTime ? m_minute : m_time;
    // Clearing only non-empty text avoids firing textChanged, and so a write, for a field that is
    // already blank.
    if (!other->text().isEmpty())
        other->clear();
    m_time->setEnabled(atTime);
    m_minute->setEnabled(!atTime);
}

void CPageMail::UpdateRecipientButtons() {
    // Remove needs at least one row; Add stops at CMailEntry::kMaxRecipients.
    m_remove->setEnabled(m_recipients->count() > 0);
    m_add->setEnabled(m_recipients->count() < CMailEntry::kMaxRecipients);
}

void CPageMail::WriteText(const wchar_t* key, const QString& text) {
    // Writes are suppressed while Load fills the controls.
    if (m_loading)
        return;
    (void)Mail()->SetString(key, text.toStdWString().c_str());
    SetModified();
}
