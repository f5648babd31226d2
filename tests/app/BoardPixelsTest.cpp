/*
 * Pixel tests for the board window: each test grabs a widget as an RGB32 image in two states and
 * compares the images pixel by pixel. The first test adds one flight director and grabs the page.
 * It then opens the menu and checks four regions: every content pixel outside the menu must now be
 * the page blended at 0.2 over the window colour. The second test grabs the start button while the
 * fetch cycle waits and again after Stop, and checks that the disc's solid green is blended at 0.6
 * over the button's background. Both tests allow 2 per channel and report only the first failing
 * pixel.
 */
#include "AppTestSupport.h"
#include "board/BoardListView.h"
#include "logdata/DateTimeUtil.h"
#include "logdata/OrnakImportLib.h"

#include <QDate>
#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <QTime>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One area checked by the dim test: a label for SCOPED_TRACE, the widget whose rectangle is
// scanned, and a predicate that decides which pixels of the clear grab count.
struct Region
{
    const char* name;
    QWidget* widget;
    std::function<bool(const QColor&)> isPainted; // picks the pixels that show the region's content
};

// A channel of the page drawn at opacity 0.2 over the window's background.
int dimmedChannel(int page, int background)
{
    // Linear blend toward the background, rounded: a page channel of 40 over a background of 240
    // gives 240 + 0.2 * (40 - 240) = 200.
    return qRound(background + 0.2 * (page - background));
}

} // namespace

TEST_F(BoardTest, OpenMenuDimsEveryPixelOfThePageBehindIt)
{
    TTavorenDlg& w = createWindow();
    auto director = std::make_unique<TOrnakEintrag>();
    director->Pilot = QStringLiteral("Leiterin Rot");
    director->Start = DateTimeUtil::encodeDateTime(QDate(2025, 5, 17), QTime(9, 0));
    director->istFlugleiter = true;
    w.scheduler().core().aktuelleFlugleiter().Add(std::move(director));
    w.showDay();
    showWindow();

    const QImage clear = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The menu is shown directly rather than through its button, and settle lets the shade paint
    // before the second grab.
    w.menu().setVisible(true);
    settle();
    const QImage dimmed = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The expected dimmed colour is computed against the palette's Window role, not against a
    // pixel read from the grab.
    const QColor background = w.palette().color(QPalette::Window);

    // Each predicate runs on the clear image, so a pixel is chosen by how the page looked before
    // dimming, never by its dimmed value.
    const Region regions[] = {
        {"title bar", named<QFrame>(w, "rectUeb1"),
         [](const QColor& c) {
             return c == QColor(0xFF, 0xE4, 0xB5);
         }},
        {"flight director's name", w.board().directors().rows(),
         [](const QColor& c) {
             return c.red() > 200 && c.green() < 60 && c.blue() < 60;
         }},
        {"header texts", named<TBoardListView>(w, "ListViewHeaderFlugleiter"),
         [](const QColor& c) {
             return c.blue() > 180 && c.red() < 120;
         }},
        {"start image", named<QToolButton>(w, "imageStart"),
         [](const QColor& c) {
             return c.green() > 120 && c.red() < 100 && c.blue() < 100;
         }},
    };
    // The menu list is drawn above the shade, so its pixels are not dimmed and are skipped.
    const QRect menu = named<QListWidget>(w, "lbMenu")->geometry();
    for (const Region& region : regions) {
        SCOPED_TRACE(region.name);
        // mapTo gives the widget's origin in window coordinates, the same coordinates as both
        // grabs of w.
        const QRect area(region.widget->mapTo(&w, QPoint(0, 0)), region.widget->size());
        int checked = 0;
        int wrong = 0;
        QString firstWrong;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor page = clear.pixelColor(x, y);
                if (menu.contains(x, y) || !region.isPainted(page))
                    continue;
                ++checked;
                const QColor shown = dimmed.pixelColor(x, y);
                const bool ok =
                    std::abs(shown.red() - dimmedChannel(page.red(), background.red())) <= 2 &&
                    std::abs(shown.green() - dimmedChannel(page.green(), background.green())) <= 2 &&
                    std::abs(shown.blue() - dimmedChannel(page.blue(), background.blue())) <= 2;
                // wrong++ == 0 is true only on the first failure, so firstWrong keeps that pixel
                // while wrong still counts all of them.
                if (!ok && wrong++ == 0)
                    firstWrong =
                        QStringLiteral("(%1,%2) %3 shown as %4").arg(x).arg(y).arg(page.name(), shown.name());
            }
        }
        // Without this floor, a predicate that matches no pixel would let the test pass with
        // nothing checked.
        EXPECT_GT(checked, 10) << "the region's content was not found";
        EXPECT_EQ(wrong, 0) << "of " << checked << ", first " << firstWrong.toStdString();
    }
}

// While the cycle runs the start image is disabled and drawn at 0.6 opacity:
// still green, only fainter, not the grey Qt gives a disabled icon.
TEST_F(ServerBoardTest, RunningStartImageIsAFadedGreen)
{
    startSftp();
    provision(serverSettings());
    TTavorenDlg& w = createWindow();
    showWindow();
    // The button must be disabled here, or the running grab would show the normal icon.
    ASSERT_FALSE(named<QToolButton>(w, "imageStart")->isEnabled())
        << "the cycle should be waiting for its next fetch";
    const QImage running =
        named<QToolButton>(w, "imageStart")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Stop ends the cycle and re-enables the start button, which gives the full-colour reference
    // grab.
    named<QToolButton>(w, "imageStop")->click();
    settle();
    ASSERT_TRUE(named<QToolButton>(w, "imageStart")->isEnabled());
    const QImage idle =
        named<QToolButton>(w, "imageStart")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Equal sizes keep each (x, y) on the same spot in both grabs.
    ASSERT_EQ(running.size(), idle.size());

    // The button's own background, where no icon is drawn.
    const QColor background = idle.pixelColor(0, idle.height() / 2);
    // Same blend at 0.6: a channel of 100 over a background of 200 gives 200 + 0.6 * (100 - 200) =
    // 140.
    const auto faded = [&](int full, int back) {
        return qRound(back + 0.6 * (full - back));
    };
    int checked = 0;
    int wrong = 0;
    QString firstWrong;
    for (int y = 0; y < idle.height(); ++y) {
        for (int x = 0; x < idle.width(); ++x) {
            const QColor full = idle.pixelColor(x, y);
            // Only the solid green of the disc: its anti-aliased rim blends with the button.
            if (full != QColor(0x2E, 0xA0, 0x43))
                continue;
            ++checked;
            const QColor shown = running.pixelColor(x, y);
            const bool ok = std::abs(shown.red() - faded(full.red(), background.red())) <= 2 &&
                            std::abs(shown.green() - faded(full.green(), background.green())) <= 2 &&
                            std::abs(shown.blue() - faded(full.blue(), background.blue())) <= 2;
            if (!ok && wrong++ == 0)
                firstWrong = QStringLiteral("(%1,%2) shown as %3, background %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(shown.name(), background.name());
        }
    }
    // A lower bound of 300 pixels makes sure the exact disc colour was actually found in the idle
    // grab.
    EXPECT_GT(checked, 300) << "the green disc was not found";
    EXPECT_EQ(wrong, 0) << "of " << checked << ", first " << firstWrong.toStdString();
}
