// Entries defined, changed, run and removed through the sorvane command, and what it stores.
#include <regex>
#include <string>

#include "CIniControl.h"
#include "CPubEntry.h"
#include "CSharedMemory.h"
#include "cli_test_fixture.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const wchar_t* text) {
    return text ? platform::ToUtf8(text) : "<null>";
}

class Entries : public SorvaneCommand {
  protected:
    // Adds an entry; its object identifier.
    std::string Add(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"entry", "add"};
        all.insert(all.end(), args.begin(), args.end());
        const SResult result = Run(all);
        EXPECT_EQ(result.code, 0) << result.output;
        EXPECT_TRUE(std::regex_match(result.output, std::regex("[0-9a-f-]{36}\n")))
            << result.output;
        return result.output.substr(0, 36);
    }

    // The stored settings, read as every program of the system reads them.
    CEntry Stored(const std::string& id) {
        CIniControl settings;
        EXPECT_EQ(settings.Load(0), 0);
        const CEntry* entry = settings.GetEntryAt(platform::FromUtf8(id).c_str());
        EXPECT_NE(entry, nullptr) << id;
        return entry ? *entry : CEntry();
    }

    std::string one = Dir("one");
    std::string two = Dir("two");
};

TEST_F(Entries, AddedEntriesAreListedShownAndRun) {
    Write(one + "/a.txt", "a");
    Write(one + "/sub/b.txt", "b");
    Write(one + "/skip.tmp", "t");
    const std::string id = Add({"--name",          "写真",
                                "--src",           one,
                                "--dst",           two,
                                "--exclude",       "file:*.tmp",
                                "--weekly",        "夜=mon,fri@22:30",
                                "--every",         "20",
                                "--removal",       "keep",
                                "--tolerance",     "5",
                                "--history",       "day",
                                "--history-count", "3",
                                "--log",           root.File("mirror.log")});

    const SResult list = Run({"entry", "list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(list.output.find(id + "  写真  片方向  有効  " + one + " ⇒ " + two),
              std::string::npos)
        << list.output;
    const SResult show = Run({"entry", "show", "写真"});
    EXPECT_EQ(show.code, 0);
    for (const std::string& line :
         {"オブジェクトID　　：{" + id + "}", std::string("除外　　　　　　　：FILE *.tmp"),
          std::string("スケジュール名　　：夜"),
          std::string("毎週[月、金]曜日の[22:30]にミラーリングを実行します。（0 30 22 * * 1,5）"),
          std::string("[20]分毎にミラーリングを実行します。（0 0,20,40 * * * *）"),
          std::string("削除の扱い　　　　：削除しない（keep）")})
        EXPECT_NE(show.output.find(line), std::string::npos) << line << "\n" << show.output;

    // Stored exactly as the settings application stores these choices.
    CEntry entry = Stored(id);
    EXPECT_EQ(Text(entry.GetString(L"src")), one);
    EXPECT_EQ(Text(entry.GetString(L"except", 0)), "file,*.tmp");
    EXPECT_EQ(Text(entry.GetString(L"schedulename", 0)), "夜");
    EXPECT_EQ(Text(entry.GetString(L"timer", 0)), "0 30 22 * * 1,5");
    EXPECT_EQ(Text(entry.GetString(L"interval", 0)), "1");
    EXPECT_EQ(Text(entry.GetString(L"input", 0)), "22:30\t0\t0\t1\t0\t0\t0\t1\t0");
    EXPECT_EQ(Text(entry.GetString(L"schedulename", 1)), "スケジュール２");
    EXPECT_EQ(Text(entry.GetString(L"input", 1)), "1\tT20\t");
    EXPECT_EQ(Text(entry.GetString(L"trush")), "None");
    EXPECT_EQ(entry.GetInt(L"differencetime"), 5);
    EXPECT_EQ(Text(entry.GetString(L"dsthistory")), "2");
    EXPECT_EQ(Text(entry.GetString(L"dsthistformat")), "%YYYY%%MM%%DD%");
    EXPECT_EQ(entry.GetInt(L"dsthistcount"), 3);
    EXPECT_EQ(Text(entry.GetString(L"dic")), "");

    // One run now, by the identifier in another form: into today's history folder.
    std::string upper = "{" + id + "}";
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const SResult run = Run({"run", upper});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("エントリー[写真]のミラーリングが完了しました。"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("コピーしたファイル  ：2"), std::string::npos) << run.output;
    std::vector<fs::path> generations;
    for (const fs::directory_entry& item : fs::directory_iterator(two))
        if (item.is_directory())
            generations.push_back(item.path());
    ASSERT_EQ(generations.size(), 1u);
    EXPECT_EQ(Read((generations[0] / "sub/b.txt").string()), "b");
    EXPECT_EQ(Read((generations[0] / "skip.tmp").string()), "<absent>");
    EXPECT_TRUE(fs::exists(root.File("mirror.log")));
}

TEST_F(Entries, SetChangesOnlyWhatIsGivenAndRemoveDrops) {
    const std::string id = Add({"--name", "e", "--src", one, "--dst", two, "--both", "--exclude",
                                "file:*.tmp", "--daily", "9:05"});
    // A two-way entry gets the first free list name in the user's folder.
    EXPECT_EQ(Text(Stored(id).GetString(L"dic")),
              root.File("config") + "/Ravendel/Sorvane/Dic/Mirror1.lst");
    const std::string second =
        Add({"--name", "f", "--src", Dir("three"), "--dst", Dir("four"), "--both"});
    EXPECT_EQ(Text(Stored(second).GetString(L"dic")),
              root.File("config") + "/Ravendel/Sorvane/Dic/Mirror2.lst");

    SResult set = Run({"entry", "set", "e", "--name", "renamed", "--no-exclude", "--exclude",
                       "path:cache", "--disable", "--no-fastcomp"});
    EXPECT_EQ(set.code, 0) << set.output;
    CEntry entry = Stored(id);
    EXPECT_EQ(Text(entry.GetString(L"name")), "renamed");
    EXPECT_EQ(entry.GetCount(L"except"), 1);
    EXPECT_EQ(Text(entry.GetString(L"except", 0)), "path,cache");
    EXPECT_FALSE(entry.GetBool(L"enable"));
    EXPECT_EQ(Text(entry.GetString(L"timer", 0)), "0 5 9 * * *");
    EXPECT_EQ(Text(entry.GetString(L"src")), one);

    // A refused value changes nothing; the direction of a stored entry stays.
    set = Run({"entry", "set", "renamed", "--name", "other", "--one-way"});
    EXPECT_EQ(set.code, 1);
    EXPECT_NE(set.output.find("ミラーリング方向は変更出来ません"), std::string::npos) << set.output;
    EXPECT_EQ(Text(Stored(id).GetString(L"name")), "renamed");
    EXPECT_EQ(Run({"entry", "set", "renamed"}).code, 1);

    // A disabled entry does not run.
    const SResult run = Run({"run", "renamed"});
    EXPECT_EQ(run.code, 3);
    EXPECT_NE(run.output.find("エントリーの設定が無効なため"), std::string::npos) << run.output;

    // A name two entries share names neither; both are listed.
    Run({"entry", "set", second, "--name", "renamed"});
    const SResult ambiguous = Run({"entry", "show", "renamed"});
    EXPECT_EQ(ambiguous.code, 4);
    EXPECT_NE(ambiguous.output.find("{" + id + "}"), std::string::npos) << ambiguous.output;
    EXPECT_NE(ambiguous.output.find("{" + second + "}"), std::string::npos) << ambiguous.output;

    const SResult removed = Run({"entry", "remove", id});
    EXPECT_EQ(removed.code, 0) << removed.output;
    CIniControl settings;
    ASSERT_EQ(settings.Load(0), 0);
    EXPECT_EQ(settings.GetEntryCount(), 1);
    EXPECT_EQ(Text(settings.GetEntryAt(0)->GetObjectID()), second);
}

TEST_F(Entries, StatusShowsTheBoardRowAndRunsStayOffAnEntryServedElsewhere) {
    const std::string id = Add({"--name", "e", "--src", one, "--dst", two});
    SResult status = Run({"status"});
    EXPECT_EQ(status.code, 0);
    EXPECT_NE(status.output.find("Sorvaneサービスと通信出来ません"), std::string::npos)
        << status.output;
    EXPECT_EQ(Run({"start", "e"}).code, 2);

    // A worker elsewhere holds the row.
    CSharedMemory row(platform::FromUtf8(id).c_str(), CPubEntry::kSize);
    ASSERT_EQ(row.Create(), 0);
    {
        CPubEntry fields(row.Lock());
        fields.SetEntryStatus(CPubEntry::STATUS_RUNNING);
        fields.SetStartTime(L"2026/12/12 10:00:00");
        fields.SetAction(L"sub/a.txtを処理中・・・");
        row.UnLock();
    }
    status = Run({"status", "e"});
    EXPECT_EQ(status.code, 0);
    for (const char* line :
         {"  状態　　：実行中", "  開始　　：2026/12/12 10:00:00",
          "  終了　　：----/--/-- --:--:--", "  処理　　：sub/a.txtを処理中・・・"})
        EXPECT_NE(status.output.find(line), std::string::npos) << line << "\n" << status.output;

    Write(one + "/a.txt", "a");
    const SResult run = Run({"run", "e"});
    EXPECT_EQ(run.code, 3);
    EXPECT_NE(run.output.find("既に他のプロセス"), std::string::npos) << run.output;
    EXPECT_EQ(Read(two + "/a.txt"), "<absent>");
}

}  // namespace
