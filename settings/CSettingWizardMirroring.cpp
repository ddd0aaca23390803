/*
 * Maps the entry's mirroring keys onto the page's controls on Load and back on Store. The three
 * radio buttons share one group box, so they exclude each other. The stop-at-empty box shows the
 * inverse of the copyatempty key, and the tolerance box and seconds field together stand for the
 * differencetime key, where 0 means no tolerance. Validate checks the seconds only while the
 * tolerance box is ticked.
 */
#include "CSettingWizardMirroring.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CEntry.h"
#include "UiText.h"

CSettingWizardMirroring::CSettingWizardMirroring(QWidget* parent) : CSettingWizardPage(parent) {
    auto* removal = new QGroupBox(this);
    m_delete = new QRadioButton(UiText("削除する"), removal);
    m_trash = new QRadioButton(UiText("ゴミ箱に入れる"), removal);
    m_keep = new QRadioButton(UiText("削除しない"), removal);
    auto* removals = new QHBoxLayout(removal);
    removals->addWidget(m_delete);
    removals->addWidget(m_trash);
    removals->addWidget(m_keep);
    removals->addStretch(1);
    m_stopAtEmpty = new QCheckBox(UiText("コピー元が空の時、ミラーリングを中断する"), this);
    m_noSubdirectories = new QCheckBox(UiText("サブディレクトリをミラーしない"), this);
    m_fast = new QCheckBox(UiText("ミラーリングを特に高速に行う (CPU負荷 高)"), this);
    m_tolerance = new QCheckBox(UiText("ファイルの比較時"), this);
    m_seconds = new QLineEdit(this);
    m_seconds->setMaxLength(2);
    m_seconds->setFixedWidth(40);
    auto* tolerance = new QHBoxLayout;
    tolerance->addWidget(m_tolerance);
    tolerance->addWidget(m_seconds);
    tolerance->addWidget(new QLabel(UiText("秒以内の更新時間差を許容する"), this));
    tolerance->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(removal);
    layout->addWidget(m_stopAtEmpty);
    layout->addWidget(m_noSubdirectories);
    layout->addWidget(m_fast);
    layout->addLayout(tolerance);
    layout->addStretch(1);

    // Ticking the box puts 1 in the field and unticking puts 0, so Store writes 0 for an unticked
    // box whatever was typed before; Load's setChecked does not fire this.
    connect(m_tolerance, &QCheckBox::clicked, this, [this](bool on) {
        m_seconds->setText(on ? QStringLiteral("1") : QStringLiteral("0"));
        m_seconds->setEnabled(on);
    });
}

void CSettingWizardMirroring::Load() {
    // The stored value True selects the trash and None selects keep; any other value, including a
    // missing key read as empty text, selects delete.
    const QString trash = Text(L"trush");
    m_trash->setChecked(trash == QStringLiteral("True"));
    m_keep->setChecked(trash == QStringLiteral("None"));
    m_delete->setChecked(!m_trash->isChecked() && !m_keep->isChecked());
    // A two-way run never stops at an empty side this way: the box keeps what it showed.
    const bool oneWay = !IsBothWays();
    if (oneWay)
        m_stopAtEmpty->setChecked(Entry()->GetBool(L"copyatempty") == 0);
    // IsBothWays reads the direction as stored in the entry, which the name page writes when it is
    // hidden.
    m_stopAtEmpty->setEnabled(oneWay);
    m_noSubdirectories->setChecked(Entry()->GetBool(L"nosubdirectory") != 0);
    m_fast->setChecked(Entry()->GetBool(L"fastcomp") != 0);
    // A stored 0 unticks the box and disables the field; any other number, such as 5, ticks it and
    // shows 5.
    const int seconds = Entry()->GetInt(L"differencetime");
    m_tolerance->setChecked(seconds != 0);
    m_seconds->setText(QString::number(seconds));
    m_seconds->setEnabled(seconds != 0);
}

int CSettingWizardMirroring::Store(int /*index*/, const std::wstring& /*name*/) {
    // Written inverted, matching Load: a ticked box stores 0. For a two-way entry the disabled
    // box's current state is still written.
    Entry()->SetBool(L"copyatempty", m_stopAtEmpty->isChecked() ? 0 : 1);
    Entry()->SetString(L"trush", m_trash->isChecked()  ? L"True"
                                 : m_keep->isChecked() ? L"None"
                                                       : L"False");
    Entry()->SetBool(L"nosubdirectory", m_noSubdirectories->isChecked() ? 1 : 0);
    Entry()->SetBool(L"fastcomp", m_fast->isChecked() ? 1 : 0);
    // toInt gives 0 for text that is not a number, and an unticked box's field holds 0 after a
    // click or a Load.
    Entry()->SetInt(L"differencetime", m_seconds->text().toInt());
    return 0;
}

int CSettingWizardMirroring::Validate() {
    if (!m_tolerance->isChecked())
        return 0;
    const QString seconds = m_seconds->text();
    // Both checks must pass and the field must hold a number from 1 to 30, so 0 or 45 is refused
    // and the field gets the focus.
    return Focus(Check().CheckRequired(seconds, L"許容する時間差") &&
                     Check().CheckNumber(seconds, L"許容する時間差", 1, 30),
                 m_seconds)
               ? 0
               : -1;
}
