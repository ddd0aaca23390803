/*
 * Turns a subcommand's parsed options into settings on a CEntry, checks each value, and returns
 * the first problem as a translated message (empty on success). Apply runs the appliers in a fixed
 * order: delete limit, name and direction, directories and logs, mirroring, schedules, exclusions,
 * description. It stops at the first message, so later steps read settings that earlier ones
 * already wrote, such as the direction. KnownOptions and Help give the parser and the help text
 * the option set for each USE. The run use only accepts the delete limit and dry-run, and add and
 * set end by checking that every value can be stored.
 */
#include "CEntryOptions.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <utility>

#include "CCheckLogic.h"
#include "CEntry.h"
#include "CPathCheck.h"
#include "DeleteLimit.h"
#include "ScheduleOption.h"
#include "ScheduleText.h"
#include "Translate.h"
#include "text.h"

namespace {

using SChoice = std::pair<std::wstring_view, const wchar_t*>;

// What the settings application's edits hold at most.
constexpr std::size_t kMaxName = 128;
// Shared cap on the number of schedules and of exclusions given in one command.
constexpr int kMaxListItems = 128;

// Each pair maps the word typed after an option to the text stored in the entry; "--removal keep"
// stores "None". The array order is also the order of the names listed in the error message.
constexpr std::array<SChoice, 3> kRemoval = {
    {{L"delete", L"False"}, {L"shell-delete", L"True"}, {L"keep", L"None"}}};
constexpr std::array<SChoice, 2> kLevels = {{{L"all", L"7"}, {L"errors", L"4"}}};
constexpr std::array<SChoice, 2> kEncodings = {{{L"unicode", L"UNICODE"}, {L"sjis", L"SJIS"}}};
constexpr std::array<SChoice, 2> kEmptySource = {{{L"stop", L"0"}, {L"copy", L"1"}}};
constexpr std::array<SChoice, 2> kRemovable = {{{L"report", L"Event"}, {L"ignore", L"Ignore"}}};
constexpr std::array<SChoice, 5> kHistory = {
    {{L"none", L"None"}, {L"minute", L"1"}, {L"day", L"2"}, {L"month", L"3"}, {L"weekday", L"4"}}};
// The folder-name patterns the settings application writes for history modes "1" to "4".
constexpr std::array<const wchar_t*, 4> kHistoryFormats = {
    L"%YYYY%%MM%%DD%%HH%%MN%", L"%YYYY%%MM%%DD%", L"%YYYY%%MM%", L"%WEEK%"};

// False for null, so an unset setting never matches.
bool Is(const wchar_t* value, const wchar_t* expected) {
    return value != nullptr && std::wcscmp(value, expected) == 0;
}

// Null becomes empty, so checks and comparisons always get a string.
std::wstring Text(const wchar_t* value) {
    return value ? value : L"";
}

// A field's label as the checks take it: its Japanese text (a message id), which they translate.
std::wstring Label(const char* id) {
    // Only converts the UTF-8 id to wide text; translating it is left to the check that reports
    // it.
    return platform::FromUtf8(id);
}

// The stored form of option `name`'s value among `choices`: the message when it is none of them.
template <std::size_t N>
std::wstring ReadChoice(const std::wstring& name, const std::wstring& value,
                        const std::array<SChoice, N>& choices, const wchar_t** out) {
    // Collects the accepted names as it goes; all of them are gathered only when nothing matched.
    // For example, "utf8" against kEncodings yields "unicode, sjis".
    std::wstring names;
    for (const SChoice& choice : choices) {
        if (value == choice.first) {
            *out = choice.second;
            return {};
        }
        names += (names.empty() ? L"" : L", ") + std::wstring(choice.first);
    }
    return FormatMessage(
        "オプション --%s の値[%s]が正しくありません。%s のいずれかを指定して下さい。", name.c_str(),
        value.c_str(), names.c_str());
}

// Reads option `name` (when given) as one of `choices` and hands the stored form to `set`.
template <std::size_t N, class Set>
std::wstring Choice(const CArgumentParser& args, const wchar_t* name,
                    const std::array<SChoice, N>& choices, Set set) {
    // The last occurrence wins, so "--history day --history none" applies none.
    const auto value = args.Last(name);
    if (!value)
        return {};
    const wchar_t* stored = nullptr;
    if (auto message = ReadChoice(name, *value, choices, &stored); !message.empty())
        return message;
    set(stored);
    return {};
}

std::wstring ApplyNamePage(const CArgumentParser& args, CEntryOptions::USE use, CEntry& entry) {
    // The name must not be empty and may hold at most kMaxName (128) wchar_t units.
    if (auto name = args.Last(L"name")) {
        const std::wstring label = Label(N_("スケジュール設定名称"));
        if (auto message = CCheckLogic().CheckRequired(*name, label); !message.empty())
            return message;
        if (name->size() > kMaxName)
            return FormatMessage("%sは%d文字以内で入力して下さい。", TranslateLabel(label).c_str(),
                                 static_cast<int>(kMaxName));
        entry.SetString(L"name", name->c_str());
    }
    // Flag gives whichever of --both and --one-way came last.
    if (auto both = args.Flag(L"both", L"one-way")) {
        const wchar_t* direction = *both ? L"Both" : L"1to2";
        // As in the wizard's edit mode: the file list and history depend on it.
        if (use == CEntryOptions::USE_SET && !Is(entry.GetString(L"direction"), direction))
            return Translate("登録済みのエントリーのミラーリング方向は変更出来ません。");
        entry.SetString(L"direction", direction);
    }
    if (auto on = args.Flag(L"enable", L"disable"))
        entry.SetBool(L"enable", *on ? 1 : 0);
    return {};
}

std::wstring ApplyDirectoryPage(const CArgumentParser& args, CEntryOptions::USE use, CEntry& entry,
                                const std::optional<std::wstring>& src,
                                const std::optional<std::wstring>& dst) {
    // twoWay is read after ApplyNamePage, so a --both in the same command counts. An unset
    // direction also counts as two-way, because Is is false for null.
    const bool create = args.Has(L"create");
    const bool twoWay = !Is(entry.GetString(L"direction"), L"1to2");
    const struct {
        const std::optional<std::wstring>& typed;
        const wchar_t* key;
        std::wstring label;
    } sides[] = {{src, L"src", Label(N_("ディレクトリ１"))},
                 {dst, L"dst", Label(N_("ディレクトリ２"))}};
    // Both paths first, so that a pair that overlaps is refused before a directory is made.
    for (const auto& side : sides) {
        // Both paths are stored in absolute form before any check reads them back from the entry.
        if (side.typed)
            entry.SetString(side.key, CPathCheck::Absolute(*side.typed).c_str());
    }
    if (src || dst) {
        // Works on the stored values, so a change to one side is checked against the other side
        // already saved.
        if (auto message = CPathCheck::CheckSeparate(Text(entry.GetString(L"src")),
                                                     Text(entry.GetString(L"dst")));
            !message.empty())
            return message;
    }
    for (const auto& side : sides) {
        if (!side.typed)
            continue;
        // As with cp and rsync, a one-off mirror makes its target inside an existing folder.
        const bool mirrorTarget =
            use == CEntryOptions::USE_MIRROR && std::wcscmp(side.key, L"dst") == 0;
        // --create makes every missing level. A one-off mirror's destination may make only its
        // last level. Anything else must already exist.
        const CPathCheck::EMake make = create         ? CPathCheck::MAKE_ALL
                                       : mirrorTarget ? CPathCheck::MAKE_LAST
                                                      : CPathCheck::MAKE_NONE;
        // In a dry run, a directory that would have to be made is neither made nor checked.
        if (args.Has(L"dry-run") && CPathCheck::WouldMake(Text(entry.GetString(side.key)), make))
            continue;
        if (auto message =
                CPathCheck::CheckDirectory(Text(entry.GetString(side.key)), side.label, make);
            !message.empty())
            return message;
    }

    // Equals false only when --no-log came after any --log; no log option at all gives nullopt,
    // which is not false. The else branch handles a --log given alone or after --no-log.
    if (args.Flag(L"log", L"no-log") == false) {
        // What unchecking "ログファイルを出力する" leaves.
        entry.SetString(L"logfile", L"");
        entry.SetString(L"loglocale", L"UNICODE");
        entry.SetInt(L"loglevel", 7);
    } else if (auto log = args.Last(L"log")) {
        const std::wstring path = CPathCheck::Absolute(*log);
        if (auto message = CPathCheck::CheckFile(path, Label(N_("ログファイル"))); !message.empty())
            return message;
        entry.SetString(L"logfile", path.c_str());
    }
    // Runs after the --no-log reset, so "--no-log --log-level errors" stores "4" over the reset 7.
    if (auto m = Choice(
            args, L"log-level", kLevels,
            [&](const wchar_t* v) { entry.SetInt(L"loglevel", std::wcstol(v, nullptr, 10)); });
        !m.empty())
        return m;
    if (auto m = Choice(args, L"log-encoding", kEncodings,
                        [&](const wchar_t* v) { entry.SetString(L"loglocale", v); });
        !m.empty())
        return m;

    // Refused for one-way entries, using the direction already applied above.
    if (auto list = args.Last(L"list")) {
        if (!twoWay)
            return Translate("ファイルリストは両方向のミラーリングでのみ使います。");
        const std::wstring path = CPathCheck::Absolute(*list);
        if (auto message = CPathCheck::CheckFile(path, Label(N_("ファイルリスト")));
            !message.empty())
            return message;
        if (auto message = CPathCheck::CheckList(path); !message.empty())
            return message;
        entry.SetString(L"dic", path.c_str());
    }
    if (args.Has(L"reset-list")) {
        if (!twoWay)
            return Translate("ファイルリストは両方向のミラーリングでのみ使います。");
        entry.SetBool(L"recreate", 1);
    }
    // The log file and the list must lie outside both directories. This is rechecked when any of
    // the four paths was given, always against the stored values.
    if (src || dst || args.HasAny({L"log", L"list"})) {
        const std::wstring one = Text(entry.GetString(L"src"));
        const std::wstring two = Text(entry.GetString(L"dst"));
        for (const auto& [key, label] :
             {std::pair{L"logfile", N_("ログファイル")}, std::pair{L"dic", N_("ファイルリスト")}}) {
            if (auto message =
                    CPathCheck::CheckOutside(Text(entry.GetString(key)), Label(label), one, two);
                !message.empty())
                return message;
        }
    }

    // The directory options dialogs.
    for (const auto& [option, key] :
         {std::pair{L"src-removable", L"srcremoval"}, std::pair{L"dst-removable", L"dstremoval"}}) {
        // k = key copies the option's key for this iteration into the setter.
        if (auto m = Choice(args, option, kRemovable,
                            [&, k = key](const wchar_t* v) { entry.SetString(k, v); });
            !m.empty())
            return m;
    }
    if (auto m = Choice(args, L"history", kHistory,
                        [&](const wchar_t* v) {
                            entry.SetString(L"dsthistory", v);
                            // Mode "1" to "4" picks the folder pattern: "day" stores "2", and '2'
                            // − '1' = 1 selects "%YYYY%%MM%%DD%". None empties the pattern and
                            // resets the count to 0.
                            entry.SetString(L"dsthistformat",
                                            Is(v, L"None") ? L"" : kHistoryFormats[*v - L'1']);
                            if (Is(v, L"None"))
                                entry.SetInt(L"dsthistcount", 0);
                        });
        !m.empty())
        return m;
    // Read from the stored value, so history saved earlier also blocks a two-way entry here.
    const bool history = !Is(entry.GetString(L"dsthistory"), L"None");
    if (history && twoWay)
        return Translate("履歴は片方向のミラーリングでのみ保存出来ます。");
    // A count needs history, whether it was given now or stored before; it must be 0 to 9999.
    if (auto count = args.Last(L"history-count")) {
        if (!history)
            return Translate("履歴保持個数は、履歴を保存する時（--history）に指定して下さい。");
        if (auto message = CCheckLogic().CheckNumber(*count, Label(N_("履歴保持個数")), 0, 9999);
            !message.empty())
            return message;
        // LeadingNumber is applied only after CheckNumber has accepted the text.
        entry.SetInt(L"dsthistcount", static_cast<int>(LeadingNumber(*count)));
    }
    return {};
}

std::wstring ApplyMirroringPage(const CArgumentParser& args, CEntry& entry) {
    if (auto m = Choice(args, L"removal", kRemoval,
                        [&](const wchar_t* v) { entry.SetString(L"trush", v); });
        !m.empty())
        return m;
    if (auto tolerance = args.Last(L"tolerance")) {
        const std::wstring label = Label(N_("許容する時間差"));
        const CCheckLogic check;
        if (auto message = check.CheckRequired(*tolerance, label); !message.empty())
            return message;
        // 0 is the box left unchecked; a checked box takes 1 to 30.
        if (*tolerance != L"0") {
            if (auto message = check.CheckNumber(*tolerance, label, 1, 30); !message.empty())
                return message;
        }
        entry.SetInt(L"differencetime", static_cast<int>(LeadingNumber(*tolerance)));
    }
    // The stored setting is negated: --subdirs stores nosubdirectory 0.
    if (auto subdirs = args.Flag(L"subdirs", L"no-subdirs"))
        entry.SetBool(L"nosubdirectory", *subdirs ? 0 : 1);
    if (auto fast = args.Flag(L"fastcomp", L"no-fastcomp"))
        entry.SetBool(L"fastcomp", *fast ? 1 : 0);
    // This last choice's message, empty or not, is the function's result.
    return Choice(args, L"empty-source", kEmptySource,
                  [&](const wchar_t* v) { entry.SetBool(L"copyatempty", *v == L'1'); });
}

// Stored as the engine reads it, without leading zeros; empty goes back to the default.
std::wstring ApplyMaxDelete(const CArgumentParser& args, CEntry& entry) {
    const auto value = args.Last(L"max-delete");
    if (!value)
        return {};
    // ParseDeleteLimit decides the kind (DEFAULT, count or PERCENT) and the number.
    SDeleteLimit limit;
    if (!ParseDeleteLimit(*value, &limit))
        return FormatMessage(
            "オプション --max-delete の値[%s]が正しくありません。削除する項目の上限を、件数"
            "（例: 500）か、ファイルリストが覚えている項目に対する割合（例: 25%%、100%% で"
            "上限なし）で指定して下さい。",
            value->c_str());
    std::wstring stored;
    // DEFAULT is stored as the empty string. Otherwise to_wstring of Value drops leading zeros: a
    // count of 500 stores "500", and 25 percent stores "25%".
    if (limit.Kind != SDeleteLimit::DEFAULT)
        stored = std::to_wstring(limit.Value) + (limit.Kind == SDeleteLimit::PERCENT ? L"%" : L"");
    entry.SetString(L"maxdelete", stored.c_str());
    return {};
}

std::wstring ApplySchedules(const CArgumentParser& args, CEntry& entry) {
    std::vector<SScheduleOption> schedules;
    // Walks every option in command-line order, so schedules keep their order. Each is given its
    // 1-based position, which ReadScheduleOption receives along with the option.
    for (const CArgumentParser::SOption& option : args.Options()) {
        if (std::find(kScheduleOptions.begin(), kScheduleOptions.end(), option.name) ==
            kScheduleOptions.end())
            continue;
        // Counted before adding, so the 129th schedule is refused.
        if (schedules.size() == kMaxListItems)
            return FormatMessage("スケジュールは%d個までしか指定出来ません。", kMaxListItems);
        SScheduleOption schedule;
        if (auto message = ReadScheduleOption(option.name, option.value,
                                              static_cast<int>(schedules.size()) + 1, &schedule);
            !message.empty())
            return message;
        schedules.push_back(std::move(schedule));
    }
    // Without schedule options the stored schedules are kept; with any, all of them are replaced.
    if (schedules.empty())
        return {};
    // Deletes index 0 until the list is empty, then appends each schedule at the current end.
    while (entry.GetCount(L"schedulename") > 0)
        entry.DeleteTimerAt(0);
    for (const SScheduleOption& s : schedules)
        entry.SetTimerAt(entry.GetCount(L"schedulename"), s.name.c_str(), s.slot.timer.c_str(),
                         s.slot.input.c_str(), s.slot.interval.c_str());
    return {};
}

std::wstring ApplyExclusionPage(const CArgumentParser& args, CEntry& entry) {
    // Exclusions are replaced only when --exclude or --no-exclude appears. A --no-exclude drops
    // only the items before it, so "--no-exclude --exclude file:*.tmp" leaves one.
    if (args.HasAny({L"exclude", L"no-exclude"})) {
        std::vector<std::pair<int, std::wstring>> items;
        for (const CArgumentParser::SOption& option : args.Options()) {
            if (option.name == L"no-exclude") {
                items.clear();
                continue;
            }
            if (option.name != L"exclude")
                continue;
            // "file:*.bak" splits into kind "file" and pattern "*.bak". Without a colon, substr(0,
            // npos) is the whole text and the value is refused.
            const std::size_t colon = option.value.find(L':');
            const std::wstring kind = option.value.substr(0, colon);
            if (colon == std::wstring::npos || (kind != L"file" && kind != L"path"))
                return FormatMessage(
                    "除外の指定[%s]が正しくありません。file:パターン か path:パターン の形で"
                    "指定して下さい。",
                    option.value.c_str());
            const std::wstring pattern = option.value.substr(colon + 1);
            if (auto message = CCheckLogic().CheckRequired(pattern, Label(N_("ファイル／パス名")));
                !message.empty())
                return message;
            if (items.size() == kMaxListItems)
                return FormatMessage("除外は%d個までしか指定出来ません。", kMaxListItems);
            // Kind is stored as 1 for a file-name pattern and 2 for a path pattern.
            items.emplace_back(kind == L"file" ? 1 : 2, pattern);
        }
        while (entry.GetCount(L"except") > 0)
            entry.DeleteExceptAt(0);
        for (std::size_t i = 0; i < items.size(); ++i)
            entry.SetExceptAt(static_cast<int>(i), items[i].first, items[i].second.c_str());
    }
    if (auto hidden = args.Flag(L"hidden", L"no-hidden"))
        entry.SetBool(L"copyhiddenfile", *hidden ? 1 : 0);
    if (auto system = args.Flag(L"system", L"no-system"))
        entry.SetBool(L"copysystemfile", *system ? 1 : 0);
    return {};
}

// A value the settings store would write but could not read back: the entry would be lost.
std::wstring CheckStorable(const CEntry& entry) {
    // FindUnstorableKey gives the first key whose value is too long; null means everything can be
    // stored.
    int index = -1;
    const wchar_t* key = entry.FindUnstorableKey(&index);
    if (key == nullptr)
        return {};
    static constexpr std::pair<std::wstring_view, const char*> kLabels[] = {
        {L"timer", N_("スケジュール")},
        {L"input", N_("スケジュール")},
        {L"schedulename", N_("スケジュール名")},
        {L"except", N_("除外")},
        {L"description", N_("説明")},
        {L"src", N_("ディレクトリ１")},
        {L"dst", N_("ディレクトリ２")},
        {L"logfile", N_("ログファイル")},
        {L"dic", N_("ファイルリスト")}};
    // Keys missing from kLabels are shown by their raw key name.
    std::wstring label = key;
    for (const auto& [name, text] : kLabels) {
        if (name == key)
            label = Translate(text);
    }
    // A list position is added only when index is 0 or more, and it is shown 1-based.
    if (index >= 0)
        label += FormatMessage("（%d番目）", index + 1);
    return FormatMessage("%sの値が長すぎるため、設定に保存出来ません。%d文字以内にして下さい。",
                         label.c_str(), static_cast<int>(CEntryAccess::kMaxStoredUnits));
}

std::wstring DryRunHelp() {
    return Translate(
        "試行:\n"
        "  -n, --dry-run             何も変更せずに、実行した時のコピー、作成、削除、競合と\n"
        "                            見送りを一項目一行で標準出力に示し、集計を表示する。\n"
        "                            ファイル、ディレクトリ、ファイルリスト、履歴リスト、\n"
        "                            ログのどれも作成も変更もしない\n"
        "  試行の一行: タブで区切った「動作 種類 パス [二つ目]」。\n"
        "    copy F コピー元 コピー先   mkdir D ディレクトリ   delete F|D パス\n"
        "    conflict F 負けた版 退避先の名前   skip F|D パス 理由\n"
        "    （理由: changed 削除の後で変更された、deletion-limit 削除の上限を超える、\n"
        "     absent-side 一方が空に見える、type-conflict 種類の衝突、\n"
        "     not-copyable 作り直せない特殊ファイル）\n"
        "    パスの中の \\ タブ 改行 制御文字と UTF-8 でないバイトは \\\\ \\t \\n \\r \\xHH と\n"
        "    書きます。この形は変えません\n");
}

}  // namespace

// The run use knows only max-delete and dry-run. The mirror use adds dry-run but has no src, dst,
// list, description, enable/disable or schedules; its directories come from Apply's parameters.
std::vector<CArgumentParser::SKnownOption> CEntryOptions::KnownOptions(USE use) {
    std::vector<CArgumentParser::SKnownOption> known = {
        {L"name", true},          {L"both", false},         {L"one-way", false},
        {L"create", false},       {L"reset-list", false},   {L"log", true},
        {L"no-log", false},       {L"log-level", true},     {L"log-encoding", true},
        {L"src-removable", true}, {L"dst-removable", true}, {L"history", true},
        {L"history-count", true}, {L"removal", true},       {L"tolerance", true},
        {L"subdirs", false},      {L"no-subdirs", false},   {L"fastcomp", false},
        {L"no-fastcomp", false},  {L"empty-source", true},  {L"exclude", true},
        {L"no-exclude", false},   {L"hidden", false},       {L"no-hidden", false},
        {L"system", false},       {L"no-system", false},    {L"max-delete", true},
    };
    if (use == USE_RUN)
        return {{L"max-delete", true}, {L"dry-run", false}};
    if (use == USE_MIRROR)
        known.push_back({L"dry-run", false});
    if (use != USE_MIRROR) {
        known.insert(known.end(), {{L"src", true},
                                   {L"dst", true},
                                   {L"list", true},
                                   {L"description", true},
                                   {L"enable", false},
                                   {L"disable", false}});
        for (std::wstring_view option : kScheduleOptions)
            known.push_back({option, true});
    }
    return known;
}

// src and dst are taken by value because uses other than mirror overwrite them with --src and
// --dst.
std::wstring CEntryOptions::Apply(const CArgumentParser& args, USE use, CEntry& entry,
                                  std::optional<std::wstring> src,
                                  std::optional<std::wstring> dst) {
    // The run use applies only the delete limit, onto the entry it is given.
    if (use == USE_RUN)
        return ApplyMaxDelete(args, entry);
    if (use != USE_MIRROR) {
        src = args.Last(L"src");
        dst = args.Last(L"dst");
    }
    // Each step returns its first message, and Apply returns it unchanged, so settings from
    // earlier steps may already be written when a later step refuses.
    if (auto message = ApplyMaxDelete(args, entry); !message.empty())
        return message;
    if (auto message = ApplyNamePage(args, use, entry); !message.empty())
        return message;
    if (auto message = ApplyDirectoryPage(args, use, entry, src, dst); !message.empty())
        return message;
    if (auto message = ApplyMirroringPage(args, entry); !message.empty())
        return message;
    if (auto message = ApplySchedules(args, entry); !message.empty())
        return message;
    if (auto message = ApplyExclusionPage(args, entry); !message.empty())
        return message;
    if (auto description = args.Last(L"description"))
        entry.SetString(L"description", description->c_str());
    // The storability check runs only for the add and set uses.
    if (use == USE_ADD || use == USE_SET)
        return CheckStorable(entry);
    return {};
}

std::wstring CEntryOptions::Help(USE use) {
    // Kept untranslated and shared, so run and the other uses print the same delete-limit text.
    constexpr char kMaxDeleteHelp[] =
        N_("  --max-delete N|P%         一回の実行で削除する項目の上限: N 件、またはファイル\n"
           "                            リストが覚えている項目の P%（100% で上限なし）。既定:\n"
           "                            両方向は半分（10項目以上の時）、片方向は上限なし\n");
    if (use == USE_RUN)
        return (Translate("オプション（この実行だけ、エントリーの設定に代えて）:\n")) +
               Translate(kMaxDeleteHelp) + DryRunHelp();
    std::wstring help;
    // The sections follow KnownOptions: options the mirror use lacks are left out of its help.
    if (use != USE_MIRROR) {
        help += Translate(
            "名前と方向:\n"
            "  --name TEXT               エントリーの名前（128文字まで）\n"
            "  --description TEXT        説明\n"
            "  --enable | --disable      このミラーリングを有効にする（既定）/ 無効にする\n");
    } else {
        help += Translate("名前と方向:\n  --name TEXT               状態表示に使う名前\n");
    }
    help += Translate(
        "  --both | --one-way        両方向 / 片方向（ディレクトリ１⇒２、既定）。\n"
        "                            登録済みのエントリーの方向は変えられません\n"
        "ディレクトリ:\n");
    if (use != USE_MIRROR)
        help += Translate(
            "  --src DIR                 ディレクトリ１（コピー元）\n"
            "  --dst DIR                 ディレクトリ２（コピー先）\n");
    help += Translate(
        "  --create                  存在しないディレクトリを作成する\n"
        "  --src-removable MODE      ディレクトリ１のリムーバブルメディアのエラーを\n"
        "  --dst-removable MODE      (ディレクトリ２の)  report: 報告する（既定） ignore: "
        "無視する\n");
    if (use != USE_MIRROR)
        help += Translate(
            "  --list FILE               ファイルリスト（両方向のみ。省略すると\n"
            "                            ~/.config/Ravendel/Sorvane/Dic/Mirror<n>.lst）\n");
    help += Translate(
        "  --reset-list              ファイルリストを空にして作り直す（両方向のみ）\n"
        "ミラーリング:\n"
        "  --removal MODE            消えたファイルの扱い: delete（削除する、既定）\n"
        "                            shell-delete（シェルの削除で消す） keep（削除しない）\n"
        "  --tolerance SEC           更新時間の差をこの秒数（1～30）まで同じとみなす。0: しない\n"
        "  --no-subdirs | --subdirs  サブディレクトリをミラーしない / する（既定）\n"
        "  --fastcomp | --no-fastcomp\n"
        "                            特に高速に行う（CPU負荷 高）/ 行わない\n"
        "  --empty-source MODE       コピー元が空の時: stop（中断する、既定） copy（続ける）\n");
    help += Translate(kMaxDeleteHelp);
    help += Translate(
        "除外:\n"
        "  --exclude file:PATTERN    ファイル名で除外（* と ? が使えます）。繰り返し指定可\n"
        "  --exclude path:PATTERN    ディレクトリ１、２からの相対パス名で除外\n"
        "  --no-exclude              除外をすべてやめる\n"
        "  --hidden | --no-hidden    隠しファイル（\".\"で始まる名前）をミラーリングする（既定）/ "
        "しない\n"
        "  --system | --no-system    "
        "特殊ファイル（ソケット、FIFO、デバイス）を対象にする（既定）/ しない\n"
        "ログ:\n"
        "  --log FILE | --no-log     ログファイルに出力する / しない（既定）\n"
        "  --log-level LEVEL         all: 全てのログ（既定） errors: エラーのみ\n"
        "  --log-encoding ENC        unicode（UTF-16、既定） sjis\n"
        "履歴（片方向のみ。ディレクトリ２の下に日付のフォルダを作ってミラーする）:\n"
        "  --history MODE            none（既定） minute: YYYYMMDDHHMN  day: YYYYMMDD\n"
        "                            month: YYYYMM  weekday: Sun, Mon ...\n"
        "  --history-count N         履歴保持個数（0～9999）\n");
    if (use == USE_MIRROR)
        help += DryRunHelp();
    if (use != USE_MIRROR)
        help += Translate(
            "スケジュール（繰り返し指定可。NAME= を省くと「スケジュール１」…）:\n"
            "  --daily [NAME=]H:MM               毎日（例: 9:05）\n"
            "  --weekly [NAME=]DAYS@H:MM         毎週（例: mon,fri@22:30  mon-fri@8:00）\n"
            "  --monthly [NAME=][MONTHS:]DAYS@H:MM\n"
            "                                    毎月（例: 5,10,25-31@3:00  1,7:1@0:30）\n"
            "  --every [NAME=]N                  N分毎（0～59）\n"
            "  --hourly [NAME=]MINUTES           毎時この分に（例: 0,30  10-15）\n"
            "  --schedule [NAME=]STRING          スケジュール文字列「秒 分 時 日 月 曜日」\n"
            "                                    （例: \"0 0 3 * * 1-5\"）、または A: 常に\n"
            "                                    N: 実行しない  S: エンジン起動時\n");
    return help;
}
