/*
 * Shows one box per entry-list column whose settings index is 1 to 6. The column the list calls 2
 * is settings index 1. accept writes each column's visibility and position back and keeps every
 * width that is already stored.
 */
#include "CDisplaySetting.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "CIniControl.h"
#include "DialogButtons.h"
#include "Translate.h"
#include "UiText.h"

namespace {

// Labels of columns 2 to 7.
constexpr const char* kLabels[] = {N_("ディレクトリ１"), N_("ディレクトリ２"), N_("次回予定日時"),
                                   N_("最終開始日時"),   N_("最終終了日時"),   N_("処理状況")};

}  // namespace

CDisplaySetting::CDisplaySetting(CIniControl& settings, QWidget* parent)
    : CCheckDialog(parent), m_settings(settings) {
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i] = new QCheckBox(UiText(kLabels[i]), this);
        // A column missing from the settings starts unchecked.
        const CColumnSetting* column = settings.GetColumnAt(static_cast<int>(i) + 1);
        m_boxes[i]->setChecked(column != nullptr && column->visible);
        layout->addWidget(m_boxes[i]);
    }
    auto* buttons = OkCancelButtons(this);
    layout->addWidget(buttons);
}

QCheckBox* CDisplaySetting::Box(int column) const {
    // Callers number columns from 1 while the settings number them from 0, so column 2 is
    // m_boxes[0], which is settings index 1.
    if (column < 2 || column > 7)
        return nullptr;
    return m_boxes[static_cast<std::size_t>(column - 2)];
}

void CDisplaySetting::accept() {
    const CColumnSetting* first = m_settings.GetColumnAt(0);
    (void)m_settings.SetColumnAt(0, 1, 0, first != nullptr ? first->width : 0);
    int position = 1;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const CColumnSetting* column = m_settings.GetColumnAt(index);
        const int width = column != nullptr ? column->width : 0;
        // Shown columns get positions 1, 2, … in index order; hidden ones get position 0. For
        // example, boxes checked only for indexes 2 and 5 give positions 1 and 2.
        const bool shown = m_boxes[i]->isChecked();
        (void)m_settings.SetColumnAt(index, shown ? 1 : 0, shown ? position++ : 0, width);
    }
    CCheckDialog::accept();
}
