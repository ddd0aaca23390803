/*
 * Loads the entry's name, object ID, direction and enable flag into the page and writes the three
 * editable ones back on Store; Validate requires a name.
 */
#include "CSettingWizardName.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CEntry.h"
#include "CSettingWizard.h"
#include "UiText.h"

CSettingWizardName::CSettingWizardName(QWidget* parent) : CSettingWizardPage(parent) {
    m_name = new QLineEdit(this);
    // Up to 128 characters. The ID field below is read-only and shows the entry's object ID in
    // braces, or empty braces without one.
    m_name->setMaxLength(128);
    m_objectId = new QLineEdit(this);
    m_objectId->setReadOnly(true);
    auto* direction = new QGroupBox(UiText("ミラーリング方向"), this);
    m_oneWay = new QRadioButton(UiText("片方向　（ﾃﾞｨﾚｸﾄﾘ1からﾃﾞｨﾚｸﾄﾘ2へ）"), direction);
    m_bothWays = new QRadioButton(UiText("両方向"), direction);
    auto* directions = new QVBoxLayout(direction);
    directions->addWidget(m_oneWay);
    directions->addWidget(m_bothWays);
    m_enable = new QCheckBox(UiText("このミラーリングを有効にする(&E)"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(UiText("スケジュール設定名称"), this));
    layout->addWidget(m_name);
    layout->addWidget(new QLabel(QStringLiteral("OBJECT-ID"), this));
    layout->addWidget(m_objectId);
    layout->addWidget(direction);
    layout->addWidget(m_enable);
    layout->addStretch(1);
}

void CSettingWizardName::Load() {
    m_name->setText(Text(L"name"));
    const wchar_t* id = Entry()->GetObjectID();
    m_objectId->setText(
        QStringLiteral("{%1}").arg(QString::fromWCharArray(id != nullptr ? id : L"")));
    // Only the stored value 1to2 selects one way; anything else, including an empty direction,
    // selects both.
    const bool oneWay = Text(L"direction") == QStringLiteral("1to2");
    m_oneWay->setChecked(oneWay);
    m_bothWays->setChecked(!oneWay);
    // The direction of a stored entry (or a copy) stays: its file list would no longer match.
    const bool fixed = Mode() == CSettingWizard::MODE_EDIT;
    m_oneWay->setEnabled(!fixed);
    m_bothWays->setEnabled(!fixed);
    m_enable->setChecked(Entry()->GetBool(L"enable") != 0);
}

int CSettingWizardName::Store(int /*index*/, const std::wstring& /*name*/) {
    // An empty name leaves the stored name as it was. This matters because Store also runs when
    // the page is hidden without its Validate.
    if (!m_name->text().isEmpty())
        Entry()->SetString(L"name", m_name->text().toStdWString().c_str());
    // The direction is written as 1to2 or Both, the text IsBothWays compares with on the other
    // pages.
    Entry()->SetString(L"direction", m_oneWay->isChecked() ? L"1to2" : L"Both");
    Entry()->SetBool(L"enable", m_enable->isChecked() ? 1 : 0);
    return 0;
}

int CSettingWizardName::Validate() {
    return Focus(Check().CheckRequired(m_name->text(), L"スケジュール設定名称"), m_name) ? 0 : -1;
}
