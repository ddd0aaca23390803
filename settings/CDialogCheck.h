// CDialogCheck: the input checks of a dialog or page of the settings application. Each check
// runs the shared rule (CCheckLogic for times, numbers and lists, CPathCheck for paths) and, when
// the value is refused, shows the rule's message in an error box captioned "Sorvaneの設定" and
// owned by the owner window, and returns false. No check changes the entry; only the directory
// check may create a directory, and only after the user said yes.
// Ownership: the owner window is not owned. Threads: the user-interface thread.
//
//   CDialogCheck check(this);
//   if (!check.CheckRequired(m_time->text(), L"時刻") || !check.CheckTime(m_time->text()))
//       return -1;                          // the box was shown
//   if (!check.Accept(CCheckLogic().CheckDaySchedule(text))) ...   // any shared check's result
#pragma once

#include <QString>
#include <string>
#include <string_view>

class QWidget;

class CDialogCheck {
  public:
    explicit CDialogCheck(QWidget* owner = nullptr) : m_owner(owner) {}

    void SetOwner(QWidget* owner) { m_owner = owner; }
    [[nodiscard]] QWidget* Owner() const { return m_owner; }

    // True for an empty message; otherwise shows it as an error box and gives false.
    bool Accept(const std::wstring& message) const;

    bool CheckRequired(const QString& text, std::wstring_view label) const;
    bool CheckTime(const QString& text) const;
    bool CheckNumber(const QString& text, std::wstring_view label, int min, int max) const;
    bool CheckList(const QString& text, std::wstring_view label, int min, int max) const;
    // An absolute or network path that is not a directory; it must exist when `mustExist`.
    bool CheckFile(const QString& path, std::wstring_view label, bool mustExist) const;
    // An absolute or network path of a directory (a path with a date macro is not tested). A
    // missing one is, with `offerCreate`, made with all missing levels once the user agrees; no
    // further message follows a no. A share is reached where it is mounted, with the mount's
    // own credentials, so there is no logon here to try.
    bool CheckDirectory(const QString& path, std::wstring_view label, bool offerCreate) const;

  private:
    QWidget* m_owner;
};
