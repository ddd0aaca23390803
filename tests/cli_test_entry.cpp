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

// Converts a wide setting value to UTF-8 for comparison; a null pointer becomes "<null>", so a
// missing value fails the expectation with a readable message.
std::string Text(const wchar_t* text) {
    return text ? platform::ToUtf8(text) : "<null>";
}

// Fixture for entry tests: the directories one and two are made below the temporary root when the
// fixture is built, through Dir.
class Entries : public SorvaneCommand {
  protected:
    // Adds an entry; its object identifier.
    std::string Add(const std::vector<std::string>& args) {
        // Callers pass only the options; the subcommand words are put in front.
        std::vector<std::string> all = {"entry", "add"};
        all.insert(all.end(), args.begin(), args.end());
        const SResult result = Run(all);
        EXPECT_EQ(result.code, 0) << result.output;
        // On success the command prints only the new identifier, 36 characters of hex digits and
        // dashes plus a newline; the regex must match the whole output, so any extra message fails
        // here.
        EXPECT_TRUE(std::regex_match(result.output, std::regex("[0-9a-f-]{36}\n")))
            << result.output;
        // The first 36 characters are the identifier without the newline.
        return result.output.substr(0, 36);
    }

    // The stored settings, read as every program of the system reads them.
    CEntry Stored(const std::string& id) {
        // A fresh load on each call, so the values are what the command last wrote to the
        // settings.
        CIniControl settings;
        EXPECT_EQ(settings.Load(0), 0);
        const CEntry* entry = settings.GetEntryAt(platform::FromUtf8(id).c_str());
        EXPECT_NE(entry, nullptr) << id;
        // A copy is returned; when the identifier is not found an empty CEntry comes back, so
        // later checks fail instead of dereferencing null.
        return entry ? *entry : CEntry();
    }

    std::string one = Dir("one");
    std::string two = Dir("two");
};

TEST_F(Entries, AddedEntriesAreListedShownAndRun) {
    Write(one + "/a.txt", "a");
    Write(one + "/sub/b.txt", "b");
    Write(one + "/skip.tmp", "t");
    // The name is non-ASCII; the weekly option names its schedule 夜 and sets Monday and Friday at
    // 22:30, and --every adds a second schedule.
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
    // The list row joins identifier, name, direction, state and both folders, each separated by
    // two spaces.
    EXPECT_NE(list.output.find(id + "  写真  片方向  有効  " + one + " ⇒ " + two),
              std::string::npos)
        << list.output;
    const SResult show = Run({"entry", "show", "写真"});
    EXPECT_EQ(show.code, 0);
    // The weekly schedule is shown with its six-field timer, seconds first: 22:30 on days 1 and 5;
    // the 20-minute interval becomes minutes 0, 20 and 40.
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
    // The option's "file:*.tmp" is stored with a comma in place of the colon.
    EXPECT_EQ(Text(entry.GetString(L"except", 0)), "file,*.tmp");
    EXPECT_EQ(Text(entry.GetString(L"schedulename", 0)), "夜");
    EXPECT_EQ(Text(entry.GetString(L"timer", 0)), "0 30 22 * * 1,5");
    EXPECT_EQ(Text(entry.GetString(L"interval", 0)), "1");
    EXPECT_EQ(Text(entry.GetString(L"input", 0)), "22:30\t0\t0\t1\t0\t0\t0\t1\t0");
    // The second schedule, from --every, has no name given and is stored at index 1 with a default
    // one.
    EXPECT_EQ(Text(entry.GetString(L"schedulename", 1)), "スケジュール２");
    EXPECT_EQ(Text(entry.GetString(L"input", 1)), "1\tT20\t");
    // "--removal keep" is stored as "None", "--tolerance 5" as differencetime and "--history day"
    // as "2".
    EXPECT_EQ(Text(entry.GetString(L"trush")), "None");
    EXPECT_EQ(entry.GetInt(L"differencetime"), 5);
    EXPECT_EQ(Text(entry.GetString(L"dsthistory")), "2");
    EXPECT_EQ(Text(entry.GetString(L"dsthistformat")), "%YYYY%%MM%%DD%");
    EXPECT_EQ(entry.GetInt(L"dsthistcount"), 3);
    // A one-way entry gets no file list, so dic is empty.
    EXPECT_EQ(Text(entry.GetString(L"dic")), "");

    // One run now, by the identifier in another form: into today's history folder.
    std::string upper = "{" + id + "}";
    // Only the hex letters change case; with the braces this checks that run finds the entry in
    // this other form of its identifier.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const SResult run = Run({"run", upper});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("エントリー[写真]のミラーリングが完了しました。"), std::string::npos)
        << run.output;
    // Two files are copied: a.txt and sub/b.txt; skip.tmp is excluded.
    EXPECT_NE(run.output.find("コピーしたファイル  ：2"), std::string::npos) << run.output;
    // With daily history the run writes into one new generation folder below two, so exactly one
    // directory is expected there.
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
    // The first list name is taken, so the second two-way entry gets the next number.
    EXPECT_EQ(Text(Stored(second).GetString(L"dic")),
              root.File("config") + "/Ravendel/Sorvane/Dic/Mirror2.lst");

    // --no-exclude clears the stored exclusion before --exclude adds the new one, so one exclusion
    // remains; options not given, such as the daily time and src, keep their values.
    SResult set = Run({"entry", "set", "e", "--name", "renamed", "--no-exclude", "--exclude",
                       "path:cache", "--disable", "--no-fastcomp"});
    EXPECT_EQ(set.code, 0) << set.output;
    CEntry entry = Stored(id);
    EXPECT_EQ(Text(entry.GetString(L"name")), "renamed");
    EXPECT_EQ(entry.GetCount(L"except"), 1);
    EXPECT_EQ(Text(entry.GetString(L"except", 0)), "path,cache");
    EXPECT_FALSE(entry.GetBool(L"enable"));
    // "--daily 9:05" stays stored as the timer "0 5 9 * * *".
    EXPECT_EQ(Text(entry.GetString(L"timer", 0)), "0 5 9 * * *");
    EXPECT_EQ(Text(entry.GetString(L"src")), one);

    // A refused value changes nothing; the direction of a stored entry stays.
    set = Run({"entry", "set", "renamed", "--name", "other", "--one-way"});
    // Changing direction is refused with code 1, and the rename given with it is not applied
    // either.
    EXPECT_EQ(set.code, 1);
    EXPECT_NE(set.output.find("ミラーリング方向は変更出来ません"), std::string::npos) << set.output;
    EXPECT_EQ(Text(Stored(id).GetString(L"name")), "renamed");
    // A set with no options is also refused.
    EXPECT_EQ(Run({"entry", "set", "renamed"}).code, 1);

    // A disabled entry does not run.
    const SResult run = Run({"run", "renamed"});
    // A disabled entry exits with 3 and says why.
    EXPECT_EQ(run.code, 3);
    EXPECT_NE(run.output.find("エントリーの設定が無効なため"), std::string::npos) << run.output;

    // A name two entries share names neither; both are listed.
    Run({"entry", "set", second, "--name", "renamed"});
    // With two entries called "renamed", the name is ambiguous: exit code 4, and both braced
    // identifiers are printed.
    const SResult ambiguous = Run({"entry", "show", "renamed"});
    EXPECT_EQ(ambiguous.code, 4);
    EXPECT_NE(ambiguous.output.find("{" + id + "}"), std::string::npos) << ambiguous.output;
    EXPECT_NE(ambiguous.output.find("{" + second + "}"), std::string::npos) << ambiguous.output;

    const SResult removed = Run({"entry", "remove", id});
    EXPECT_EQ(removed.code, 0) << removed.output;
    CIniControl settings;
    ASSERT_EQ(settings.Load(0), 0);
    // Removal by bare identifier leaves only the second entry.
    EXPECT_EQ(settings.GetEntryCount(), 1);
    EXPECT_EQ(Text(settings.GetEntryAt(0)->GetObjectID()), second);
}

TEST_F(Entries, StatusShowsTheBoardRowAndRunsStayOffAnEntryServedElsewhere) {
    const std::string id = Add({"--name", "e", "--src", one, "--dst", two});
    SResult status = Run({"status"});
    EXPECT_EQ(status.code, 0);
    // No service runs in the test, yet status exits 0 and reports that it cannot reach it; start
    // exits 2.
    EXPECT_NE(status.output.find("Sorvaneサービスと通信出来ません"), std::string::npos)
        << status.output;
    EXPECT_EQ(Run({"start", "e"}).code, 2);

    // A worker elsewhere holds the row.
    CSharedMemory row(platform::FromUtf8(id).c_str(), CPubEntry::kSize);
    // Creates the shared memory named by the entry identifier, of CPubEntry's size, as a worker
    // would.
    ASSERT_EQ(row.Create(), 0);
    {
        // The fields are written under the lock and unlocked before status reads them.
        CPubEntry fields(row.Lock());
        fields.SetEntryStatus(CPubEntry::STATUS_RUNNING);
        fields.SetStartTime(L"2026/12/12 10:00:00");
        fields.SetAction(L"sub/a.txtを処理中・・・");
        row.UnLock();
    }
    // The unset end time is shown as dashes.
    status = Run({"status", "e"});
    EXPECT_EQ(status.code, 0);
    for (const char* line :
         {"  状態　　：実行中", "  開始　　：2026/12/12 10:00:00",
          "  終了　　：----/--/-- --:--:--", "  処理　　：sub/a.txtを処理中・・・"})
        EXPECT_NE(status.output.find(line), std::string::npos) << line << "\n" << status.output;

    Write(one + "/a.txt", "a");
    const SResult run = Run({"run", "e"});
    // The row shows a running worker, so run refuses with 3 and nothing is copied.
    EXPECT_EQ(run.code, 3);
    EXPECT_NE(run.output.find("既に他のプロセス"), std::string::npos) << run.output;
    EXPECT_EQ(Read(two + "/a.txt"), "<absent>");
}

// A deletion limit: stored by add and set, shown, given for one run by run and mirror.
TEST_F(Entries, MaxDeleteIsStoredShownAndOverriddenForOneRun) {
    Write(one + "/a.txt", "a");
    const std::string id = Add({"--name", "e", "--src", one, "--dst", two, "--max-delete", "25%"});
    EXPECT_EQ(Text(Stored(id).GetString(L"maxdelete")), "25%");
    const SResult shown = Run({"entry", "show", id});
    EXPECT_NE(shown.output.find("削除の上限　　　　：25%"), std::string::npos) << shown.output;
    // A leading-zero count is stored normalized, "0040" becoming "40".
    ASSERT_EQ(Run({"entry", "set", id, "--max-delete", "0040"}).code, 0);
    EXPECT_EQ(Text(Stored(id).GetString(L"maxdelete")), "40");

    // Each bad value — not a number, over 100%, a bare %, negative, a suffix, a fraction, too
    // large — is refused with code 1 by set, run and mirror alike.
    for (const char* bad : {"abc", "101%", "%", "-1", "5x", "1.5%", "99999999999999"}) {
        SCOPED_TRACE(bad);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"entry", "set", id, "--max-delete", bad},
              std::vector<std::string>{"run", id, "--max-delete", bad},
              std::vector<std::string>{"mirror", one, two, "--max-delete", bad}}) {
            const SResult refused = Run(command);
            EXPECT_EQ(refused.code, 1) << refused.output;
            EXPECT_NE(refused.output.find("--max-delete の値"), std::string::npos)
                << refused.output;
        }
    }
    // Every run above was refused, so nothing was copied.
    EXPECT_EQ(Read(two + "/a.txt"), "<absent>");

    // A one-run limit of 100% lets the run go ahead, while the stored limit stays 40.
    const SResult run = Run({"run", id, "--max-delete", "100%"});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(Read(two + "/a.txt"), "a");
    EXPECT_EQ(Text(Stored(id).GetString(L"maxdelete")), "40");
}

// What the settings store could not read back is refused before anything is saved.
TEST_F(Entries, AValueTooLongToStoreIsRefusedAndNothingChanges) {
    // 1800 day numbers cycling from 1 to 28 make a schedule far longer than the settings store can
    // read back; the description is 5000 characters.
    std::string days;
    for (int i = 0; i < 1800; ++i)
        days += (i == 0 ? "" : ",") + std::to_string(i % 28 + 1);
    const std::string schedule = "0 0 3 " + days + " * *";
    const std::string description(5000, 'x');
    const std::string id = Add({"--name", "e", "--src", one, "--dst", two});
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--schedule", schedule},
          std::vector<std::string>{"--description", description}}) {
        SCOPED_TRACE(options[0]);
        std::vector<std::string> add = {"entry", "add", "--name", "f", "--src", one, "--dst", two};
        std::vector<std::string> set = {"entry", "set", id};
        add.insert(add.end(), options.begin(), options.end());
        set.insert(set.end(), options.begin(), options.end());
        // add and set are both refused with code 1 for each value.
        for (const std::vector<std::string>& command : {add, set}) {
            const SResult refused = Run(command);
            EXPECT_EQ(refused.code, 1) << refused.output;
            EXPECT_NE(refused.output.find("長すぎるため、設定に保存出来ません"), std::string::npos)
                << refused.output;
        }
    }
    CIniControl settings;
    ASSERT_EQ(settings.Load(0), 0);
    // No entry "f" was added, and e's description is still empty.
    EXPECT_EQ(settings.GetEntryCount(), 1);
    EXPECT_EQ(Text(Stored(id).GetString(L"description")), "");
}

// A machine root that cannot hold the settings is named; a missing one is made only in an
// existing folder.
TEST_F(Entries, AnUnusableMachineRootIsNamed) {
    // Three unusable roots: a plain file, a path whose parent is missing, and a folder without
    // write permission.
    Write(root.File("a-file"), "not a folder");
    const std::string readOnly = Dir("read-only");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string saved = getenv("SORVANE_ROOT");
    for (const std::string& machine :
         {root.File("a-file"), root.File("missing/deeper"), readOnly}) {
        SCOPED_TRACE(machine);
        setenv("SORVANE_ROOT", machine.c_str(), 1);
        // RunLimited makes permissions bind even for root; each root is refused with exit code 5,
        // and the message names it.
        const SResult result =
            RunLimited({"entry", "add", "--name", "e", "--src", one, "--dst", two});
        EXPECT_EQ(result.code, 5) << result.output;
        EXPECT_NE(result.output.find("マシンルート[" + machine + "]を使えません"),
                  std::string::npos)
            << result.output;
    }
    // The variable and the folder's permissions are put back before the remaining checks.
    setenv("SORVANE_ROOT", saved.c_str(), 1);
    fs::permissions(readOnly, fs::perms::owner_all);
    // The missing root's parent was not made along the way.
    EXPECT_FALSE(fs::exists(root.File("missing")));

    // A missing root in an existing folder is made.
    setenv("SORVANE_ROOT", root.File("fresh").c_str(), 1);
    const SResult made = Run({"entry", "add", "--name", "e", "--src", one, "--dst", two});
    // Restored right after the run, before any check can stop the test.
    setenv("SORVANE_ROOT", saved.c_str(), 1);
    EXPECT_EQ(made.code, 0) << made.output;
    // The new root holds a registry folder.
    EXPECT_TRUE(fs::is_directory(root.File("fresh/registry")));
}

// A file list belongs to one entry, and a path given as one holds a list or nothing yet.
TEST_F(Entries, AListPathIsRefusedWhenUsedElsewhereOrNotAList) {
    // The list path does not exist yet when e1 takes it.
    const std::string list = root.File("shared.db");
    const std::string first =
        Add({"--name", "e1", "--src", one, "--dst", two, "--both", "--list", list});
    const std::string second =
        Add({"--name", "e2", "--src", Dir("three"), "--dst", Dir("four"), "--both"});
    // Adding a third entry with e1's list and moving the second entry's list to it are both
    // refused, and the message names e1.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"entry", "add", "--name", "e3", "--src", Dir("five"), "--dst",
                                   Dir("six"), "--both", "--list", list},
          std::vector<std::string>{"entry", "set", second, "--list", list}}) {
        const SResult refused = Run(command);
        EXPECT_EQ(refused.code, 1) << refused.output;
        EXPECT_NE(refused.output.find("エントリー[e1]が使っています"), std::string::npos)
            << refused.output;
    }
    // Setting e1's own list on e1 again is accepted.
    EXPECT_EQ(Run({"entry", "set", first, "--list", list}).code, 0);

    // A list made by a run (a database), an empty file and a missing one are lists; a text is not.
    ASSERT_EQ(Run({"run", first}).code, 0);
    // The database made by the run is moved aside and e1 is switched to another path, so the moved
    // file belongs to no entry.
    const std::string moved = root.File("moved.db");
    fs::rename(list, moved);
    ASSERT_EQ(Run({"entry", "set", first, "--list", root.File("other.db")}).code, 0);
    Write(root.File("empty.lst"), "");
    Write(root.File("notes.txt"), "my notes");
    // Each path is set on the second entry in turn; the refused text file comes last, so the
    // stored list stays missing.db.
    for (const auto& [path, accepted] :
         {std::pair{moved, true}, std::pair{root.File("empty.lst"), true},
          std::pair{root.File("missing.db"), true}, std::pair{root.File("notes.txt"), false}}) {
        SCOPED_TRACE(path);
        const SResult result = Run({"entry", "set", second, "--list", path});
        EXPECT_EQ(result.code, accepted ? 0 : 1) << result.output;
        if (!accepted) {
            EXPECT_NE(result.output.find("ファイルリストではありません"), std::string::npos)
                << result.output;
        }
    }
    // The refused file is left untouched.
    EXPECT_EQ(Read(root.File("notes.txt")), "my notes");
    EXPECT_EQ(Text(Stored(second).GetString(L"dic")), root.File("missing.db"));
}

}  // namespace
