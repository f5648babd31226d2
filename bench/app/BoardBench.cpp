// Cost of one scroll tick and of rebuilding the board, by number of rows.
// A tick must cost the same whatever the number of rows.
#include "app/BoardColumns.h"
#include "app/BoardListView.h"
#include "app/TavorenMain.h"
#include "logdata/DateTimeUtil.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"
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
    Board(int rows, int pixelStep)
    {
        QDir::setCurrent(fDir.path());
        TFtpDataRec settings;
        settings.PixelStep = pixelStep;
        TViewerDBManager().SaveEinstellungen(settings);
        TTavorenSeams seams;
        seams.showMessage = [](const QString&) {
        };
        window = std::make_unique<TTavorenDlg>(seams);
        window->show();
        QApplication::processEvents();
        for (int i = 0; i < rows; ++i) {
            auto entry = std::make_unique<TOrnakEintrag>();
            entry->Pilot = QStringLiteral("Pilot %1").arg(i);
            entry->Start =
                DateTimeUtil::encodeDateTime(QDate(2025, 5, 17), QTime(8, 0).addSecs(i * 60 % 50000));
            entry->setModellbezeichnung(QStringLiteral("Modell %1").arg(i));
            window->eintraege().Add(std::move(entry));
        }
        window->FillListViews();
        window->UpdateListLayout();
    }

    std::unique_ptr<TTavorenDlg> window;

private:
    QTemporaryDir fDir;
};

void BM_ScrollTickEveryTickRotates(benchmark::State& state)
{
    Board board(static_cast<int>(state.range(0)), 43);
    for (auto _ : state)
        board.window->DoScrolltimer();
    benchmark::DoNotOptimize(board.window->lvEintraege->GetItemText(0, BoardColumn::Nr));
}

void BM_ScrollTickPixelStep1(benchmark::State& state)
{
    Board board(static_cast<int>(state.range(0)), 1);
    for (auto _ : state)
        board.window->DoScrolltimer();
}

// A tick with the paint it causes, as the running board does it (offscreen).
void BM_ScrollTickPainted(benchmark::State& state)
{
    Board board(static_cast<int>(state.range(0)), 1);
    for (auto _ : state) {
        board.window->DoScrolltimer();
        QApplication::processEvents();
    }
}

void BM_FillListViews(benchmark::State& state)
{
    Board board(static_cast<int>(state.range(0)), 1);
    for (auto _ : state)
        board.window->FillListViews();
}

} // namespace

BENCHMARK(BM_ScrollTickEveryTickRotates)->Arg(10)->Arg(200)->Arg(5000);
BENCHMARK(BM_ScrollTickPixelStep1)->Arg(10)->Arg(200)->Arg(5000);
BENCHMARK(BM_ScrollTickPainted)->Arg(10)->Arg(200)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillListViews)->Arg(10)->Arg(200)->Arg(5000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TRegionalFormat::setCurrent(TRegionalFormat::german());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
