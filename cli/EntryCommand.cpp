/*
 * Both overloads lead the same five steps in order: parse, help, one ENTRY operand, load the
 * settings, find the entry. The first overload only builds an option-less parser and translates
 * the help id, then hands over to the second. An exit code comes back at the first step that ends
 * the command; otherwise nothing comes back and `*entry` is set.
 */
#include "EntryCommand.h"

#include "CArgumentParser.h"

std::optional<int> OpenEntryCommand(const Arguments& arguments, const wchar_t* command,
                                    const char* help, CSettingsSession& session, CEntry** entry) {
    CArgumentParser args({});
    return OpenEntryCommand(arguments, command, Translate(help), args, session, entry);
}

std::optional<int> OpenEntryCommand(const Arguments& arguments, const wchar_t* command,
                                    const std::wstring& help, CArgumentParser& args,
                                    CSettingsSession& session, CEntry** entry) {
    if (!args.Parse(arguments))
        return Usage(command, args.Error());
    if (args.WantsHelp())
        return Help(help);
    if (!args.ExpectOperands({L"ENTRY"}))
        return Usage(command, args.Error());
    std::wstring message;
    if (!session.Load(&message))
        return Fail(EXIT_SETTINGS, message);
    *entry = session.Find(args.Operands()[0], &message);
    if (*entry == nullptr)
        return Fail(EXIT_NOT_FOUND, message);
    return std::nullopt;
}
