/*
 * Runs the packaged launcher script in a temporary install tree whose board program is a shell
 * script that writes its working folder, its process id and its arguments into a file. SetUp
 * builds that tree, and launch() runs the launcher with HOME pointed into the tree and returns the
 * written lines. The tests then check the folder the board started in and that folder's
 * permissions.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The installed layout around the launcher: prefix/libexec/tavoren/tavoren-start
// and a stand-in for prefix/bin/tavoren that records where and how it ran.
class TLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        const QDir root(fRoot.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("usr/libexec/tavoren")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("usr/bin")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("home")));
        fLauncher = root.filePath(QStringLiteral("usr/libexec/tavoren/tavoren-start"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVOREN_SOURCE_ROOT "/packaging/tavoren-start"), fLauncher));
        fRecord = root.filePath(QStringLiteral("record"));
        const QString board = root.filePath(QStringLiteral("usr/bin/tavoren"));
        QFile script(board);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$$\" \"$*\" > '%1'\n")
                         .arg(fRecord)
                         .toUtf8());
        script.close();
        for (const QString& program : {board, fLauncher})
            ASSERT_TRUE(
                QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QString home() const { return QDir(fRoot.path()).filePath(QStringLiteral("home")); }

    // Runs the launcher; returns the recorded lines: folder, process id, arguments.
    QStringList launch(const QStringList& arguments, qint64* launcherPid = nullptr)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME inside the temporary tree keeps the launcher away from the real home folder; the
        // working folder is the tree's root, so the recorded folder only matches if the launcher
        // changed directory.
        environment.insert(QStringLiteral("HOME"), home());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(fRoot.path());
        process.start(fLauncher, arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        if (launcherPid)
            *launcherPid = process.processId();
        EXPECT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QFile record(fRecord);
        if (!record.open(QIODevice::ReadOnly))
            return {};
        // The file ends with a line break, so the list ends with an empty entry; the tests only
        // look at the first three.
        return QString::fromUtf8(record.readAll()).split(u'\n');
    }

    QTemporaryDir fRoot;
    QString fLauncher;
    QString fRecord;
};

unsigned modeOf(const QString& path)
{
    struct stat status
    {
    };
    // A path that cannot be stat'ed gives 01000, which no mode masked with 0777 can equal, so a
    // missing folder fails the comparison.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 01000;
}

TEST_F(TLauncherTest, CreatesTheWorkingFolderForItsOwnerAndStartsTheBoardThere)
{
    // With the umask at 0, a folder made with default permissions would come out 0777, so getting
    // 0700 shows that the launcher sets the mode itself.
    const mode_t previous = ::umask(0);
    qint64 pid = 0;
    const QStringList record = launch({QStringLiteral("--ein Argument")}, &pid);
    ::umask(previous);

    const QString folder = QDir(home()).filePath(QStringLiteral("tavoren"));
    ASSERT_GE(record.size(), 3);
    EXPECT_EQ(record.at(0), folder);
    // The board takes over the launcher's process: the service's notify access depends on it.
    EXPECT_EQ(record.at(1), QString::number(pid));
    EXPECT_EQ(record.at(2), QStringLiteral("--ein Argument"));
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(TLauncherTest, LeavesAnExistingFolderAsItIs)
{
    const QString folder = QDir(home()).filePath(QStringLiteral("tavoren"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup));
    const QStringList record = launch({});
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(record.at(0), folder);
    // Still 0750: the launcher does not change the mode of a folder it finds already there.
    EXPECT_EQ(modeOf(folder), 0750u);
}

} // namespace
