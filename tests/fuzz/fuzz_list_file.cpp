// The older list file from anywhere (an entry's `dic` path names a file anyone may have made):
// it is read or refused, changed or refused, and converted or refused, always in bounded time
// and memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CListFile.h"
#include "FuzzInput.h"
#include "ListFileConversion.h"
#include "text.h"

namespace {

constexpr int kMostDelivered = 1 << 20;

int ReadAll(CListFile& list) {
    list.MoveFirst();
    int delivered = 0;
    for (CFileAttributes* r = list.GetNext(); r != nullptr && !r->GetEOF(); r = list.GetNext()) {
        if (++delivered > kMostDelivered)
            __builtin_trap();  // an endless delivery
    }
    return delivered;
}

void Change(CListFile& list) {
    CFileAttributes record;
    record.SetNameBuff(L"", L"新しい/フォルダ", L"とても長い名前のファイル_0123456789.txt");
    list.MoveFirst();
    (void)list.GetNext();
    if (list.Add(record) == 0)
        (void)list.Commit();
    (void)list.GetNext();
    if (list.Remove(record) == 0)
        (void)list.Commit();
    if (list.Add(record) == 0)
        (void)list.RollBack();
    (void)ReadAll(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring path = platform::FromUtf8(fuzz::WriteInput("list.lst", data, size));
    {
        CListFile list(path.c_str(), 0);
        if (list.Open() == 0) {
            (void)ReadAll(list);
            Change(list);
            (void)list.Close();
        }
    }
    const std::wstring converted = platform::FromUtf8(fuzz::WriteInput("conv.lst", data, size));
    if (CListFile::IsFileList(converted.c_str()))
        (void)ConvertFileList(converted);
    fuzz::RemoveInput("list.lst");
    fuzz::RemoveInput("conv.lst");
    return 0;
}
