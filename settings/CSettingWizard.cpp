// The entry wizard: its pages in sequence (new entry) or as tabs (edit), and its buttons.
#include "CSettingWizard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CSettingWizardChild.h"
#include "CSettingWizardConfirm.h"
#include "CSettingWizardDirectory.h"
#include "CSettingWizardExcept.h"
#include "CSettingWizardMirroring.h"
#include "CSettingWizardName.h"
#include "CSettingWizardSchedule.h"
#include "Translate.h"
#include "UiText.h"

namespace {

// Captions for pages 0 to PAGE_EXCEPT in m_pages order; the confirmation page gets no tab.
constexpr const char* kTabTitles[] = {N_("名称"), N_("ディレクトリ"), N_("設定"),
                                      N_("スケジュール"), N_("除外ファイル")};

// The picture at the wizard's left: two folders and the arrows between them.
QPixmap SidePicture() {
    // 103 by 276 pixels, with the gradient running top to bottom over the same 276-pixel height.
    QPixmap picture(103, 276);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, 276);
    ground.setColorAt(0, QColor(38, 84, 150));
    ground.setColorAt(1, QColor(120, 170, 220));
    painter.fillRect(picture.rect(), ground);
    // Each folder is a small rounded tab with a larger body 5 pixels lower; tops 48 and 180 put
    // one folder above the arrows and one below.
    auto folder = [&painter](int top) {
        painter.setPen(QPen(QColor(140, 100, 20), 1.2));
        painter.setBrush(QColor(250, 205, 90));
        painter.drawRoundedRect(QRectF(26, top, 20, 8), 2, 2);
        painter.drawRoundedRect(QRectF(26, top + 5, 52, 34), 3, 3);
    };
    folder(48);
    folder(180);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The left arrow points down (shaft 100 to 166, head at 166) and the right arrow points up
    // (head at 100).
    painter.drawLine(QPointF(42, 100), QPointF(42, 166));
    painter.drawLine(QPointF(34, 156), QPointF(42, 166));
    painter.drawLine(QPointF(50, 156), QPointF(42, 166));
    painter.drawLine(QPointF(62, 166), QPointF(62, 100));
    painter.drawLine(QPointF(54, 110), QPointF(62, 100));
    painter.drawLine(QPointF(70, 110), QPointF(62, 100));
    return picture;
}

}  // namespace

CSettingWizard::CSettingWizard(CIniControl& settings, CEntry& entry, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_entry(entry) {
    setWindowTitle(UiText("Sorvaneの設定"));
    setMinimumSize(555, 360);
    // The order must match the PAGE enum, because Page(), Current(), the tab captions and the
    // button logic index m_pages by it.
    m_pages = {new CSettingWizardName(this),      new CSettingWizardDirectory(this),
               new CSettingWizardMirroring(this), new CSettingWizardSchedule(this),
               new CSettingWizardExcept(this),    new CSettingWizardConfirm(this)};
    for (CCheckDialog* page : m_pages) {
        page->SetEntry(&m_settings, &m_entry);
        // Hidden until SetMode puts them into the stack or the tabs.
        page->hide();
    }

    auto* picture = new QLabel(this);
    picture->setPixmap(SidePicture());
    picture->setAlignment(Qt::AlignTop);
    m_stack = new QStackedWidget(this);
    m_tabs = new QTabWidget(this);
    m_back = new QPushButton(UiText("<戻る(&B)"), this);
    m_next = new QPushButton(UiText("次へ(&N)>"), this);
    m_cancel = new QPushButton(UiText("ｷｬﾝｾﾙ"), this);
    m_next->setDefault(true);

    auto* body = new QHBoxLayout;
    body->addWidget(picture, 0, Qt::AlignTop);
    // Both the stack and the tab widget are in the layout; SetMode shows only one of them.
    body->addWidget(m_stack, 1);
    body->addWidget(m_tabs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addSpacing(8);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(m_back, &QPushButton::clicked, this, &CSettingWizard::Back);
    connect(m_next, &QPushButton::clicked, this, &CSettingWizard::Next);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) {
        // m_switching ignores the signals raised by the setCurrentIndex calls below and in
        // SetMode; a negative index comes while the tab widget is being emptied.
        if (m_switching || page == m_tab || page < 0)
            return;
        // The tab stays until the page it shows accepts its values.
        m_switching = true;
        // Snap back first so the page being checked is the one on screen when Validate shows its
        // message or focuses a field.
        m_tabs->setCurrentIndex(m_tab);
        // The switch goes through only when the old page accepts its values. For example, leaving
        // tab 1 for tab 3 while tab 1 refuses leaves m_tab at 1.
        if (m_pages[static_cast<std::size_t>(m_tab)]->Validate() == 0) {
            m_tabs->setCurrentIndex(page);
            m_tab = page;
        }
        m_switching = false;
    });
    SetMode(MODE_NEW);
}

CSettingWizard::~CSettingWizard() = default;

void CSettingWizard::SetMode(int mode) {
    m_mode = mode;
    for (CCheckDialog* page : m_pages) {
        // Pages that are not CSettingWizardChild are skipped.
        if (auto* child = dynamic_cast<CSettingWizardChild*>(page))
            child->SetMode(mode);
    }
    m_switching = true;
    if (mode == MODE_EDIT) {
        m_stack->hide();
        // Edit mode moves pages 0 to PAGE_EXCEPT from the stack into tabs; the confirmation page
        // stays in the hidden stack.
        for (int i = 0; i <= PAGE_EXCEPT; ++i) {
            m_stack->removeWidget(m_pages[static_cast<std::size_t>(i)]);
            m_tabs->addTab(m_pages[static_cast<std::size_t>(i)], UiText(kTabTitles[i]));
        }
        m_tabs->setCurrentIndex(0);
        m_tab = 0;
        m_tabs->show();
        m_back->hide();
    } else {
        m_tabs->hide();
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        for (CCheckDialog* page : m_pages)
            m_stack->addWidget(page);
        m_stack->setCurrentIndex(0);
        m_stack->show();
        m_back->show();
    }
    m_switching = false;
    UpdateButtons();
}

int CSettingWizard::Run() {
    // Any result other than Accepted, including closing the window, maps to kCancelled.
    return exec() == QDialog::Accepted ? 0 : kCancelled;
}

int CSettingWizard::Current() const {
    return m_mode == MODE_EDIT ? m_tab : m_stack->currentIndex();
}

CCheckDialog* CSettingWizard::Page(int page) const {
    // An out-of-range index gives null rather than reading past m_pages.
    return page >= 0 && page < static_cast<int>(m_pages.size())
               ? m_pages[static_cast<std::size_t>(page)]
               : nullptr;
}

void CSettingWizard::UpdateButtons() {
    // In edit mode the next button always finishes; back is enabled only for new-mode pages after
    // the first.
    const bool finishes = m_mode == MODE_EDIT || Current() == PAGE_CONFIRM;
    m_next->setText(finishes ? UiText("完了(&E)") : UiText("次へ(&N)>"));
    m_back->setEnabled(m_mode == MODE_NEW && Current() > PAGE_NAME);
}

void CSettingWizard::ShowPage(int page) {
    m_stack->setCurrentIndex(page);
    UpdateButtons();
}

void CSettingWizard::Back() {
    if (m_mode == MODE_NEW && Current() > PAGE_NAME)
        ShowPage(Current() - 1);
}

void CSettingWizard::Next() {
    if (m_mode == MODE_EDIT || Current() == PAGE_CONFIRM) {
        (void)Finish();
        return;
    }
    // The page must accept its values before the wizard moves on; Back skips this check.
    if (Page(Current())->Validate() != 0)
        return;
    ShowPage(Current() + 1);
}

bool CSettingWizard::SelectTab(int page) {
    m_tabs->setCurrentIndex(page);
    // Reports whether the tab really changed: the currentChanged handler keeps m_tab when the
    // shown page refuses.
    return m_tab == page;
}

bool CSettingWizard::Finish() {
    CCheckDialog* page = Page(Current());
    if (page->Validate() != 0)
        return false;
    (void)page->Store(page->Index(), {});
    accept();
    return true;
}
