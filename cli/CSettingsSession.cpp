/*
 * Loads and saves the user's settings through one owned CIniControl and turns their failures into
 * the settings application's messages, naming the machine root instead whenever the root itself is
 * unusable. Load must succeed before Save, Find, FreeListName or CheckListUnused, which all read
 * the store it creates. Find resolves an ENTRY argument first as an object identifier, normalised
 * by NormalObjectId, then as an exact name, and refuses a name shared by several entries by
 * listing their identifiers and directories.
 */
#include "CSettingsSession.h"

#include <vector>

#include "EntryNames.h"
#include "ListOwner.h"
#include "ScheduleText.h"
#include "Translate.h"
#include "TranslateError.h"
#include "last_error.h"
#include "machine_root.h"
#include "text.h"
#include "uuid.h"

namespace {

std::wstring WithoutNewlines(std::wstring text) {
    // The message formats end in a line break; callers get the text without it.
    while (!text.empty() && text.back() == L'\n')
        text.pop_back();
    return text;
}

// The machine root that cannot hold the store, named: the store's own codes would name none.
std::wstring RootMessage() {
    const platform::MachineRoot& root = platform::GetMachineRoot();
    return WithoutNewlines(
        FormatMessage("マシンルート[%s]を使えません。[%s]\n"
                      "環境変数 SORVANE_ROOT で、書き込めるディレクトリを指定して下さい。",
                      platform::FromUtf8(root.state).c_str(), TranslateError(root.error).c_str()));
}

// The settings application's texts (message ids) for a store that cannot be read or written.
std::wstring StoreMessage(const char* format, DWORD code) {
    // A root error outranks the store's own code, which would not say which folder failed.
    if (platform::GetMachineRoot().error != 0)
        return RootMessage();
    return WithoutNewlines(FormatMessage(format, TranslateError(code).c_str()));
}

}  // namespace

// Only ASCII letters are lowered and one brace at each end is dropped: "{ABC-12}" becomes
// "abc-12", and an empty text stays empty.
std::wstring NormalObjectId(std::wstring_view text) {
    std::wstring id(text);
    for (wchar_t& c : id)
        c = static_cast<wchar_t>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
    if (!id.empty() && id.front() == L'{')
        id.erase(0, 1);
    if (!id.empty() && id.back() == L'}')
        id.pop_back();
    return id;
}

CSettingsSession::CSettingsSession() = default;

CSettingsSession::~CSettingsSession() = default;

bool CSettingsSession::Load(std::wstring* message) {
    // Nothing to read where there is no folder; a read-only one may still be read.
    if (const DWORD error = platform::GetMachineRoot().error; error == ERROR_PATH_NOT_FOUND ||
                                                              error == ERROR_FILE_NOT_FOUND ||
                                                              error == ERROR_DIRECTORY) {
        *message = RootMessage();
        return false;
    }
    try {
        // Each Load replaces any store loaded before.
        m_settings = std::make_unique<CIniControl>();
    } catch (...) {
        *message = StoreMessage(N_("レジストリ情報をロード出来ません。[%s]\n"), GetLastError());
        return false;
    }
    // -1: nothing stored yet, which the settings application passes over in silence too.
    const int r = m_settings->Load(0);
    // Zero, negative results and a missing file all count as loaded; only another positive code is
    // a failure.
    if (r > 0 && static_cast<DWORD>(r) != ERROR_FILE_NOT_FOUND) {
        *message =
            StoreMessage(N_("レジストリ情報をロード出来ません。[%s]\n"), static_cast<DWORD>(r));
        return false;
    }
    return true;
}

bool CSettingsSession::Save(std::wstring* message) {
    // A positive result is the error code itself; a negative one leaves the code to GetLastError.
    if (const int r = m_settings->Save(CIniControl::SAVE_ENTRIES); r != 0) {
        *message = StoreMessage(N_("レジストリ情報を保存出来ません。[%s]\n"),
                                r > 0 ? static_cast<DWORD>(r) : GetLastError());
        return false;
    }
    return true;
}

CEntry* CSettingsSession::Find(std::wstring_view text, std::wstring* message) const {
    GUID guid{};
    const std::wstring id = NormalObjectId(text);
    // A text that parses as an identifier but matches no entry still gets the name search, so a
    // name shaped like an identifier can be found.
    if (UuidFromString(id.c_str(), &guid) == 0) {
        if (CEntry* entry = m_settings->GetEntryAt(id.c_str()))
            return entry;
    }
    std::vector<CEntry*> named;
    for (int i = 0; i < m_settings->GetEntryCount(); ++i) {
        CEntry* entry = m_settings->GetEntryAt(i);
        const wchar_t* name = entry->GetString(L"name");
        // Names compare exactly, with case kept, unlike identifiers.
        if (name != nullptr && text == name)
            named.push_back(entry);
    }
    if (named.size() == 1)
        return named.front();
    const std::wstring shown(text);
    if (named.empty()) {
        *message = FormatMessage("エントリー[%s]が見つかりません。", shown.c_str());
        return nullptr;
    }
    *message = FormatMessage(
        "名前が[%s]のエントリーが複数あります。オブジェクトIDで指定して下さい。", shown.c_str());
    // Each duplicate is listed as "{id}  src ⇒ dst" so the user can pick the identifier to pass
    // instead.
    for (CEntry* entry : named) {
        const wchar_t* src = entry->GetString(L"src");
        const wchar_t* dst = entry->GetString(L"dst");
        *message += FormatText(L"\n  {%s}  %s ⇒ %s", entry->GetObjectID(), src ? src : L"",
                               dst ? dst : L"");
    }
    return nullptr;
}

std::wstring CSettingsSession::FreeListName() const {
    // The global helpers are named with `::` because these members hide them.
    return ::FreeListName(*m_settings);
}

std::wstring CSettingsSession::CheckListUnused(const std::wstring& list,
                                               const CEntry& entry) const {
    return ::CheckListUnused(*m_settings, list, entry);
}
