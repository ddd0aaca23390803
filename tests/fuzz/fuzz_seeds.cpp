// Makes the fuzz targets' seed corpora with the project's own writers: `fuzz_seeds DIR` fills
// DIR/list_file, DIR/list_db, DIR/hive and DIR/schedule (the archive seeds come from the lha tool).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CListDb.h"
#include "CListFile.h"
#include "FuzzInput.h"
#include "machine_root.h"
#include "registry.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

// Parent folders are created first, because copy_file fails when the destination's folder is
// missing. Overwriting lets the tool run again over an existing corpus.
void Copy(const std::string& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Each record is added in its own Begin/Add/Commit round. The return codes are dropped: a seed
// only needs whatever file the writer leaves behind.
void Add(CListDb& list, const wchar_t* dir, const wchar_t* name, bool directory) {
    CFileAttributes record;
    record.SetNameBuff(L"", dir, name);
    record.SetDirectory(directory ? 1 : 0);
    (void)list.Begin();
    (void)list.Add(record);
    (void)list.Commit();
}

// Builds two databases under fuzz::Root() and copies them into out. One is only opened, so it
// stays empty. The other holds a folder, two files in it, a top-level file and one Remember
// record.
void ListDbSeeds(const fs::path& out) {
    const std::string empty = fuzz::Root() + "/empty.db";
    const std::string full = fuzz::Root() + "/full.db";
    {
        // Each inner scope ends its CListDb's lifetime before the file is copied.
        CListDb list(platform::FromUtf8(empty).c_str(), 0, 16);
        (void)list.Open();
    }
    {
        CListDb list(platform::FromUtf8(full).c_str(), 0, 16);
        (void)list.Open();
        Add(list, L"", L"写真", true);
        Add(list, L"写真", L"a.jpg", false);
        Add(list, L"写真", L"b_%.jpg", false);
        Add(list, L"", L"top.txt", false);
        // The same top.txt record is passed as both arguments of Remember, in a transaction of its
        // own.
        CFileAttributes side1;
        side1.SetNameBuff(L"", L"", L"top.txt");
        (void)list.Begin();
        (void)list.Remember(side1, side1);
        (void)list.Commit();
    }
    Copy(empty, out / "empty.db");
    Copy(full, out / "full.db");
}

void ListFileSeeds(const fs::path& out) {
    const std::string empty = fuzz::Root() + "/empty.lst";
    const std::string full = fuzz::Root() + "/full.lst";
    {
        // The empty seed is opened and closed with nothing added.
        CListFile list(platform::FromUtf8(empty).c_str(), 0);
        (void)list.Open();
        (void)list.Close();
    }
    {
        CListFile list(platform::FromUtf8(full).c_str(), 0);
        (void)list.Open();
        list.MoveFirst();
        // The two "a/..." names have 21 and 22 code units ("a/" plus 19, and "a/" plus 20). The
        // last name is a non-ASCII path four levels deep.
        for (const wchar_t* name : {L"a", L"a/exactly_twenty_one_", L"a/twenty_two_code_unit", L"b",
                                    L"写真/2024/旅行/とても長い名前の写真ファイル.jpg"}) {
            CFileAttributes record;
            record.SetNameBuff(L"", L"", name);
            (void)list.Add(record);
            (void)list.Commit();
        }
        (void)list.Close();
    }
    Copy(empty, out / "empty.lst");
    Copy(full, out / "full.lst");
}

// Writes a name value and enable=1 under one entry key, then copies the machine hive file. If the
// key cannot be created, it returns before copying, so no hive seed is made.
void HiveSeeds(const fs::path& out) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ravendel\\Sorvane\\Entry\\{0}", &key) !=
        ERROR_SUCCESS)
        return;
    // The value bytes are UTF-16LE with no terminating zero. For "写真" that is 2 code units, which
    // is 4 bytes.
    const std::string name = platform::ToUtf16Le(L"写真");
    (void)RegSetValueExW(key, L"name", REG_SZ, reinterpret_cast<const BYTE*>(name.data()),
                         static_cast<DWORD>(name.size()));
    const DWORD one = 1;
    (void)RegSetValueExW(key, L"enable", REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                         sizeof one);
    RegCloseKey(key);
    Copy(platform::GetMachineRoot().state + "/registry/machine.hive", out / "machine.hive");
}

void ScheduleSeeds(const fs::path& out) {
    // The texts include reversed ranges (50-10, 31-25), a step (0/20), single letters, a clock
    // time and a tab-separated form.
    const std::vector<std::string> texts = {"0 5 9 * * *",
                                            "0 30 22 * * 1,5",
                                            "0 0 3 1,7,25-31 * *",
                                            "0 0/20 * * * *",
                                            "A",
                                            "N",
                                            "S",
                                            "0 50-10 * 31-25 2 *",
                                            "9:05",
                                            "1\t1\t0\t0\t9\t05",
                                            "0 0 0 31 2 *"};
    fs::create_directories(out);
    int n = 0;
    for (const std::string& text : texts) {
        // The files are named seed0 to seed10, one per text. Binary mode writes the bytes
        // unchanged.
        std::ofstream file(out / ("seed" + std::to_string(n++)), std::ios::binary);
        file << text;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Any argument count other than one folder gives exit code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    // Each target gets its own subfolder of out.
    ListFileSeeds(out / "list_file");
    ListDbSeeds(out / "list_db");
    HiveSeeds(out / "hive");
    ScheduleSeeds(out / "schedule");
    return 0;
}
