// Printf-style wide formatting with the meaning the system's formats were written for: Windows'
// wide printf family. The C library reads a few conversions differently, so every format is
// translated before vswprintf sees it:
//   %s %c (and %ls %lc %ws %wc)  a wide text (const wchar_t*) / a wide character (wchar_t)
//   %S %C (and %hs %hc)          a narrow text (const char*) / a narrow character
//   %ld %lu %lx ... %I32d        32 bits, as a Windows long (DWORD, LONG)
//   %lld %I64d                   64 bits;  %Iu %zu  size_t
// Everything else (flags, widths, precisions, %d %x %f %p %%) means what it means in C.
//
//   std::wstring text;
//   if (FormatWide(text, L"COPY (F) %s\t%s", from, to)) ...
//
// Thread-safe; no state.
#pragma once

#include <cstdarg>
#include <string>
#include <type_traits>

// The C library's form of a Windows wide format (see above). Null gives an empty text.
[[nodiscard]] std::wstring TranslateWideFormat(const wchar_t* format);

// Formats into `out` (replacing its content). false, with `out` empty, for a null format, a text
// that cannot be formatted (a narrow argument that is not valid in the current locale) or a
// result above 1M characters.
[[nodiscard]] bool FormatWideV(std::wstring& out, const wchar_t* format, va_list args);
[[nodiscard]] bool FormatWide(std::wstring& out, const wchar_t* format, ...);

namespace svjournal_detail {

// What may travel through "...": numbers, characters, enums and pointers. The variadic templates
// of the journal check this at compile time, since GCC cannot check wide formats: passing a
// std::wstring where "%s" wants a pointer fails to build instead of crashing at run time.
template <class T>
inline constexpr bool kPrintfArgument = std::is_arithmetic_v<T> || std::is_enum_v<T> ||
                                        std::is_pointer_v<T> || std::is_null_pointer_v<T>;

}  // namespace svjournal_detail

#define SVJOURNAL_CHECK_PRINTF_ARGS(Args)                                                 \
    static_assert((svjournal_detail::kPrintfArgument<Args> && ...),                       \
                  "printf-style arguments must be numbers, characters or pointers; pass " \
                  ".c_str() for a string")
