// The settings application's help pages: the page in the user's language exists where the
// program looks, beside it in the build tree and in the installed help folder; every link in a
// page leads to a page and an anchor that exist, and none leaves the pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include "HelpFile.h"
#include "TempRoot.h"

namespace {

const QString kProgram = QStringLiteral(SVSETTINGS_PROGRAM);

QString ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Sets LANG alone, as a user's login would; restores the Japanese locale the tests run under.
class LocaleGuard {
  public:
    explicit LocaleGuard(const char* lang) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            qunsetenv(name);
        qputenv("LANG", lang);
    }
    ~LocaleGuard() { qputenv("LANG", "ja_JP.UTF-8"); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;
};

const struct {
    const char* lang;
    const char* page;
} kLanguages[] = {{"C", "SVSettings.en.html"},
                  {"en_US.UTF-8", "SVSettings.en.html"},
                  {"de_DE.UTF-8", "SVSettings.en.html"},
                  {"ja_JP.UTF-8", "SVSettings.ja.html"}};

TEST(SettingsHelp, TheUsersLanguageIsFoundBesideTheProgram) {
    const QString folder = QFileInfo(kProgram).absolutePath();
    for (const auto& c : kLanguages) {
        const LocaleGuard locale(c.lang);
        const QString page = HelpFileFor(kProgram);
        EXPECT_EQ(page.toStdString(),
                  (folder + QLatin1Char('/') + QLatin1String(c.page)).toStdString())
            << c.lang;
        EXPECT_TRUE(QFileInfo(page).isFile()) << c.lang << ": " << page.toStdString();
    }
    const QString japanese = ReadAll(folder + QStringLiteral("/SVSettings.ja.html"));
    const QString english = ReadAll(folder + QStringLiteral("/SVSettings.en.html"));
    EXPECT_FALSE(japanese.isEmpty());
    EXPECT_FALSE(english.isEmpty());
    EXPECT_NE(japanese, english);
}

// An installed program has no page beside it: the one in the data folder is found.
TEST(SettingsHelp, AnInstalledProgramFindsThePageInTheDataFolder) {
    const TempRoot prefix;
    const QDir root(QString::fromStdString(prefix.Path()));
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
    const QString program = root.filePath(QStringLiteral("bin/SVSettings"));
    const QString help =
        QDir::cleanPath(root.filePath(QStringLiteral("bin/" SVSETTINGS_HELP_FROM_BIN)));
    ASSERT_TRUE(QDir().mkpath(help));
    const QString beside = QFileInfo(kProgram).absolutePath();
    for (const auto& c : kLanguages)
        QFile::copy(beside + QLatin1Char('/') + QLatin1String(c.page),
                    help + QLatin1Char('/') + QLatin1String(c.page));
    for (const auto& c : kLanguages) {
        const LocaleGuard locale(c.lang);
        EXPECT_EQ(HelpFileFor(program).toStdString(),
                  (help + QLatin1Char('/') + QLatin1String(c.page)).toStdString())
            << c.lang;
    }
    // Nothing anywhere: the expected place beside the program, so the browser names it.
    const LocaleGuard locale("C");
    const QString bare = root.filePath(QStringLiteral("empty/bin/SVSettings"));
    EXPECT_EQ(HelpFileFor(bare).toStdString(),
              root.filePath(QStringLiteral("empty/bin/SVSettings.en.html")).toStdString());
}

TEST(SettingsHelp, EveryLinkLeadsToAPageAndAnchorThatExist) {
    const QDir folder = QFileInfo(kProgram).absoluteDir();
    const QRegularExpression link(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""));
    const QRegularExpression anchor(QStringLiteral("\\sid\\s*=\\s*\"([^\"]*)\""));
    auto anchorsOf = [&](const QString& text) {
        QSet<QString> ids;
        for (const auto& m : anchor.globalMatch(text))
            ids.insert(m.captured(1));
        return ids;
    };
    for (const char* name : {"SVSettings.ja.html", "SVSettings.en.html"}) {
        const QString text = ReadAll(folder.filePath(QLatin1String(name)));
        ASSERT_FALSE(text.isEmpty()) << name;
        for (const auto& m : link.globalMatch(text)) {
            const QString target = m.captured(1);
            SCOPED_TRACE(std::string(name) + ": " + target.toStdString());
            EXPECT_FALSE(target.isEmpty());
            EXPECT_FALSE(target.contains(QLatin1Char(':'))) << "not a page of the help";
            const qsizetype hash = target.indexOf(QLatin1Char('#'));
            const QString file = hash < 0 ? target : target.left(hash);
            const QString id = hash < 0 ? QString() : target.mid(hash + 1);
            const QString linked = file.isEmpty() ? text : ReadAll(folder.filePath(file));
            ASSERT_FALSE(linked.isEmpty()) << "no such page";
            if (!id.isEmpty()) {
                EXPECT_TRUE(anchorsOf(linked).contains(id)) << "no such anchor";
            }
        }
    }
}

}  // namespace
