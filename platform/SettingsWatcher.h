#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Tells when one of the settings files changes on disk, for example through
// tavoren-settings while the board runs. A burst of writes (a database
// transaction, an INI file replaced by rename) gives one signal, and only
// when the files' content differs from what was last known.
class TSettingsWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TSettingsWatcher(const QStringList& files, QObject* parent = nullptr, int settleMs = 1000);

    // The files as they are now count as known: the board's own writes.
    void takeCurrentState();

signals:
    void changed();

private:
    void rewatch();
    void settled();
    QList<QByteArray> currentState() const;

    QStringList fFiles;
    QList<QByteArray> fKnownState;
    QFileSystemWatcher fWatcher;
    QTimer fSettle;
};
