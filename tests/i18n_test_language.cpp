// The languages a user's environment asks for, read as GNU gettext reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "message_language.h"

namespace {

TEST(MessageLanguages, FollowTheEnvironmentAsGettextDoes) {
    // In the LANGUAGE cases each listed item is reduced to its language, an empty item between
    // "::" is skipped, and the locale's language comes last. So "fr_FR::ja" under de_DE gives fr,
    // ja, de, and "en:ja" under ja_JP keeps ja twice.
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, {}},
        {nullptr, nullptr, "C", nullptr, {}},
        {nullptr, nullptr, "POSIX", nullptr, {}},
        {nullptr, nullptr, "C.UTF-8", nullptr, {}},
        // LANGUAGE means nothing beside the C locale.
        {nullptr, nullptr, "C", "ja", {}},
        {nullptr, nullptr, "ja_JP.UTF-8", nullptr, {"ja"}},
        {nullptr, nullptr, "en_GB.UTF-8@euro", nullptr, {"en"}},
        {nullptr, nullptr, "ja_JP.UTF-8", "en:ja", {"en", "ja", "ja"}},
        {nullptr, nullptr, "de_DE.UTF-8", "fr_FR::ja", {"fr", "ja", "de"}},
        // The first non-empty of LC_ALL, LC_MESSAGES, LANG.
        {"", "ja_JP.UTF-8", "C", nullptr, {"ja"}},
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", nullptr, {}},
        {"en_US.UTF-8", nullptr, "ja_JP.UTF-8", nullptr, {"en"}},
    };
    for (const auto& c : cases) {
        // All four variables are set or unset in every case, so no value carries over from the
        // case before.
        const std::pair<const char*, const char*> values[] = {{"LC_ALL", c.lcAll},
                                                              {"LC_MESSAGES", c.lcMessages},
                                                              {"LANG", c.lang},
                                                              {"LANGUAGE", c.language}};
        for (const auto& [name, value] : values) {
            // nullptr stands for a variable that is unset, which differs from one set to "".
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        EXPECT_EQ(platform::MessageLanguages(), c.expected)
            << "LC_ALL=" << (c.lcAll ? c.lcAll : "-")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "-")
            << " LANG=" << (c.lang ? c.lang : "-")
            << " LANGUAGE=" << (c.language ? c.language : "-");
    }
    // Afterwards LANG is ja_JP.UTF-8 and the other three are unset, for later tests in this
    // process.
    setenv("LANG", "ja_JP.UTF-8", 1);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        unsetenv(name);
}

}  // namespace
