// One item at a time: the decisions and operations of CFileOperation on real temporary trees.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CCounter.h"
#include "CEndControl.h"
#include "CEntry.h"
#include "CEntryControl.h"
#include "CFileOperation.h"
#include "CHistoryAccess.h"
#include "CListControl.h"
#include "CLogFile.h"
#include "CNTFSFileAttributes.h"
#include "COrderingMap.h"
#include "CPassFiles.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "process.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A list that remembers nothing and writes down what it was asked, in order.
class RecordingList : public CListControl {
  public:
    // Opening, closing and rewinding do nothing and report success, so a run over this list starts
    // from no remembered items.
    int Open() override { return 0; }
    int Close() override { return 0; }
    int MoveFirst() override { return 0; }
    // Every call hands back the same default-constructed m_end.
    CFileAttributes* GetNext() override { return &m_end; }
    // Each transaction, change and remember call is recorded as one entry in calls and reports
    // success.
    int Begin() override { return Note("Begin"); }
    int Commit() override { return Note("Commit"); }
    int RollBack() override { return Note("RollBack"); }
    int Add(CFileAttributes& r) override { return Note("Add " + platform::ToUtf8(r.GetRelPath())); }
    int Remove(CFileAttributes& r) override {
        return Note("Remove " + platform::ToUtf8(r.GetRelPath()));
    }
    // Only side 1's relative path is recorded, so both "Remember" and "Remove" entries read as "x"
    // in the cases.
    int Remember(CFileAttributes& side1, CFileAttributes&) override {
        return Note("Remember " + platform::ToUtf8(side1.GetRelPath()));
    }
    // What the list "saw" at the last run: each side as it is now, or (false) something else.
    void Saw(const std::string& side1, const std::string& side2, const char* name, bool asSide1,
             bool asSide2) {
        // Starts from a cleared state marked Known. A side that is passed as false, or that is
        // absent, keeps zero time and size, so the remembered state differs from that side as it
        // is now. When both sides are taken, Attributes ends with side 2's value.
        m_state = SListedState{};
        m_state.Known = true;
        for (int side : {1, 2}) {
            CNTFSFileAttributes now(platform::FromUtf8(side == 1 ? side1 : side2).c_str(),
                                    platform::FromUtf8(name).c_str());
            if (!(side == 1 ? asSide1 : asSide2) || !now.IsExists(0))
                continue;
            m_state.Attributes = now.GetAttribute();
            now.GetLastWrite(side == 1 ? &m_state.Side1Time : &m_state.Side2Time);
            (side == 1 ? m_state.Side1Size : m_state.Side2Size) = now.GetSize();
        }
    }
    // Clears Known as well, so the list looks like one that kept no state.
    void Forget() { m_state = SListedState{}; }
    std::string calls;

  private:
    // Joins the calls with ", " so that a whole case compares as one string, such as "Remember x".
    int Note(const std::string& call) {
        calls += (calls.empty() ? "" : ", ") + call;
        return 0;
    }
    CFileAttributes m_end;
};

// DIR_NEW: a directory as DIR, written later.
enum State { ABSENT, OLD, NEW, DIR, DIR_NEW };

// root is declared first because side1, side2 and log are built from root.File in the initialiser
// list. log, filter, entry and counter precede control, and control and stop precede operation,
// since each is handed to the next by pointer.
class FileOperation : public testing::Test {
  protected:
    FileOperation()
        : side1(root.File("one")),
          side2(root.File("two")),
          log(Wide(root.File("entry.log")).c_str(), L"UNICODE", 7),
          control(&filter, &entry, &log, &counter),
          operation(&control, &stop) {
        fs::create_directories(side1);
        fs::create_directories(side2);
        // Taken after both sides exist; every time Put writes is relative to it.
        base = fs::file_time_type::clock::now();
    }

    static std::wstring Wide(const std::string& text) { return platform::FromUtf8(text); }

    // Files get OLD at base - 100s and NEW at base, and directories get DIR at base - 500s and
    // DIR_NEW at base. With a tolerance of 200, OLD against NEW (100 s apart) therefore counts as
    // equal, while with 0 it does not.
    void Put(const std::string& dir, const std::string& name, State state) const {
        const fs::path path = fs::path(dir) / name;
        if (state == ABSENT)
            return;
        if (state == DIR || state == DIR_NEW) {
            fs::create_directories(path / "inside");
            std::ofstream(path / "inside" / "f.txt") << "f";
            fs::last_write_time(path, state == DIR ? base - 500s : base);
            return;
        }
        std::ofstream(path) << (state == OLD ? "old" : "new");
        fs::last_write_time(path, state == OLD ? base - 100s : base);
    }
    // symlink_status makes a dangling link count as present. A DIR_NEW directory reads back as
    // DIR, and any file not holding "old" reads as NEW.
    static State Read(const std::string& dir, const std::string& name) {
        const fs::path path = fs::path(dir) / name;
        if (!fs::exists(fs::symlink_status(path)))
            return ABSENT;
        if (fs::is_directory(path))
            return DIR;
        std::string text;
        std::ifstream(path) >> text;
        return text == "old" ? OLD : NEW;
    }
    // The whole log; a case looks only at what was appended after the length it saved beforehand.
    std::string Log() const { return test::ReadUnicodeLog(root.File("entry.log")); }
    void Settings(const wchar_t* direction, const wchar_t* trush, int tolerance = 0) {
        entry.SetString(L"direction", direction);
        entry.SetString(L"trush", trush);
        entry.SetInt(L"differencetime", tolerance);
        entry.SetBool(L"fastcomp", 1);
    }
    // Attributes are built when the call is made, so they show both sides as they are at that
    // moment.
    int Compare(const char* name, int inList, CHistoryAccess* history = nullptr) {
        CNTFSFileAttributes s(Wide(side1).c_str(), Wide(name).c_str());
        CNTFSFileAttributes t(Wide(side2).c_str(), Wide(name).c_str());
        return operation.FileCompAndCopy(&s, &t, inList, &list, history);
    }

    TempRoot root;
    std::string side1, side2;
    fs::file_time_type base;
    CEntry entry;
    CPassFiles filter;
    CCounter counter;
    CLogFile log;
    CEndControl stop;
    CEntryControl control;
    CFileOperation operation;
    RecordingList list;
};

// What the list remembers of the item.
enum Listed {
    // Values from SAW_BOTH on make the case call Saw; LISTED_UNKNOWN passes inList 1 while the
    // list stays forgotten.
    NOT_LISTED,
    LISTED_UNKNOWN,  // by a list that kept no state
    SAW_BOTH,        // each side as it is now
    SAW_SIDE1,       // side 1 as it is now, side 2 changed since
    SAW_SIDE2,
    SAW_NEITHER,  // both changed since
};

TEST_F(FileOperation, DecisionsOneWayAndTwoWay) {
    struct Case {
        const char* what;
        const wchar_t* direction;
        const wchar_t* trush;
        int tolerance;
        Listed listed;
        State s, t;
        State sAfter, tAfter;
        const char* calls;
        const char* logged;  // a line the log must hold, or ""
    };
    const Case cases[] = {
        {"one-way copies a new file", L"1to2", L"False", 0, NOT_LISTED, NEW, ABSENT, NEW, NEW, "",
         "COPY (F) "},
        {"one-way overwrites an older copy", L"1to2", L"False", 0, NOT_LISTED, NEW, OLD, NEW, NEW,
         "", "COPY (F) "},
        {"one-way overwrites a newer copy too", L"1to2", L"False", 0, NOT_LISTED, OLD, NEW, OLD,
         OLD, "", "COPY (F) "},
        {"one-way removes what only side 2 has", L"1to2", L"False", 0, NOT_LISTED, ABSENT, NEW,
         ABSENT, ABSENT, "", "DELE (F) "},
        {"one-way keeps it with trush None", L"1to2", L"None", 0, NOT_LISTED, ABSENT, NEW, ABSENT,
         NEW, "", ""},
        {"one-way: a file replaces a directory of its name", L"1to2", L"False", 0, NOT_LISTED, NEW,
         DIR, NEW, NEW, "", "DELE (D) "},
        {"one-way: a directory replaces a file of its name", L"1to2", L"False", 0, NOT_LISTED, DIR,
         NEW, DIR, DIR, "", "CREA (D) "},
        {"one-way: the shell delete takes a whole tree", L"1to2", L"True", 0, NOT_LISTED, ABSENT,
         DIR, ABSENT, ABSENT, "", "DELT (D) "},
        {"two-way: side 2 changed since, so it wins", L"Both", L"False", 0, SAW_SIDE1, OLD, NEW,
         NEW, NEW, "Remember x", "COPY (F) "},
        {"two-way: side 1 changed since, so it wins even when older", L"Both", L"False", 0,
         SAW_SIDE2, OLD, NEW, OLD, OLD, "Remember x", "COPY (F) "},
        {"two-way: within the tolerance only the list learns it", L"Both", L"False", 200,
         NOT_LISTED, OLD, NEW, OLD, NEW, "Remember x", ""},
        {"two-way: listed and equal changes nothing", L"Both", L"False", 200, SAW_BOTH, OLD, NEW,
         OLD, NEW, "", ""},
        {"two-way: new on side 1 is copied", L"Both", L"False", 0, NOT_LISTED, NEW, ABSENT, NEW,
         NEW, "Remember x", "COPY (F) "},
        {"two-way: new on side 2 is copied back", L"Both", L"False", 0, NOT_LISTED, ABSENT, NEW,
         NEW, NEW, "Remember x", "COPY (F) "},
        {"two-way: removed on side 2, so removed on side 1", L"Both", L"False", 0, SAW_BOTH, NEW,
         ABSENT, ABSENT, ABSENT, "Remove x", "DELE (F) "},
        {"two-way: removed on side 1, so removed on side 2", L"Both", L"False", 0, SAW_BOTH, ABSENT,
         NEW, ABSENT, ABSENT, "Remove x", "DELE (F) "},
        {"two-way: removed on side 2 but changed on side 1: the change wins", L"Both", L"False", 0,
         SAW_SIDE2, NEW, ABSENT, NEW, NEW, "Remember x", "KEEP (F) "},
        {"two-way: a list without state removes nothing", L"Both", L"False", 0, LISTED_UNKNOWN,
         ABSENT, NEW, NEW, NEW, "Remember x", "KEEP (F) "},
        {"two-way: trush None keeps the remembered item", L"Both", L"None", 0, SAW_BOTH, NEW,
         ABSENT, NEW, ABSENT, "", ""},
        {"two-way: both changed, the newer wins", L"Both", L"False", 0, SAW_NEITHER, OLD, NEW, NEW,
         NEW, "Remember x", "CONF (F) "},
        {"two-way: different on a first run, the newer wins", L"Both", L"False", 0, NOT_LISTED, NEW,
         OLD, NEW, NEW, "Remember x", "CONF (F) "},
        {"directories on both sides are recorded, then left to their contents", L"Both", L"False",
         0, NOT_LISTED, DIR, DIR_NEW, DIR, DIR, "Remember x", ""},
        {"remembered directories change nothing", L"Both", L"False", 0, SAW_BOTH, DIR, DIR_NEW, DIR,
         DIR, "", ""},
    };
    // Every case starts from empty sides, no recorded calls and a forgotten list, so nothing
    // carries over except the counter and the log.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(side1);
        fs::remove_all(side2);
        fs::create_directories(side1);
        fs::create_directories(side2);
        list.calls.clear();
        Settings(c.direction, c.trush, c.tolerance);
        Put(side1, "x", c.s);
        Put(side2, "x", c.t);
        list.Forget();
        // Saw runs after Put, so it records the sides as this case left them.
        if (c.listed >= SAW_BOTH)
            list.Saw(side1, side2, "x", c.listed == SAW_BOTH || c.listed == SAW_SIDE1,
                     c.listed == SAW_BOTH || c.listed == SAW_SIDE2);
        const std::string before = Log();
        // Every state except NOT_LISTED is passed as inList 1.
        EXPECT_EQ(Compare("x", c.listed != NOT_LISTED), 0);
        EXPECT_EQ(Read(side1, "x"), c.sAfter);
        EXPECT_EQ(Read(side2, "x"), c.tAfter);
        EXPECT_EQ(list.calls, c.calls);
        if (*c.logged) {
            EXPECT_NE(Log().find(c.logged, before.size()), std::string::npos) << Log();
        }
        // What lost is kept beside the winner, on the loser's side.
        if (std::string(c.logged) == "CONF (F) ") {
            // In the "both changed" case side 1 holds OLD and loses; in the first-run case side 2
            // holds OLD.
            const std::string loser = c.s == OLD ? side1 : side2;
            EXPECT_EQ(std::distance(fs::directory_iterator(loser), fs::directory_iterator()), 2);
        }
    }
    // Each of the 23 cases is counted once at index 0 and none counts at index 5. Index 6 ends at
    // 2, the number of cases that log "CONF (F) ".
    EXPECT_EQ(counter.GetValue(0), std::size(cases));
    EXPECT_EQ(counter.GetValue(5), 0u);
    EXPECT_EQ(counter.GetValue(6), 2u);
}

// A file on one side against a directory on the other in a two-way run: the call fails, both items
// stay as they were, one error is counted and "Type Conflict" is logged.
TEST_F(FileOperation, ATypeConflictKeepsBothAndFails) {
    Settings(L"Both", L"False");
    Put(side1, "x", NEW);
    Put(side2, "x", DIR_NEW);
    EXPECT_NE(Compare("x", 0), 0);
    EXPECT_EQ(Read(side1, "x"), NEW);
    EXPECT_TRUE(fs::exists(fs::path(side2) / "x" / "inside" / "f.txt"));
    EXPECT_EQ(counter.GetValue(5), 1u);
    EXPECT_NE(Log().find("ERRO (F) Type Conflict"), std::string::npos) << Log();
}

TEST_F(FileOperation, ASideThatCameBackIsNotRemoved) {
    Settings(L"Both", L"False");
    Put(side1, "x", NEW);
    // The attributes are taken while side 2 is still empty, so with inList 1 they describe an item
    // removed on side 2. The file reappearing afterwards makes the call return -4 instead of
    // removing side 1's copy.
    CNTFSFileAttributes s(Wide(side1).c_str(), L"x");
    CNTFSFileAttributes t(Wide(side2).c_str(), L"x");
    Put(side2, "x", NEW);  // back on side 2 after it was listed as gone
    EXPECT_EQ(operation.FileCompAndCopy(&s, &t, 1, &list, nullptr), -4);
    EXPECT_EQ(Read(side1, "x"), NEW);

    // One-way this time, with the attributes taken while side 1 is empty, so they call for
    // removing side 2's copy. Side 1's file reappearing makes the call return -5 and keeps side
    // 2's copy.
    Settings(L"1to2", L"False");
    fs::remove(fs::path(side1) / "x");
    CNTFSFileAttributes s2(Wide(side1).c_str(), L"x");
    CNTFSFileAttributes t2(Wide(side2).c_str(), L"x");
    Put(side1, "x", NEW);
    EXPECT_EQ(operation.FileCompAndCopy(&s2, &t2, 0, &list, nullptr), -5);
    EXPECT_EQ(Read(side2, "x"), NEW);
    EXPECT_EQ(counter.GetValue(5), 1u);
}

// The source disappears after its attributes were taken. The call still returns 0, but one error
// is counted and logged with code 2, the list hears nothing, and no partial file is left in side
// 2.
TEST_F(FileOperation, AVanishedSourceIsAnErrorAndLeavesNothing) {
    Settings(L"1to2", L"False");
    Put(side1, "x", NEW);
    CNTFSFileAttributes s(Wide(side1).c_str(), L"x");
    CNTFSFileAttributes t(Wide(side2).c_str(), L"x");
    fs::remove(fs::path(side1) / "x");
    EXPECT_EQ(operation.FileCompAndCopy(&s, &t, 0, &list, nullptr), 0);
    EXPECT_EQ(Read(side2, "x"), ABSENT);
    EXPECT_EQ(std::distance(fs::directory_iterator(side2), fs::directory_iterator()), 0);
    EXPECT_EQ(counter.GetValue(5), 1u);
    EXPECT_EQ(list.calls, "");
    EXPECT_NE(Log().find("ERRO (F) CFileOperation::CopyFileOrDirectory CopyFile ErrorInfo = [2]"),
              std::string::npos)
        << Log();
}

TEST_F(FileOperation, AReadOnlyTargetIsOverwritten) {
    Settings(L"1to2", L"False");
    Put(side1, "x", NEW);
    Put(side2, "x", OLD);
    // Removing owner_write makes the target read-only; it is still replaced and counted as one
    // copy.
    fs::permissions(fs::path(side2) / "x", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(Compare("x", 0), 0);
    EXPECT_EQ(Read(side2, "x"), NEW);
    EXPECT_EQ(counter.GetValue(1), 1u);
}

// d exists only on side 2, so a one-way run would remove it. The *.tmp filter keeps keep.tmp, and
// with it the directory d.
TEST_F(FileOperation, AnExcludedFileKeepsItsDirectory) {
    Settings(L"1to2", L"False");
    fs::create_directories(fs::path(side2) / "d");
    std::ofstream(fs::path(side2) / "d" / "keep.tmp") << "k";
    filter.Add(L"*.tmp", 1, 1, 1);
    EXPECT_EQ(Compare("d", 0), 0);
    EXPECT_TRUE(fs::exists(fs::path(side2) / "d" / "keep.tmp"));
}

// The tree is removed as one item, but the link inside it is removed without its target's contents
// being touched.
TEST_F(FileOperation, RemovingATreeNeverFollowsALinkOutOfIt) {
    Settings(L"1to2", L"False");
    const fs::path outside = root.File("outside");
    fs::create_directories(outside);
    std::ofstream(outside / "precious") << "p";
    fs::create_directories(fs::path(side2) / "d");
    fs::create_directory_symlink(outside, fs::path(side2) / "d" / "link");
    EXPECT_EQ(Compare("d", 0), 0);
    EXPECT_EQ(Read(side2, "d"), ABSENT);
    EXPECT_TRUE(fs::exists(outside / "precious"));
}

// With dsthistory set and the earlier generation's folder listed in folders, an unchanged file
// (same content and time) reaches today's folder as a hard link to the earlier copy, yet it is
// still logged as COPY.
TEST_F(FileOperation, AnUnchangedFileIsLinkedFromTheLastGeneration) {
    Settings(L"1to2", L"False");
    entry.SetString(L"dsthistory", L"2");
    const fs::path older = fs::path(side2) / "20261211";
    fs::create_directories(older);
    Put(side1, "x", NEW);
    Put(older.string(), "x", NEW);
    COrderingMap folders;
    const std::wstring key = Wide(older.string() + "/");
    folders.Add(key.c_str(), nullptr);
    const fs::path today = fs::path(side2) / "20261212";
    fs::create_directories(today);
    CNTFSFileAttributes s(Wide(side1).c_str(), L"x");
    CNTFSFileAttributes t(Wide(today.string()).c_str(), L"x");
    EXPECT_EQ(operation.CopyFileOrDirectory(&s, &t, &folders, 0), 0);
    EXPECT_TRUE(fs::equivalent(today / "x", older / "x"));
    EXPECT_NE(Log().find("COPY (F) "), std::string::npos);
}

// DirSync in a one-way run gives side 2's directory the time of side 1's (base - 500s),
// overwriting its own base.
TEST_F(FileOperation, DirectoryTimesFollowTheDirection) {
    Settings(L"1to2", L"False");
    Put(side1, "d", DIR);
    fs::create_directories(fs::path(side2) / "d");
    fs::last_write_time(fs::path(side2) / "d", base);
    CNTFSFileAttributes s(Wide(side1).c_str(), L"d");
    CNTFSFileAttributes t(Wide(side2).c_str(), L"d");
    EXPECT_EQ(operation.DirSync(&s, &t), 0);
    // FILETIME keeps 100-ns units.
    const auto skew =
        fs::last_write_time(fs::path(side2) / "d") - fs::last_write_time(fs::path(side1) / "d");
    EXPECT_LT(std::chrono::abs(skew), 100ns);
}

// Runs a program to its end: 0 when it ended with exit code 0.
int RunToEnd(const std::string& program, const std::vector<std::string>& args) {
    platform::ChildProcess child;
    if (child.Start(program, args) != 0)
        return -1;
    return child.Wait(120s).value_or(-1);
}

// The entry's copysystemfile decides about special files. A FIFO is made anew on the other side
// (also where an older one stands), never opened; a socket cannot be made: it is examined and
// passed over without a failure, and the list never learns of it.
TEST_F(FileOperation, SpecialFilesFollowTheSystemFileSetting) {
    // Both directions are run from fresh trees, a fresh counter and a default filter. old-pipe
    // exists on both sides, with side 2's copy 100 s older, and the socket exists only on side 1.
    for (const wchar_t* direction : {L"1to2", L"Both"}) {
        SCOPED_TRACE(platform::ToUtf8(direction));
        Settings(direction, L"False");
        fs::remove_all(side1);
        fs::remove_all(side2);
        fs::create_directories(side1);
        fs::create_directories(side2);
        const fs::path one(side1), two(side2);
        for (const fs::path& fifo : {one / "pipe", one / "old-pipe", two / "old-pipe"})
            ASSERT_EQ(RunToEnd("/usr/bin/mkfifo", {fifo.string()}), 0);
        fs::last_write_time(two / "old-pipe", base - 100s);
        static const char kBind[] =
            "import socket, sys\nsocket.socket(socket.AF_UNIX).bind(sys.argv[1])\n";
        ASSERT_EQ(RunToEnd("/usr/bin/python3", {"-c", kBind, (one / "socket").string()}), 0);
        counter.Clear();
        list.calls.clear();
        // A default-constructed filter lets the special files through regardless of the entry.
        filter = CPassFiles();

        for (const char* name : {"pipe", "old-pipe", "socket"})
            EXPECT_EQ(Compare(name, 0), 0) << name;
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(two / "pipe")));
        EXPECT_EQ(fs::last_write_time(two / "old-pipe"), fs::last_write_time(one / "old-pipe"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(two / "socket")));
        EXPECT_EQ(counter.GetValue(0), 3u);  // examined
        EXPECT_EQ(counter.GetValue(1), 2u);  // copied
        EXPECT_EQ(counter.GetValue(5), 0u);  // errors
        EXPECT_EQ(list.calls.find("socket"), std::string::npos) << list.calls;

        // Without system files none of them is even looked at.
        ASSERT_EQ(entry.SetBool(L"copysystemfile", 0), 0);
        filter = CPassFiles(&entry);
        ASSERT_EQ(entry.SetBool(L"copysystemfile", 1), 0);
        fs::remove(two / "pipe");
        counter.Clear();
        for (const char* name : {"pipe", "socket"})
            EXPECT_EQ(Compare(name, 0), 0) << name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(two / "pipe")));
        EXPECT_EQ(counter.GetValue(0), 0u);
    }
}

}  // namespace

namespace {

// Types decide before times: a link where side 1 has a file is replaced by the file, even with
// equal times, and what the link points at is never touched.
TEST_F(FileOperation, ALinkWhereSideOneHasAFileIsReplaced) {
    // The link's target is given the same time as side 1's file, so only the difference in type
    // can cause the replacement.
    Settings(L"1to2", L"False");
    const fs::path outside = root.File("outside");
    std::ofstream(outside) << "outside";
    Put(side1, "x", NEW);
    fs::create_symlink(outside, fs::path(side2) / "x");
    const auto time = fs::last_write_time(fs::path(side1) / "x");
    fs::last_write_time(outside, time);
    EXPECT_EQ(Compare("x", 0), 0);
    EXPECT_FALSE(fs::is_symlink(fs::path(side2) / "x"));
    EXPECT_EQ(Read(side2, "x"), NEW);
    std::string text;
    std::ifstream(outside) >> text;
    EXPECT_EQ(text, "outside");
    EXPECT_EQ(counter.GetValue(5), 0u);
}

}  // namespace
