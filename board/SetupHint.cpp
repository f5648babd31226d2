/*
 * Shows a label over a covered widget that tells what setup is missing. setupHintText picks the
 * text for a need and fills in the settings database's folder. showNeed sets the text, shows the
 * label only for a need other than Nothing and raises it above its siblings. Through an event
 * filter the label keeps the covered widget's size while letting every mouse event pass.
 */
#include "SetupHint.h"

#include <QEvent>
#include <QFileInfo>

QString setupHintText(TSetupNeed need, const QString& databasePath)
{
    // The folder that holds the database file, used in the command-line hints.
    const QString folder = QFileInfo(databasePath).absolutePath();
    switch (need) {
    case TSetupNeed::Nothing:
        return QString();
    case TSetupNeed::ConnectionData:
        return QStringLiteral("Die Tafel ist noch nicht eingerichtet: es fehlen die Zugangsdaten zum "
                              "Flugbuch-Server.\n\n"
                              "Einrichten über den Menü-Knopf ☰ rechts oben › „Einstellungen“\n"
                              "oder auf der Kommandozeile:\n"
                              "tavoren-settings --dir %1 set --server … --user … --password-stdin")
            .arg(folder);
    case TSetupNeed::ReadableDatabase:
        return QStringLiteral(
                   "Die Einstellungsdatenbank „%1“ lässt sich nicht lesen: sie ist beschädigt oder mit einem "
                   "anderen Schlüssel verschlüsselt. Bis dahin lassen sich keine Einstellungen speichern.\n\n"
                   "Neu beginnen: die Tafel beenden, die Datei umbenennen oder löschen, die Tafel neu "
                   "starten "
                   "und die Zugangsdaten neu eintragen (Menü › „Einstellungen“ oder tavoren-settings --dir "
                   "%2 "
                   "set …).")
            .arg(databasePath, folder);
    }
    // Reached only for a value outside the listed cases, which gives an empty text.
    return QString();
}

TSetupHint::TSetupHint(QWidget* covered) : QLabel(covered)
{
    setObjectName(QStringLiteral("SetupHint"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMargin(24);
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setStyleSheet(
        QStringLiteral("QLabel#SetupHint { background: #fff8e1; color: #3e2723; font-size: 16pt; }"));
    // The board underneath takes no clicks either; the menu stays reachable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label is a child of covered, so covered's own rectangle places it at the origin, over
    // all of it.
    setGeometry(covered->rect());
    covered->installEventFilter(this);
    hide();
}

void TSetupHint::showNeed(TSetupNeed need, const QString& databasePath)
{
    setText(setupHintText(need, databasePath));
    setVisible(need != TSetupNeed::Nothing);
    // Raised so that it sits above siblings added after it was created.
    if (isVisible())
        raise();
}

bool TSetupHint::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes matter: as a child, the label moves along with the covered widget.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QLabel::eventFilter(watched, event);
}
