// Import of one large flight-log file, and merging it into the day's list the
// way the retrieval cycle does.
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int entryCount = 5000;

// Entries with distinct starts from startMinute on, one minute apart; open, or
// ended half a minute after their start.
QString writeLog(const QTemporaryDir& dir, const QString& name, int startMinute, bool ended = false)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ornak>\n";
    for (int i = 0; i < entryCount; ++i) {
        const int minute = startMinute + i;
        xml += QStringLiteral("<Eintrag><PilotenName>Pilot %1 Müller</PilotenName>"
                              "<Start>%2.05.2025 %3:%4:00</Start><Ende>%2.05.2025%5</Ende>"
                              "<Modellbezeichnung>Extra 330 / Kunstflug</Modellbezeichnung>"
                              "<ModellTypCodes>0,3</ModellTypCodes><MotorTypCodes>1</MotorTypCodes>"
                              "<Gewichtsklassen>2</Gewichtsklassen><Aufstiegsort>Südhang</Aufstiegsort>"
                              "<FrequenzCodes>0</FrequenzCodes><Kanal>7</Kanal><Notizen>Ruhig</Notizen>"
                              "<istFlugleiter>false</istFlugleiter></Eintrag>\n")
                   .arg(i % 40)
                   .arg(1 + minute / 1440, 2, 10, QLatin1Char('0'))
                   .arg(minute / 60 % 24, 2, 10, QLatin1Char('0'))
                   .arg(minute % 60, 2, 10, QLatin1Char('0'))
                   .arg(ended ? QStringLiteral(" %1:%2:30")
                                    .arg(minute / 60 % 24, 2, 10, QLatin1Char('0'))
                                    .arg(minute % 60, 2, 10, QLatin1Char('0'))
                              : QString())
                   .toUtf8();
    }
    xml += "</Ornak>\n";
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return {};
    return path;
}

struct Logs
{
    Logs()
    {
        TRegionalFormat::setCurrent(TRegionalFormat::german());
        known = writeLog(dir, QStringLiteral("bekannt.xml"), 0);
        fresh = writeLog(dir, QStringLiteral("neu.xml"), entryCount);
        landed = writeLog(dir, QStringLiteral("gelandet.xml"), 0, true);
    }
    QTemporaryDir dir;
    QString known;
    QString fresh;
    QString landed; // the known entries again, each with its end
};

const Logs& logs()
{
    static const Logs instance;
    return instance;
}

void BM_Import5000(benchmark::State& state)
{
    TOrnakImporter importer;
    for (auto _ : state) {
        const auto list = importer.DoXMLImport(logs().known);
        if (list->Count() != entryCount)
            state.SkipWithError("wrong entry count");
        benchmark::DoNotOptimize(list.get());
    }
}
BENCHMARK(BM_Import5000)->Unit(benchmark::kMillisecond);

// Merge as the retrieval cycle does: from last to first, isInList on the
// current list, else append there and extract from the import list.
void mergeInto(TListOfEintraege& current, TListOfEintraege& imported)
{
    for (int i = imported.Count() - 1; i >= 0; --i) {
        std::int32_t endeChanged = -1;
        if (!current.isInList(imported.Items(i), endeChanged))
            current.Add(imported.Extract(i));
    }
}

// Arg 0: every imported entry is new (each search runs through the whole list);
// Arg 1: every imported entry is already known (the same file fetched again).
void BM_Merge5000Into5000(benchmark::State& state)
{
    TOrnakImporter importer;
    const QString& source = state.range(0) == 0 ? logs().fresh : logs().known;
    for (auto _ : state) {
        state.PauseTiming();
        auto current = importer.DoXMLImport(logs().known);
        auto imported = importer.DoXMLImport(source);
        state.ResumeTiming();
        mergeInto(*current, *imported);
        benchmark::DoNotOptimize(current->Count());
    }
}
BENCHMARK(BM_Merge5000Into5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every one of 5,000 known open entries gets its end: each search hands the end
// over, and the board then reads the changed entry back (as UpdateEnde does),
// which the list's index has to take into account before the next search.
void BM_Merge5000EndsInto5000(benchmark::State& state)
{
    TOrnakImporter importer;
    for (auto _ : state) {
        state.PauseTiming();
        auto current = importer.DoXMLImport(logs().known);
        auto imported = importer.DoXMLImport(logs().landed);
        state.ResumeTiming();
        int handedOver = 0;
        for (int i = imported->Count() - 1; i >= 0; --i) {
            std::int32_t endeChanged = -1;
            if (current->isInList(imported->Items(i), endeChanged) && endeChanged >= 0) {
                benchmark::DoNotOptimize(current->Items(endeChanged).Ende);
                ++handedOver;
            }
        }
        if (handedOver != entryCount)
            state.SkipWithError("not every end was handed over");
    }
}
BENCHMARK(BM_Merge5000EndsInto5000)->Unit(benchmark::kMillisecond);

} // namespace
