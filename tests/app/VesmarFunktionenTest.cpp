/*
 * Tests three application helpers: the version text, the work folder, and opening a web address.
 * The address test passes its own opener and message presenter, so it records the opened address
 * and any error text without a desktop browser.
 */
#include "AppTestSupport.h"
#include "app/Vesmar_Funktionen.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(VesmarFunktionen, AppVersionEndsWithTheBlankOfEmptyComments)
{
    // The expected text ends in a space after the project version.
    EXPECT_EQ(GetAppVersion(), QStringLiteral("Version: " TAVOREN_PROJECT_VERSION " "));
}

TEST_F(BoardTest, WorkPathIsTmpUnderTheCurrentDirectoryAndIsCreated)
{
    const QString expected = QDir(workDir.path()).filePath(QStringLiteral("tmp"));
    // The folder must not exist beforehand, so the test proves that GetWorkPath creates it.
    ASSERT_FALSE(QFileInfo::exists(expected));
    const QString created = GetWorkPath();
    ASSERT_TRUE(QFileInfo(expected).isDir());
    // Only the owner may enter it, whatever the umask allows.
    EXPECT_EQ(QFileInfo(expected).permissions() &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Canonical paths are compared so relative forms or symbolic links of the same folder still
    // match.
    EXPECT_EQ(QFileInfo(created).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    // An existing folder is reused.
    EXPECT_EQ(QFileInfo(GetWorkPath()).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
}

TEST(VesmarFunktionen, OpenUrlEscapesQuotesAndReportsOnlyRaisedErrors)
{
    QList<QUrl> opened;
    QStringList shown;
    const TMessagePresenter record = [&](const QString& text) {
        shown.append(text);
    };
    const TUrlOpener opener = [&](const QUrl& url) {
        opened.append(url);
        return false; // the desktop's own answer does not count
    };
    // The double quote in the address is expected to reach the opener percent-encoded as %22.
    EXPECT_TRUE(OpenURL(QStringLiteral("https://example.org/a\"b"), true, opener, record));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toString(QUrl::FullyEncoded), QStringLiteral("https://example.org/a%22b"));
    EXPECT_TRUE(shown.isEmpty());

    const TUrlOpener failing = [](const QUrl&) -> bool {
        throw std::runtime_error("kein Browser");
    };
    // When the opener throws and the second argument is false, the result is false and nothing is
    // shown; when it is true, the presenter receives "Error: " followed by the exception text.
    EXPECT_FALSE(OpenURL(QStringLiteral("https://example.org"), false, failing, record));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(OpenURL(QStringLiteral("https://example.org"), true, failing, record));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Error: kein Browser")});
}
