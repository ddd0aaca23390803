// Memory for texts and blocks handed across the library boundary: whatever SVCore
// allocates for a caller is freed through SVCore, so the same heap frees it. C-style on purpose:
// callers keep the pointer in C-style structures.
//
//   wchar_t* copy = LocalStrDup(0, text);
//   ...
//   LocalStrFree(copy);
#pragma once

// Zero-filled room for `count` wide characters (count × sizeof(wchar_t) bytes, as a Windows
// caller's count × 2 bytes holds `count` of its wide characters). Null on failure or for a
// negative count; a count of 0 still gives a (one-character) block.
[[nodiscard]] void* LocalMemoryAlloc(int count);

// A copy of `text` to free with LocalStrFree; null for a null text or on failure. The first
// argument is not used.
[[nodiscard]] wchar_t* LocalStrDup(int reserved, const wchar_t* text);

// Frees what LocalMemoryAlloc or LocalStrDup returned: -1 for null, else 0.
int LocalStrFree(void* p);

// Frees `p` (from the two functions above) when it is not null. `sourceFile` and `line` name the
// caller; they are not used.
void DeleteIf(void* p, const char* sourceFile, int line);
