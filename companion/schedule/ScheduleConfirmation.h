// The lines with which the entry wizard's confirmation page describes a schedule, chosen by the
// slot's kind and editor state, in the user's language. No state; thread-safe.
//
//   text += ConfirmationText(name, ReadScheduleKind(interval), input);
//   // "スケジュール名　　：毎朝\r\nスケジュール設定　：毎日[9:05]にミラーリングを実行します。\r\n"
#pragma once

#include <string>
#include <string_view>

// The line for one schedule, ending in "\r\n"; empty for a kind outside 0-4 and for an hourly
// state that begins with none of "0", "1", "2" (no tab can show such a slot either).
[[nodiscard]] std::wstring ConfirmationLine(int kind, std::wstring_view input);

// "スケジュール名　　：<name>\r\n" and "スケジュール設定　：" followed by the line.
[[nodiscard]] std::wstring ConfirmationText(std::wstring_view name, int kind,
                                            std::wstring_view input);
