/*
 * Writes a flight-log XML document with an Eintrag element per LogEntry under the root Ornak, for
 * tests that need log files.
 */
#include "FlightLogXml.h"

namespace {

// Escapes markup characters in free text so that names, models and notes cannot break the element
// structure.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

LogEntry pilotEntry(const QString& name, const QString& start, const QString& ende)
{
    LogEntry e;
    e.pilot = name;
    e.start = start;
    e.ende = ende;
    return e;
}

QByteArray flightLogXml(const std::vector<LogEntry>& entries)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ornak>\n");
    for (const LogEntry& e : entries) {
        xml += QStringLiteral("  <Eintrag>\n    <PilotenName>%1</PilotenName>\n    <Start>%2</Start>\n")
                   .arg(escaped(e.pilot), e.start);
        // An entry without an end gets no Ende element, which marks it as still open.
        if (!e.ende.isEmpty())
            xml += QStringLiteral("    <Ende>%1</Ende>\n").arg(e.ende);
        xml += QStringLiteral(
                   "    <Modellbezeichnung>%1</Modellbezeichnung>\n    <Aufstiegsort>%2</Aufstiegsort>\n"
                   "    <istFlugleiter>%3</istFlugleiter>\n")
                   .arg(escaped(e.modell), escaped(e.ort),
                        e.flugleiter ? QStringLiteral("true") : QStringLiteral("false"));
        if (!e.notizen.isEmpty())
            xml += QStringLiteral("    <Notizen>%1</Notizen>\n").arg(escaped(e.notizen));
        xml += QStringLiteral("  </Eintrag>\n");
    }
    xml += QStringLiteral("</Ornak>\n");
    // Encoded as UTF-8 to match the declaration in the header line.
    return xml.toUtf8();
}
