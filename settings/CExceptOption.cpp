/*
 * Edits one exclusion pattern. In name mode the pattern is kept as the file name alone: it is cut
 * back to the part after its last separator when the name button is clicked, when the field loses
 * focus, and on OK. In path mode a chosen file becomes a path relative to directory 1 or directory
 * 2, whichever is tried first and contains it.
 */
#include "CExceptOption.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DialogButtons.h"
#include "SettingsMessage.h"
#include "UiText.h"
#include "file_system.h"

namespace {

// Appends one separator unless the path already ends with one. This way the prefix test below
// matches only whole directory names.
QString WithSeparator(const std::wstring& path) {
    QString folder = QString::fromStdWString(path);
    if (!folder.endsWith(QChar(platform::kPathSeparator)))
        folder += QChar(platform::kPathSeparator);
    return folder;
}

}  // namespace

CExceptOption::CExceptOption(std::wstring src, std::wstring dst, QWidget* parent)
    : CCheckDialog(parent), m_src(std::move(src)), m_dst(std::move(dst)) {
    m_byName = new QRadioButton(UiText("ファイル名で指定"), this);
    m_byPath = new QRadioButton(UiText("相対パス名で指定"), this);
    m_byName->setChecked(true);
    m_pattern = new QLineEdit(this);
    // Lets eventFilter see the field's focus-out events, where a name-mode pattern is cut back.
    m_pattern->installEventFilter(this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(browse->text()) + 24);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_byName);
    layout->addWidget(m_byPath);
    auto* pattern = new QHBoxLayout;
    pattern->addWidget(m_pattern, 1);
    pattern->addWidget(browse);
    layout->addLayout(pattern);
    auto* buttons = OkCancelButtons(this);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(m_byName, &QRadioButton::clicked, this, &CExceptOption::CutToName);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                            QStringLiteral("All Files (*)"));
        if (!chosen.isEmpty())
            (void)TakeChosenFile(chosen);
    });
}

bool CExceptOption::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pattern && event->type() == QEvent::FocusOut && m_byName->isChecked())
        CutToName();
    return QDialog::eventFilter(watched, event);
}

void CExceptOption::CutToName() {
    const QString text = m_pattern->text();
    // Example for a separator "/": "logs/old/a.tmp" becomes "a.tmp". Text without a separator is
    // left unchanged.
    const int cut = text.lastIndexOf(QChar(platform::kPathSeparator));
    if (cut >= 0)
        m_pattern->setText(text.mid(cut + 1));
}

// Kind 1 selects name mode; any other value selects path mode.
void CExceptOption::SetValue(int kind, const QString& pattern) {
    (kind == 1 ? m_byName : m_byPath)->setChecked(true);
    m_pattern->setText(pattern);
}

int CExceptOption::Kind() const {
    return m_byName->isChecked() ? 1 : 2;
}

QString CExceptOption::Pattern() const {
    return m_pattern->text();
}

bool CExceptOption::TakeChosenFile(const QString& path) {
    if (m_byName->isChecked()) {
        m_pattern->setText(QFileInfo(path).fileName());
        return true;
    }
    // Tries directory 1 before directory 2, comparing case-insensitively. For example, with
    // directory 1 "/data" the path "/data/sub/f.txt" gives "sub/f.txt".
    for (const std::wstring& side : {m_src, m_dst}) {
        const QString folder = WithSeparator(side);
        // An empty directory is skipped, because its prefix would be only a separator.
        if (!side.empty() && path.startsWith(folder, Qt::CaseInsensitive)) {
            m_pattern->setText(path.mid(folder.size()));
            return true;
        }
    }
    ShowMessage(this, UiText("パス名は、ディレクトリ１、２の下を指定して下さい。"),
                QMessageBox::NoIcon);
    return false;
}

void CExceptOption::accept() {
    // Cuts the pattern first so that the required check sees the text that will be used.
    if (m_byName->isChecked())
        CutToName();
    if (!Check().CheckRequired(m_pattern->text(), L"ファイル／パス名")) {
        m_pattern->setFocus();
        return;
    }
    CCheckDialog::accept();
}
