#pragma once

#include <QLabel>

// What the board lacks before it can fetch anything.
enum class TSetupNeed
{
    Nothing,
    // Server, user or password missing.
    ConnectionData,
    // The settings database exists but cannot be opened.
    ReadableDatabase,
};

// The German hint for need; a null string for Nothing. databasePath names
// the settings database in the board's working folder.
QString setupHintText(TSetupNeed need, const QString& databasePath);

// A hint laid over the pilot list, where the rows would be, while the board
// cannot fetch: without it an unconfigured board is just an empty screen.
class TSetupHint : public QLabel
{
public:
    // Covers covered completely and follows its size; hidden at first.
    explicit TSetupHint(QWidget* covered);

    void showNeed(TSetupNeed need, const QString& databasePath);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
