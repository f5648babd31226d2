/*
 * Tests the board in its full-screen kiosk mode against its 1033 × 600 design window. Kiosk mode
 * should scale rows, header, labels and the logo by one factor, scroll only a list that overflows,
 * and show a clock that follows the minute. The tests also cover switching kiosk off again, room
 * for the row numbers, German texts for Qt's own dialogs, and the idle cursor hider. The fixture
 * writes a day's log of pilots and flight directors to the test server, provisions the settings
 * and opens the window. Drawn text is measured by grabbing the list's viewport and collecting the
 * pixels that differ clearly from the background.
 */
#include "AppTestSupport.h"
#include "board/BoardColumns.h"
#include "board/BoardListView.h"
#include "platform/CursorHider.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace {

bool isInk(QRgb pixel, QRgb background)
{
    // A pixel counts as ink when the channel differences sum to more than 120. Black on white
    // gives 3 × 255 = 765 and counts; an edge pixel differing by 30 per channel gives 90 and does
    // not.
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
               std::abs(qBlue(pixel) - qBlue(background)) >
           120;
}

// The box around what a row of the list shows, in list coordinates; empty
// when the row shows nothing or is not on screen.
QRect inkOfRow(TBoardListView* list, int row)
{
    // This is the row's top edge in viewport coordinates. For example, row 3 with 30 px rows,
    // scrolled by 60 px, starts at y = 30.
    const int top = row * list->rowHeight() - list->scrollPosition();
    const QImage image = list->viewport()->grab().toImage();
    const QRgb background = list->viewport()->palette().color(list->viewport()->backgroundRole()).rgb();
    QRect ink;
    // The scan is clipped to the grabbed image, so a row that is partly scrolled out yields only
    // its visible part.
    for (int y = std::max(0, top); y < std::min(image.height(), top + list->rowHeight()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixel(x, y), background))
                ink |= QRect(x, y, 1, 1);
    // This stays a null rectangle if no pixel in the row counts as ink.
    return ink;
}

int rowWithNumber(const TBoardListView* list, int number)
{
    // Rows are found by their number text rather than their position, because scrolling moves rows
    // from the top to the end. The result is -1 when no row carries that number.
    for (int row = 0; row < list->RowCount(); ++row)
        if (list->GetItemText(row, BoardColumn::Nr) == QString::number(number))
            return row;
    return -1;
}

// Pilots are numbered first to first + count - 1, and all share the same start and end times. The
// start time 14:21 is what the row-number test expects to read back.
std::vector<LogEntry> pilots(int first, int count)
{
    std::vector<LogEntry> entries;
    for (int i = first; i < first + count; ++i)
        entries.push_back(pilotEntry(QStringLiteral("Pilot %1").arg(i), QStringLiteral("17.05.2025 14:21"),
                                     QStringLiteral("17.05.2025 14:46")));
    return entries;
}

} // namespace

class WallTest : public ServerBoardTest
{
protected:
    // The server is started only once per test, so calling this again in a loop reuses it. Flight
    // directors get only a start time and the flugleiter flag.
    TTavorenDlg& startBoard(bool kiosk, int pilotCount, int flightDirectors = 1)
    {
        if (!server)
            startSftp();
        auto entries = pilots(1, pilotCount);
        for (int i = 0; i < flightDirectors; ++i) {
            LogEntry director =
                pilotEntry(QStringLiteral("Flugleiter %1").arg(i + 1), QStringLiteral("17.05.2025 09:00"));
            director.flugleiter = true;
            entries.push_back(director);
        }
        writeLog(QStringLiteral("tag.xml"), entries);
        TFtpDataRec settings = serverSettings();
        settings.Kiosk = kiosk;
        provision(settings);
        TTavorenDlg& w = createWindow();
        settle();
        return w;
    }

    static QSize screenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }
    static qreal expectedScale()
    {
        // The smaller ratio keeps the design inside both dimensions. A 1920 × 1080 screen gives
        // min(1.859, 1.8) = 1.8.
        return std::min(screenSize().width() / 1033.0, screenSize().height() / 600.0);
    }
};

TEST_F(WallTest, KioskCoversTheScreenWithRowsScaledByOneFactor)
{
    TTavorenDlg& w = startBoard(true, 40);
    // The frame-buffer platforms (vnc) cover the screen without reporting the state.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        EXPECT_TRUE(w.windowState() & Qt::WindowFullScreen);
    }
    EXPECT_EQ(w.geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_NEAR(w.kiosk().scale(), expectedScale(), 1e-9);

    for (TBoardListView* list : {w.board().pilots().rows(), w.board().directors().rows()}) {
        SCOPED_TRACE(list->objectName().toStdString());
        // The row height is the design row height times the factor, rounded to whole pixels.
        EXPECT_EQ(list->rowHeight(), std::lround(TScrollingList::kRowHeight * expectedScale()));
        // Whole rows only.
        EXPECT_EQ(list->height() % list->rowHeight(), 0)
            << list->height() << " px for rows of " << list->rowHeight() << " px; panel "
            << named<QWidget>(w, "pFlugleiter")->height();
        EXPECT_GE(list->height(), list->rowHeight());
    }
    // The flight directors' panel ends with its rows and their margin: no
    // strip of the panel's colour above the splitter.
    EXPECT_LE(named<QWidget>(w, "pFlugleiter")->height() - w.board().directors().rows()->height(),
              std::lround(3 * expectedScale()));
    // The header bar grows with the rows.
    EXPECT_EQ(named<TBoardListView>(w, "ListViewHeaderPiloten")->height(), std::lround(30 * expectedScale()));
    // So do the labels, also those with a style sheet of their own.
    // The info page, built when first shown, is scaled as well.
    w.menu().choose(TBoardMenu::Choice::Info);
    // The info label's pixel size is the reference for the other labels, and should be the
    // application font size times the factor, within 1 px for rounding.
    const int labelPixels = QFontInfo(named<QLabel>(w, "lbInfo")->font()).pixelSize();
    EXPECT_NEAR(labelPixels, QFontInfo(QApplication::font()).pixelSize() * expectedScale(), 1.0);
    for (QWidget* label : std::initializer_list<QWidget*>{
             named<QLabel>(w, "lbStatus"), named<QLabel>(w, "lbAppVersion"),
             named<QPushButton>(w, "btLinkDatenschutz"), named<QLabel>(w, "lbUhr")})
        EXPECT_EQ(QFontInfo(label->font()).pixelSize(), labelPixels) << label->metaObject()->className();
    // The logo's pixmap is expected at 96 px times the factor.
    EXPECT_EQ(named<QLabel>(w, "imageVesmar")->pixmap().height(), std::lround(96 * expectedScale()));
    named<TClickableFrame>(w, "Rectangle8")->onClick();

    // The drawn name is as much taller than the unscaled 20 px bold name as the factor says.
    QFont design = w.board().pilots().rows()->font();
    design.setPixelSize(20);
    design.setBold(true);
    const int row = rowWithNumber(w.board().pilots().rows(), 1);
    ASSERT_GE(row, 0);
    // Scrolling is stopped so the row stays where it is put. Setting the position to row ×
    // rowHeight brings that row to the top of the viewport.
    w.board().pilots().stopScrolling();
    w.board().pilots().rows()->setScrollPosition(row * w.board().pilots().rows()->rowHeight());
    // The other columns are blanked so the only ink left in the row is the pilot's name.
    for (const QString& column :
         {BoardColumn::Nr, BoardColumn::Start, BoardColumn::Strich, BoardColumn::Ende, BoardColumn::Modell})
        w.board().pilots().rows()->SetItemText(row, column, QString());
    settle();
    const QRect ink = inkOfRow(w.board().pilots().rows(), row);
    const int designInk = QFontMetrics(design).tightBoundingRect(QStringLiteral("Pilot 1")).height();
    ASSERT_GT(designInk, 0);
    // The ratio of drawn to unscaled ink height must match the factor within 15 % of it, which
    // leaves room for hinting and rounding.
    EXPECT_NEAR(static_cast<double>(ink.height()) / designInk, expectedScale(), 0.15 * expectedScale())
        << "ink " << ink.height() << " px, unscaled " << designInk << " px";
}

TEST_F(WallTest, KioskScrollsTheListThatOverflowsAndHoldsTheOneThatFits)
{
    TTavorenDlg& w = startBoard(true, 40, 1);
    // With 40 pilots the rows must be taller than the list, or the scrolling check would prove
    // nothing. The single flight director fits and so should stay still.
    ASSERT_GT(w.board().pilots().rows()->RowCount() * w.board().pilots().rows()->rowHeight(),
              w.board().pilots().rows()->height());
    EXPECT_TRUE(w.board().pilots().isScrolling());
    EXPECT_FALSE(w.board().directors().isScrolling());

    // Endless: after more than a row height of ticks the top row has moved to the end.
    const QString top = w.board().pilots().rows()->GetItemText(0, BoardColumn::Pilot);
    // The loop runs rowHeight + 1 ticks, more than one row height.
    for (int tick = 0; tick <= w.board().pilots().rows()->rowHeight(); ++tick)
        w.board().pilots().scrollOnce();
    EXPECT_EQ(
        w.board().pilots().rows()->GetItemText(w.board().pilots().rows()->RowCount() - 1, BoardColumn::Pilot),
        top);
    // After the top row has moved to the end, the scroll position is expected to have wrapped back
    // below one row height.
    EXPECT_LT(w.board().pilots().rows()->scrollPosition(), w.board().pilots().rows()->rowHeight());
}

TEST_F(WallTest, KioskShowsDateAndTimeOfDayAndFollowsTheMinute)
{
    TTavorenDlg& w = startBoard(true, 3);
    EXPECT_TRUE(named<QLabel>(w, "lbUhr")->isVisible());
    // The date and the time are separated by two spaces.
    EXPECT_EQ(named<QLabel>(w, "lbUhr")->text(), QStringLiteral("Sa. 17.05.2025  15:00"));
    // The next update is due at the start of the coming minute.
    EXPECT_TRUE(named<QTimer>(w, "UhrTimer")->isActive());
    EXPECT_LE(named<QTimer>(w, "UhrTimer")->remainingTime(), 60 * 1000);
    // The test clock is advanced past the minute and the timer's timeout is fired directly instead
    // of waiting for it.
    clock = clock.addSecs(61);
    ASSERT_TRUE(QMetaObject::invokeMethod(named<QTimer>(w, "UhrTimer"), "timeout", Qt::DirectConnection));
    EXPECT_EQ(named<QLabel>(w, "lbUhr")->text(), QStringLiteral("Sa. 17.05.2025  15:01"));
    // The next shot aims at the start of the following minute. If the clock had read 15:00:00, it
    // now reads 15:01:01 and the next minute begins in 59 s.
    EXPECT_LE(named<QTimer>(w, "UhrTimer")->interval(), 59 * 1000);
}

TEST_F(WallTest, SwitchingKioskOffRestoresTheDesignWindow)
{
    TTavorenDlg& w = startBoard(true, 3);
    ASSERT_TRUE(w.kiosk().cursorHider().isEnabled());
    // The window's own settings are copied with only Kiosk changed, then provisioned and reloaded,
    // as a settings change would arrive.
    TFtpDataRec settings = w.ftpData();
    settings.Kiosk = false;
    provision(settings);
    w.settings().reload();
    settle();
    EXPECT_FALSE(w.windowState() & Qt::WindowFullScreen);
    // The window returns to the unscaled design size with a scale of exactly 1.
    EXPECT_EQ(w.size(), QSize(1033, 600));
    EXPECT_EQ(w.kiosk().scale(), 1.0);
    EXPECT_EQ(w.board().pilots().rows()->rowHeight(), TScrollingList::kRowHeight);
    EXPECT_FALSE(named<QLabel>(w, "lbUhr")->isVisible());
    EXPECT_FALSE(named<QTimer>(w, "UhrTimer")->isActive());
    EXPECT_FALSE(w.kiosk().cursorHider().isEnabled());
}

// The number column grows with the largest number in both modes, and never
// into the start time.
TEST_F(WallTest, RowNumbersNeverTouchTheStartTime)
{
    for (const bool kiosk : {false, true}) {
        SCOPED_TRACE(kiosk ? "Kiosk" : "Design");
        // Today's folder on the server is removed, so the second round starts from a fresh log of
        // nine pilots.
        QDir(QDir(serverRoot.path()).filePath(today())).removeRecursively();
        TTavorenDlg& w = startBoard(kiosk, 9);
        int written = 9;
        // The counts move from one digit to four. Only the missing pilots are written; for
        // example, 99 after 10 writes pilots 11 to 99 as mehr99.xml, then fetches it.
        for (const int count : {9, 10, 99, 100, 1000}) {
            SCOPED_TRACE(count);
            if (count > written) {
                writeLog(QStringLiteral("mehr%1.xml").arg(count), pilots(written + 1, count - written));
                written = count;
                fetch();
                waitForFetch();
            }
            w.board().pilots().stopScrolling();
            ASSERT_EQ(w.board().pilots().rows()->RowCount(), count);
            const int row = rowWithNumber(w.board().pilots().rows(), count);
            ASSERT_GE(row, 0);
            w.board().pilots().rows()->setScrollPosition(row * w.board().pilots().rows()->rowHeight());
            const QString start = w.board().pilots().rows()->GetItemText(row, BoardColumn::Start);
            ASSERT_EQ(start, QStringLiteral("14:21"));
            // Drawn one at a time: the number alone, then the start time alone.
            for (const QString& column : {BoardColumn::Strich, BoardColumn::Ende, BoardColumn::Pilot,
                                          BoardColumn::Modell, BoardColumn::Start})
                w.board().pilots().rows()->SetItemText(row, column, QString());
            settle();
            const QRect number = inkOfRow(w.board().pilots().rows(), row);
            w.board().pilots().rows()->SetItemText(row, BoardColumn::Nr, QString());
            w.board().pilots().rows()->SetItemText(row, BoardColumn::Start, start);
            settle();
            const QRect time = inkOfRow(w.board().pilots().rows(), row);
            ASSERT_FALSE(number.isEmpty());
            ASSERT_FALSE(time.isEmpty());
            // The whole number, not cut short to fit a narrow column.
            QFont numberFont = w.board().pilots().rows()->font();
            // The number is measured against a 16 px font times the kiosk scale, rounded.
            numberFont.setPixelSize(static_cast<int>(std::lround(16 * w.kiosk().scale())));
            EXPECT_NEAR(number.width(),
                        QFontMetrics(numberFont).tightBoundingRect(QString::number(count)).width(), 3)
                << "faint edge pixels do not count as ink";
            // right() is the last ink column, so right() + 1 < left() demands at least one blank
            // pixel column between the number and the time.
            EXPECT_LT(number.right() + 1, time.left())
                << "number ends at " << number.right() << ", time starts at " << time.left();
            w.showDay(); // the texts back for the next round
        }
    }
}

TEST_F(WallTest, QtsOwnTextsAreGerman)
{
    // Both contexts belong to Qt's own widgets, so these only pass when Qt's German translations
    // are loaded.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("Einf&ügen"));
}

TEST(CursorHider, HidesThePointerWhenIdleAndShowsItOnMovement)
{
    // The widget is shown so it can receive the mouse move later on.
    QWidget widget;
    widget.show();
    TCursorHider hider(50);
    const auto blank = [] {
        return QGuiApplication::overrideCursor() &&
               QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor;
    };
    const auto idle = [] {
        // Each idle spell pumps events twenty times with 10 ms sleeps, roughly 200 ms of quiet.
        QTimer::singleShot(120, [] {});
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
    };
    idle();
    // A new hider starts switched off, so no blank override cursor appears however long the
    // application is idle.
    EXPECT_FALSE(blank()) << "hides only once switched on";

    hider.setEnabled(true);
    idle();
    EXPECT_TRUE(hider.isHidden());
    EXPECT_TRUE(blank());

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // A single move sent to an ordinary widget is expected to bring the pointer back at once.
    QApplication::sendEvent(&widget, &move);
    EXPECT_FALSE(hider.isHidden());
    EXPECT_FALSE(blank());
    idle();
    EXPECT_TRUE(blank()) << "hides again after the next quiet spell";

    // Switching the hider off restores the pointer immediately, and it stays visible through
    // further quiet spells.
    hider.setEnabled(false);
    EXPECT_FALSE(blank());
    idle();
    EXPECT_FALSE(blank());
}
