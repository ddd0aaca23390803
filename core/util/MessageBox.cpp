/*
 * Sends user messages through a replaceable handler kept in a platform::Hook; when none is set,
 * the caption and text go to standard error as one UTF-8 line.
 */
#include "MessageBox.h"

#include <cstdio>
#include <string>
#include <utility>

#include "hook.h"
#include "text.h"

namespace {

platform::Hook<MessageBoxHandler> g_handler;

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    g_handler.Set(std::move(handler));
}

void SVMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption) {
    // A null text or caption reaches the handler as an empty string, so a handler never sees null.
    if (const auto handler = g_handler.Get()) {
        (*handler)(owner, text ? text : L"", caption ? caption : L"");
        return;
    }
    const std::string line = platform::ToUtf8(caption ? caption : L"") + ": " +
                             platform::ToUtf8(text ? text : L"") + "\n";
    std::fputs(line.c_str(), stderr);
}
