/*
 * Produces the read-only summary of an entry shown on the wizard's last page. Summary reads the
 * entry's keys through Key and builds each line with Row or Line, which put the value in place of
 * the first %s. It adds one block per schedule from ConfirmationText, cuts the text to kMaxText
 * characters and turns CRLF line ends into plain newlines for QPlainTextEdit. Load puts that text
 * into the fixed-width, non-wrapping view.
 */
#include "CSettingWizardConfirm.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "CEntry.h"
#include "ScheduleConfirmation.h"
#include "ScheduleKind.h"
#include "Translate.h"
#include "UiText.h"

namespace {

constexpr wchar_t kSeparator[] = L"-------------------------------------------------------\r\n";

std::wstring Key(const CEntry& entry, const wchar_t* key) {
    // A missing key reads as an empty string, so the summary never handles a null.
    const wchar_t* text = entry.GetString(key);
    return text != nullptr ? text : L"";
}

// A piece of the summary in the user's language, with its value.
std::wstring Line(std::wstring line, const std::wstring& value = {}) {
    // Only the first %s is replaced; in a text without one the value is dropped.
    if (const auto at = line.find(L"%s"); at != std::wstring::npos)
        line.replace(at, 2, value);
    return line;
}

// A whole line: the line end stays out of the message ids.
std::wstring Row(const std::wstring& line, const std::wstring& value = {}) {
    return Line(line, value) + L"\r\n";
}

}  // namespace

CSettingWizardConfirm::CSettingWizardConfirm(QWidget* parent) : CSettingWizardPage(parent) {
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
}

QString CSettingWizardConfirm::Summary(CEntry& entry) {
    std::wstring text = Row(Translate("ミラーリング設定名：%s"), Key(entry, L"name"));
    if (Key(entry, L"direction") == L"Both") {
        text += Row(Translate("ミラーリング方向　：両方向"));
        text += Row(Translate("ファイルリスト　　：%s"), Key(entry, L"dic"));
    } else {
        text += Row(Translate("ミラーリング方向　：片方向(Dir1⇒Dir2)"));
    }
    text += kSeparator;
    text += Row(Translate("ディレクトリ１　　：%s"), Key(entry, L"src"));
    text += Row(Translate("ディレクトリ２　　：%s"), Key(entry, L"dst"));
    if (!Key(entry, L"logfile").empty()) {
        text += Row(Translate("ログファイル　　　：%s"), Key(entry, L"logfile"));
        // Line, not Row: the log level text follows on the same line after the comma.
        text += Line(Translate("ログオプション　　：%s,"), Key(entry, L"loglocale"));
        // Level 7 picks one text, and any other value picks the other.
        text += entry.GetInt(L"loglevel") == 7 ? Row(Translate("全てのログ"))
                                               : Row(Translate("エラーのみ"));
    }
    const int count = entry.GetCount(L"schedulename");
    for (int i = 0; i < count; ++i) {
        const wchar_t* name = entry.GetString(L"schedulename", i);
        const wchar_t* kind = entry.GetString(L"interval", i);
        const wchar_t* input = entry.GetString(L"input", i);
        text += kSeparator;
        // A null name, kind or input reads as empty text.
        text += ConfirmationText(name != nullptr ? name : L"", ReadScheduleKind(kind),
                                 input != nullptr ? input : L"");
    }
    text += kSeparator;
    // The cut counts wchar_t units and happens before the CRLF replacement.
    if (text.size() > static_cast<std::size_t>(kMaxText))
        text.resize(kMaxText);
    QString shown = QString::fromStdWString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void CSettingWizardConfirm::Load() {
    m_text->setPlainText(Summary(*Entry()));
}
