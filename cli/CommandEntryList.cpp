// sorvane entry list [--json | --names]: one line per entry of the user, in list order.
#include "CArgumentParser.h"
#include "CSettingsSession.h"
#include "Commands.h"
#include "EntryText.h"
#include "JsonText.h"
#include "text.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane entry list";

constexpr char kHelp[] =
    N_("使い方: sorvane entry list [--json | --names]\n"
       "\n"
       "登録されているエントリーを一行ずつ表示します:\n"
       "  オブジェクトID  名前  方向  有効/無効  ディレクトリ１ ⇒ ディレクトリ２\n"
       "\n"
       "オプション:\n"
       "  --names                   名前だけを一行ずつ表示する（シェルの補完向け）\n"
       "  --json                    スクリプト向けに JSON で表示する（UTF-8）:\n"
       "  {\"version\": 1, \"entries\": [{\"id\": \"…\", \"name\": \"…\", \"description\": \"…\",\n"
       "    \"direction\": \"one-way\", \"enabled\": true, \"src\": \"…\", \"dst\": \"…\",\n"
       "    \"list\": null, \"log\": null}, …]}\n"
       "  direction は one-way（ディレクトリ１⇒２）か both（両方向）、list はファイルリスト、\n"
       "  log はログファイルのパス（ない時は null）です。名前やパスの UTF-8 でないバイトは\n"
       "  \\udcXX になります（Python では os.fsencode で元のバイトに戻せます）。\n");

// An optional path: null when the key is empty.
void AddPath(CJsonObject& item, const char* key, const std::wstring& path) {
    // An empty key becomes JSON null rather than an empty string.
    if (path.empty())
        item.AddNull(key);
    else
        item.Add(key, path);
}

// Builds the object the help text describes, one per entry; "1to2" maps to "one-way" and every
// other direction to "both".
std::string Json(const CEntry& entry) {
    CJsonObject item;
    item.Add("id", entry.GetObjectID())
        .Add("name", KeyText(entry, L"name"))
        .Add("description", KeyText(entry, L"description"))
        .Add("direction", KeyText(entry, L"direction") == L"1to2" ? L"one-way" : L"both")
        .AddBool("enabled", entry.GetBool(L"enable") != 0)
        .Add("src", KeyText(entry, L"src"))
        .Add("dst", KeyText(entry, L"dst"));
    // A one-way entry reports a null list even when a list path is stored, since only two-way
    // entries use one.
    AddPath(item, "list", KeyText(entry, L"direction") == L"1to2" ? L"" : KeyText(entry, L"dic"));
    AddPath(item, "log", KeyText(entry, L"logfile"));
    return item.Text();
}

}  // namespace

int CommandEntryList(const Arguments& arguments) {
    // When both flags are given, --json wins because it is tested first.
    CArgumentParser args({{L"json", false}, {L"names", false}});
    if (!args.Parse(arguments))
        return Usage(kCommand, args.Error());
    if (args.WantsHelp())
        return Help(Translate(kHelp));
    if (!args.ExpectOperands({}))
        return Usage(kCommand, args.Error());

    CSettingsSession session;
    std::wstring message;
    if (!session.Load(&message))
        return Fail(EXIT_SETTINGS, message);
    CIniControl& settings = session.Settings();
    if (args.Has(L"json")) {
        std::vector<std::string> items;
        for (int i = 0; i < settings.GetEntryCount(); ++i)
            items.push_back(Json(*settings.GetEntryAt(i)));
        // The document is built as UTF-8 and widened only for the console.
        CConsole::Out(platform::FromUtf8(JsonDocument(items)));
        return EXIT_DONE;
    }
    if (args.Has(L"names")) {
        for (int i = 0; i < settings.GetEntryCount(); ++i)
            CConsole::Out(KeyText(*settings.GetEntryAt(i), L"name") + L"\n");
        return EXIT_DONE;
    }
    // Only the plain listing says the list is empty; --names then prints nothing.
    if (settings.GetEntryCount() == 0) {
        CConsole::Out(Translate("エントリーはありません。\n"));
        return EXIT_DONE;
    }
    // Entries come in stored order, each line made by EntryLine.
    for (int i = 0; i < settings.GetEntryCount(); ++i)
        CConsole::Out(EntryLine(*settings.GetEntryAt(i)) + L"\n");
    return EXIT_DONE;
}
