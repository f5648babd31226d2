#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class TListOfEintraege;

// Runs scripts/demo-lib/demo_day.py with the given arguments.
struct DemoGeneratorRun
{
    int exitCode = -1;
    QString output;
};
DemoGeneratorRun runDemoGenerator(const QStringList& arguments);

// The flight-log files of one day folder, sorted by name.
QStringList flightLogFiles(const QString& dayFolder);

// The two current lists of the board.
struct DemoBoardLists
{
    TListOfEintraege& piloten;
    TListOfEintraege& flugleiter;
};

struct DemoMergeResult
{
    int added = 0;
    int endsHandedOver = 0;
    // Entries of the file that carry an end with a time of day.
    int closingEntries = 0;
};

// Imports one file and merges it into the board's lists as a fetch does:
// known entries may hand their end over, new ones move into the lists.
DemoMergeResult mergeIntoBoard(const QString& path, DemoBoardLists board);
