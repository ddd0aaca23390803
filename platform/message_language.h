// The languages the user asks messages in, from the environment as GNU gettext reads it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Language codes ("ja", "en", "de"), most wanted first: the LANGUAGE list, then the language of
// the first non-empty of LC_ALL, LC_MESSAGES and LANG. Empty for the C or POSIX locale (C.UTF-8
// too) or none at all; LANGUAGE counts only beside another locale, as gettext has it.
// Reads the environment: call it before threads change the environment (nobody here does).
[[nodiscard]] std::vector<std::string> MessageLanguages();

}  // namespace platform
