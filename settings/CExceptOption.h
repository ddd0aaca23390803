// CExceptOption: one exclusion: a file-name pattern (kind 1) or a path relative to directory 1
// or 2 (kind 2). OK requires the pattern.
// Threads: the user-interface thread.
//
//   CExceptOption dialog(src, dst, this);
//   dialog.SetValue(1, L"*.tmp");
//   if (dialog.exec() == QDialog::Accepted) Use(dialog.Kind(), dialog.Pattern());
#pragma once

#include <string>
#include "CCheckDialog.h"

class QLineEdit;
class QRadioButton;

class CExceptOption : public CCheckDialog {
    Q_OBJECT

  public:
    CExceptOption(std::wstring src, std::wstring dst, QWidget* parent);

    void SetValue(int kind, const QString& pattern);
    [[nodiscard]] int Kind() const;
    [[nodiscard]] QString Pattern() const;
    // What "..." does with a chosen file: the pattern it gives, or false (after the message)
    // for a relative path outside both directories.
    bool TakeChosenFile(const QString& path);

    void accept() override;

    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byPath = nullptr;
    QLineEdit* m_pattern = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CutToName();

    std::wstring m_src;
    std::wstring m_dst;
};
