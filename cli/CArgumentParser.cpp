/*
 * Parses command-line arguments against a table of known long options. Parse sorts each argument
 * into an option (a name and a value) or an operand, and stops at the first error, leaving its
 * text in m_error. The query methods then read the collected options, with later occurrences
 * winning. ExpectOperands checks the operand count afterwards.
 */
#include "CArgumentParser.h"

#include <algorithm>

#include "ScheduleText.h"

CArgumentParser::CArgumentParser(std::vector<SKnownOption> known) : m_known(std::move(known)) {
    // Help is always known, so "-h" and "--help" parse whatever table the caller gives.
    m_known.push_back({L"help", false});
}

const CArgumentParser::SKnownOption* CArgumentParser::Find(std::wstring_view name) const {
    const auto found =
        std::find_if(m_known.begin(), m_known.end(),
                     [&](const SKnownOption& option) { return option.name == name; });
    return found == m_known.end() ? nullptr : &*found;
}

bool CArgumentParser::Parse(const std::vector<std::wstring>& arguments) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        // A lone "-", an empty argument and anything not starting with "-" are operands, as is
        // every argument after "--".
        if (optionsEnded || argument == L"-" || argument.empty() || argument[0] != L'-') {
            m_operands.push_back(argument);
            continue;
        }
        if (argument == L"--") {
            optionsEnded = true;
            continue;
        }
        if (argument == L"-h") {
            m_options.push_back({L"help", L""});
            continue;
        }
        // The short "-n" exists only when the table knows "dry-run"; otherwise it falls through to
        // the unknown-option error below.
        if (argument == L"-n" && Find(L"dry-run") != nullptr) {
            m_options.push_back({L"dry-run", L""});
            continue;
        }
        // Any other single-dash argument is refused here, before name lookup.
        if (argument.rfind(L"--", 0) != 0) {
            m_error = FormatMessage("不明なオプションです: %s", argument.c_str());
            return false;
        }
        const std::size_t equals = argument.find(L'=');
        // For "--out=x", equals is 5 and the name is the 3 units "out". Without "=", everything
        // after "--" is the name.
        const std::wstring name =
            argument.substr(2, equals == std::wstring::npos ? equals : equals - 2);
        const SKnownOption* known = Find(name);
        if (known == nullptr) {
            m_error = FormatMessage("不明なオプションです: --%s", name.c_str());
            return false;
        }
        if (!known->takesValue) {
            if (equals != std::wstring::npos) {
                m_error = FormatMessage("オプション --%s は値を取りません。", name.c_str());
                return false;
            }
            m_options.push_back({name, L""});
            continue;
        }
        if (equals != std::wstring::npos) {
            m_options.push_back({name, argument.substr(equals + 1)});
        } else if (i + 1 < arguments.size()) {
            m_options.push_back({name, arguments[++i]});
        } else {
            m_error = FormatMessage("オプション --%s には値が必要です。", name.c_str());
            return false;
        }
    }
    return true;
}

bool CArgumentParser::Has(std::wstring_view name) const {
    return std::any_of(m_options.begin(), m_options.end(),
                       [&](const SOption& option) { return option.name == name; });
}

bool CArgumentParser::HasAny(std::initializer_list<std::wstring_view> names) const {
    return std::any_of(names.begin(), names.end(), [&](std::wstring_view n) { return Has(n); });
}

// Searches from the end, so the last occurrence wins. "--out=" yields an empty value, not nullopt.
std::optional<std::wstring> CArgumentParser::Last(std::wstring_view name) const {
    for (auto option = m_options.rbegin(); option != m_options.rend(); ++option) {
        if (option->name == name)
            return option->value;
    }
    return std::nullopt;
}

// Whichever of the two names came last decides: "--a --b" with on "a" and off "b" gives false.
std::optional<bool> CArgumentParser::Flag(std::wstring_view on, std::wstring_view off) const {
    for (auto option = m_options.rbegin(); option != m_options.rend(); ++option) {
        if (option->name == on)
            return true;
        if (option->name == off)
            return false;
    }
    return std::nullopt;
}

bool CArgumentParser::ExpectOperands(std::initializer_list<std::wstring_view> names) {
    // With names {src, dst} and one operand, the error names "dst". With three operands, the next
    // check names the third operand.
    if (m_operands.size() < names.size()) {
        m_error = FormatMessage("引数 %s が必要です。",
                                std::wstring(*(names.begin() + m_operands.size())).c_str());
        return false;
    }
    if (m_operands.size() > names.size()) {
        m_error = FormatMessage("余分な引数があります: %s", m_operands[names.size()].c_str());
        return false;
    }
    return true;
}
