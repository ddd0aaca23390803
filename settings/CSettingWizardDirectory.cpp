/*
 * Implements the wizard page for the two directories, the log file and, for two-way mirroring, the
 * file list. Load copies the entry's keys into the controls, and Store writes every control back
 * into the entry without checks. Validate runs its checks in order and stops at the first refusal,
 * charging it to the field concerned. The browse buttons fill the edits from file dialogs, the
 * detail buttons store the page and open CDirectoryOption on the entry, and the log check box
 * enables the log controls or resets them.
 */
#include "CSettingWizardDirectory.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CDirectoryOption.h"
#include "CEntry.h"
#include "CIniControl.h"
#include "CPathCheck.h"
#include "EntryNames.h"
#include "ListOwner.h"
#include "UiText.h"

namespace {

// The limit for every path edit, and the length paths chosen in the file dialogs are cut to.
constexpr int kPathLimit = 260;

// A button as wide as its text needs, not the style's minimum width.
QPushButton* SmallButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Width is the text's advance plus 24 pixels, so "..." and the detail label fit without the
    // style's extra space.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 24);
    return button;
}

}  // namespace

CSettingWizardDirectory::CSettingWizardDirectory(QWidget* parent) : CSettingWizardPage(parent) {
    m_src = new QLineEdit(this);
    m_dst = new QLineEdit(this);
    m_log = new QLineEdit(this);
    m_list = new QLineEdit(this);
    for (QLineEdit* edit : {m_src, m_dst, m_log, m_list})
        edit->setMaxLength(kPathLimit);
    m_srcBrowse = SmallButton(QStringLiteral("..."), this);
    m_dstBrowse = SmallButton(QStringLiteral("..."), this);
    m_logBrowse = SmallButton(QStringLiteral("..."), this);
    m_listBrowse = SmallButton(QStringLiteral("..."), this);
    m_srcOptions = SmallButton(UiText("詳細"), this);
    m_dstOptions = SmallButton(UiText("詳細"), this);
    m_logOn = new QCheckBox(UiText("ログファイルを出力する"), this);
    m_unicode = new QCheckBox(UiText("ログファイルはUNICODE形式で出力する"), this);
    m_errorsOnly = new QCheckBox(UiText("エラーのみログ出力する"), this);
    m_listLabel = new QLabel(UiText("ファイルリスト"), this);

    auto* grid = new QGridLayout(this);
    int row = 0;
    // row++ after the last widget on a line moves to the next grid row; labels and check boxes
    // span all three columns.
    grid->addWidget(new QLabel(UiText("ディレクトリ１"), this), row++, 0, 1, 3);
    grid->addWidget(m_src, row, 0);
    grid->addWidget(m_srcBrowse, row, 1);
    grid->addWidget(m_srcOptions, row++, 2);
    grid->addWidget(new QLabel(UiText("ディレクトリ２"), this), row++, 0, 1, 3);
    grid->addWidget(m_dst, row, 0);
    grid->addWidget(m_dstBrowse, row, 1);
    grid->addWidget(m_dstOptions, row++, 2);
    grid->addWidget(m_logOn, row++, 0, 1, 3);
    grid->addWidget(m_log, row, 0);
    grid->addWidget(m_logBrowse, row++, 1);
    grid->addWidget(m_unicode, row++, 0, 1, 3);
    grid->addWidget(m_errorsOnly, row++, 0, 1, 3);
    grid->addWidget(m_listLabel, row++, 0, 1, 3);
    grid->addWidget(m_list, row, 0);
    grid->addWidget(m_listBrowse, row++, 1);
    // A stretch row below the last control and a stretched column 0 keep the edits wide and the
    // controls at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(0, 1);

    auto browseFolder = [this](QLineEdit* edit, const char* title) {
        // A cancelled dialog gives an empty string, and the edit keeps its text.
        const QString chosen = QFileDialog::getExistingDirectory(this, UiText(title), edit->text(),
                                                                 QFileDialog::ShowDirsOnly);
        if (!chosen.isEmpty())
            edit->setText(chosen.left(kPathLimit));
    };
    connect(m_srcBrowse, &QPushButton::clicked, this,
            [=, this] { browseFolder(m_src, "ディレクトリ１を指定"); });
    connect(m_dstBrowse, &QPushButton::clicked, this,
            [=, this] { browseFolder(m_dst, "ディレクトリ２を指定"); });
    auto browseFile = [this](QLineEdit* edit, const QString& filter) {
        // A save dialog, so a file that does not exist yet can be named.
        const QString chosen = QFileDialog::getSaveFileName(this, QString(), edit->text(), filter);
        if (!chosen.isEmpty())
            edit->setText(chosen.left(kPathLimit));
    };
    connect(m_logBrowse, &QPushButton::clicked, this,
            [=, this] { browseFile(m_log, QStringLiteral("Log Files (*.log);;All Files (*)")); });
    connect(m_listBrowse, &QPushButton::clicked, this,
            [=, this] { browseFile(m_list, QStringLiteral("List Files (*.lst);;All Files (*)")); });
    connect(m_srcOptions, &QPushButton::clicked, this, [this] { ShowOptions(1); });
    connect(m_dstOptions, &QPushButton::clicked, this, [this] { ShowOptions(2); });
    // clicked comes only from the user, not from setChecked in Load, so loading never runs this
    // reset.
    connect(m_logOn, &QCheckBox::clicked, this, [this](bool on) {
        // Turning logging off empties the path and resets the options to what Store writes as
        // UNICODE and level 7.
        if (!on) {
            m_log->clear();
            m_unicode->setChecked(true);
            m_errorsOnly->setChecked(false);
        }
        EnableLog(on);
    });
}

void CSettingWizardDirectory::EnableLog(bool on) {
    for (QWidget* control : {static_cast<QWidget*>(m_log), static_cast<QWidget*>(m_logBrowse),
                             static_cast<QWidget*>(m_unicode), static_cast<QWidget*>(m_errorsOnly)})
        control->setEnabled(on);
}

void CSettingWizardDirectory::Load() {
    m_src->setText(Text(L"src"));
    m_dst->setText(Text(L"dst"));
    m_log->setText(Text(L"logfile"));
    // Logging counts as on exactly when a log path is stored.
    m_logOn->setChecked(!m_log->text().isEmpty());
    m_unicode->setChecked(Text(L"loglocale") == QStringLiteral("UNICODE"));
    // Level 4 checks the errors-only box. Any other level leaves it clear, and Store then writes
    // 7.
    m_errorsOnly->setChecked(Entry()->GetInt(L"loglevel") == 4);
    EnableLog(m_logOn->isChecked());
    // The file list controls are usable only for two-way mirroring; otherwise the edit is emptied,
    // so Store writes an empty dic.
    const bool both = IsBothWays();
    for (QWidget* control : {static_cast<QWidget*>(m_listLabel), static_cast<QWidget*>(m_list),
                             static_cast<QWidget*>(m_listBrowse)})
        control->setEnabled(both);
    // A two-way entry without a list gets a name from FreeListName written into the entry before
    // it is shown.
    if (both && Text(L"dic").isEmpty())
        Entry()->SetString(L"dic", FreeListName(*Settings()).c_str());
    m_list->setText(both ? Text(L"dic") : QString());
}

int CSettingWizardDirectory::Store(int /*index*/, const std::wstring& /*name*/) {
    Entry()->SetString(L"src", m_src->text().toStdWString().c_str());
    Entry()->SetString(L"dst", m_dst->text().toStdWString().c_str());
    Entry()->SetString(L"logfile", m_log->text().toStdWString().c_str());
    // Every key is written, including the log options and dic when they are unused.
    Entry()->SetString(L"loglocale", m_unicode->isChecked() ? L"UNICODE" : L"SJIS");
    Entry()->SetInt(L"loglevel", m_errorsOnly->isChecked() ? 4 : 7);
    Entry()->SetString(L"dic", m_list->text().toStdWString().c_str());
    return 0;
}

void CSettingWizardDirectory::ShowOptions(int side) {
    // The dialog works on the entry's values: what the page holds goes in first.
    (void)Store(Index(), {});
    CDirectoryOption dialog(*Entry(), side, this);
    dialog.exec();
}

int CSettingWizardDirectory::Validate() {
    // The checks run in order and the first refusal returns -1: both directories, that they are
    // separate, the log file, then the file list.
    if (!Focus(Check().CheckDirectory(m_src->text(), L"ディレクトリ１", true), m_src) ||
        !Focus(Check().CheckDirectory(m_dst->text(), L"ディレクトリ２", true), m_dst))
        return -1;
    const std::wstring src = m_src->text().toStdWString();
    const std::wstring dst = m_dst->text().toStdWString();
    // The two paths are compared as typed, and a refusal is charged to the second directory's
    // field.
    if (!Accept(CPathCheck::CheckSeparate(src, dst), m_dst))
        return -1;
    // The log file is checked only while logging is on.
    if (m_logOn->isChecked()) {
        const std::wstring log = m_log->text().toStdWString();
        if (!Focus(Check().CheckFile(m_log->text(), L"ログファイル", false), m_log) ||
            !Accept(CPathCheck::CheckOutside(log, L"ログファイル", src, dst), m_log))
            return -1;
    }
    if (IsBothWays()) {
        const std::wstring list = m_list->text().toStdWString();
        // The list must pass the file check, lie outside both directories and pass CheckList, then
        // CheckListUnused against the settings and this entry.
        if (!Focus(Check().CheckFile(m_list->text(), L"ファイルリスト", false), m_list) ||
            !Accept(CPathCheck::CheckOutside(list, L"ファイルリスト", src, dst), m_list) ||
            !Accept(CPathCheck::CheckList(list), m_list) ||
            !Accept(CheckListUnused(*Settings(), list, *Entry()), m_list))
            return -1;
    }
    // Reached only after every check that applies has passed.
    return 0;
}
