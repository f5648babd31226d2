#pragma once

#include "FlightLogXml.h"
#include "ListTexts.h"
#include "QtPrinters.h"
#include "TestServer.h"
#include "app/KioskController.h"
#include "app/SettingsController.h"
#include "app/TavorenMain.h"
#include "board/BoardMenu.h"
#include "board/BoardPage.h"
#include "board/BoardRows.h"
#include "board/BoardSplitter.h"
#include "board/ClickableFrame.h"
#include "board/DimmingShade.h"
#include "board/InfoPage.h"
#include "board/ScrollingList.h"
#include "board/SetupHint.h"
#include "board/SleepScreen.h"
#include "retrieval/FetchScheduler.h"
#include "settings/FtpDataRec.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Every test runs in its own working folder with a clock it controls and a
// message box that only records.
class BoardTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TTavorenSeams seams();
    void provision(const TFtpDataRec& settings);
    // Connected to statuses as the program connects it to systemd.
    std::unique_ptr<TTavorenDlg> newWindow();
    TTavorenDlg& createWindow();
    // Shown and laid out, so that heights and scroll ranges are real.
    void showWindow();
    // Until the first fetch has started and every fetch has ended.
    void waitForFetch();
    // One fetch at once, to its end.
    void fetch();
    static void settle();

    QDateTime clock{QDate(2025, 5, 17), QTime(15, 0)};
    QStringList messages;
    // Runs while a message box would be open.
    std::function<void()> whileMessageShows;
    QStringList statuses; // what a supervisor was told after each fetch
    QList<QUrl> openedUrls;
    QTemporaryDir workDir;
    std::unique_ptr<TTavorenDlg> window;

private:
    QString fPreviousDir;
};

// A real SFTP server whose root holds the day directories.
class ServerBoardTest : public BoardTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The server keeps its host key (SFTP) or certificate (FTPS) across
    // restarts, as a real one does; forgetServerKey makes the next start show
    // a new one.
    void startSftp(quint16 port = 0);
    void startFtps(quint16 port = 0);
    void forgetServerKey();
    // The key the running server shows, as the server computes it.
    QString shownServerKey() const;
    // Every request the server has logged since its start that could carry the password.
    QByteArray loginAttempts() const;
    TFtpDataRec serverSettings() const;
    QString today() const { return clock.date().toString(QStringLiteral("dd.MM.yyyy")); }
    void writeLog(const QString& fileName, const std::vector<LogEntry>& entries, const QString& day = {});
    void writeRaw(const QString& fileName, const QByteArray& content, const QString& day = {});
    QString localPath(const QString& fileName) const;

    QTemporaryDir serverRoot;
    QTemporaryDir serverFiles;
    std::unique_ptr<TestServer> server;
    bool useFtps = false;
};

// The window's part of that name and type; a test that asks for one that is
// not there fails with the name.
template <typename T> T* named(const QObject& root, const char* name)
{
    T* child = root.findChild<T*>(QLatin1String(name));
    if (!child)
        throw std::runtime_error(std::string("kein ") + name);
    return child;
}
// The menu's entry with that text; the menu must have been opened once.
QListWidgetItem* menuItem(const TTavorenDlg& window, const char* text);
bool anyTimerActive(const TTavorenDlg& window);
class TViewerEinstellungenDlg;
// The settings dialog the board has open, or nullptr.
TViewerEinstellungenDlg* openSettingsDialog();
