// A message to the user from a library function that has no window of its own (service control,
// the service's installation): the program decides how it is shown. By default it goes to
// standard error as "caption: text"; the settings application shows a message box instead.
//
//   SetMessageBoxHandler([](HWND owner, const wchar_t* text, const wchar_t* caption) { ... });
//   SVMessageBox(hwnd, L"サービスを開けませんでした", L"Sorvane");
#pragma once

#include <functional>

#include "win_types.h"

using MessageBoxHandler =
    std::function<void(HWND owner, const wchar_t* text, const wchar_t* caption)>;

// Replaces the handler; an empty one restores the default. Threads: any.
void SetMessageBoxHandler(MessageBoxHandler handler);
// Shows `text` with `caption` (either may be null) through the handler. Threads: any.
void SVMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption);
