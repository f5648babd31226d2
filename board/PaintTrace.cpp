/*
 * Writes paint timestamps to standard error when an environment switch is on. enabled reads the
 * switch once and caches it. watchFirstPaint installs an application-wide filter that prints the
 * first widget paint, then removes and deletes itself. listPainted prints a one-time line for the
 * first painted list with rows and a line for every such paint.
 */
#include "PaintTrace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QPaintEvent>
#include <QWidget>
#include <cstdio>

namespace {

bool readSwitch()
{
    const QByteArray value = qgetenv("TAVOREN_PAINT_TRACE");
    // Unset, empty or "0" means off; any other value, "1" or even "00", means on.
    return !value.isEmpty() && value != "0";
}

void print(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
    // Flushed after each line, so no line waits in a buffer.
    std::fflush(stderr);
}

class FirstPaintWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            print(QByteArray("FIRSTPAINT " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()))
                      .constData());
            // Deleted later rather than at once, because this runs inside its own eventFilter.
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        // Never consumes the event, so the paint itself goes ahead.
        return false;
    }
};

} // namespace

namespace PaintTrace {

bool enabled()
{
    static const bool on = readSwitch();
    return on;
}

void watchFirstPaint()
{
    // Guards against a second filter on repeated calls.
    static bool watching = false;
    if (!enabled() || watching || !QCoreApplication::instance())
        return;
    watching = true;
    QCoreApplication::instance()->installEventFilter(new FirstPaintWatcher(QCoreApplication::instance()));
}

void listPainted(const QWidget* list, int rows, const QPaintEvent& event)
{
    // Only the two board lists count, not their column titles.
    if (!enabled() || rows == 0 ||
        (list->objectName() != QLatin1String("lvEintraege") &&
         list->objectName() != QLatin1String("lvFlugleiter")))
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Shared by both lists, so ROWSPAINT is printed once per process, whichever list paints rows
    // first.
    static bool rowsPainted = false;
    if (!rowsPainted) {
        rowsPainted = true;
        print(QByteArray("ROWSPAINT " + QByteArray::number(now)).constData());
    }
    const QByteArray name = list->objectName().toUtf8();
    const QByteArray line = "LISTPAINT " + QByteArray::number(now) + ' ' + name + ' ' +
                            QByteArray::number(rows) + ' ' + QByteArray::number(event.rect().height());
    print(line.constData());
}

} // namespace PaintTrace
