// The dialogs' input checks: each refusal shows its one message in an error box and refuses the
// value; accepted values show nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <functional>

#include "CDialogCheck.h"
#include "TempRoot.h"
#include "settings_test_support.h"

namespace {

// One row of a check table. It has a label for failure traces and a call on the shared
// CDialogCheck that returns whether the value was accepted. It also has the exact text expected in
// the single error box, or null when the value must pass without any box.
struct SCase {
    const char* what;
    std::function<bool(const CDialogCheck&)> check;
    const char* message;  // null: accepted, no box
};

// Runs every row against one CDialogCheck built once for the whole table. An accepted row must
// return true and show no box. A refused row must return false and show exactly one box with the
// expected text and the critical icon. ASSERT_EQ on the box count returns from RunTable, so a
// wrong count stops the rows after it.
void RunTable(const std::vector<SCase>& cases) {
    const CDialogCheck check;
    for (const SCase& c : cases) {
        // All rows run inside one test, so the row's label is attached to every failure raised in
        // this iteration.
        SCOPED_TRACE(c.what);
        bool accepted = false;
        // The lambda captures `accepted` by reference; AnswerBoxes hands back the boxes seen while
        // the call ran.
        const auto boxes = test::AnswerBoxes([&] { accepted = c.check(check); });
        if (c.message == nullptr) {
            EXPECT_TRUE(accepted);
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        EXPECT_FALSE(accepted);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes[0].Icon, QMessageBox::Critical);
    }
}

// Row builders. Each keeps only the char pointer and converts it as UTF-8 when the row runs, so
// the text must live as long as the table; string literals do.
auto Time(const char* text) {
    return [text](const CDialogCheck& c) { return c.CheckTime(QString::fromUtf8(text)); };
}
auto Required(const char* text) {
    return
        [text](const CDialogCheck& c) { return c.CheckRequired(QString::fromUtf8(text), L"時刻"); };
}
// The field name and the range 1..30 reappear in the expected messages: "0" gets the too-small
// text naming 1, and "45" the too-large text naming 30.
auto Number(const char* text) {
    return [text](const CDialogCheck& c) {
        return c.CheckNumber(QString::fromUtf8(text), L"許容する時間差", 1, 30);
    };
}
// Lists accept numbers from 1 to 31, the days of a month.
auto List(const char* text) {
    return [text](const CDialogCheck& c) {
        return c.CheckList(QString::fromUtf8(text), L"実行日", 1, 31);
    };
}

// The rows fix which message each malformed time gets. "7:5" and "" count as bad format, "0900" as
// a missing separator, and "10:300" as a minute over 59, not as trailing text. Required treats an
// ideographic space as blank, like ASCII spaces, and accepts a value with a leading space.
TEST(DialogChecks, TimesOfDay) {
    RunTable({
        {"letter first", Time("x9:00"), "時刻の書式が不正です。正しく入力して下さい。"},
        {"one minute digit", Time("7:5"), "時刻の書式が不正です。正しく入力して下さい。"},
        {"empty", Time(""), "時刻の書式が不正です。正しく入力して下さい。"},
        {"no colon", Time("0900"), "区切り文字\":\"が必要です。"},
        {"hour 24", Time("24:00"), "２４時以上は入力出来ません。正しく入力して下さい。"},
        {"minute read on", Time("10:300"), "６０分以上は入力出来ません。正しく入力して下さい。"},
        {"minute 60", Time("10:60"), "６０分以上は入力出来ません。正しく入力して下さい。"},
        {"trailing", Time("10:30x"), "末尾に不正な文字があります。正しく入力して下さい。"},
        {"short hour", Time("9:05"), nullptr},
        {"long hour", Time("23:59"), nullptr},
        {"blank", Required("  "), "時刻は必ず入力して下さい。"},
        {"ideographic blank", Required("\u3000"), "時刻は必ず入力して下さい。"},
        {"given", Required(" 9:00"), nullptr},
    });
}

// The 20-digit row expects the too-large message rather than the not-a-number one, so a value too
// long to parse must still be read as a number.
TEST(DialogChecks, WholeNumbers) {
    RunTable({
        {"letter", Number("1a"), "許容する時間差は1から30までの数値で入力して下さい。"},
        {"sign", Number("-1"), "許容する時間差は1から30までの数値で入力して下さい。"},
        {"below", Number("0"), "許容する時間差は数値が小さすぎます。1以上の数値で入力して下さい。"},
        {"above", Number("45"),
         "許容する時間差は数値が大きすぎます。30以下の数値で入力して下さい。"},
        {"endless digits", Number("99999999999999999999"),
         "許容する時間差は数値が大きすぎます。30以下の数値で入力して下さい。"},
        {"inside", Number("30"), nullptr},
    });
}

// "31-25" and "" are both accepted, so a backward range and an empty list pass. A bad pair of
// separators is quoted in its message, and "0,32" yields a single range message for the whole
// list.
TEST(DialogChecks, ListsOfNumbersAndRanges) {
    RunTable({
        {"letter", List("5a"), "実行日に指定外の文字[a]があります。"},
        {"double comma", List("5,,6"), "実行日の書式[,,]が間違っています。"},
        {"double hyphen", List("1--3"), "実行日の書式[--]が間違っています。"},
        {"comma hyphen", List("1,-3"), "実行日の書式[,-]が間違っています。"},
        {"hyphen comma", List("1-,3"), "実行日の書式[-,]が間違っています。"},
        {"leading comma", List(",5"), "実行日がカンマから始まっています。"},
        {"trailing comma", List("5,"), "実行日がカンマで終わっています。"},
        {"leading hyphen", List("-5"), "実行日がハイフンから始まっています。"},
        {"trailing hyphen", List("5-"), "実行日がハイフンで終わっています。"},
        {"out of range", List("0,32"), "実行日に範囲外の数値が含まれています。"},
        {"last out of range", List("5,32"), "実行日に範囲外の数値が含まれています。"},
        {"two hyphens", List("1-3-5"), "実行日にハイフンが連続している箇所が含まれています。"},
        {"backward range", List("31-25"), nullptr},
        {"empty", List(""), nullptr},
        {"mixed", List("5,10,25-31"), nullptr},
    });
}

// Creates a real directory and file under a temporary root, so the existence checks meet actual
// paths.
TEST(DialogChecks, Paths) {
    TempRoot root;
    const std::string base = root.File("data");
    std::filesystem::create_directories(base);
    { QFile(QString::fromStdString(base + "/file.txt")).open(QIODevice::WriteOnly); }
    const QString dir = QString::fromStdString(base);
    const QString file = dir + "/file.txt";
    const QString missing = dir + "/missing";
    auto directory = [](QString path) {
        return [path](const CDialogCheck& c) {
            return c.CheckDirectory(path, L"ディレクトリ１", false);
        };
    };
    auto fileCheck = [](QString path, bool mustExist) {
        return [path, mustExist](const CDialogCheck& c) {
            return c.CheckFile(path, L"ログファイル", mustExist);
        };
    };
    // These texts embed run-time paths. The rows keep only c_str() pointers, so the std::string
    // objects must stay alive until RunTable returns.
    const std::string bad =
        "ディレクトリ１はパス名が正しくありません。絶対パスか、ＵＮＣパスで入力して下さい。";
    const std::string missingText = "ディレクトリ[" + missing.toStdString() + "]は存在しません。";
    const std::string isDirectory = "[" + dir.toStdString() + "]はディレクトリです。";
    const std::string notDirectory = "[" + file.toStdString() + "]はディレクトリではありません。";
    const std::string noFile = "ファイル[" + missing.toStdString() + "]が存在しません。";
    RunTable({
        {"relative directory", directory("relative/dir"), bad.c_str()},
        {"missing directory", directory(missing), missingText.c_str()},
        {"file as directory", directory(file), notDirectory.c_str()},
        {"date macro, not tested", directory(missing + "/%YYYY%"), nullptr},
        {"existing directory", directory(dir), nullptr},
        {"relative file", fileCheck("logs/a.log", false),
         "ログファイルはパス名が正しくありません。絶対パスか、ＵＮＣパスで入力して下さい。"},
        {"directory as file", fileCheck(dir, false), isDirectory.c_str()},
        {"missing file required", fileCheck(missing, true), noFile.c_str()},
        {"missing file allowed", fileCheck(missing, false), nullptr},
        {"existing file", fileCheck(file, true), nullptr},
    });
    // The %YYYY% row is accepted without its parent existing; this confirms the check created
    // nothing along that path.
    EXPECT_FALSE(QDir(missing + "/%YYYY%").exists());
}

// With the create flag set, a missing directory raises a warning question. No refuses the value
// and leaves the disk untouched. Yes accepts it and creates the whole chain a/b/c.
TEST(DialogChecks, MissingDirectoryIsMadeOnlyAfterYes) {
    TempRoot root;
    const QString path = QString::fromStdString(root.File("a/b/c"));
    const CDialogCheck check;
    const std::string question =
        "ディレクトリ[" + path.toStdString() + "]は存在しません。作成しますか？";

    bool accepted = true;
    auto boxes = test::AnswerBoxes(
        [&] { accepted = check.CheckDirectory(path, L"ディレクトリ２", true); }, QMessageBox::No);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(boxes.size(), 1u);  // the question only, nothing after the no
    EXPECT_EQ(boxes[0].Text, QString::fromStdString(question));
    EXPECT_EQ(boxes[0].Icon, QMessageBox::Warning);
    EXPECT_FALSE(QDir(path).exists());

    boxes = test::AnswerBoxes(
        [&] { accepted = check.CheckDirectory(path, L"ディレクトリ２", true); }, QMessageBox::Yes);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(QDir(path).exists());
}

// The path runs through a regular file, so creation fails after the Yes. A second box follows the
// question and the value is refused.
TEST(DialogChecks, DirectoryThatCannotBeMadeIsReported) {
    TempRoot root;
    { QFile(QString::fromStdString(root.File("blocker"))).open(QIODevice::WriteOnly); }
    const QString path = QString::fromStdString(root.File("blocker/sub"));
    bool accepted = true;
    const auto boxes = test::AnswerBoxes(
        [&] { accepted = CDialogCheck().CheckDirectory(path, L"ディレクトリ２", true); },
        QMessageBox::Yes);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Text, "ディレクトリ[" + path + "]が作成出来ません。");
}

}  // namespace
