// JSON for scripts (the --json forms of "status" and "entry list"): objects written member by
// member, strings escaped so that any name survives. Output is UTF-8, escaped down to ASCII
// where a name holds what is not UTF-8, so it passes through the console's UTF-8 untouched. A byte
// of a name that is not UTF-8 (held as U+DC80..U+DCFF, see platform/text.h) is written as the
// escape "\udcXX", which Python's json module reads back and os.fsencode turns into the byte again;
// control characters, quotes and backslashes are escaped. No state; thread-safe.
//
//   CJsonObject item;
//   item.Add("name", name).AddBool("enabled", true).AddNumber("status", 2).AddNull("end");
//   CConsole::Out(platform::FromUtf8(JsonDocument({item.Text()})));
#pragma once

#include <string>
#include <string_view>
#include <vector>

// `text` as a JSON string, quotes included.
[[nodiscard]] std::string JsonString(std::wstring_view text);

class CJsonObject {
  public:
    CJsonObject& Add(std::string_view key, std::wstring_view text);
    CJsonObject& AddBool(std::string_view key, bool value);
    CJsonObject& AddNumber(std::string_view key, int value);
    CJsonObject& AddNull(std::string_view key);
    // "{...}" on one line.
    [[nodiscard]] std::string Text() const { return "{" + m_members + "}"; }

  private:
    CJsonObject& Member(std::string_view key, const std::string& value);

    std::string m_members;
};

// The document both commands print: {"version": 1, "entries": [ ...one object a line... ]}.
[[nodiscard]] std::string JsonDocument(const std::vector<std::string>& entries);
