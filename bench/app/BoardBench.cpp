// Cost of one scroll tick and of rebuilding the board, by number of rows.
// A tick must cost the same whatever the number of rows.
#include "app/TavorenMain.h"
#include "board/BoardColumns.h"
#include "board/BoardListView.h"
#include "board/BoardPage.h"
#include "board/ScrollingList.h"
#include "logdata/DateTimeUtil.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"
#include "retrieval/FetchScheduler.h"
#include "retrieval/RetrievalCore.h"
#include "settings/EinstellungenDB.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTime>
#include <benchmark/benchmark.h>

namespace {

// A shown board in its own working folder with `rows` pilots and the given pixel step.
class Board
{
public:
    // The process moves into the temporary folder first, and the settings are saved before the
    // window is built. This is how the window gets this PixelStep.
    Board(int rows, int pixelStep)
    {
        QDir::setCurrent(fDir.path());
        TFtpDataRec settings;
        settings.PixelStep = pixelStep;
        TViewerDBManager().SaveEinstellungen(settings);
        TTavorenSeams seams;
        // A non-empty showMessage takes the place of the real message box, so no dialog can stop
        // the run.
        seams.showMessage = [](const QString&) {
        };
        window = std::make_unique<TTavorenDlg>(seams);
        window->show();
        // Lets the window finish showing before the rows are added.
        QApplication::processEvents();
        for (int i = 0; i < rows; ++i) {
            auto entry = std::make_unique<TOrnakEintrag>();
            entry->Pilot = QStringLiteral("Pilot %1").arg(i);
            // Starts are i minutes after 08:00, wrapped at 50000 s. For example, i = 900 gives
            // 54000 % 50000 = 4000 s, which is 09:06:40, so every start stays on the same day.
            entry->Start =
                DateTimeUtil::encodeDateTime(QDate(2025, 5, 17), QTime(8, 0).addSecs(i * 60 % 50000));
            entry->setModellbezeichnung(QStringLiteral("Modell %1").arg(i));
            // Rows go straight into the scheduler's current list, with no fetch.
            window->scheduler().core().aktuelleEintraege().Add(std::move(entry));
        }
        // The board is built once from the filled list before any timing starts.
        window->showDay();
        window->board().updateListLayout();
    }

    std::unique_ptr<TTavorenDlg> window;

private:
    QTemporaryDir fDir;
};

void BM_ScrollTickEveryTickRotates(benchmark::State& state)
{
    Board board(static_cast<int>(state.range(0)), 43);
    for (auto _ : state)
        board.window->board().pilots().scrollOnce();
    // Reading row 0's number after the loop keeps the scrolling work in use.
    benchmark::DoNotOptimize(board.window->board().pilots().rows()->GetItemText(0, BoardColumn::Nr));
}

void BM_ScrollTickPixelStep1(benchmark::State& state)
{
    Board board(static_cast<int>(state.range(0)), 1);
    for (auto _ : state)
        board.window->board().pilots().scrollOnce();
}

// A tick with the paint it causes, as the running board does it (offscreen).
void BM_ScrollTickPainted(benchmark::State& state)
{
    Board board(static_cast<int>(state.range(0)), 1);
    for (auto _ : state) {
        board.window->board().pilots().scrollOnce();
        // Delivers the paint that the tick scheduled, so the time counts drawing as well.
        QApplication::processEvents();
    }
}

void BM_FillListViews(benchmark::State& state)
{
    Board board(static_cast<int>(state.range(0)), 1);
    // Each iteration rebuilds the lists from the same rows.
    for (auto _ : state)
        board.window->showDay();
}

} // namespace

// Three row counts per case. Equal tick times across 10, 200 and 5000 rows show that a tick does
// not grow with the list.
BENCHMARK(BM_ScrollTickEveryTickRotates)->Arg(10)->Arg(200)->Arg(5000);
BENCHMARK(BM_ScrollTickPixelStep1)->Arg(10)->Arg(200)->Arg(5000);
BENCHMARK(BM_ScrollTickPainted)->Arg(10)->Arg(200)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillListViews)->Arg(10)->Arg(200)->Arg(5000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Must be set before QApplication exists, because the platform plugin is chosen at its
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TRegionalFormat::setCurrent(TRegionalFormat::german());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
