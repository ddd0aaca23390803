// CDirectoryOption: the options of directory 1 or 2 of one entry: network credentials, whether
// removable-media errors are ignored, and (directory 2 of a one-way entry only) the history
// generations. OK checks and stores them into the entry.
// Ownership: the entry is the caller's. Threads: the user-interface thread.
#pragma once

#include <array>
#include "CCheckDialog.h"

class CEntry;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDirectoryOption : public CCheckDialog {
    Q_OBJECT

  public:
    // `side` 1 or 2.
    CDirectoryOption(CEntry& entry, int side, QWidget* parent);

    void accept() override;

    QCheckBox* m_network = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_domain = nullptr;
    QCheckBox* m_ignoreRemovable = nullptr;
    QCheckBox* m_history = nullptr;
    std::array<QRadioButton*, 4> m_formats{};
    QLineEdit* m_count = nullptr;

  private:
    void EnableNetwork(bool on);
    void EnableHistory(bool on);
    [[nodiscard]] std::wstring Key(const wchar_t* name) const;

    CEntry& m_entry;
    int m_side;
    bool m_historyAllowed;
    bool m_keptHistory = false;     // a stored history no control shows
    bool m_historyTouched = false;  // the user set the history controls
    std::array<QLabel*, 3> m_networkLabels{};
    QLabel* m_countLabel = nullptr;
};
