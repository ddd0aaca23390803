#include "CSVJournal.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "CutEnterCode.h"
#include "last_error.h"

namespace {

std::mutex g_textsLock;
// Texts handed out so far; entries are never removed, so their pointers stay valid.
std::unordered_map<DWORD, std::wstring> g_texts;  // guarded by g_textsLock

std::wstring MakeText(DWORD code) {
    std::wstring text = platform::ErrorText(code);
    if (text.empty())
        return L"エラー コード " + std::to_wstring(code);
    CutEnterCode(text.data());
    text.resize(std::char_traits<wchar_t>::length(text.c_str()));
    return text;
}

}  // namespace

const wchar_t* CSVJournal::GetMessageW(DWORD code) {
    std::lock_guard guard(g_textsLock);
    auto it = g_texts.find(code);
    if (it == g_texts.end())
        it = g_texts.emplace(code, MakeText(code)).first;
    return it->second.c_str();
}
