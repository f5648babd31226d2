#include "BoardImages.h"
#include "BoardListView.h"
#include "retrieval/RetrievalCore.h"
#include "TavorenLog.h"
#include "TavorenMain.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Kiosk: the first retry after a failed fetch; each further failure doubles
// the wait, up to the fetch interval.
constexpr qint64 kFirstRetryMs = 30 * 1000;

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

QString hourMinute(const QDateTime& when)
{
    const QChar separator = TRegionalFormat::current().timeSeparator;
    return twoDigits(when.time().hour()) + separator + twoDigits(when.time().minute());
}

// The collected messages on one line, for the status line and the journal.
QString oneLine(const QStringList& messages)
{
    QStringList lines;
    for (const QString& message : messages) {
        for (const QString& line : message.split(u'\n')) {
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        }
    }
    return lines.join(QStringLiteral(" / "));
}

} // namespace

TListOfEintraege& TTavorenDlg::aktuelleEintraege() const
{
    return fCore->aktuelleEintraege();
}

TListOfEintraege& TTavorenDlg::aktuelleFlugleiter() const
{
    return fCore->aktuelleFlugleiter();
}

const QStringList& TTavorenDlg::oldFileList() const
{
    return fCore->oldFileList();
}

bool TTavorenDlg::hasFtpManager() const
{
    return fCore->hasManager();
}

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
    if (fFetching)
        return;
    DownloadTimer->stop();
    CountDown->stop();
    if (fCore->isNewDay())
        ResetForNewDay();
    if (FtpData.Kiosk) {
        // The lists keep moving while the server part runs elsewhere.
        startBackgroundDownload();
        return;
    }
    DownloadFiles();
}

void TTavorenDlg::DownloadFiles()
{
    fFetching = true;
    const TFetchResult result = fCore->DoDownload(false, [this] { keepAlive(); });
    fFetching = false;
    applyFetchResult(result, true);
}

void TTavorenDlg::startBackgroundDownload()
{
    fFetching = true;
    const TDownloadJob job = fCore->prepareDownload();
    auto outcome = std::make_shared<TDownloadOutcome>();
    fFetchThread = QThread::create([job, outcome] { *outcome = TRetrievalCore::DownloadFiles(job); });
    connect(fFetchThread, &QThread::finished, this, [this, outcome] {
        fFetchThread->deleteLater();
        fFetchThread = nullptr;
        fFetching = false;
        // Stopped or paused for the settings while the server part ran: the
        // board takes the files, but the timers stay as they were set since.
        const bool armTimers = !imageStart->isEnabled() && !fSettingsDialogOpen;
        guarded([&] { applyFetchResult(fCore->finishDownload(std::move(*outcome), true), armTimers); });
        if (fReloadPending && !fSettingsDialogOpen)
            guarded([this] { ReloadSettings(); });
    });
    fFetchThread->start();
}

void TTavorenDlg::applyFetchResult(const TFetchResult& result, bool armTimers)
{
    if (!result.learnedServerSchluessel.isEmpty())
        storeServerSchluessel(result.learnedServerSchluessel);
    if (result.entriesAdded()) {
        FillListViews();
    } else {
        for (const int index : result.pilotEndeChanged)
            UpdateEnde(index, lvEintraege);
        for (const int index : result.directorEndeChanged)
            UpdateEnde(index, lvFlugleiter);
    }
    finishDownload(result, armTimers);
    if (result.importError)
        std::rethrow_exception(result.importError);
}

void TTavorenDlg::finishDownload(const TFetchResult& result, bool armTimers)
{
    reportFetch(result);
    lbKeinVerz->setVisible(result.noDirectory());
    if (!result.failed()) {
        clearFailure();
        if (armTimers)
            StartTimers();
    } else if (FtpData.Kiosk) {
        // An unattended board keeps its rows and heals itself once the server is back.
        showFailure(result);
        if (armTimers) {
            StartTimers();
            startDownloadTimer(std::min(fRetryDelayMs, fetchIntervalMs()));
        }
    } else {
        QString text;
        for (const QString& line : result.messages)
            text += line + u'\n';
        showMessage(text.trimmed());
        imageStopClick();
    }
    showStand();
}

void TTavorenDlg::showFailure(const TFetchResult& result)
{
    if (!fFailingSince.isValid()) {
        fFailingSince = now();
        fRetryDelayMs = kFirstRetryMs;
    } else {
        fRetryDelayMs = std::min(fRetryDelayMs * 2, std::max(fetchIntervalMs(), kFirstRetryMs));
    }
    const QString reason = oneLine(result.messages);
    const QString since = QStringLiteral("Abruf fehlgeschlagen seit %1").arg(hourMinute(fFailingSince));
    // The next try comes before the reason: a long reason is cut at the end.
    QString text = since;
    const qint64 retry = std::min(fRetryDelayMs, fetchIntervalMs());
    if (retry > 0)
        text += QStringLiteral(" – nächster Versuch %1").arg(hourMinute(now().addMSecs(retry)));
    text += QStringLiteral(": ") + reason;
    lbStatus->setText(text);
    lbStatus->setToolTip(text);
    lbStatus->setVisible(FtpData.Kiosk);
    if (fSeams.reportStatus)
        fSeams.reportStatus(since + QStringLiteral(": ") + reason);
}

void TTavorenDlg::clearFailure()
{
    fFailingSince = QDateTime();
    fRetryDelayMs = 0;
    lbStatus->clear();
    lbStatus->hide();
    if (fSeams.reportStatus && fCore->lastSuccess().isValid())
        fSeams.reportStatus(QStringLiteral("Stand %1, %2 Einträge")
                                .arg(hourMinute(fCore->lastSuccess()))
                                .arg(aktuelleEintraege().Count() + aktuelleFlugleiter().Count()));
}

void TTavorenDlg::showStand()
{
    const QDateTime& success = fCore->lastSuccess();
    lbStand->setText(QStringLiteral("Stand ") +
                     (success.isValid()
                          ? hourMinute(success)
                          : QStringLiteral("--%1--").arg(TRegionalFormat::current().timeSeparator)));
    lbStand->setVisible(FtpData.Kiosk);
}

void TTavorenDlg::reportFetch(const TFetchResult& result) const
{
    QString line = QStringLiteral("Abruf %1: %2 Dateien, %3 neue Einträge, %4 Landezeiten übernommen")
                       .arg(now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                       .arg(result.filesImported)
                       .arg(result.pilotsAdded + result.directorsAdded)
                       .arg(result.pilotEndeChanged.size() + result.directorEndeChanged.size());
    if (!result.messages.isEmpty())
        line += QStringLiteral("; Meldungen: ") + oneLine(result.messages);
    if (result.serverKeyRejected)
        qCWarning(lcAbruf).noquote() << line;
    else
        qCInfo(lcAbruf).noquote() << line;
}

qint64 TTavorenDlg::fetchIntervalMs() const
{
    // A day or more would outlast the midnight reset and could not be shown as
    // hh:mm:ss; such a hand-edited value counts like one beyond 32 bits: the default.
    constexpr std::int32_t kMinutesPerDay = 24 * 60;
    const std::int32_t minutes =
        FtpData.FtpIntervall < kMinutesPerDay ? FtpData.FtpIntervall : TFtpDataRec{}.FtpIntervall;
    return qint64{minutes} * 60 * 1000;
}

void TTavorenDlg::startDownloadTimer(qint64 milliseconds)
{
    // Zero or less means no automatic fetch: a 0 ms timer would fetch without pause.
    if (milliseconds <= 0) {
        DownloadTimer->stop();
        return;
    }
    DownloadTimer->start(static_cast<int>(std::min<qint64>(milliseconds, std::numeric_limits<int>::max())));
}

void TTavorenDlg::CountDownTimer()
{
    const QDateTime current = now();
    QString remaining;
    if (!fCore->isNewDay()) {
        if (DownloadTimer->isActive() || fetchIntervalMs() > 0) {
            const QDateTime next = fCore->lastRead().addMSecs(DownloadTimer->interval());
            remaining = formatDuration(current.msecsTo(next));
        }
    } else {
        ResetForNewDay();
    }
    lbInfo->setText(QStringLiteral("Countdown: ") + remaining);
}

void TTavorenDlg::ResetForNewDay()
{
    Scrolltimer->stop();
    ScrolltimerFlugleiter->stop();
    fCore->ResetForNewDay();
    FillListViews();
}

void TTavorenDlg::StartTimers()
{
    if (!FtpData.HatFtpDaten())
        return;
    startDownloadTimer(fetchIntervalMs());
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
