#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Tells when one of the settings files changes on disk, for example through
// tavoren-settings while the board runs. A burst of writes (a database
// transaction, an INI file replaced by rename) gives one signal.
class TSettingsWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TSettingsWatcher(const QStringList& files, QObject* parent = nullptr, int settleMs = 1000);

signals:
    void changed();

private:
    void rewatch();

    QStringList fFiles;
    QFileSystemWatcher fWatcher;
    QTimer fSettle;
};
