/*
 * Allocates and frees wide-character memory on the C heap, so blocks from these functions go back
 * through LocalStrFree or DeleteIf.
 */
#include "LocalMemory.h"

#include <cstdlib>
#include <cwchar>

void* LocalMemoryAlloc(int count) {
    if (count < 0)
        return nullptr;
    // A count of 0 still gets one zeroed character, which is a valid empty string rather than
    // null.
    return std::calloc(count > 0 ? static_cast<std::size_t>(count) : 1, sizeof(wchar_t));
}

wchar_t* LocalStrDup(int /*reserved*/, const wchar_t* text) {
    if (text == nullptr)
        return nullptr;
    std::size_t n = std::wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    if (copy != nullptr)
        std::wmemcpy(copy, text, n);
    return copy;
}

int LocalStrFree(void* p) {
    if (p == nullptr)
        return -1;
    std::free(p);
    return 0;
}

void DeleteIf(void* p, const char* /*sourceFile*/, int /*line*/) {
    if (p != nullptr)
        std::free(p);
}
