/*
 * Builds the status bar as one horizontal row: start and stop buttons, countdown, the kiosk-only
 * clock and "Stand" labels, a box the "no data" notice shares with the status line, and the menu
 * button. Every gap goes through addSpacing, which records its unscaled width so that setScale can
 * resize all gaps from those widths. The kiosk flag and the status text together decide whether
 * the status line shows, whichever of setKiosk and setStatusLine is called last. Button clicks are
 * forwarded as the bar's own signals.
 */
#include "StatusBar.h"

#include "BoardImages.h"
#include "BoardLook.h"
#include "ElidedLabel.h"
#include "logdata/RegionalFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

namespace {

QToolButton* imageButton(const QPixmap& pixmap, const QString& toolTip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(pixmap));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // No focus policy, so a click on the bar never takes keyboard focus from other widgets.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

} // namespace

TStatusBar::TStatusBar(QWidget* parent)
    : QWidget(parent),
      fStart(imageButton(BoardImages::playSymbol(), QStringLiteral("Abruf starten"), "imageStart", this)),
      fStop(imageButton(BoardImages::stopSymbol(), QStringLiteral("Abruf anhalten"), "imageStop", this)),
      fCountdown(label(QStringLiteral("Countdown:"), "lbInfo", this)),
      fNoDirectory(label(QStringLiteral("aktuell keine Daten auf dem Server"), "lbKeinVerz", this)),
      fStand(label(QString(), "lbStand", this)), fStatusLine(new TElidedLabel(this)),
      fClock(label(QString(), "lbUhr", this)), fMenu(new QToolButton(this))
{
    setObjectName(QStringLiteral("Panel1"));
    connect(fStart, &QToolButton::clicked, this, &TStatusBar::startClicked);
    connect(fStop, &QToolButton::clicked, this, &TStatusBar::stopClicked);
    fNoDirectory->setWordWrap(false);
    // The notice, the "Stand" label, the clock and the status line all start hidden;
    // setNoDirectory and setKiosk reveal them.
    fNoDirectory->hide();
    fStand->hide();
    fClock->hide();
    fStatusLine->setObjectName(QStringLiteral("lbStatus"));
    fStatusLine->setStyleSheet(QStringLiteral("color: #C00000;"));
    // Ignored width lets the label be squeezed below the width of its text, so a long message
    // cannot widen the bar or push the menu button out.
    fStatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fStatusLine->hide();
    // Both notices share the room between the countdown and the menu button,
    // which stays at the right edge whichever is shown.
    auto* notices = new QWidget(this);
    auto* noticesLayout = new QHBoxLayout(notices);
    noticesLayout->setContentsMargins(0, 0, 0, 0);
    noticesLayout->setSpacing(0);
    noticesLayout->addWidget(fNoDirectory);
    // Stretch 1 gives the status line whatever room the notice leaves.
    noticesLayout->addWidget(fStatusLine, 1);

    fMenu->setObjectName(QStringLiteral("btMenu"));
    fMenu->setText(QStringLiteral("☰"));
    fMenu->setToolTip(QStringLiteral("Menü"));
    fMenu->setAutoRaise(true);
    fMenu->setFocusPolicy(Qt::NoFocus);
    connect(fMenu, &QToolButton::clicked, this, &TStatusBar::menuClicked);

    // The layout must be installed before the first addSpacing, which reaches it through layout().
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addSpacing(10);
    layout->addWidget(fStart);
    addSpacing(20 + 3);
    layout->addWidget(fStop);
    addSpacing(3 + 10);
    layout->addWidget(fCountdown);
    addSpacing(5);
    layout->addWidget(fClock);
    addSpacing(5);
    layout->addWidget(fStand);
    addSpacing(5);
    // Stretch 1 makes the notices box take all width left over, so the menu button sits at the
    // right end.
    layout->addWidget(notices, 1);
    layout->addWidget(fMenu);
    addSpacing(10);
    // Starts as "Stand --:--", or with whatever time separator the current regional format uses.
    setStand(QString());
}

void TStatusBar::addSpacing(int width)
{
    auto* spacer = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    static_cast<QHBoxLayout*>(layout())->addSpacerItem(spacer);
    // The unscaled width is kept and setScale always scales from it, so repeated calls to setScale
    // do not compound.
    fSpacings.emplace_back(spacer, width);
}

void TStatusBar::setRunning(bool running)
{
    fStart->setEnabled(!running);
    // Only the start button is dimmed and disabled while running; the stop button stays enabled in
    // both states.
    fStart->setIcon(BoardImages::iconWithOpacity(BoardImages::playSymbol(), running ? 0.6 : 1.0));
}

void TStatusBar::setCountdown(const QString& remaining)
{
    fCountdown->setText(QStringLiteral("Countdown: ") + remaining);
}

void TStatusBar::setNoDirectory(bool noDirectory)
{
    fNoDirectory->setVisible(noDirectory);
}

void TStatusBar::setKiosk(bool kiosk)
{
    fKiosk = kiosk;
    fStand->setVisible(kiosk);
    fClock->setVisible(kiosk);
    // A status text set before kiosk mode was switched on appears now.
    fStatusLine->setVisible(kiosk && !fStatusLine->text().isEmpty());
}

void TStatusBar::setStand(const QString& timeOfDay)
{
    fStand->setText(QStringLiteral("Stand ") +
                    (timeOfDay.isEmpty()
                         ? QStringLiteral("--%1--").arg(TRegionalFormat::current().timeSeparator)
                         : timeOfDay));
}

void TStatusBar::setStatusLine(const QString& text)
{
    fStatusLine->setText(text);
    fStatusLine->setToolTip(text);
    fStatusLine->setVisible(fKiosk && !text.isEmpty());
}

void TStatusBar::setClock(const QDateTime& now)
{
    // A fixed German locale, so the weekday abbreviation is German whatever the system locale is.
    fClock->setText(
        QLocale(QLocale::German, QLocale::Germany).toString(now, QStringLiteral("ddd dd.MM.yyyy  HH:mm")));
}

void TStatusBar::setScale(qreal scale)
{
    const auto scaled = [scale](int value) {
        return BoardLook::scaled(value, scale);
    };
    setFixedHeight(scaled(40));
    for (QToolButton* button : {fStart, fStop}) {
        button->setIconSize(QSize(scaled(32), scaled(32)));
        button->setFixedSize(scaled(34), scaled(34));
    }
    fCountdown->setFixedWidth(scaled(239));
    fMenu->setFixedSize(scaled(48), scaled(48));
    for (const auto& [spacer, width] : fSpacings)
        spacer->changeSize(scaled(width), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // Resizing spacer items does not by itself tell the layout; invalidate makes it lay out again
    // with the new sizes.
    layout()->invalidate();
    // A widget with a style sheet of its own keeps the font it was polished
    // with; it gets the scaled one explicitly.
    fStatusLine->setFont(font());
}
