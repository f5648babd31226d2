#include "SettingsWatcher.h"

#include <QFileInfo>

TSettingsWatcher::TSettingsWatcher(const QStringList& files, QObject* parent, int settleMs)
    : QObject(parent), fFiles(files)
{
    fSettle.setSingleShot(true);
    fSettle.setInterval(settleMs);
    connect(&fSettle, &QTimer::timeout, this, &TSettingsWatcher::changed);
    const auto touched = [this] {
        // A file written by rename is a new file: watch it again.
        rewatch();
        fSettle.start();
    };
    connect(&fWatcher, &QFileSystemWatcher::fileChanged, this, touched);
    connect(&fWatcher, &QFileSystemWatcher::directoryChanged, this, touched);
    rewatch();
}

void TSettingsWatcher::rewatch()
{
    QStringList paths;
    for (const QString& file : std::as_const(fFiles)) {
        const QFileInfo info(file);
        // The folder reports files that are created, removed or renamed into place.
        paths << info.absolutePath();
        if (info.exists())
            paths << info.absoluteFilePath();
    }
    paths.removeDuplicates();
    for (const QString& path : paths) {
        if (!fWatcher.files().contains(path) && !fWatcher.directories().contains(path))
            fWatcher.addPath(path);
    }
}
