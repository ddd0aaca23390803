// CEntryOptions: the command-line options for every entry key a user sets, shared by "entry add",
// "entry set" and "mirror". Each value is checked as the settings application checks it, in the
// order of its wizard's pages, and refused with the same message; the checks the command line
// needs besides (separate trees, files outside them, names of choices) have messages of their
// own. No state; thread-safe.
//
//   CArgumentParser args(CEntryOptions::KnownOptions(CEntryOptions::USE_ADD));
//   ...
//   if (auto message = CEntryOptions::Apply(args, CEntryOptions::USE_ADD, entry); !message.empty())
//       return Refuse(message);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CArgumentParser.h"

class CEntry;

class CEntryOptions {
  public:
    enum USE {
        USE_ADD,     // a new entry
        USE_SET,     // a stored entry; its direction stays
        USE_MIRROR,  // a pair run once; directories are operands, no schedules
        USE_RUN,     // a stored entry run once: only what one run may override
    };

    [[nodiscard]] static std::vector<CArgumentParser::SKnownOption> KnownOptions(USE use);

    // Sets the keys of the options given; `src` and `dst` are the operands of "mirror" (the
    // options --src and --dst otherwise). The message of the first value refused, or empty.
    [[nodiscard]] static std::wstring Apply(const CArgumentParser& args, USE use, CEntry& entry,
                                            std::optional<std::wstring> src = {},
                                            std::optional<std::wstring> dst = {});

    // The option help shared by the commands that take these options.
    [[nodiscard]] static std::wstring Help(USE use);
};
