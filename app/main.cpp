#include "SystemdWatchdog.h"
#include "TavorenMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TSystemdWatchdog watchdog;
    TTavorenSeams seams;
    seams.keepAlive = [&watchdog] { watchdog.ping(); };
    TTavorenDlg window(std::move(seams));
    window.show();
    // Ready once the window stands (the start-up fetch has run in its creation).
    watchdog.start();
    return app.exec();
}
