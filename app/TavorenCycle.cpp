#include "BoardImages.h"
#include "BoardListView.h"
#include "FtpLib.h"
#include "LocalFileName.h"
#include "OrnakImportLib.h"
#include "RegionalFormat.h"
#include "TavorenError.h"
#include "TavorenMain.h"
#include "TextTrim.h"
#include "Vesmar_Funktionen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kKeinVerzeichnis = QStringLiteral("kein Verzeichnis vorhanden!");

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString formatDuration(qint64 milliseconds)
{
    const qint64 seconds = std::abs(milliseconds) / 1000;
    const QChar separator = TRegionalFormat::current().timeSeparator;
    return twoDigits(seconds / 3600) + separator + twoDigits(seconds / 60 % 60) + separator +
           twoDigits(seconds % 60);
}

} // namespace

void TTavorenDlg::setRunning(bool running)
{
    imageStart->setEnabled(!running);
    imageStart->setIcon(BoardImages::iconWithOpacity(BoardImages::playSymbol(), running ? 0.6 : 1.0));
}

void TTavorenDlg::btStartClick()
{
    if (!FtpData.HatFtpDaten()) {
        showMessage(QStringLiteral("Geben Sie zuerst die vollständigen FTP Daten ein!"));
        return;
    }
    setRunning(true);
    // Let the dimmed image appear before the network work blocks the window.
    QCoreApplication::processEvents();
    DoDownload();
}

void TTavorenDlg::imageStopClick()
{
    StopTimers();
    setRunning(false);
}

void TTavorenDlg::DoDownloadTimer()
{
    DoDownload();
}

void TTavorenDlg::DoDownload()
{
    DownloadTimer->stop();
    CountDown->stop();
    try {
        fFtpErrorList->clear();
        if (now().date() != fLastRead.date())
            ResetForNewDay();
        DownloadFiles();
        if (!newFileList->isEmpty())
            importNewFiles();
    } catch (...) {
        finishDownload();
        throw;
    }
    finishDownload();
}

void TTavorenDlg::importNewFiles()
{
    const int eintraegeBefore = aktuelleEintraege->Count();
    const int flugleiterBefore = aktuelleFlugleiter->Count();
    // Entries taken over before a broken file must reach the board as well; a
    // later fetch would not rebuild it when it brings nothing new.
    auto showNewEntries = [&] {
        if (aktuelleEintraege->Count() == eintraegeBefore && aktuelleFlugleiter->Count() == flugleiterBefore)
            return;
        aktuelleEintraege->DoSort();
        aktuelleFlugleiter->DoSort();
        FillListViews();
    };
    try {
        for (const QString& path : std::as_const(*newFileList))
            importFile(path);
    } catch (...) {
        showNewEntries();
        throw;
    }
    showNewEntries();
}

void TTavorenDlg::importFile(const QString& path)
{
    keepAlive();
    oldFileList->append(path);
    std::unique_ptr<TListOfEintraege> imported = fImporter->DoXMLImport(path);
    for (int i = imported->Count() - 1; i >= 0; --i) {
        const TOrnakEintrag& entry = imported->Items(i);
        TListOfEintraege& target = entry.istFlugleiter ? *aktuelleFlugleiter : *aktuelleEintraege;
        TBoardListView* listView = entry.istFlugleiter ? lvFlugleiter : lvEintraege;
        std::int32_t endeChanged = -1;
        if (target.isInList(entry, endeChanged)) {
            if (endeChanged >= 0)
                UpdateEnde(endeChanged, listView);
        } else {
            target.Add(imported->Extract(i));
        }
    }
    imported.reset();
    if (!QFile::remove(path))
        throw TTavorenError(QStringLiteral("Die Datei \"%1\" konnte nicht gelöscht werden.")
                                .arg(path)
                                .toUtf8()
                                .toStdString());
}

void TTavorenDlg::finishDownload()
{
    fLastRead = now();
    QString text;
    for (const QString& line : std::as_const(*fFtpErrorList))
        text += line + u'\n';
    const bool noDir = text.contains(kKeinVerzeichnis);
    lbKeinVerz->setVisible(noDir);
    if (fFtpErrorList->isEmpty() || noDir) {
        DownloadTimer->start();
        CountDown->start();
        setScrollTimer(Scrolltimer, lvEintraege);
        setScrollTimer(ScrolltimerFlugleiter, lvFlugleiter);
    } else {
        showMessage(text.trimmed());
        imageStopClick();
    }
}

void TTavorenDlg::DownloadFiles()
{
    if (!ftp) {
        ftp = std::make_unique<TFtpManager>(FtpData.UseFTPS, FtpData.FtpUrl, FtpData.FtpBenutzername,
                                            FtpData.FtpPasswort, FtpData.FtpPort, FtpData.FtpVerzeichnis,
                                            [this](const QString& message) { showMessage(message); });
        ftp->setSilentMode(true);
    }
    newFileList->clear();
    try {
        if (ftp->Connect(true)) {
            const QString today = now().date().toString(QStringLiteral("dd.MM.yyyy"));
            bool found = false;
            for (const auto& dir : ftp->DirList()) {
                if (dir->Dirname == today) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                fFtpErrorList->append(kKeinVerzeichnis);
            } else {
                ftp->OpenDir(today);
                if (ftp->LastError().isEmpty()) {
                    for (const auto& file : ftp->FileList()) {
                        if (!IsPlainServerFileName(file->Filename))
                            continue;
                        const QString local = QDir(GetWorkPath()).filePath(file->Filename);
                        if (oldFileList->contains(local))
                            continue;
                        keepAlive();
                        // A file whose download failed is not counted as read, so the next
                        // fetch tries it again instead of losing its flights for the day.
                        if (ftp->DownloadFile(file->Filename, local, false))
                            newFileList->append(local);
                    }
                }
            }
        }
        ftp->Disconnect();
        const QString lastError = TrimBlanksAndControls(ftp->LastError());
        if (!lastError.isEmpty())
            fFtpErrorList->append(lastError);
    } catch (const std::exception& e) {
        fFtpErrorList->append(QStringLiteral("Fehler beim FTP-Abruf: ") + QString::fromUtf8(e.what()));
    }
}

void TTavorenDlg::CountDownTimer()
{
    const QDateTime current = now();
    QString remaining;
    if (current.date() == fLastRead.date()) {
        const QDateTime next = fLastRead.addMSecs(DownloadTimer->interval());
        remaining = formatDuration(current.msecsTo(next));
    } else {
        ResetForNewDay();
    }
    lbInfo->setText(QStringLiteral("Countdown: ") + remaining);
}

void TTavorenDlg::ResetForNewDay()
{
    Scrolltimer->stop();
    ScrolltimerFlugleiter->stop();
    aktuelleEintraege->Clear();
    aktuelleFlugleiter->Clear();
    oldFileList->clear();
    FillListViews();
}

void TTavorenDlg::StartTimers()
{
    if (!FtpData.HatFtpDaten())
        return;
    DownloadTimer->start();
    CountDown->start();
    setScrollTimer(Scrolltimer, lvEintraege);
    setScrollTimer(ScrolltimerFlugleiter, lvFlugleiter);
}

void TTavorenDlg::StopTimers()
{
    DownloadTimer->stop();
    Scrolltimer->stop();
    ScrolltimerFlugleiter->stop();
    CountDown->stop();
}
