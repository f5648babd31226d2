#include "TavorenMain.h"
#include "platform/FontWarmup.h"
#include "platform/QtGerman.h"
#include "platform/SystemdWatchdog.h"
#include "retrieval/FetchScheduler.h"
#include "settings/CoreDumps.h"

#include <QApplication>

int main(int argc, char** argv)
{
    keepSecretsOutOfCoreDumps();
    TFontWarmup fontWarmup;
    QApplication app(argc, argv);
    installQtGerman(app);
    TSystemdWatchdog watchdog;
    TTavorenDlg window;
    // A supervisor shows the board's health after every fetch (STATUS=), and
    // stops believing it is alive while a fetch hangs.
    QObject::connect(&window.scheduler(), &TFetchScheduler::supervisorStatus, &watchdog,
                     &TSystemdWatchdog::status);
    watchdog.setHealthCheck([&window] { return window.scheduler().isHealthy(); });
    window.show();
    // Ready once the window stands; the first fetch follows from the event loop.
    watchdog.start();
    return app.exec();
}
