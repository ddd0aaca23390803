// CLogFile: level mask, encodings and byte-order mark, whole lines from many threads and
// processes, failures that must not cost the caller its run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CLogFile.h"
#include "TempRoot.h"
#include "TestSupport.h"
#include "environment.h"
#include "last_error.h"
#include "process.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A missing file gives an empty string, which then fails the size
// and mark checks in UnicodeLines.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a UTF-16LE log after its byte-order mark, without their "\r\n".
std::vector<std::wstring> UnicodeLines(const std::string& bytes) {
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    // Decodes everything after the two mark bytes.
    std::wstring text = platform::FromUtf16Le(bytes.data() + 2, bytes.size() - 2);
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    // Each pass takes the text up to the next CR LF and resumes after it. For example,
    // "a\r\nb\r\n" gives "a" and "b", and start ends at 6, which is the size.
    for (std::size_t pos; (pos = text.find(L"\r\n", start)) != std::wstring::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    // A last line without CR LF leaves start short of the text size, and this check then fails.
    EXPECT_EQ(start, text.size()) << "text after the last line break";
    return lines;
}

// Whether `text` has the form of `pattern`: '#' stands for a digit, '?' for any character, the
// rest for itself. (Not std::regex: GCC 12 warns inside it in sanitizer builds.)
template <class Char>
bool Matches(std::basic_string_view<Char> text, std::basic_string_view<Char> pattern) {
    // Lengths must match exactly, so the pattern also fixes the line length.
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // '#' accepts only ASCII 0–9, '?' accepts anything, and any other pattern character must
        // equal the text character. The char literals compare correctly against both char and
        // wchar_t.
        if (pattern[i] == '#' ? !(text[i] >= '0' && text[i] <= '9')
                              : pattern[i] != '?' && pattern[i] != text[i])
            return false;
    }
    return true;
}

// "YYYY/MM/DD HH:MM:SS<TAB>" then the text.
std::wstring TextOf(const std::wstring& line) {
    // The head is 19 timestamp characters plus a tab. substr clamps the head for a short line,
    // which then fails the match, and the ternary returns an empty text instead of throwing.
    std::wstring_view head = std::wstring_view(line).substr(0, 20);
    EXPECT_TRUE(Matches(head, std::wstring_view(L"####/##/## ##:##:##\t")))
        << platform::ToUtf8(line);
    return line.size() >= 20 ? line.substr(20) : L"";
}

std::wstring Wide(const std::string& s) {
    return platform::FromUtf8(s);
}

// Each test gets its own TempRoot, and Path names a file inside it.
class LogFile : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return m_root.File(name); }
    TempRoot m_root;
};

}  // namespace

// With the mask LOG_LVL_ERROR, INFO and WARN writes still return 0 but are dropped. A dropped line
// does not create the file. Level 8 is outside LOG_LVL_ALL, so all.log holds 3 lines and
// errors.log holds 1.
TEST_F(LogFile, LineReachesTheFileOnlyWhenItsLevelBitIsSet) {
    std::wstring path = Wide(Path("errors.log"));
    CLogFile errorsOnly(path.c_str(), L"UNICODE", LOG_LVL_ERROR);
    EXPECT_EQ(errorsOnly.WriteLog(LOG_LVL_INFO, L"COPY (F) %s\t%s", L"/a", L"/b"), 0);
    EXPECT_FALSE(fs::exists(Path("errors.log"))) << "a filtered line must not even create the file";
    EXPECT_EQ(errorsOnly.WriteLog(LOG_LVL_WARN, L"warn"), 0);
    EXPECT_EQ(errorsOnly.WriteLog(LOG_LVL_ERROR, L"ERRO (F) one"), 0);

    std::wstring allPath = Wide(Path("all.log"));
    CLogFile all(allPath.c_str(), L"UNICODE", LOG_LVL_ALL);
    EXPECT_EQ(all.WriteLog(LOG_LVL_INFO, L"CREA (D) %s", L"/x"), 0);
    EXPECT_EQ(all.WriteLog(LOG_LVL_WARN, L"warn"), 0);
    EXPECT_EQ(all.WriteLog(LOG_LVL_ERROR, L"ERRO (D) y"), 0);
    EXPECT_EQ(all.WriteLog(8, L"not a level of the mask"), 0);

    auto errors = UnicodeLines(ReadBytes(Path("errors.log")));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(TextOf(errors[0]), L"ERRO (F) one");
    auto lines = UnicodeLines(ReadBytes(Path("all.log")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(TextOf(lines[0]), L"CREA (D) /x");
    EXPECT_EQ(TextOf(lines[1]), L"warn");
    EXPECT_EQ(TextOf(lines[2]), L"ERRO (D) y");
}

// A second object on the existing file, given "unicode" in lower case, still writes UTF-16LE and
// adds no second mark. The byte searches find the mark only at offset 0, U+1F600 as the
// little-endian surrogate pair, and the tab as a tab byte followed by a zero byte.
TEST_F(LogFile, UnicodeIsUtf16LeWithOneByteOrderMarkAcrossObjectsAndReopens) {
    std::wstring path = Wide(Path("u.log"));
    {
        CLogFile log(path.c_str(), L"UNICODE", LOG_LVL_ALL);
        ASSERT_EQ(log.WriteLog(LOG_LVL_INFO, L"COPY (F) %s\t%s", L"/src/日本語.txt",
                               L"/dst/\U0001F600.txt"),
                  0);
        ASSERT_EQ(log.WriteLog(LOG_LVL_INFO, L"DELT (%c) %s", L'D', L"/dst/old"), 0);
    }
    CLogFile again(path.c_str(), L"unicode", LOG_LVL_ALL);  // a later run: the file exists
    ASSERT_EQ(again.WriteLog(LOG_LVL_ERROR, L"ERRO (F) [%d]", 5), 0);

    std::string bytes = ReadBytes(Path("u.log"));
    // Exactly one mark, at the start; the text is UTF-16LE (surrogate pair for U+1F600).
    EXPECT_EQ(bytes.find("\xFF\xFE"), 0u);
    EXPECT_EQ(bytes.find("\xFF\xFE", 2), std::string::npos);
    EXPECT_NE(bytes.find(std::string("\x3D\xD8\x00\xDE", 4)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("\t\0", 2)), std::string::npos);
    auto lines = UnicodeLines(bytes);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(TextOf(lines[0]), L"COPY (F) /src/日本語.txt\t/dst/\U0001F600.txt");
    EXPECT_EQ(TextOf(lines[1]), L"DELT (D) /dst/old");
    EXPECT_EQ(TextOf(lines[2]), L"ERRO (F) [5]");
}

// A zero-length file still receives the mark. A file that already holds a mark and a UTF-16LE
// "z\r\n" gets no second mark, so its first line reads "z" with no timestamp and the new line
// follows it.
TEST_F(LogFile, UnicodeMarkGoesIntoAnEmptyFileButNotIntoOneWithContent) {
    { std::ofstream(Path("empty.log")); }
    std::wstring empty = Wide(Path("empty.log"));
    ASSERT_EQ(CLogFile(empty.c_str(), L"UNICODE", LOG_LVL_ALL).WriteLog(LOG_LVL_INFO, L"a"), 0);
    EXPECT_EQ(ReadBytes(Path("empty.log")).substr(0, 2), std::string("\xFF\xFE"));

    { std::ofstream(Path("old.log"), std::ios::binary) << std::string("\xFF\xFEz\0\r\0\n\0", 8); }
    std::wstring old = Wide(Path("old.log"));
    ASSERT_EQ(CLogFile(old.c_str(), L"UNICODE", LOG_LVL_ALL).WriteLog(LOG_LVL_INFO, L"b"), 0);
    auto lines = UnicodeLines(ReadBytes(Path("old.log")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"z");
    EXPECT_EQ(TextOf(lines[1]), L"b");
}

// 19 timestamp bytes + 1 tab + 5 for "ERRO " + 7 text bytes (three two-byte kanji and one one-byte
// katakana) + 2 for CR LF gives 34. The file starts directly with digits, so there is no mark.
TEST_F(LogFile, SjisIsCp932WithoutMark) {
    std::wstring path = Wide(Path("s.log"));
    CLogFile log(path.c_str(), L"SJIS", LOG_LVL_ALL);
    EXPECT_FALSE(log.IsUnicode());
    ASSERT_EQ(log.WriteLog(LOG_LVL_ERROR, L"ERRO %s", L"日本語ｱ"), 0);
    std::string bytes = ReadBytes(Path("s.log"));
    ASSERT_EQ(bytes.size(), 19u + 1 + 5 + 7 + 2);
    EXPECT_TRUE(
        Matches(std::string_view(bytes).substr(0, 19), std::string_view("####/##/## ##:##:##")));
    // 日 93FA, 本 967B, 語 8CEA, half-width katakana ｱ B1 (one byte), then CR LF.
    EXPECT_EQ(bytes.substr(19), std::string("\tERRO \x93\xFA\x96\x7B\x8C\xEA\xB1\r\n"));
}

// Even-numbered threads share one object, and odd-numbered threads each open their own object on
// the same path. A line's filler length (100 + 37t) and letter ('a' + t) follow from its tag, so a
// line mixed from two writes fails the filler check. The set rejects duplicate lines. The expected
// total is 8 × 250 = 2000 lines.
TEST_F(LogFile, ManyThreadsAppendWholeLines) {
    std::wstring path = Wide(Path("threads.log"));
    CLogFile shared(path.c_str(), L"UNICODE", LOG_LVL_ALL);
    constexpr int kThreads = 8;
    constexpr int kLines = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Half the threads share one object, the others have their own on the same file.
            CLogFile own(path.c_str(), L"UNICODE", LOG_LVL_ALL);
            CLogFile& log = t % 2 == 0 ? shared : own;
            std::wstring filler(100 + t * 37, static_cast<wchar_t>(L'a' + t));
            for (int i = 0; i < kLines; ++i)
                ASSERT_EQ(log.WriteLog(LOG_LVL_INFO, L"T%d L%04d %s", t, i, filler.c_str()), 0);
        });
    }
    for (auto& th : threads)
        th.join();

    auto lines = UnicodeLines(ReadBytes(Path("threads.log")));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::set<std::wstring> seen;
    for (const auto& line : lines) {
        std::wstring text = TextOf(line);
        ASSERT_GE(text.size(), 9u);
        ASSERT_TRUE(Matches(std::wstring_view(text).substr(0, 9), std::wstring_view(L"T# L#### ")))
            << platform::ToUtf8(text);
        // t is one digit from 0 to 7, read from the character after 'T'.
        int t = text[1] - L'0';
        EXPECT_EQ(text.substr(9), std::wstring(100 + t * 37, static_cast<wchar_t>(L'a' + t)));
        EXPECT_TRUE(seen.insert(text).second);
    }
}

// Three peer processes and this process append 300 lines each to one new file at the same time,
// giving 1200 lines with one mark at the start. The children use the tags P0–P2 and this process
// uses PX. The form matches the peer's own format, and the digit after 'P' (or the X) is checked
// separately. A child exit code of 0 means it wrote every line.
TEST_F(LogFile, ProcessesAppendWholeLinesAndOneMark) {
    std::string peer = test::PeerProgram("journal_peer");
    std::string path = Path("procs.log");
    constexpr int kLines = 300;
    std::vector<platform::ChildProcess> children(3);
    for (std::size_t i = 0; i < children.size(); ++i)
        ASSERT_EQ(children[i].Start(
                      peer, {path, "UNICODE", std::to_string(kLines), "P" + std::to_string(i)}),
                  0u);
    std::wstring wpath = Wide(path);
    CLogFile log(wpath.c_str(), L"UNICODE", LOG_LVL_ALL);
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(
            log.WriteLog(LOG_LVL_INFO, L"%s %05d %s", L"PX", i, std::wstring(200, L'x').c_str()),
            0);
    for (auto& child : children)
        EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 0);

    auto lines = UnicodeLines(ReadBytes(path));  // checks the single leading mark
    ASSERT_EQ(lines.size(), 4u * kLines);
    std::wstring form = L"P? ##### " + std::wstring(200, L'x');
    std::set<std::wstring> seen;
    for (const auto& line : lines) {
        std::wstring text = TextOf(line);
        ASSERT_TRUE(Matches(std::wstring_view(text), std::wstring_view(form)) &&
                    std::wstring(L"012X").find(text[1]) != std::wstring::npos)
            << platform::ToUtf8(text);
        EXPECT_TRUE(seen.insert(text).second);
    }
}

// In SJIS there is no mark, so the bytes are split directly on CR LF. Offset 20 holds 'P' and
// offset 21 holds the child's digit, 0–2. The expected total is 3 × 300 = 900 lines.
TEST_F(LogFile, ProcessesAppendWholeSjisLines) {
    std::string peer = test::PeerProgram("journal_peer");
    std::string path = Path("procs-sjis.log");
    std::vector<platform::ChildProcess> children(3);
    for (std::size_t i = 0; i < children.size(); ++i)
        ASSERT_EQ(children[i].Start(peer, {path, "SJIS", "300", "P" + std::to_string(i)}), 0u);
    for (auto& child : children)
        EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 0);

    std::string bytes = ReadBytes(path);
    std::string form = "####/##/## ##:##:##\tP? ##### " + std::string(200, 'x');
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2) {
        std::string_view line = std::string_view(bytes).substr(start, pos - start);
        ASSERT_TRUE(Matches(line, std::string_view(form)) && line[21] >= '0' && line[21] <= '2');
        ++count;
    }
    EXPECT_EQ(start, bytes.size());
    EXPECT_EQ(count, 900u);
}

TEST_F(LogFile, FileThatCannotBeOpenedReturnsTheCodeAndRecoversLater) {
    std::string dir = Path("later");
    std::wstring path = Wide(dir + "/x.log");
    CLogFile log(path.c_str(), L"UNICODE", LOG_LVL_ALL);
    // Clearing the last error first means the later equality proves that WriteLog itself set it.
    SetLastError(0);
    int r = log.WriteLog(LOG_LVL_INFO, L"first");
    // The folder does not exist yet, so the code returned depends on the platform's mapping;
    // either not-found value is accepted.
    EXPECT_TRUE(r == static_cast<int>(ERROR_PATH_NOT_FOUND) ||
                r == static_cast<int>(ERROR_FILE_NOT_FOUND))
        << r;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(r));
    // A copy made while the file could not be opened works too once the folder exists.
    CLogFile copy = log;
    fs::create_directory(dir);
    EXPECT_EQ(log.WriteLog(LOG_LVL_INFO, L"second"), 0);
    EXPECT_EQ(copy.WriteLog(LOG_LVL_INFO, L"third"), 0);
    auto lines = UnicodeLines(ReadBytes(dir + "/x.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(TextOf(lines[0]), L"second");
    EXPECT_EQ(TextOf(lines[1]), L"third");

    // A directory in place of the file: an error, no crash.
    fs::create_directory(Path("adir"));
    std::wstring dirPath = Wide(Path("adir"));
    EXPECT_NE(CLogFile(dirPath.c_str(), L"SJIS", LOG_LVL_ALL).WriteLog(LOG_LVL_ERROR, L"x"), 0);
}

// A log names the files of the user's trees: nobody else may read it, whatever the umask.
TEST_F(LogFile, ANewLogIsPrivateToItsUser) {
    // The file mode must be exactly owner read and write for both encodings.
    for (const wchar_t* encoding : {L"UNICODE", L"SJIS"}) {
        const std::string path = Path(platform::ToUtf8(encoding) + ".log");
        CLogFile log(Wide(path).c_str(), encoding, LOG_LVL_ALL);
        ASSERT_EQ(log.WriteLog(LOG_LVL_INFO, L"COPY (F) %s\t%s", L"/home/u/a", L"/backup/a"), 0);
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(LogFile, EmptyOrNullPathMeansNoLog) {
    // The directory entries are counted before and after: no object without a path may create
    // anything.
    auto before = std::distance(fs::directory_iterator(m_root.Path()), fs::directory_iterator());
    CLogFile none;
    EXPECT_EQ(none.WriteLog(LOG_LVL_ERROR, L"ERRO %s", L"x"), 0);
    CLogFile empty(L"", L"UNICODE", LOG_LVL_ALL);
    EXPECT_EQ(empty.WriteLog(LOG_LVL_ERROR, L"ERRO"), 0);
    // A null path and a null encoding both give a log that does nothing, and a null encoding
    // reports Unicode.
    CLogFile null(nullptr, nullptr, LOG_LVL_ALL);
    EXPECT_EQ(null.WriteLog(LOG_LVL_ERROR, L"ERRO"), 0);
    EXPECT_TRUE(null.IsUnicode());
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root.Path()), fs::directory_iterator()),
              before);
}

// Assignment copies the path and settings, so worker and first both append to one.log. Assigning a
// new temporary switches only worker, to two.log with mask ERROR, while first keeps writing to
// one.log ("d"). one.log is SJIS, so it is searched as narrow text.
TEST_F(LogFile, AssignmentReplacesTheLogAndCopiesShareTheFile) {
    std::wstring p1 = Wide(Path("one.log"));
    std::wstring p2 = Wide(Path("two.log"));
    CLogFile worker;  // as a worker holds one before its first take-over
    CLogFile first(p1.c_str(), L"SJIS", LOG_LVL_ALL);
    worker = first;
    EXPECT_EQ(worker.GetPath(), p1);
    ASSERT_EQ(worker.WriteLog(LOG_LVL_INFO, L"a"), 0);
    ASSERT_EQ(first.WriteLog(LOG_LVL_INFO, L"b"), 0);
    worker = CLogFile(p2.c_str(), L"UNICODE", LOG_LVL_ERROR);  // reload
    EXPECT_EQ(worker.GetLevel(), LOG_LVL_ERROR);
    ASSERT_EQ(worker.WriteLog(LOG_LVL_INFO, L"filtered"), 0);
    ASSERT_EQ(worker.WriteLog(LOG_LVL_ERROR, L"c"), 0);
    ASSERT_EQ(first.WriteLog(LOG_LVL_INFO, L"d"), 0);

    std::string one = ReadBytes(Path("one.log"));
    EXPECT_NE(one.find("\ta\r\n"), std::string::npos);
    EXPECT_NE(one.find("\tb\r\n"), std::string::npos);
    EXPECT_NE(one.find("\td\r\n"), std::string::npos);
    auto two = UnicodeLines(ReadBytes(Path("two.log")));
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(TextOf(two[0]), L"c");
}

// A text of 2^20 + 10 characters is refused with ERROR_INVALID_PARAMETER and writes nothing. A
// text of 100000 characters is written whole, so the file holds only that one line.
TEST_F(LogFile, FormatThatCannotBeFormattedIsAnErrorNotACrash) {
    std::wstring path = Wide(Path("f.log"));
    CLogFile log(path.c_str(), L"UNICODE", LOG_LVL_ALL);
    std::wstring huge((1u << 20) + 10, L'x');
    EXPECT_EQ(log.WriteLog(LOG_LVL_INFO, L"%s", huge.c_str()),
              static_cast<int>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(log.WriteLog(LOG_LVL_INFO, L"%s", std::wstring(100000, L'y').c_str()), 0);
    auto lines = UnicodeLines(ReadBytes(Path("f.log")));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(TextOf(lines[0]).size(), 100000u);
}
