#include "SettingsWatcher.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

TSettingsWatcher::TSettingsWatcher(const QStringList& files, QObject* parent, int settleMs)
    : QObject(parent), fFiles(files)
{
    fSettle.setSingleShot(true);
    fSettle.setInterval(settleMs);
    connect(&fSettle, &QTimer::timeout, this, &TSettingsWatcher::settled);
    fKnownState = currentState();
    const auto touched = [this] {
        // A file written by rename is a new file: watch it again.
        rewatch();
        fSettle.start();
    };
    connect(&fWatcher, &QFileSystemWatcher::fileChanged, this, touched);
    connect(&fWatcher, &QFileSystemWatcher::directoryChanged, this, touched);
    rewatch();
}

void TSettingsWatcher::takeCurrentState()
{
    fKnownState = currentState();
}

void TSettingsWatcher::settled()
{
    QList<QByteArray> state = currentState();
    if (state == fKnownState)
        return;
    fKnownState = std::move(state);
    emit changed();
}

QList<QByteArray> TSettingsWatcher::currentState() const
{
    // The settings files are a few kilobytes: their hashes tell a real change
    // from a touch or from the board's own write.
    QList<QByteArray> state;
    for (const QString& path : fFiles) {
        QFile file(path);
        state << (file.open(QIODevice::ReadOnly)
                      ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                      : QByteArray());
    }
    return state;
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
