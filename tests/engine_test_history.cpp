// History generations of directory 2 over simulated days, on real folders and real named streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CHistoryAccess.h"
#include "ErrorEvent.h"
#include "TempRoot.h"
#include "file_ops.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

// The name of the named stream on directory 2 that holds the history list; every call is given the
// same name.
constexpr const wchar_t* kObjectId = L"6f1c2a3e-0b4d-4c5e-9f60-718293a4b5c6";
// One folder per day, so Day(12) expands to "20261212".
constexpr const wchar_t* kDaily = L"%YYYY%%MM%%DD%";

// The weekday is passed separately because SYSTEMTIME does not derive it from the date; the daily
// tests leave it at 0.
SYSTEMTIME Day(WORD day, WORD dayOfWeek = 0) {
    return SYSTEMTIME{2026, 12, dayOfWeek, day, 9, 30, 0, 0};
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = platform::ToUpper(c);
    return text;
}

// The stream's bytes for these folder paths, as a save must write them.
std::string StreamOf(const std::vector<std::wstring>& folders) {
    std::wstring text;
    for (const std::wstring& folder : folders)
        text += Upper(folder) + L"\n";
    return platform::ToUtf16Le(text);
}

class History : public testing::Test {
  protected:
    History() : side2(platform::FromUtf8(root.File("backup"))) {}

    // Folder is the form with a trailing slash that run folders and map keys take; Disk is the
    // same folder as a path on disk.
    std::wstring Folder(const std::wstring& name) const { return side2 + L"/" + name + L"/"; }
    fs::path Disk(const std::wstring& name) const {
        return root.File("backup/") + platform::ToUtf8(name);
    }

    std::string Stream() const {
        std::string bytes;
        EXPECT_EQ(platform::ReadNamedStream(side2, kObjectId, &bytes), 0u);
        return bytes;
    }
    void PutStream(const std::string& bytes) const {
        ASSERT_EQ(platform::WriteNamedStream(side2, kObjectId, bytes), 0u);
    }

    // One run's bookkeeping as the worker does it, and a file mirrored into the run's folder.
    // Returns whether the run kept books.
    bool Run(const SYSTEMTIME& time, int count, const wchar_t* format = kDaily) {
        // Create makes the run folder even when it returns no map. Only when it returns a map does
        // the run prune, add its folder and save, in that order. EndRun then drops the map in
        // either case.
        std::wstring runDir;
        COrderingMap* folders = history.Create(&runDir, side2.c_str(), format, time, kObjectId);
        EXPECT_FALSE(runDir.empty());
        EXPECT_TRUE(fs::is_directory(platform::ToUtf8(runDir)));
        if (folders != nullptr) {
            EXPECT_EQ(history.RemoveOldHistory(count), 0);
            history.AddFolder(runDir.c_str());
            EXPECT_EQ(history.SaveHistoryList(side2.c_str(), kObjectId), 0);
        }
        // The file is mirrored whether or not books were kept, so a repeated run still writes into
        // its existing folder.
        std::ofstream(platform::ToUtf8(runDir) + "file.txt") << "mirrored";
        EXPECT_EQ(history.EndRun(), 0);
        EXPECT_EQ(history.GetFolders(), nullptr);
        return folders != nullptr;
    }

    TempRoot root;
    std::wstring side2;
    CHistoryAccess history;
};

// With a count of 3, three earlier folders plus today's make four. RemoveOldHistory(3) leaves 2 in
// the map, so the count includes the run's own folder, and it deletes 20261209 from the disk.
TEST_F(History, KeepsTheNewestDaysAndListsThemUpperCasedOldestFirst) {
    long events = GetEventCounter();
    for (WORD day = 9; day <= 11; ++day)
        EXPECT_TRUE(Run(Day(day), 3));
    EXPECT_EQ(GetEventCounter(), events);  // no stream on the first day is no error

    // The fourth day, step by step: the folders to link from are the real ones on disk.
    std::wstring runDir;
    COrderingMap* folders = history.Create(&runDir, side2.c_str(), kDaily, Day(12), kObjectId);
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(runDir, Folder(L"20261212"));
    ASSERT_EQ(folders->GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(folders->GetKeyAt(i), Folder(std::to_wstring(20261209 + i)));
    EXPECT_EQ(history.RemoveOldHistory(3), 0);
    EXPECT_EQ(folders->GetCount(), 2);
    EXPECT_EQ(history.AddFolder(runDir.c_str()), 0);
    EXPECT_EQ(history.SaveHistoryList(side2.c_str(), kObjectId), 0);
    history.EndRun();

    EXPECT_FALSE(fs::exists(Disk(L"20261209")));
    for (const wchar_t* kept : {L"20261210", L"20261211", L"20261212"})
        EXPECT_TRUE(fs::is_directory(Disk(kept))) << platform::ToUtf8(kept);
    EXPECT_EQ(Stream(), StreamOf({Folder(L"20261210"), Folder(L"20261211"), Folder(L"20261212")}));
}

// Re-running 10 December finds its folder already made, so Create gives no map. Afterwards
// AddFolder refuses with -1, and SaveHistoryList returns 0 without changing the stream.
TEST_F(History, ASecondRunOnTheSameDayKeepsNoBooks) {
    ASSERT_TRUE(Run(Day(9), 1));
    ASSERT_TRUE(Run(Day(10), 1));
    std::string before = Stream();
    EXPECT_FALSE(Run(Day(10), 1));
    EXPECT_EQ(Stream(), before);
    EXPECT_TRUE(fs::exists(Disk(L"20261210") / "file.txt"));
    EXPECT_EQ(history.AddFolder(Folder(L"x").c_str()), -1);
    EXPECT_EQ(history.SaveHistoryList(side2.c_str(), kObjectId), 0);
    EXPECT_EQ(Stream(), before);
}

// Seven weekday runs with a count of 7 fill the list exactly. In the following week every folder
// already exists, so no run keeps books and nothing is deleted.
TEST_F(History, WeekdayFoldersComeRoundWithoutDeletions) {
    const wchar_t* names[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    for (WORD d = 0; d < 7; ++d)
        EXPECT_TRUE(Run(Day(13 + d, d), 7, L"%WEEK%"));
    std::string week = Stream();
    for (WORD d = 0; d < 7; ++d)
        EXPECT_FALSE(Run(Day(20 + d, d), 7, L"%WEEK%"));
    EXPECT_EQ(Stream(), week);
    std::vector<std::wstring> expected;
    for (const wchar_t* name : names) {
        EXPECT_TRUE(fs::is_directory(Disk(name))) << platform::ToUtf8(name);
        expected.push_back(Folder(name));
    }
    EXPECT_EQ(week, StreamOf(expected));
}

// The stream says "SUN"; the folder on disk is "Sun".
TEST_F(History, DeletesTheRealFolderOfAnUpperCasedLine) {
    // With a count of 2, the third run keeps Mon and today's Tue and deletes Sun.
    ASSERT_TRUE(Run(Day(13, 0), 2, L"%WEEK%"));
    ASSERT_TRUE(Run(Day(14, 1), 2, L"%WEEK%"));
    ASSERT_TRUE(Run(Day(15, 2), 2, L"%WEEK%"));
    EXPECT_FALSE(fs::exists(Disk(L"Sun")));
    EXPECT_TRUE(fs::is_directory(Disk(L"Mon")));
    EXPECT_EQ(Stream(), StreamOf({Folder(L"Mon"), Folder(L"Tue")}));
}

// The stream mixes "\r\n", "\n" and NUL endings with empty lines. It also holds an overlong line,
// "/ETC/" outside directory 2, a "../" step, directory 2 itself, and an upper-cased "MON/" that is
// read as the one folder Mon. None of these raises an event. The overlong, outside, escaping and
// bare lines are all left out of the map.
TEST_F(History, ReadsLinesEndedByCrLfOrNulSkipsEmptyOnesAndNeverLeavesDirectory2) {
    for (const char* name : {"20261201", "Mon", "20261202", "20261203", "Sun", "sun"})
        fs::create_directories(Disk(platform::FromUtf8(name)));
    fs::create_directory(root.File("ESCAPE"));
    std::wstring up = Upper(side2) + L"/";
    // A line longer than any line buffer: split after 4095 characters it would name 20261202.
    std::wstring longLine = std::wstring(4095, L'x') + up + L"20261202/";
    std::wstring text = L"\r\n" + up + L"20261201/\r\n\n\n" + up + L"MON/" + L'\0' + up +
                        L"20261203/" + L"\n" + longLine + L"\n" + L"/ETC/\n" + up +
                        L"../ESCAPE/\n" + up + L"\n" + up + L"SUN/";
    PutStream(platform::ToUtf16Le(text));

    long events = GetEventCounter();
    std::wstring runDir;
    COrderingMap* folders = history.Create(&runDir, side2.c_str(), kDaily, Day(12), kObjectId);
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(GetEventCounter(), events);
    std::vector<std::wstring> keys;
    for (int i = 0; i < folders->GetCount(); ++i)
        keys.emplace_back(folders->GetKeyAt(i));
    // "Sun" and "sun" both fit "SUN": the line keeps its own spelling, which names neither.
    EXPECT_EQ(keys, (std::vector<std::wstring>{Folder(L"20261201"), Folder(L"Mon"),
                                               Folder(L"20261203"), Folder(L"SUN")}));

    // A count of 1 keeps only today's folder, so all four listed folders are removed. "SUN"
    // matches neither real folder, so Sun and sun stay, as do 20261202 and ESCAPE.
    EXPECT_EQ(history.RemoveOldHistory(1), 0);
    EXPECT_EQ(folders->GetCount(), 0);
    for (const wchar_t* gone : {L"20261201", L"Mon", L"20261203"})
        EXPECT_FALSE(fs::exists(Disk(gone))) << platform::ToUtf8(gone);
    for (const wchar_t* kept : {L"20261202", L"20261212", L"Sun", L"sun"})
        EXPECT_TRUE(fs::is_directory(Disk(kept))) << platform::ToUtf8(kept);
    EXPECT_TRUE(fs::is_directory(root.File("ESCAPE")));
}

TEST_F(History, ACountOfZeroOrBelowKeepsEveryGeneration) {
    // Count 0 uses days 11 to 13 and count -1 uses days 1 to 3. All six folders remain.
    for (int count : {0, -1}) {
        for (WORD day = 1; day <= 3; ++day)
            EXPECT_TRUE(Run(Day(static_cast<WORD>(day + 10 * (count + 1))), count));
    }
    for (const char* name :
         {"20261211", "20261212", "20261213", "20261201", "20261202", "20261203"})
        EXPECT_TRUE(fs::is_directory(Disk(platform::FromUtf8(name)))) << name;
}

// Saving to a directory that does not exist returns -1 and raises exactly one event.
TEST_F(History, AStreamThatCannotBeWrittenIsAnEventAndMinusOne) {
    std::wstring runDir;
    ASSERT_NE(history.Create(&runDir, side2.c_str(), kDaily, Day(9), kObjectId), nullptr);
    history.AddFolder(runDir.c_str());
    long events = GetEventCounter();
    std::wstring missing = platform::FromUtf8(root.File("missing"));
    EXPECT_EQ(history.SaveHistoryList(missing.c_str(), kObjectId), -1);
    EXPECT_EQ(GetEventCounter(), events + 1);
}

TEST_F(History, AStreamThatCannotBeReadIsAnEventAndTheRunGoesOn) {
    // A directory placed where NamedStreamFile puts the stream's file makes the read fail. That
    // raises one event, and the run continues with an empty map and today's folder.
    fs::create_directories(root.File("backup/") +
                           platform::ToUtf8(platform::NamedStreamFile(kObjectId)));
    long events = GetEventCounter();
    std::wstring runDir;
    COrderingMap* folders = history.Create(&runDir, side2.c_str(), kDaily, Day(9), kObjectId);
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->GetCount(), 0);
    EXPECT_EQ(GetEventCounter(), events + 1);
    EXPECT_EQ(runDir, Folder(L"20261209"));
}

}  // namespace
