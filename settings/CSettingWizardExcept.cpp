/*
 * Keeps the page's exclusion list in m_items, a vector of kind and pattern pairs, as the working
 * copy. Load fills it from the entry's except list. The add, edit and delete buttons change it
 * through the item dialog and PutItem, and Store writes it back whole together with the two
 * attribute boxes. Show rebuilds the tree from m_items after each change, so the tree is only a
 * view and its row numbers are m_items indices. Kind 1 is shown as FILE and any other kind as
 * PATH.
 */
#include "CSettingWizardExcept.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CEntry.h"
#include "CExceptOption.h"
#include "SettingsMessage.h"
#include "UiText.h"

// Column 0 shows the kind and column 1 the pattern; a double click on a row opens the same dialog
// as the edit button.
CSettingWizardExcept::CSettingWizardExcept(QWidget* parent) : CSettingWizardPage(parent) {
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({UiText("タイプ"), UiText("名称")});
    m_list->setColumnWidth(0, 50);
    m_list->setColumnWidth(1, 237);
    m_add = new QPushButton(UiText("追加...(&D)"), this);
    m_edit = new QPushButton(UiText("編集...(&C)"), this);
    m_delete = new QPushButton(UiText("削除(&R)"), this);
    m_hidden = new QCheckBox(UiText("隠し属性のファイルをミラーリングする"), this);
    m_system = new QCheckBox(UiText("システム属性のファイルをミラーリングする"), this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_hidden);
    layout->addWidget(m_system);

    connect(m_add, &QPushButton::clicked, this, &CSettingWizardExcept::AddItem);
    connect(m_edit, &QPushButton::clicked, this, &CSettingWizardExcept::EditItem);
    connect(m_delete, &QPushButton::clicked, this, &CSettingWizardExcept::DeleteItem);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CSettingWizardExcept::EditItem);
}

void CSettingWizardExcept::Load() {
    m_items.clear();
    // At most kMaxItems (128) items are read, and reading stops at the first null or empty item,
    // so items after it are not loaded.
    const int count = std::min(Entry()->GetCount(L"except"), kMaxItems);
    for (int i = 0; i < count; ++i) {
        const wchar_t* item = Entry()->GetString(L"except", i);
        if (item == nullptr || *item == 0)
            break;
        const QString text = QString::fromWCharArray(item);
        // The first five characters of each stored item are skipped. A text starting with "file"
        // gives kind 1 and any other text kind 2, so "file:*.tmp" gives kind 1 and pattern
        // "*.tmp".
        m_items.emplace_back(text.startsWith(QStringLiteral("file")) ? 1 : 2, text.mid(5));
    }
    m_hidden->setChecked(Entry()->GetBool(L"copyhiddenfile") != 0);
    m_system->setChecked(Entry()->GetBool(L"copysystemfile") != 0);
    Show();
}

void CSettingWizardExcept::Show() {
    // The current row number survives the rebuild. With no current item it is -1 and row 0 becomes
    // current, and a row past the new end leaves nothing current.
    const int selected = m_list->indexOfTopLevelItem(m_list->currentItem());
    m_list->clear();
    for (const auto& [kind, pattern] : m_items)
        new QTreeWidgetItem(m_list,
                            {kind == 1 ? QStringLiteral("FILE") : QStringLiteral("PATH"), pattern});
    if (QTreeWidgetItem* item = m_list->topLevelItem(std::max(selected, 0)))
        m_list->setCurrentItem(item);
    UpdateButtons();
}

void CSettingWizardExcept::UpdateButtons() {
    const bool any = !m_items.empty();
    // Add is disabled once the list holds kMaxItems; edit and delete need at least one item.
    m_add->setEnabled(static_cast<int>(m_items.size()) < kMaxItems);
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
}

int CSettingWizardExcept::Store(int /*index*/, const std::wstring& /*name*/) {
    // The stored list is rewritten from m_items in their order, so the entry's item i is the
    // tree's row i; the index and name arguments are not used.
    Entry()->DeleteItem(L"except", -1);
    for (std::size_t i = 0; i < m_items.size(); ++i)
        Entry()->SetExceptAt(static_cast<int>(i), m_items[i].first,
                             m_items[i].second.toStdWString().c_str());
    Entry()->SetBool(L"copyhiddenfile", m_hidden->isChecked() ? 1 : 0);
    Entry()->SetBool(L"copysystemfile", m_system->isChecked() ? 1 : 0);
    return 0;
}

void CSettingWizardExcept::PutItem(int index, int kind, const QString& pattern) {
    if (pattern.isEmpty())
        return;
    // Appending stops silently at kMaxItems; otherwise the new item's index is its row, which is
    // made current after the rebuild.
    if (index < 0) {
        if (static_cast<int>(m_items.size()) >= kMaxItems)
            return;
        m_items.emplace_back(kind, pattern);
        index = static_cast<int>(m_items.size()) - 1;
    } else if (index < static_cast<int>(m_items.size())) {
        m_items[static_cast<std::size_t>(index)] = {kind, pattern};
    }
    Show();
    // Show first restores the old row number; this then moves the selection to the item just added
    // or replaced.
    m_list->setCurrentItem(m_list->topLevelItem(index));
}

void CSettingWizardExcept::AddItem() {
    // The cap is checked before the dialog opens, so a full list never shows it.
    if (static_cast<int>(m_items.size()) >= kMaxItems)
        return;
    // The dialog is given the entry's directory 1 and 2 texts (keys src and dst) as they are
    // stored now.
    CExceptOption dialog(Text(L"src").toStdWString(), Text(L"dst").toStdWString(), this);
    if (dialog.exec() == QDialog::Accepted)
        PutItem(-1, dialog.Kind(), dialog.Pattern());
}

void CSettingWizardExcept::EditItem() {
    const int index = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    CExceptOption dialog(Text(L"src").toStdWString(), Text(L"dst").toStdWString(), this);
    // The dialog starts from the selected item's kind and pattern; a cancelled dialog changes
    // nothing.
    const auto& [kind, pattern] = m_items[static_cast<std::size_t>(index)];
    dialog.SetValue(kind, pattern);
    if (dialog.exec() == QDialog::Accepted)
        PutItem(index, dialog.Kind(), dialog.Pattern());
}

void CSettingWizardExcept::DeleteItem() {
    const int index = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    // Only a Yes answer deletes. Afterwards Show keeps the same row number current: the next item
    // or, after deleting the last one, none.
    if (AskMessage(this, UiText("削除します。よろしいですか？"), QMessageBox::Warning,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_items.erase(m_items.begin() + index);
    Show();
}
