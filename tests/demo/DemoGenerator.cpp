/*
 * Test helpers that run the demo-day Python generator as a child process, list the XML flight logs
 * it writes into a day folder, and merge one imported log into a board's pilot and flight-director
 * lists. A test first calls runDemoGenerator, then reads the resulting files with flightLogFiles
 * or fetches them itself, and passes each one to mergeIntoBoard with references to the same two
 * lists.
 */
#include "DemoGenerator.h"

#include "logdata/OrnakImportLib.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

DemoGeneratorRun runDemoGenerator(const QStringList& arguments)
{
    QProcess process;
    // Merged channels put stderr into the same buffer, so a failed run's output also carries the
    // script's error text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(TAVOREN_SOURCE_ROOT "/scripts/demo-lib/demo_day.py")} +
                      arguments);
    DemoGeneratorRun run;
    // After 60 s the process is killed and given up to 5 s to end; exitCode then keeps its default
    // of -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        run.output = QStringLiteral("generator did not finish: ") + process.errorString();
        return run;
    }
    run.output = QString::fromUtf8(process.readAll());
    // A crashed process gets -1, so a test expecting exit code 0 fails even if the crash left a
    // zero code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QStringList flightLogFiles(const QString& dayFolder)
{
    QDir dir(dayFolder);
    QStringList paths;
    for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

DemoMergeResult mergeIntoBoard(const QString& path, DemoBoardLists board)
{
    TOrnakImporter importer;
    auto imported = importer.DoXMLImport(path);
    // A non-empty import protocol is only a non-fatal failure, and the merge goes on with whatever
    // was imported.
    EXPECT_FALSE(importer.HasProtokoll()) << importer.Protokoll().toStdString();
    DemoMergeResult result;
    // The walk runs backwards because Extract(i) removes item i, which would shift every later
    // index still to be visited.
    for (int i = imported->Count() - 1; i >= 0; --i) {
        const TOrnakEintrag& entry = imported->Items(i);
        // Only ends that are set and have a time of day other than midnight count as closing.
        if (entry.Ende > 0 && !DateTimeUtil::timePartIsZero(entry.Ende))
            ++result.closingEntries;
        TListOfEintraege& target = entry.istFlugleiter ? board.flugleiter : board.piloten;
        std::int32_t endeChanged = -1;
        // A known entry is never added again; endeChanged comes back >= 0 only when that entry
        // took over this entry's end.
        if (target.isInList(entry, endeChanged)) {
            if (endeChanged >= 0)
                ++result.endsHandedOver;
        } else {
            target.Add(imported->Extract(i));
            ++result.added;
        }
    }
    return result;
}
