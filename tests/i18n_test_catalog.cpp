// The English catalog holds every message id of the sources (the build's extraction), each with
// an English text that keeps the id's placeholders.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "SocketErrorText.h"
#include "last_error.h"
#include "text.h"

namespace {

// Above every code the system or a socket has a text for.
constexpr DWORD kLastCode = 20000;

struct SMessage {
    std::string id;
    std::string text;
    bool fuzzy = false;
    std::string where;  // the "#:" lines
};

// A quoted PO string's contents, its escapes resolved.
std::string Unquote(const std::string& quoted) {
    std::string out;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] != '\\') {
            out += quoted[i];
            continue;
        }
        switch (quoted[++i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += quoted[i];
        }
    }
    return out;
}

// The messages of a PO or POT file by id; the header and obsolete ("#~") entries left out.
std::map<std::string, SMessage> ReadCatalog(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::map<std::string, SMessage> messages;
    SMessage current;
    std::string* field = nullptr;
    auto finish = [&] {
        if (!current.id.empty())
            messages[current.id] = current;
        current = {};
        field = nullptr;
    };
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            finish();
        } else if (line.rfind("#~", 0) == 0) {
            continue;
        } else if (line.rfind("#,", 0) == 0) {
            current.fuzzy = line.find("fuzzy") != std::string::npos;
        } else if (line.rfind("#:", 0) == 0) {
            current.where += line.substr(2);
        } else if (line.rfind("msgid ", 0) == 0) {
            field = &current.id;
            *field = Unquote(line.substr(6));
        } else if (line.rfind("msgstr ", 0) == 0) {
            field = &current.text;
            *field = Unquote(line.substr(7));
        } else if (line[0] == '"' && field != nullptr) {
            *field += Unquote(line);
        }
    }
    finish();
    return messages;
}

// The values a text takes: printf's directives (FormatText, FormatMessage) and Boost.Format's
// numbered ones, sorted; "%%" is a literal and no value.
std::vector<std::string> Placeholders(const std::string& text) {
    static const std::regex directive(
        R"(%(?:[1-9][0-9]*%|[-+ #0]*[0-9]*(?:\.[0-9]+)?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGcsSp]|%))");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), directive);
         it != std::sregex_iterator(); ++it) {
        if (it->str() != "%%")
            found.push_back(it->str());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

class EnglishCatalog : public testing::Test {
  protected:
    std::map<std::string, SMessage> ids = ReadCatalog(SORVANE_POT);
    std::map<std::string, SMessage> english = ReadCatalog(SORVANE_EN_PO);
};

TEST_F(EnglishCatalog, EveryIdOfTheSourcesHasAnEnglishText) {
    ASSERT_FALSE(ids.empty());
    std::string missing;
    for (const auto& [id, message] : ids) {
        const auto found = english.find(id);
        if (found == english.end() || found->second.text.empty() || found->second.fuzzy)
            missing += "\n  [" + id + "] from" + message.where;
    }
    EXPECT_TRUE(missing.empty())
        << "ids without an English text in po/en.po (tools/update_po.sh adds them):" << missing;
}

TEST_F(EnglishCatalog, EveryEnglishTextKeepsItsPlaceholders) {
    std::string mismatched;
    for (const auto& [id, message] : english) {
        if (message.text.empty())
            continue;
        if (Placeholders(id) != Placeholders(message.text))
            mismatched += "\n  [" + id + "] has {" + Joined(Placeholders(id)) + "}, [" +
                          message.text + "] has {" + Joined(Placeholders(message.text)) + "}";
    }
    EXPECT_TRUE(mismatched.empty())
        << "English texts whose values differ from the id's:" << mismatched;
}

// The system's error texts reach users inside messages, so each is an id of its own; a text added
// to the tables without its marker would stay Japanese under every locale.
TEST_F(EnglishCatalog, EverySystemErrorTextIsAnId) {
    std::string missing;
    auto check = [&](DWORD code, const std::wstring& text, const char* table) {
        if (!text.empty() && ids.count(platform::ToUtf8(text)) == 0)
            missing += "\n  " + std::string(table) + " " + std::to_string(code) + ": [" +
                       platform::ToUtf8(text) + "]";
    };
    const std::wstring standIn = L"未定義のエラー[";  // a socket code without a text of its own
    for (DWORD code = 0; code <= kLastCode; ++code) {
        check(code, platform::ErrorText(code), "ErrorText");
        if (const std::wstring text = SocketErrorText(code); text.rfind(standIn, 0) != 0)
            check(code, text, "SocketErrorText");
    }
    EXPECT_TRUE(missing.empty()) << "error texts the extraction does not find:" << missing;
}

// The check itself: what it must tell apart.
TEST(Placeholders, CountKindAndNumber) {
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"%sは%d文字以内", {"%d", "%s"}},
        {"25%%、100%% で", {}},
        {"%.2f秒", {"%.2f"}},
        {"エラーが%llu件", {"%llu"}},
        {"[%1%] と [%2%]", {"%1%", "%2%"}},
        {"P%（100% で上限なし）", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Placeholders(c.text), c.expected) << c.text;
}

}  // namespace
