// The archive side of an entry: an LZH file from anywhere is listed or refused, and every member
// it lists is brought out or refused, within bounded time and memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CLZHFileAttributes.h"
#include "CLZHFileTracking.h"
#include "FuzzInput.h"
#include "text.h"

namespace {

constexpr int kMostMembers = 4096;
constexpr int kMostCopies = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring archive = platform::FromUtf8(fuzz::WriteInput("in.lzh", data, size));
    const std::wstring target = platform::FromUtf8(fuzz::Root() + "/out");
    CLZHFileTracking tracker;
    (void)tracker.SetPath(archive);
    if (tracker.MoveFirst() == 0) {
        int members = 0;
        int copies = 0;
        for (CFileAttributes* r = tracker.GetNext(); r != nullptr && !r->GetEOF();
             r = tracker.GetNext()) {
            if (++members > kMostMembers)
                __builtin_trap();  // an endless listing
            if (r->IsDirectory() == 0 && copies++ < kMostCopies) {
                (void)r->CopyTo(target.c_str(), 0);
                fuzz::RemoveInput("out");
            }
        }
        (void)tracker.Close();
    }
    fuzz::RemoveInput("in.lzh");
    return 0;
}
