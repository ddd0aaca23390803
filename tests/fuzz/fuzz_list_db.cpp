// The database list opened on a file anyone who can write the `dic` path may have planted or
// damaged: it opens or refuses, delivers a finite sequence, and takes changes or refuses them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CListDb.h"
#include "FuzzInput.h"
#include "text.h"

namespace {

constexpr int kMostDelivered = 100000;

void Change(CListDb& list, const wchar_t* dir, const wchar_t* name, bool directory) {
    CFileAttributes record;
    record.SetNameBuff(L"", dir, name);
    record.SetDirectory(directory ? 1 : 0);
    if (list.Begin() != 0)
        return;
    if (list.Add(record) == 0)
        (void)list.Commit();
    else
        (void)list.RollBack();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring path = platform::FromUtf8(fuzz::WriteInput("list.db", data, size));
    {
        CListDb list(path.c_str(), 0, 16);
        list.SetBusyLimit(std::chrono::milliseconds(10));
        if (list.Open() == 0) {
            if (list.MoveFirst() == 0) {
                int delivered = 0;
                for (CFileAttributes* r = list.GetNext(); r != nullptr && !r->GetEOF();
                     r = list.GetNext()) {
                    SListedState state;
                    (void)list.Lookup(*r, &state);
                    if (++delivered > kMostDelivered)
                        __builtin_trap();  // an endless delivery
                }
            }
            (void)list.Close();
            (void)list.CountRemembered();
            Change(list, L"", L"A", true);
            Change(list, L"A", L"B.TXT", false);
            CFileAttributes gone;
            gone.SetNameBuff(L"", L"", L"A");
            if (list.Begin() == 0) {
                if (list.Remove(gone) == 0)
                    (void)list.Commit();
                else
                    (void)list.RollBack();
            }
        }
    }
    fuzz::RemoveInput("list.db");
    return 0;
}
