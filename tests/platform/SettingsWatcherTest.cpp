#include "platform/SettingsWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Signals seen within a while after a write (settle time 50 ms).
int signalsWithin(const int& count, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return count;
}

} // namespace

// A change by another program is one signal; what the board wrote itself, or
// a write that leaves the content as it was, is none.
TEST(SettingsWatcherTest, OnlyAChangeFromOutsideIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = QDir(dir.path()).filePath(QStringLiteral("Tavoren.ini"));
    write(ini, "[Einstellung]\nFtpIntervall=2\n");
    TSettingsWatcher watcher({ini, QDir(dir.path()).filePath(QStringLiteral("Viewer_Einstellungen.db"))},
                             nullptr, 50);
    int changes = 0;
    QObject::connect(&watcher, &TSettingsWatcher::changed, [&] { ++changes; });

    write(ini, "[Einstellung]\nFtpIntervall=2\n");
    EXPECT_EQ(signalsWithin(changes, 500), 0) << "same content";

    write(ini, "[Einstellung]\nFtpIntervall=5\n");
    watcher.takeCurrentState(); // the board's own save
    EXPECT_EQ(signalsWithin(changes, 500), 0) << "own write";

    write(ini, "[Einstellung]\nFtpIntervall=7\n");
    EXPECT_EQ(signalsWithin(changes, 500), 1) << "written by another program";

    QFile::remove(ini);
    EXPECT_EQ(signalsWithin(changes, 500), 2) << "removed";
}
