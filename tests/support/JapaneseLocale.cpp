// Every test program starts under a Japanese locale, so the texts tests compare are the system's
// own (the message ids); the programs a test starts inherit it. A test about another language
// sets the environment itself.
#include <cstdlib>
#include <initializer_list>

namespace {

struct SJapaneseLocale {
    SJapaneseLocale() {
        setenv("LANG", "ja_JP.UTF-8", 1);
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            unsetenv(name);
    }
} g_japaneseLocale;

}  // namespace
