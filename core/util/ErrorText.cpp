/*
 * Fetches a Windows error's system text, strips its line breaks and copies it into a caller's
 * buffer, cut to fit. GetErrorMsg does the same through one static buffer guarded by a mutex.
 */
#include "ErrorText.h"

#include <algorithm>
#include <mutex>

#include "CutEnterCode.h"
#include "last_error.h"

namespace {

constexpr std::size_t kSharedCapacity = 4096;  // characters, without the terminator

std::mutex g_sharedLock;
wchar_t g_shared[kSharedCapacity + 1];  // guarded by g_sharedLock

}  // namespace

int GetErrorMessage(int code, wchar_t* buffer, unsigned bufferBytes) {
    std::size_t capacity = bufferBytes / sizeof(wchar_t);
    if (buffer == nullptr || capacity == 0)
        return -1;
    std::wstring text = platform::ErrorText(static_cast<DWORD>(code));
    CutEnterCode(text.data());  // before cutting to size, so the buffer gets the most text
    // Takes the length again from the terminator, since editing through the raw pointer leaves the
    // string's recorded size unchanged.
    text.resize(std::char_traits<wchar_t>::length(text.c_str()));
    std::size_t n = std::min(text.size(), capacity - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
    return text.empty() ? -1 : 0;
}

int GetErrorMsg(int code, std::wstring& out) {
    std::lock_guard guard(g_sharedLock);
    int r = GetErrorMessage(code, g_shared, sizeof(g_shared));
    if (r != 0) {
        out.clear();
        return r;
    }
    out = g_shared;
    return 0;
}
