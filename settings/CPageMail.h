// CPageMail: the main window's page "メール設定": whether a daily report is mailed, and the SMTP
// server, port, subject, sender, recipients and send time of the user's report-mail settings.
// Every edit goes into the in-memory mail settings at once and marks the page modified; Apply
// checks the fields (one message, the field focused) and saves the mail settings. A stored
// value the checks refuse (a hand-edited or older settings file) is shown as it is, with the
// field marked and the message on the page.
// Ownership: the settings (and their mail settings) are the main window's and outlive the page.
// Threads: the user-interface thread.
//
//   CPageMail page(&settings, sheet);       // loads at once
//   if (page.IsModified() && !page.Apply()) ShowPage(&page);   // the message was shown
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "CFieldMark.h"

class CIniControl;
class CMailEntry;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CPageMail : public QWidget {
    Q_OBJECT

  public:
    CPageMail(CIniControl* settings, QWidget* parent);

    // The controls from the mail settings; not modified afterwards.
    void Load();
    // With the box checked, checks the fields and stops at the first refusal (false); without
    // it, clears the mail settings. Then saves them (false after showing the store's error).
    // Does nothing (true) while the page is not modified.
    bool Apply();
    [[nodiscard]] bool IsModified() const { return m_modified; }

    // The buttons' work after their dialogs.
    void AddRecipient(const std::wstring& recipient);
    void DeleteRecipient(int index);

    QCheckBox* m_send;
    QLineEdit* m_server;
    QLineEdit* m_port;
    QLineEdit* m_subject;
    QLineEdit* m_from;
    QListWidget* m_recipients;
    QPushButton* m_add;
    QPushButton* m_remove;
    QRadioButton* m_atTime;
    QLineEdit* m_time;
    QRadioButton* m_hourly;
    QLineEdit* m_minute;

  private:
    struct SProblem {
        std::wstring Message;
        QWidget* Field = nullptr;
    };
    [[nodiscard]] SProblem FindProblem() const;
    void Mark(const SProblem& problem);
    void SetModified();
    // `key` and `sendtime` from a send-time field, by the form of `schedule`.
    void WriteSendTime(const QString& text,
                       std::optional<std::wstring> (*schedule)(std::wstring_view));
    void EnableControls(bool on);
    void ApplySendChoice();
    void UpdateRecipientButtons();
    void WriteText(const wchar_t* key, const QString& text);

    // Looked up at each use: a load of the settings replaces their mail settings.
    [[nodiscard]] CMailEntry* Mail() const;

    CIniControl* m_settings;
    CFieldMark m_mark;
    QList<QWidget*> m_controls;  // enabled with the box
    bool m_modified = false;
    bool m_loading = false;
};
