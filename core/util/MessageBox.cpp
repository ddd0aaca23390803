#include "MessageBox.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "text.h"

namespace {

std::mutex g_mutex;
std::shared_ptr<const MessageBoxHandler> g_handler;  // guarded by g_mutex

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(g_mutex);
    g_handler = handler ? std::make_shared<const MessageBoxHandler>(std::move(handler)) : nullptr;
}

void SVMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption) {
    std::shared_ptr<const MessageBoxHandler> handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler) {
        (*handler)(owner, text ? text : L"", caption ? caption : L"");
        return;
    }
    const std::string line = platform::ToUtf8(caption ? caption : L"") + ": " +
                             platform::ToUtf8(text ? text : L"") + "\n";
    std::fputs(line.c_str(), stderr);
}
