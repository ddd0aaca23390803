// The wizard's exclusions page: the entry's exclusions (file-name patterns and relative paths)
// and whether hidden and system files take part.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "CSettingWizardPage.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;

class CSettingWizardExcept : public CSettingWizardPage {
    Q_OBJECT

  public:
    static constexpr int kMaxItems = 128;

    explicit CSettingWizardExcept(QWidget* parent);

    void Load() override;
    int Store(int index, const std::wstring& name) override;

    // The item dialog for a new item, or for the selected one.
    void AddItem();
    void EditItem();
    void DeleteItem();
    // Appends (index -1) or replaces an item; an empty pattern changes nothing.
    void PutItem(int index, int kind, const QString& pattern);

    QTreeWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QCheckBox* m_hidden = nullptr;
    QCheckBox* m_system = nullptr;

  private:
    void UpdateButtons();
    void Show();

    std::vector<std::pair<int, QString>> m_items;  // kind, pattern
};
