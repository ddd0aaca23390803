/*
 * Edits the options of one side of an entry. Each stored key is the side prefix plus a name, built
 * by Key. The constructor reads the entry into the controls and records whether the history
 * controls apply and whether a stored history form matches no radio button. accept checks the user
 * name and the count, then writes the credentials and the removal mode. It writes the history only
 * when the stored form is one the controls can show, or when the user has changed those controls.
 */
#include "CDirectoryOption.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CEntry.h"
#include "DialogButtons.h"
#include "ScheduleText.h"
#include "Translate.h"
#include "UiText.h"

namespace {

// The stored credentials keep 127 characters per part.
constexpr int kCredentialLimit = CEntry::kAuthPartCapacity - 1;

// One history choice: the label of its radio button, the value stored under dsthistory, and the
// pattern stored under dsthistformat.
struct SFormat {
    const char* Label;
    const wchar_t* History;
    const wchar_t* Format;
};

constexpr SFormat kFormats[4] = {
    {N_("年月日時分（YYYYMMDDHHMN）形式"), L"1", L"%YYYY%%MM%%DD%%HH%%MN%"},
    {N_("年月日（YYYYMMDD）形式"), L"2", L"%YYYY%%MM%%DD%"},
    {N_("年月（YYYYMM）形式"), L"3", L"%YYYY%%MM%"},
    {N_("曜日（Sun,Mon・・・）形式"), L"4", L"%WEEK%"},
};

}  // namespace

// Side 1 gives the prefix "src", and any other side gives "dst". For example, side 2 with "user"
// gives "dstuser".
std::wstring CDirectoryOption::Key(const wchar_t* name) const {
    return std::wstring(m_side == 1 ? L"src" : L"dst") + name;
}

CDirectoryOption::CDirectoryOption(CEntry& entry, int side, QWidget* parent)
    : CCheckDialog(parent), m_entry(entry), m_side(side) {
    const wchar_t* direction = entry.GetString(L"direction");
    // History applies only to directory 2 of an entry whose direction is exactly "1to2".
    m_historyAllowed = side == 2 && direction != nullptr && std::wstring_view(direction) == L"1to2";

    m_network = new QCheckBox(UiText("ネットワーク認証を行う"), this);
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_domain = new QLineEdit(this);
    for (QLineEdit* edit : {m_user, m_password, m_domain})
        edit->setMaxLength(kCredentialLimit);
    m_networkLabels = {new QLabel(UiText("ユーザー"), this), new QLabel(UiText("パスワード"), this),
                       new QLabel(UiText("ドメイン"), this)};
    auto* network = new QGridLayout;
    network->addWidget(m_network, 0, 0, 1, 2);
    const std::array<QLineEdit*, 3> edits = {m_user, m_password, m_domain};
    for (int i = 0; i < 3; ++i) {
        network->addWidget(m_networkLabels[static_cast<std::size_t>(i)], i + 1, 0);
        network->addWidget(edits[static_cast<std::size_t>(i)], i + 1, 1);
    }
    m_ignoreRemovable = new QCheckBox(UiText("リムーバルメディアのエラーを無視する"), this);

    auto* historyGroup = new QGroupBox(this);
    m_history = new QCheckBox(UiText("履歴を保存する（片方向コピー時のみ有効）"), historyGroup);
    auto* history = new QGridLayout(historyGroup);
    history->addWidget(m_history, 0, 0, 1, 2);
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        m_formats[i] = new QRadioButton(UiText(kFormats[i].Label), historyGroup);
        history->addWidget(m_formats[i], static_cast<int>(i) + 1, 0, 1, 2);
    }
    m_countLabel = new QLabel(UiText("履歴保持個数"), historyGroup);
    m_count = new QLineEdit(historyGroup);
    m_count->setMaxLength(4);
    m_count->setMaximumWidth(80);
    history->addWidget(m_countLabel, 5, 0);
    history->addWidget(m_count, 5, 1, Qt::AlignLeft);
    historyGroup->setEnabled(m_historyAllowed);

    auto* buttons = OkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(network);
    layout->addWidget(m_ignoreRemovable);
    layout->addWidget(historyGroup);
    layout->addWidget(buttons);

    // Values.
    const wchar_t* user = entry.GetString(Key(L"user").c_str());
    // A stored user that is present and not empty turns network authentication on. The password
    // and domain are loaded only in that case, and a missing value shows as empty.
    m_network->setChecked(user != nullptr && *user != 0);
    if (m_network->isChecked()) {
        m_user->setText(QString::fromWCharArray(user));
        const wchar_t* password = entry.GetString(Key(L"pass").c_str());
        const wchar_t* domain = entry.GetString(Key(L"domain").c_str());
        m_password->setText(QString::fromWCharArray(password != nullptr ? password : L""));
        m_domain->setText(QString::fromWCharArray(domain != nullptr ? domain : L""));
    }
    EnableNetwork(m_network->isChecked());
    const wchar_t* removal = entry.GetString(Key(L"removal").c_str());
    // The box is checked unless the stored value is exactly "Event", so a missing value also
    // counts as ignore.
    m_ignoreRemovable->setChecked(removal == nullptr || std::wstring_view(removal) != L"Event");

    // The first format is checked beforehand so that one button is always checked. The buttons
    // share historyGroup as parent, so checking a later one unchecks it.
    m_formats[0]->setChecked(true);
    const wchar_t* stored = entry.GetString(L"dsthistory");
    // A missing dsthistory is treated as "None". For example, a stored "2" selects the second
    // format and turns `on` true.
    const std::wstring_view kind = stored != nullptr ? stored : L"None";
    bool on = false;
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        if (kind == kFormats[i].History) {
            m_formats[i]->setChecked(true);
            on = true;
        }
    }
    // On side 1 the history box never starts checked, even if a form matches.
    m_history->setChecked(on && m_historyAllowed);
    if (m_history->isChecked())
        m_count->setText(QString::number(entry.GetInt(L"dsthistcount")));
    EnableHistory(m_history->isChecked());
    // A stored form that none of the controls shows (a hand-edited file) stays as it is unless
    // the user sets the history here.
    m_keptHistory = side == 2 && m_historyAllowed && !on && kind != L"None";
    if (m_keptHistory) {
        auto* kept =
            new QLabel(QString::fromStdWString(FormatMessage(
                           "保存されている履歴の設定[%s]は、変更しない限りそのまま残ります。",
                           std::wstring(kind).c_str())),
                       historyGroup);
        kept->setWordWrap(true);
        kept->setStyleSheet(QStringLiteral("color: #b00000;"));
        history->addWidget(kept, 6, 0, 1, 2);
    }
    // Any click on the history box or on a format, and any edit of the count, marks the history as
    // touched. That is what lets accept overwrite a kept form.
    auto touched = [this] { m_historyTouched = true; };
    connect(m_history, &QCheckBox::clicked, this, touched);
    for (QRadioButton* format : m_formats)
        connect(format, &QRadioButton::clicked, this, touched);
    connect(m_count, &QLineEdit::textEdited, this, touched);

    // Turning authentication off clears all three credentials, so the accept step stores them as
    // empty strings.
    connect(m_network, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked) {
            m_user->clear();
            m_password->clear();
            m_domain->clear();
        }
        EnableNetwork(checked);
    });
    connect(m_history, &QCheckBox::clicked, this, &CDirectoryOption::EnableHistory);
}

void CDirectoryOption::EnableNetwork(bool on) {
    for (QWidget* control : {static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_password),
                             static_cast<QWidget*>(m_domain)})
        control->setEnabled(on);
    for (QLabel* label : m_networkLabels)
        label->setEnabled(on);
}

void CDirectoryOption::EnableHistory(bool on) {
    for (QRadioButton* format : m_formats)
        format->setEnabled(on);
    m_count->setEnabled(on);
    m_countLabel->setEnabled(on);
}

void CDirectoryOption::accept() {
    // With authentication on, a user name is required. The password and the domain are not
    // checked.
    if (m_network->isChecked() && !Check().CheckRequired(m_user->text(), L"ユーザー")) {
        m_user->setFocus();
        return;
    }
    // An empty count is allowed; toInt turns it into 0 when it is stored.
    if (m_history->isChecked() && !m_count->text().isEmpty() &&
        !Check().CheckNumber(m_count->text(), L"履歴保持個数", 0, 9999)) {
        m_count->setFocus();
        return;
    }

    const bool network = m_network->isChecked();
    // Without authentication all three credential keys are written as empty strings, not left as
    // they were.
    m_entry.SetString(Key(L"user").c_str(), network ? m_user->text().toStdWString().c_str() : L"");
    m_entry.SetString(Key(L"pass").c_str(),
                      network ? m_password->text().toStdWString().c_str() : L"");
    m_entry.SetString(Key(L"domain").c_str(),
                      network ? m_domain->text().toStdWString().c_str() : L"");
    m_entry.SetString(Key(L"removal").c_str(),
                      m_ignoreRemovable->isChecked() ? L"Ignore" : L"Event");
    if (m_side == 1) {
        // Side 1 always stores "None" for its own history, whatever was there before.
        m_entry.SetString(L"srchistory", L"None");
    } else if (!m_keptHistory || m_historyTouched) {
        if (m_history->isChecked()) {
            for (std::size_t i = 0; i < m_formats.size(); ++i) {
                if (m_formats[i]->isChecked()) {
                    m_entry.SetString(L"dsthistory", kFormats[i].History);
                    m_entry.SetString(L"dsthistformat", kFormats[i].Format);
                }
            }
            m_entry.SetInt(L"dsthistcount", m_count->text().toInt());
        } else {
            // History off stores "None" with a count of 0. The stored format is left as it was.
            m_entry.SetString(L"dsthistory", L"None");
            m_entry.SetInt(L"dsthistcount", 0);
        }
    }
    CCheckDialog::accept();
}
