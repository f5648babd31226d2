/*
 * Keeps three things in agreement with SettingsTable: the settings table in README.md, the
 * defaults of a default-constructed TFtpDataRec, and each default's own range. The row overloads
 * render each kind of setting as one Markdown row in the README's format. readmeRows cuts the same
 * rows out of the file, and the test compares both texts whole. A last test checks when
 * TFtpDataRec forgets a stored server key.
 */
#include "settings/SettingsTable.h"

#include "settings/FtpDataRec.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace SettingsTable;

// Database settings show as Datenbank, every other storage as the INI file name in backticks.
QString storageText(TStorage storage)
{
    return storage == TStorage::Database ? QStringLiteral("Datenbank") : QStringLiteral("`Tavoren.ini`");
}

QString row(const QString& key, TStorage storage, const QString& defaultText, const QString& range)
{
    // Gives | `key` | storage | default | range |, with the key in backticks and the other three
    // cells as passed.
    return QStringLiteral("| `%1` | %2 | %3 | %4 |").arg(key, storageText(storage), defaultText, range);
}

// An empty text default is shown as leer, and text settings have no range, shown as an en dash.
QString row(const TTextSetting& s)
{
    const QString defaultText = QString::fromUtf8(s.defaultValue);
    return row(QString::fromUtf8(s.key), s.storage,
               defaultText.isEmpty() ? QStringLiteral("leer") : defaultText, QStringLiteral("–"));
}

QString row(const TFormatSetting& s)
{
    // Format settings show their default in backticks and their range as the table's own text.
    return row(QString::fromUtf8(s.key), s.storage,
               QStringLiteral("`%1`").arg(QString::fromUtf8(s.defaultValue)), QString::fromUtf8(s.range));
}

QString rangeText(double low, double high, const char* unit)
{
    const QString unitText = QString::fromUtf8(unit);
    // Both bounds are printed with no decimals. So rangeText(1, 60, "min") gives 1 bis 60 min, and
    // an empty unit leaves just 1 bis 60.
    return QStringLiteral("%1 bis %2").arg(low, 0, 'f', 0).arg(high, 0, 'f', 0) +
           (unitText.isEmpty() ? QString() : u' ' + unitText);
}

QString row(const TNumberSetting& s)
{
    // QString::number prints a whole default without a fraction, as 100 rather than 100.0.
    return row(QString::fromUtf8(s.key), s.storage, QString::number(s.defaultValue),
               rangeText(s.low, s.high, s.unit));
}

QString row(const TMeasureSetting& s)
{
    return row(QString::fromUtf8(s.key), s.storage, QString::number(s.defaultValue),
               rangeText(s.low, s.high, s.unit));
}

// The rows of the README's table of settings, below its header line.
QStringList readmeRows()
{
    QFile file(QStringLiteral(TAVOREN_SOURCE_ROOT "/README.md"));
    // A README that cannot be opened yields no rows, which the test reports as a missing table.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const qsizetype header = lines.indexOf(QStringLiteral("| Schlüssel | Ablage | Vorgabe | Bereich |"));
    QStringList rows;
    if (header < 0)
        return rows;
    // header + 2 skips the Markdown separator line under the header; the rows end at the first
    // line that does not start with |.
    for (qsizetype i = header + 2; i < lines.size() && lines.at(i).startsWith(u'|'); ++i)
        rows << lines.at(i);
    return rows;
}

} // namespace

TEST(SettingsTable, ReadmeListsEveryKeyWithDefaultAndRange)
{
    const QStringList expected = {row(kServer),
                                  row(kBenutzer),
                                  row(kPasswort),
                                  row(kPort),
                                  row(kVerzeichnis),
                                  row(kUseFtps),
                                  row(kServerSchluessel),
                                  row(kFtpIntervall),
                                  row(kScrollIntervall),
                                  row(kPixelStep),
                                  row(kKiosk),
                                  row(kFlugleiterHeight),
                                  row(kBetriebszeit),
                                  row(kBildschirmAus),
                                  row(kBildschirmAn)};
    // Guards that the hand-written list covers every key and, in the loop below, lists them in
    // kAllKeys order.
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(kAllKeys.size()));
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(expected.at(i).contains(QStringLiteral("`%1`").arg(QString::fromUtf8(kAllKeys.at(i)))));

    const QStringList rows = readmeRows();
    ASSERT_FALSE(rows.isEmpty()) << "README.md has no table of settings";
    // Each side is joined into one text, so a mismatch prints both tables whole.
    EXPECT_EQ(rows.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST(SettingsTable, RecordDefaultsAreTheTables)
{
    const TFtpDataRec rec;
    EXPECT_EQ(rec.FtpUrl, QString::fromUtf8(kServer.defaultValue));
    EXPECT_EQ(rec.FtpBenutzername, QString::fromUtf8(kBenutzer.defaultValue));
    EXPECT_EQ(rec.FtpPasswort, QString::fromUtf8(kPasswort.defaultValue));
    // The port is a number in the table but text in the record.
    EXPECT_EQ(rec.FtpPort, QString::number(kPort.defaultValue));
    EXPECT_EQ(rec.FtpVerzeichnis, QString::fromUtf8(kVerzeichnis.defaultValue));
    // Switch settings are numbers in the table, with 1 standing for on.
    EXPECT_EQ(rec.UseFTPS, kUseFtps.defaultValue == 1);
    EXPECT_EQ(rec.FtpIntervall, kFtpIntervall.defaultValue);
    EXPECT_EQ(rec.ScrollIntervall, kScrollIntervall.defaultValue);
    EXPECT_EQ(rec.PixelStep, kPixelStep.defaultValue);
    EXPECT_EQ(rec.Kiosk, kKiosk.defaultValue == 1);
    EXPECT_EQ(rec.pFlugleiterHeight, kFlugleiterHeight.defaultValue);
    EXPECT_EQ(rec.ServerSchluessel, QString::fromUtf8(kServerSchluessel.defaultValue));
    EXPECT_EQ(TBetriebszeit::parse(QString::fromUtf8(kBetriebszeit.defaultValue)), rec.Betriebszeit);
    EXPECT_EQ(rec.BildschirmAus, QString::fromUtf8(kBildschirmAus.defaultValue));
    EXPECT_EQ(rec.BildschirmAn, QString::fromUtf8(kBildschirmAn.defaultValue));
    // Every default lies in its own range.
    for (const TNumberSetting& s : {kPort, kUseFtps, kFtpIntervall, kScrollIntervall, kPixelStep, kKiosk}) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(s.contains(s.defaultValue));
    }
    EXPECT_GE(kFlugleiterHeight.defaultValue, kFlugleiterHeight.low);
    EXPECT_LE(kFlugleiterHeight.defaultValue, kFlugleiterHeight.high);
}

// A key belongs to one server: name, port and mode name it (blanks around
// them aside); user and directory do not.
TEST(SettingsRecord, ServerKeyIsForgottenExactlyWhenTheServerChanges)
{
    TFtpDataRec before;
    before.FtpUrl = QStringLiteral("flugbuch.example.org");
    before.FtpPort = QStringLiteral("22");
    before.ServerSchluessel = QStringLiteral("SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM");
    const QString otherKey = QStringLiteral("SHA256:rMlUBAP9US6saDBZfuX5nuQC3R2g4gbfsAXzmewbTAI");
    const struct
    {
        const char* label;
        std::function<void(TFtpDataRec&)> change;
        QString kept;
    } cases[] = {
        {"nothing", [](TFtpDataRec&) {}, before.ServerSchluessel},
        {"server", [](TFtpDataRec& r) { r.FtpUrl = QStringLiteral("fremd.example.org"); }, QString()},
        {"blanks around the server",
         [](TFtpDataRec& r) { r.FtpUrl = QStringLiteral(" ") + r.FtpUrl + QStringLiteral("\t"); },
         before.ServerSchluessel},
        {"port", [](TFtpDataRec& r) { r.FtpPort = QStringLiteral("2222"); }, QString()},
        {"blank after the port", [](TFtpDataRec& r) { r.FtpPort = QStringLiteral("22 "); },
         before.ServerSchluessel},
        {"mode", [](TFtpDataRec& r) { r.UseFTPS = true; }, QString()},
        {"user", [](TFtpDataRec& r) { r.FtpBenutzername = QStringLiteral("anderer"); },
         before.ServerSchluessel},
        {"directory", [](TFtpDataRec& r) { r.FtpVerzeichnis = QStringLiteral("/anders"); },
         before.ServerSchluessel},
        {"server and key together",
         [&](TFtpDataRec& r) {
             r.FtpUrl = QStringLiteral("neu.example.org");
             r.ServerSchluessel = otherKey;
         },
         otherKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TFtpDataRec after = before;
        c.change(after);
        // Called on the changed record with the old one. The key is cleared when name, port or
        // mode differ after trimming blanks, and kept when only user or directory change. A key
        // set together with a new server is kept.
        after.ForgetServerSchluesselIfServerChanged(before);
        EXPECT_EQ(after.ServerSchluessel, c.kept);
    }
}
