#include "FontWarmup.h"
#include "QtGerman.h"
#include "SystemdWatchdog.h"
#include "TavorenMain.h"
#include "retrieval/FetchScheduler.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TFontWarmup fontWarmup;
    QApplication app(argc, argv);
    installQtGerman(app);
    TSystemdWatchdog watchdog;
    TTavorenSeams seams;
    seams.reportStatus = [&watchdog](const QString& status) {
        watchdog.status(status);
    };
    TTavorenDlg window(std::move(seams));
    watchdog.setHealthCheck([&window] { return window.scheduler().isHealthy(); });
    window.show();
    // Ready once the window stands; the first fetch follows from the event loop.
    watchdog.start();
    return app.exec();
}
