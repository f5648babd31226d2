/*
 * Builds the main board page: a title bar with a faded logo, the status bar, and a splitter with
 * the flight directors' list above the pilots' list. Each list is a scrolling list with a header
 * row of column titles. The directors' header host sits in the page layout above the splitter,
 * while the pilots' header host is stacked with its list in fPilotsPanel. setScale passes one
 * factor to the title bar, the status bar and both lists and sets the minimum panel heights.
 * setPanelHeight and the splitter's release handler keep the directors' panel at a height of whole
 * rows.
 */
#include "BoardPage.h"

#include "BoardColumns.h"
#include "BoardImages.h"
#include "BoardLook.h"
#include "BoardRows.h"
#include "BoardSplitter.h"
#include "ScrollingList.h"
#include "StatusBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Neither panel can be dragged smaller than this, unscaled.
constexpr int kMinPanelHeight = 90;

// The column titles above a list: the list's first row, with the names of its columns.
void fillHeader(TBoardListView* header, const QString& nameColumn, const QString& extraColumn)
{
    // On a fresh header this is row 0. Each named column shows its own name as its title, and the
    // Strich column shows a dash.
    const int row = header->AddRow();
    for (const QString& column :
         {BoardColumn::Nr, nameColumn, extraColumn, BoardColumn::Start, BoardColumn::Ende})
        header->SetItemText(row, column, column);
    header->SetItemText(row, BoardColumn::Strich, QStringLiteral("-"));
}

TScrollingList* scrollingList(std::vector<TBoardTextObject> rows, std::vector<TBoardTextObject> header,
                              const char* panelName, const char* listName, const char* headerName)
{
    auto* list = new TScrollingList(std::move(rows), std::move(header));
    list->setObjectName(QLatin1String(panelName));
    list->rows()->setObjectName(QLatin1String(listName));
    list->header()->setObjectName(QLatin1String(headerName));
    return list;
}

} // namespace

TBoardPage::TBoardPage(QWidget* parent)
    : QWidget(parent), fStatusBar(new TStatusBar), fSplitter(new TBoardSplitter(this)),
      fDirectors(scrollingList(BoardColumnLayout::flugleiterRows(), BoardColumnLayout::flugleiterHeader(),
                               "pFlugleiter", "lvFlugleiter", "ListViewHeaderFlugleiter")),
      fPilots(scrollingList(BoardColumnLayout::pilotenRows(), BoardColumnLayout::pilotenHeader(),
                            "pEintraege", "lvEintraege", "ListViewHeaderPiloten")),
      fPilotsPanel(new QWidget)
{
    setObjectName(QStringLiteral("tabDaten"));
    // The directors get the Flugleiter and Bemerkung columns and the pilots get Pilot and Modell,
    // next to the shared Nr, Start and Ende.
    fillHeader(fDirectors->header(), BoardColumn::Flugleiter, BoardColumn::Bemerkung);
    fillHeader(fPilots->header(), BoardColumn::Pilot, BoardColumn::Modell);

    auto* pilotsLayout = new QVBoxLayout(fPilotsPanel);
    pilotsLayout->setContentsMargins(0, 0, 0, 0);
    pilotsLayout->setSpacing(0);
    pilotsLayout->addWidget(fPilots->headerHost());
    // Stretch 1 gives the pilots' list all spare height in the panel, while the header keeps its
    // own height.
    pilotsLayout->addWidget(fPilots, 1);

    fSplitter->setObjectName(QStringLiteral("Splitter1"));
    fSplitter->addWidget(fDirectors);
    fSplitter->addWidget(fPilotsPanel);
    // Extra height goes to the pilots; the flight-director panel keeps its size.
    fSplitter->setStretchFactor(0, 0);
    fSplitter->setStretchFactor(1, 1);
    fSplitter->onHandleReleased = [this] {
        // The height chosen is kept; the panel shows the whole rows it holds.
        const float chosen = static_cast<float>(fDirectors->height() / fScale);
        // setPanelHeight scales the height up again and fits the panel to whole rows through
        // wholeRowsHeight.
        setPanelHeight(chosen);
        updateListLayout();
        // The emitted height is unscaled, the same unit setPanelHeight takes.
        emit panelHeightChosen(chosen);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(fStatusBar);
    layout->addWidget(fDirectors->headerHost());
    layout->addWidget(fSplitter, 1);
    // This must come after buildTitleBar, because setScale uses fTitleBar and fLogo; at scale 1 it
    // gives everything its unscaled size.
    setScale(1.0);
}

QFrame* TBoardPage::buildTitleBar()
{
    fTitleBar = new QFrame;
    fTitleBar->setObjectName(QStringLiteral("rectUeb1"));
    BoardLook::fill(fTitleBar, BoardLook::kTitleColour);
    auto* layout = new QHBoxLayout(fTitleBar);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* title = BoardLook::boldCentredLabel(QStringLiteral("FTP Tavoren"), fTitleBar);
    title->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(title);
    // Over the title, at its left end, outside the layout.
    fLogo = new QLabel(fTitleBar);
    fLogo->setObjectName(QStringLiteral("VesmarLogo"));
    // Clicks on the logo pass through to the title bar beneath it.
    fLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    return fTitleBar;
}

void TBoardPage::showDay(const TListOfEintraege& directors, const TListOfEintraege& pilots)
{
    BoardRows::showPiloten(*fPilots, pilots);
    BoardRows::showFlugleiter(*fDirectors, directors);
}

void TBoardPage::updateListLayout()
{
    for (TScrollingList* list : {fDirectors, fPilots}) {
        // Each list is first fitted to whole rows, so updateScrolling then works with its final
        // height.
        list->alignToWholeRows();
        list->updateScrolling();
    }
}

void TBoardPage::stopScrolling()
{
    fPilots->stopScrolling();
    fDirectors->stopScrolling();
}

void TBoardPage::setScrollInterval(int pilotsMs)
{
    // The flight directors' list keeps its own pace.
    fPilots->setScrollInterval(pilotsMs);
}

void TBoardPage::setPixelStep(int pixels)
{
    fPilots->setPixelStep(pixels);
    fDirectors->setPixelStep(pixels);
}

void TBoardPage::setResting(bool resting)
{
    fPilots->setResting(resting);
    fDirectors->setResting(resting);
}

void TBoardPage::setPanelHeight(float height)
{
    // For example, height 120 at scale 1.5 asks for 180 pixels, which wholeRowsHeight turns into
    // the panel height.
    const int panel = fDirectors->wholeRowsHeight(static_cast<int>(std::lround(height * fScale)));
    fDirectors->resize(fDirectors->width(), panel);
    const int total = fSplitter->height();
    // The pilots' panel gets the rest of the splitter minus the handle, at least 1 pixel; a
    // 600-pixel splitter with a 5-pixel handle and a 180-pixel panel leaves 415.
    fSplitter->setSizes({panel, std::max(1, total - panel - fSplitter->handleWidth())});
}

void TBoardPage::setScale(qreal scale)
{
    fScale = scale;
    const auto scaled = [scale](int value) {
        return BoardLook::scaled(value, scale);
    };
    fTitleBar->setFixedHeight(scaled(BoardLook::kTitleHeight));
    fLogo->setGeometry(scaled(5), 0, scaled(65), scaled(BoardLook::kTitleHeight));
    // The logo is drawn again on each call and faded to 40 % opacity.
    const QPixmap logo = BoardImages::withOpacity(BoardImages::publisherLogo(), 0.4);
    // At scale 1 the logo is used as drawn; otherwise it is scaled by height, so 33 pixels at
    // scale 1.5 becomes 50, because 49.5 rounds up.
    fLogo->setPixmap(scale == 1.0 ? logo
                                  : logo.scaledToHeight(scaled(logo.height()), Qt::SmoothTransformation));
    fStatusBar->setScale(scale);
    fDirectors->setScale(scale);
    fPilots->setScale(scale);
    fDirectors->setMinimumHeight(scaled(kMinPanelHeight));
    // The minimum is set on the pilots' panel rather than on the list, so the panel's header
    // counts towards it.
    fPilotsPanel->setMinimumHeight(scaled(kMinPanelHeight));
}
