/*
 * Serialises every write behind one mutex and tracks whether a live progress line is on standard
 * error. Out, OutBytes and Error each erase that line before writing, so a message never lands in
 * the middle of progress. Live redraws it from the start of the line, and EndLive erases it. Wide
 * text is converted to UTF-8 and flushed at once, so stdout and stderr interleave in call order.
 */
#include "CConsole.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "ScheduleText.h"
#include "console.h"
#include "text.h"

namespace {

std::mutex g_mutex;
// Set only by Live and cleared only by ClearLiveLocked, both under g_mutex.
bool g_liveShown = false;  // guarded by g_mutex

void Write(std::FILE* stream, std::wstring_view text) {
    const std::string bytes = platform::ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// Carriage return, then erase to the end of the line.
constexpr wchar_t kEraseLine[] = L"\r\x1b[K";

// The caller must hold g_mutex. The line is erased only when one is shown, so plain output to a
// pipe or file gets no escape codes.
void ClearLiveLocked() {
    if (g_liveShown)
        Write(stderr, kEraseLine);
    g_liveShown = false;
}

}  // namespace

void CConsole::Out(std::wstring_view text) {
    std::lock_guard lock(g_mutex);
    ClearLiveLocked();
    Write(stdout, text);
}

void CConsole::OutBytes(std::string_view bytes) {
    std::lock_guard lock(g_mutex);
    ClearLiveLocked();
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void CConsole::Error(std::wstring_view text) {
    std::lock_guard lock(g_mutex);
    ClearLiveLocked();
    std::wstring line = L"sorvane: " + std::wstring(text);
    // Adds a line break only when the text lacks one, so "disk full" and "disk full\n" print the
    // same.
    if (line.empty() || line.back() != L'\n')
        line += L'\n';
    Write(stderr, line);
}

void CConsole::UsageError(std::wstring_view command, std::wstring_view message) {
    Error(FormatMessage("%s\n詳しくは「%s --help」を参照して下さい。",
                        std::wstring(message).c_str(), std::wstring(command).c_str()));
}

bool CConsole::CanShowLive() {
    return platform::IsTerminal(platform::ConsoleStream::Error);
}

void CConsole::Live(std::wstring_view text) {
    std::lock_guard lock(g_mutex);
    Write(stderr, std::wstring(kEraseLine) + std::wstring(text));
    g_liveShown = true;
}

void CConsole::EndLive() {
    std::lock_guard lock(g_mutex);
    ClearLiveLocked();
}
