// The one translation entry point: an English gettext catalog in front of the Japanese ids.
#include "Translate.h"

#include <boost/locale/gnu_gettext.hpp>
#include <locale>
#include <string_view>

#include "environment.h"
#include "message_language.h"
#include "text.h"

bool WantsJapanese() {
    for (const std::string& language : platform::MessageLanguages()) {
        if (language == "ja")
            return true;
        if (language == "en")
            return false;
    }
    return false;
}

namespace {

constexpr char kDomain[] = "sorvane";

// The English catalog, owned by a std::locale (facets are reference counted); nothing when the
// user wants Japanese or no catalog can be read.
class CCatalog {
  public:
    CCatalog() {
        if (WantsJapanese())
            return;
        boost::locale::gnu_gettext::messages_info info;
        info.language = "en";
        info.encoding = "UTF-8";
        info.domains.emplace_back(kDomain);
        if (const std::string folder = platform::ProgramFolder(); !folder.empty())
            info.paths.push_back(folder + "/" + SORVANE_LOCALE_FROM_PROGRAM);
        info.paths.emplace_back(SORVANE_LOCALE_DIR);
        try {
            m_locale = std::locale(std::locale::classic(),
                                   boost::locale::gnu_gettext::create_messages_facet<char>(info));
            m_messages = &std::use_facet<boost::locale::message_format<char>>(m_locale);
        } catch (const std::exception&) {
            m_messages = nullptr;  // a damaged catalog: the ids stay
        }
    }

    [[nodiscard]] const char* Find(const char* msgid) const {
        return m_messages != nullptr ? m_messages->get(0, nullptr, msgid) : nullptr;
    }

  private:
    std::locale m_locale;
    const boost::locale::message_format<char>* m_messages = nullptr;
};

}  // namespace

std::wstring Translate(const char* msgid) {
    static const CCatalog catalog;  // made once, thread-safe
    const char* text = catalog.Find(msgid);
    return platform::FromUtf8(text != nullptr && *text != 0 ? text : msgid);
}
