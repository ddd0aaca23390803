// CArgumentParser: the options and operands of one subcommand. Options are long: "--name VALUE"
// or "--name=VALUE" for those that take a value, "--name" alone for flags; "-h" is "--help", and
// "-n" is "--dry-run" where that is known; "--" ends the options. Every occurrence is kept in
// order, so options that build lists (exclusions, schedules) and pairs of opposite flags (the last
// one counts) read naturally. Ownership: holds copies of the texts. Threads: one.
//
//   CArgumentParser args({{L"name", true}, {L"both", false}});
//   if (!args.Parse(arguments)) return Usage(args.Error());
//   if (auto name = args.Last(L"name")) entry.SetString(L"name", name->c_str());
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CArgumentParser {
  public:
    struct SKnownOption {
        std::wstring_view name;  // without "--"
        bool takesValue;
    };
    struct SOption {
        std::wstring name;
        std::wstring value;  // empty for a flag
    };

    // "help" is always known.
    explicit CArgumentParser(std::vector<SKnownOption> known);

    // False with Error() set for an unknown option, a missing value or a value given to a flag.
    bool Parse(const std::vector<std::wstring>& arguments);
    [[nodiscard]] const std::wstring& Error() const { return m_error; }

    [[nodiscard]] bool WantsHelp() const { return Has(L"help"); }
    [[nodiscard]] bool Has(std::wstring_view name) const;
    // Whether any of `names` was given.
    [[nodiscard]] bool HasAny(std::initializer_list<std::wstring_view> names) const;
    // The value of the last occurrence of `name`.
    [[nodiscard]] std::optional<std::wstring> Last(std::wstring_view name) const;
    // Of two opposite flags, the one given last: true for `on`, false for `off`, none for neither.
    [[nodiscard]] std::optional<bool> Flag(std::wstring_view on, std::wstring_view off) const;
    [[nodiscard]] const std::vector<SOption>& Options() const { return m_options; }
    [[nodiscard]] const std::vector<std::wstring>& Operands() const { return m_operands; }

    // Refuses fewer operands than `names` (naming the first missing one) or more: false with
    // Error() set.
    bool ExpectOperands(std::initializer_list<std::wstring_view> names);

  private:
    [[nodiscard]] const SKnownOption* Find(std::wstring_view name) const;

    std::vector<SKnownOption> m_known;
    std::vector<SOption> m_options;
    std::vector<std::wstring> m_operands;
    std::wstring m_error;
};
