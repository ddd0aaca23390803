// sorvane mirror DIR1 DIR2: one run for a pair of directories without storing an entry. The pair
// gets a key (an MD5 of the user and both real paths) that names its file list (two-way) and
// its object identifier, so its board row and history stay the same from call to call.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CAccountInfo.h"
#include "CEntryOptions.h"
#include "CForegroundRun.h"
#include "Commands.h"
#include "EntryText.h"
#include "FolderPaths.h"
#include "ScheduleText.h"
#include "crypto.h"
#include "file_system.h"
#include "machine_root.h"
#include "text.h"

namespace {

constexpr wchar_t kCommand[] = L"sorvane mirror";

constexpr char kHelp[] =
    N_("使い方: sorvane mirror DIR1 DIR2 [--both] [オプション]\n"
       "\n"
       "エントリーを登録せずに、ディレクトリ１（DIR1）をディレクトリ２（DIR2）へ一回ミラーリング\n"
       "します（--both: 両方向）。進み具合と集計は sorvane run と同じです。両方向の組は、\n"
       "削除を見分けるためのファイルリストを、組ごとにマシンルートの lists/ に残します\n"
       "（そこに書けない時は ~/.config/Ravendel/Sorvane/lists/）。前回と別物になった\n"
       "ディレクトリの組では --reset-list を指定して下さい。\n"
       "DIR2 が無い時は、その上のディレクトリがあれば作成します（無い時は --create）。\n"
       "既定: 削除する（--removal delete）、特に高速に行う（--fastcomp）、ログなし。\n"
       "\n"
       "終了コード: 0 成功、1 引数の誤り、3 失敗（エラーのあった項目を含む）、130 中断した。\n"
       "\n");

constexpr std::size_t kMaxName = 128;

std::wstring Hex(const platform::Md5Digest& digest) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    for (std::uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

// A name-based identifier (version 3, MD5) in the 36-character text form.
std::wstring PairObjectId(platform::Md5Digest digest) {
    digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x30);
    digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);
    const std::wstring hex = Hex(digest);
    return hex.substr(0, 8) + L"-" + hex.substr(8, 4) + L"-" + hex.substr(12, 4) + L"-" +
           hex.substr(16, 4) + L"-" + hex.substr(20);
}

// Where the pairs' file lists lie: the machine root's state folder, or for a user who may not
// write there (a system installation) the user's own data folder. A dry run makes neither and
// names the user's folder only where the pair's list `name` lies there alone.
std::wstring ListFolder(const std::wstring& name, bool dryRun) {
    const std::wstring root =
        platform::FromUtf8(platform::GetMachineRoot().state) + platform::kPathSeparator + L"lists";
    const wchar_t* user = GetUserFolderPath();
    std::wstring folder = user ? user : L"";
    folder += std::wstring(L"Ravendel") + platform::kPathSeparator + L"Sorvane" +
              platform::kPathSeparator + L"lists";
    if (dryRun) {
        const bool inUserFolder = !platform::PathExists(root + platform::kPathSeparator + name) &&
                                  platform::PathExists(folder + platform::kPathSeparator + name);
        return inUserFolder ? folder : root;
    }
    if (platform::CreateDirectoryChain(root) == 0)
        return root;
    (void)platform::CreateDirectoryChain(folder);
    return folder;
}

}  // namespace

int CommandMirror(const Arguments& arguments) {
    CArgumentParser args(CEntryOptions::KnownOptions(CEntryOptions::USE_MIRROR));
    if (!args.Parse(arguments))
        return Usage(kCommand, args.Error());
    if (args.WantsHelp())
        return Help(Translate(kHelp) + CEntryOptions::Help(CEntryOptions::USE_MIRROR));
    if (!args.ExpectOperands({L"DIR1", L"DIR2"}))
        return Usage(kCommand, args.Error());

    CEntry pair;
    pair.SetBool(L"fastcomp", 1);
    if (auto refused = CEntryOptions::Apply(args, CEntryOptions::USE_MIRROR, pair,
                                            args.Operands()[0], args.Operands()[1]);
        !refused.empty())
        return Usage(kCommand, refused);

    const std::wstring src = KeyText(pair, L"src");
    const std::wstring dst = KeyText(pair, L"dst");
    std::wstring sid;
    try {
        sid = CAccountInfo().GetStringSID();
    } catch (...) {
        return Fail(EXIT_FAILED, Translate("このプロセスのユーザーが分かりません。"));
    }
    const std::string key = platform::ToUtf8(sid + L"\n" + platform::ResolveLinks(src) + L"\n" +
                                             platform::ResolveLinks(dst));
    const platform::Md5Digest digest = platform::Md5(key.data(), key.size());
    const bool dryRun = args.Has(L"dry-run");
    if (KeyText(pair, L"direction") != L"1to2") {
        const std::wstring list = Hex(digest) + L".db";
        pair.SetString(L"dic",
                       (ListFolder(list, dryRun) + platform::kPathSeparator + list).c_str());
    }
    if (!args.Has(L"name"))
        pair.SetString(L"name", (src + L" ⇒ " + dst).substr(0, kMaxName).c_str());

    CEntry entry(PairObjectId(digest).c_str());
    entry.CopyEntry(&pair);
    CForegroundRun run(entry, Translate("ミラーリング"));
    if (dryRun) {
        // What the options let the command make, and a dry run did not.
        std::vector<std::wstring> planned;
        for (const std::wstring& directory : {src, dst}) {
            if (!platform::PathExists(platform::ResolveLinks(directory)))
                planned.push_back(directory);
        }
        run.SetDryRun(std::move(planned));
    }
    return run.Run();
}
