#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One flight-log record as the logging app writes it.
struct LogEntry
{
    QString pilot;
    QString start; // "17.05.2025 14:30"
    QString ende;  // empty: still open
    QString modell = QStringLiteral("Extra 300");
    QString ort = QStringLiteral("Hauptplatz");
    bool flugleiter = false;
    QString notizen;
};

LogEntry pilotEntry(const QString& name, const QString& start, const QString& ende = {});
QByteArray flightLogXml(const std::vector<LogEntry>& entries);
