/*
 * Works out which languages the user wants messages in, most wanted first, from the locale
 * variables. The first non-empty of LC_ALL, LC_MESSAGES and LANG decides whether any languages
 * apply. LANGUAGE, if set, goes in front of that locale's own language.
 */
#include "message_language.h"

#include <algorithm>

#include "environment.h"

namespace platform {

namespace {

// "ja_JP.UTF-8@euro" -> "ja".
std::string LanguageOf(const std::string& locale) {
    // With no separator, find_first_of returns npos, so the whole string is kept: "de" stays "de".
    return locale.substr(0, locale.find_first_of("_.@"));
}

bool IsPlainC(const std::string& locale) {
    return locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

}  // namespace

std::vector<std::string> MessageLanguages() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = GetEnv(name); value && !value->empty()) {
            locale = *value;
            break;
        }
    }
    if (locale.empty() || IsPlainC(locale))
        return {};
    std::vector<std::string> languages;
    const std::string list = GetEnv("LANGUAGE").value_or("");
    // The condition `<=` lets the last item, after the final colon, be read too. Empty items are
    // skipped: "de::fr_FR" gives "de", "fr".
    for (std::size_t begin = 0; begin <= list.size();) {
        const std::size_t end = std::min(list.find(':', begin), list.size());
        if (const std::string item = LanguageOf(list.substr(begin, end - begin)); !item.empty())
            languages.push_back(item);
        begin = end + 1;
    }
    // The locale's language is always added last, even when LANGUAGE already lists it.
    languages.push_back(LanguageOf(locale));
    return languages;
}

}  // namespace platform
