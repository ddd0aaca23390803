/*
 * Each check builds a fresh CCheckLogic or calls CPathCheck, then passes the returned message to
 * Accept. An empty message counts as success; any other message is shown as a critical box.
 */
#include "CDialogCheck.h"

#include "CCheckLogic.h"
#include "CPathCheck.h"
#include "ScheduleText.h"
#include "SettingsMessage.h"

bool CDialogCheck::Accept(const std::wstring& message) const {
    if (message.empty())
        return true;
    ShowMessage(m_owner, QString::fromStdWString(message), QMessageBox::Critical);
    return false;
}

bool CDialogCheck::CheckRequired(const QString& text, std::wstring_view label) const {
    return Accept(CCheckLogic().CheckRequired(text.toStdWString(), label));
}

bool CDialogCheck::CheckTime(const QString& text) const {
    return Accept(CCheckLogic().CheckTime(text.toStdWString()));
}

bool CDialogCheck::CheckNumber(const QString& text, std::wstring_view label, int min,
                               int max) const {
    return Accept(CCheckLogic().CheckNumber(text.toStdWString(), label, min, max));
}

bool CDialogCheck::CheckList(const QString& text, std::wstring_view label, int min, int max) const {
    return Accept(CCheckLogic().CheckList(text.toStdWString(), label, min, max));
}

bool CDialogCheck::CheckFile(const QString& path, std::wstring_view label, bool mustExist) const {
    return Accept(CPathCheck::CheckFile(path.toStdWString(), label, mustExist));
}

bool CDialogCheck::CheckDirectory(const QString& path, std::wstring_view label,
                                  bool offerCreate) const {
    const std::wstring text = path.toStdWString();
    bool missing = false;
    // The first pass creates nothing and only reports through `missing` whether the directory is
    // absent.
    std::wstring message = CPathCheck::CheckDirectory(text, label, CPathCheck::MAKE_NONE, &missing);
    // Any other refusal, a path that exists, or a caller that offers no creation ends here with
    // the first message.
    if (message.empty() || !missing || !offerCreate)
        return Accept(message);
    const QString question = QString::fromStdWString(
        FormatMessage("ディレクトリ[%s]は存在しません。作成しますか？", text.c_str()));
    // A no returns false without a second message.
    if (AskMessage(m_owner, question, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return false;
    // Runs the check again, this time creating every missing level, and reports whatever that pass
    // returns.
    return Accept(CPathCheck::CheckDirectory(text, label, CPathCheck::MAKE_ALL));
}
