/*
 * Builds the board window's widgets in code. The tab widget holds the data page (title bar, button
 * panel, two header lists, and a splitter with the flight-director and pilot lists) and an info
 * page and menu that are built on first use. Tables of text objects place each list column by
 * pixel offset and width at the design size. applyScale resizes bars, buttons, spacings, margins
 * and fonts from unscaled constants through scaled(). The unscaled values recorded in
 * fScaledSpacings and fScaledMargins are the base for every later scale. The scroll and clock
 * timers are made here too.
 */
#include "BoardColumns.h"
#include "BoardImages.h"
#include "BoardListView.h"
#include "BoardSplitter.h"
#include "ClickableFrame.h"
#include "DimmingShade.h"
#include "ElidedLabel.h"
#include "SleepScreen.h"
#include "TavorenMain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QColor kMoccasin(0xFF, 0xE4, 0xB5);
const QColor kRoyalBlue(0x41, 0x69, 0xE1);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

// Unscaled sizes of the bars above the lists.
constexpr int kTitleHeight = 33;
constexpr int kPanelHeight = 40;
constexpr int kHeaderHeight = 30;
constexpr int kListMargin = 3;
constexpr int kMinPanelHeight = 90;

// Columns shared by every list: number and times.
std::vector<TBoardTextObject> timeColumns(int fontSize, const QColor& colour)
{
    // Read as offset and width, the four columns tile 0 to 130 px: 0+20, 20+50, 70+10, 80+50. The
    // name column starts 10 px later at 140.
    return {{BoardColumn::Nr, 0, 20, fontSize, false, kLeft, colour},
            {BoardColumn::Start, 20, 50, fontSize, false, kCentre, colour},
            {BoardColumn::Strich, 70, 10, fontSize, false, kCentre, colour},
            {BoardColumn::Ende, 80, 50, fontSize, false, kCentre, colour}};
}

std::vector<TBoardTextObject> flugleiterColumns()
{
    // The data rows use fixed pixel sizes and colours. The header tables below pass font size 0,
    // which paintRow reads as "keep the widget's font", so headers follow the window font set in
    // applyScale.
    auto columns = timeColumns(16, QColor());
    columns.push_back({BoardColumn::Flugleiter, 140, 450, 20, true, kLeft, kRed});
    // Width -1 stretches the remark to the list's right edge. The invalid colour falls back to the
    // palette's text colour.
    columns.push_back({BoardColumn::Bemerkung, 600, -1, 20, true, kLeft, QColor()});
    return columns;
}

std::vector<TBoardTextObject> pilotenColumns()
{
    auto columns = timeColumns(16, QColor());
    columns.push_back({BoardColumn::Pilot, 140, 450, 20, true, kLeft, QColor(), TTavorenDlg::kRowHeight});
    columns.push_back({BoardColumn::Modell, 600, 450, 16, false, kLeft, QColor()});
    return columns;
}

std::vector<TBoardTextObject> flugleiterHeaderColumns()
{
    auto columns = timeColumns(0, kRoyalBlue);
    columns.push_back({BoardColumn::Flugleiter, 140, 450, 0, false, kLeft, kRed});
    columns.push_back({BoardColumn::Bemerkung, 600, 450, 0, false, kLeft, kRoyalBlue});
    return columns;
}

std::vector<TBoardTextObject> pilotenHeaderColumns()
{
    auto columns = timeColumns(0, kRoyalBlue);
    columns.push_back({BoardColumn::Pilot, 140, 450, 0, false, kLeft, kRoyalBlue});
    columns.push_back({BoardColumn::Modell, 600, 450, 0, false, kLeft, kRoyalBlue});
    return columns;
}

// Without auto-fill the Window colour would not be painted behind the widget.
void fill(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel* boldCentredLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QToolButton* imageButton(const QPixmap& pixmap, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(pixmap));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Header lists show one row of column captions. applyScale later fixes their height to their
// scaled row height.
TBoardListView* headerList(std::vector<TBoardTextObject> columns, QWidget* parent)
{
    auto* list = new TBoardListView(parent);
    list->setTextObjects(std::move(columns));
    list->setRowHeight(kHeaderHeight);
    return list;
}

// Gives a list its margins inside a host widget; returns the host's layout.
QVBoxLayout* hostWithMargins(QWidget* host, QWidget* content, const QMargins& margins,
                             std::vector<std::pair<QLayout*, QMargins>>& scaled)
{
    // The margins are recorded unscaled with their layout, so applyScale can always compute them
    // from the design values.
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(content);
    scaled.emplace_back(layout, margins);
    return layout;
}

QString licenseText()
{
    // Shown read-only in memLizenzInfo, which wraps it to the widget's width.
    return QStringLiteral(
        "FTP Tavoren – Anzeigetafel für das elektronische Flugbuch\n\n"
        "Herausgeber:\n"
        "Vesmar Software\n"
        "Musterstraße 1\n"
        "12345 Musterstadt\n"
        "Deutschland\n\n"
        "Kontakt:\n"
        "E-Mail: info@vesmar.example\n"
        "Web: https://www.vesmar.example\n\n"
        "Nutzungsbedingungen:\n"
        "Die Anzeigetafel darf von Modellflugvereinen zur Anzeige ihres eigenen elektronischen "
        "Flugbuchs kostenlos verwendet werden. Die angezeigten Daten stammen vom Server des Vereins; "
        "für ihre Richtigkeit und Vollständigkeit übernimmt der Herausgeber keine Gewähr. "
        "Die Software wird ohne Gewährleistung bereitgestellt, soweit gesetzlich zulässig. "
        "Die Zugangsdaten zum Server werden verschlüsselt auf diesem Gerät gespeichert und an "
        "niemanden sonst übermittelt.");
}

} // namespace

void TTavorenDlg::buildLayout()
{
    // Widgets are created before applyScale runs at the end, because it sets sizes on them.
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    TabControl = new QTabWidget(this);
    TabControl->setDocumentMode(true);
    tabDaten = buildDatenPage();
    // The info page and the menu are seldom opened; they are built when first
    // needed, so that they do not delay the board's first paint.
    tabInfo = new QWidget;
    TabControl->addTab(tabDaten, QStringLiteral("Daten"));
    TabControl->addTab(tabInfo, QStringLiteral("Info"));
    // Selecting the info tab is what builds it; ensureInfoPage returns at once after the first
    // time.
    connect(TabControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (TabControl->widget(index) == tabInfo)
            ensureInfoPage();
    });
    windowLayout->addWidget(TabControl);
    // Outside the layout: it lies over everything while the board rests.
    SleepScreen = new TSleepScreen(this);
    SleepScreen->hide();
    // Timers are made before the first applyScale. Their handlers are members, so the timers do
    // not need the scale.
    buildTimers();
    applyScale(1.0);
}

void TTavorenDlg::applyScale(qreal scale)
{
    // Set first: every scaled() call below reads fScale.
    fScale = scale;
    // Labels, buttons and the header lists take the window's font; the rows
    // of the lists scale their own font sizes.
    if (scale == 1.0) {
        // A default QFont clears the window's own font settings, so the window follows the
        // application font again.
        setFont(QFont());
    } else {
        QFont font = QApplication::font();
        // Point-sized fonts scale by points, pixel-sized ones by pixels, never below 1. Example: a
        // 10 pt font at scale 1.5 becomes 15 pt.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * scale);
        else
            font.setPixelSize(std::max(1, scaled(font.pixelSize())));
        setFont(font);
    }

    rectUeb1->setFixedHeight(scaled(kTitleHeight));
    VesmarLogo->setGeometry(scaled(5), 0, scaled(65), scaled(kTitleHeight));
    // The logo is drawn at 40 % opacity. It is resampled only when the scale differs from 1.
    const QPixmap logo = BoardImages::withOpacity(BoardImages::publisherLogo(), 0.4);
    VesmarLogo->setPixmap(
        scale == 1.0 ? logo : logo.scaledToHeight(scaled(logo.height()), Qt::SmoothTransformation));
    Panel1->setFixedHeight(scaled(kPanelHeight));
    for (QToolButton* button : {imageStart, imageStop}) {
        button->setIconSize(QSize(scaled(32), scaled(32)));
        button->setFixedSize(scaled(34), scaled(34));
    }
    lbInfo->setFixedWidth(scaled(239));
    btMenu->setFixedSize(scaled(48), scaled(48));
    // Each spacer is recomputed from its recorded design width, so repeated scaling never
    // compounds. Example: 23 at scale 1.5 gives 35.
    for (const auto& [spacer, width] : fScaledSpacings)
        spacer->changeSize(scaled(width), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A layout does not notice a changed spacer size on its own, so it must be invalidated.
    Panel1->layout()->invalidate();
    // Margins are recomputed from the recorded design margins in the same way as the spacings.
    for (const auto& [layout, margins] : fScaledMargins)
        layout->setContentsMargins(scaled(margins.left()), scaled(margins.top()), scaled(margins.right()),
                                   scaled(margins.bottom()));

    for (TBoardListView* header : {ListViewHeaderFlugleiter, ListViewHeaderPiloten}) {
        header->setScale(scale);
        // One header row exactly fills its list.
        header->setFixedHeight(header->rowHeight());
    }
    lvFlugleiter->setScale(scale);
    lvEintraege->setScale(scale);
    // These minimum heights bound how far the splitter can squeeze either panel.
    pFlugleiter->setMinimumHeight(scaled(kMinPanelHeight));
    fLowerPanel->setMinimumHeight(scaled(kMinPanelHeight));

    // A widget with a style sheet of its own keeps the font it was polished
    // with; it gets the scaled one explicitly.
    lbStatus->setFont(font());

    // Both return at once while their pages are not built yet; ensureInfoPage and ensureMenu scale
    // them once they exist.
    scaleInfoPage();
    scaleMenu();
    // Text widths change with the scale, so the number columns are fitted again.
    fitNumberColumns();
}

int TTavorenDlg::scaled(int value) const
{
    // Rounds half away from zero. Example: at scale 1.5, 33 gives 49.5, which becomes 50, and 3
    // gives 4.5, which becomes 5.
    return static_cast<int>(std::lround(value * fScale));
}

void TTavorenDlg::scaleInfoPage()
{
    // Not built yet; ensureInfoPage scales it right after building it.
    if (!Rectangle8)
        return;
    Rectangle8->setFixedHeight(scaled(kTitleHeight));
    btZurueck->setFixedSize(scaled(48), scaled(kTitleHeight));
    imageVesmar->setPixmap(
        BoardImages::publisherBanner().scaledToHeight(scaled(96), Qt::SmoothTransformation));
    imageVesmar->setFixedHeight(scaled(96));
    lbAppVersion->setFixedHeight(scaled(23));
    // The licence text has a fixed pixel size, scaled here rather than taken from the window font.
    QFont memoFont = memLizenzInfo->font();
    memoFont.setPixelSize(scaled(11));
    memLizenzInfo->setFont(memoFont);
    btLinkDatenschutz->setFixedHeight(scaled(25));
    lbDatenschutz->setFixedHeight(scaled(25));
    // These three take the window's scaled font explicitly.
    for (QWidget* styled : std::initializer_list<QWidget*>{lbAppVersion, btLinkDatenschutz, lbDatenschutz})
        styled->setFont(font());
}

void TTavorenDlg::scaleMenu()
{
    if (!lbMenu)
        return;
    // The menu lies outside any layout, so it gets absolute window coordinates.
    lbMenu->setGeometry(scaled(8), scaled(70), scaled(200), scaled(179));
    for (int i = 0; i < lbMenu->count(); ++i) {
        QListWidgetItem* item = lbMenu->item(i);
        item->setSizeHint(QSize(scaled(200), scaled(50)));
        QFont itemFont = font();
        // Each item takes the scaled window font but keeps its own bold setting.
        itemFont.setBold(item->font().bold());
        item->setFont(itemFont);
    }
}

void TTavorenDlg::fitNumberColumns()
{
    // The number column is as wide as the largest number shown (or the
    // header's "Nr"), plus a gap, so that numbers never touch the start time.
    const int gap = static_cast<int>(std::lround(4 * fScale));
    const auto fit = [gap](TBoardListView* header, TBoardListView* list) {
        // The widest number is measured from the row count, since rows are numbered 1 to the
        // count. Example: 120 rows measure "120". A list with no rows measures "0".
        const int widest = std::max(header->textWidth(BoardColumn::Nr, BoardColumn::Nr),
                                    list->textWidth(BoardColumn::Nr, QString::number(list->RowCount())));
        // Header and list get the same width, so the captions stay over their columns.
        header->setLeadingColumnWidth(widest + gap);
        list->setLeadingColumnWidth(widest + gap);
    };
    fit(ListViewHeaderFlugleiter, lvFlugleiter);
    fit(ListViewHeaderPiloten, lvEintraege);
}

QWidget* TTavorenDlg::buildDatenPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(buildButtonPanel());

    // Created without a parent; adding it to the host's layout reparents it.
    ListViewHeaderFlugleiter = headerList(flugleiterHeaderColumns(), nullptr);
    auto* headerFlugleiterHost = new QWidget(page);
    hostWithMargins(headerFlugleiterHost, ListViewHeaderFlugleiter,
                    QMargins(kListMargin, kListMargin, kListMargin, 0), fScaledMargins);
    layout->addWidget(headerFlugleiterHost);

    Splitter1 = new TBoardSplitter(page);
    // Releasing the splitter handle runs Splitter1MouseUp inside guarded.
    Splitter1->onHandleReleased = [this] {
        guarded([this] { Splitter1MouseUp(); });
    };

    // No parent yet; Splitter1->addWidget below takes it in.
    pFlugleiter = new QWidget;
    lvFlugleiter = new TBoardListView;
    lvFlugleiter->setObjectName(QStringLiteral("lvFlugleiter"));
    lvFlugleiter->setTextObjects(flugleiterColumns());
    fFlugleiterMargins = hostWithMargins(pFlugleiter, lvFlugleiter,
                                         QMargins(kListMargin, 0, kListMargin, kListMargin), fScaledMargins);

    fLowerPanel = new QWidget;
    QWidget* lower = fLowerPanel;
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    ListViewHeaderPiloten = headerList(pilotenHeaderColumns(), nullptr);
    auto* headerPilotenHost = new QWidget(lower);
    hostWithMargins(headerPilotenHost, ListViewHeaderPiloten,
                    QMargins(kListMargin, kListMargin, kListMargin, 0), fScaledMargins);
    lowerLayout->addWidget(headerPilotenHost);
    pEintraege = new QWidget(lower);
    lvEintraege = new TBoardListView;
    lvEintraege->setObjectName(QStringLiteral("lvEintraege"));
    lvEintraege->setTextObjects(pilotenColumns());
    fEintraegeMargins = hostWithMargins(pEintraege, lvEintraege,
                                        QMargins(kListMargin, 0, kListMargin, kListMargin), fScaledMargins);
    // Stretch 1 gives the lower panel's extra height to the pilots list; the header above it keeps
    // its fixed height.
    lowerLayout->addWidget(pEintraege, 1);

    Splitter1->addWidget(pFlugleiter);
    Splitter1->addWidget(lower);
    // Extra height goes to the pilots; the flight-director panel keeps its size.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);

    // Any change of a list's room re-aligns it to whole rows.
    pFlugleiter->installEventFilter(this);
    pEintraege->installEventFilter(this);
    return page;
}

QWidget* TTavorenDlg::buildTitleBar()
{
    rectUeb1 = new QFrame;
    fill(rectUeb1, kMoccasin);
    auto* layout = new QHBoxLayout(rectUeb1);
    layout->setContentsMargins(0, 0, 0, 0);
    Label1 = boldCentredLabel(QStringLiteral("FTP Tavoren"), rectUeb1);
    layout->addWidget(Label1);
    // Outside the title layout: applyScale gives it an absolute place at the left. It lets mouse
    // events through to what lies beneath.
    VesmarLogo = new QLabel(rectUeb1);
    VesmarLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    return rectUeb1;
}

QWidget* TTavorenDlg::buildButtonPanel()
{
    Panel1 = new QWidget;
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    imageStart = imageButton(BoardImages::playSymbol(), Panel1);
    imageStart->setToolTip(QStringLiteral("Abruf starten"));
    connect(imageStart, &QToolButton::clicked, this, [this] { guarded([this] { btStartClick(); }); });
    imageStop = imageButton(BoardImages::stopSymbol(), Panel1);
    imageStop->setToolTip(QStringLiteral("Abruf anhalten"));
    connect(imageStop, &QToolButton::clicked, this, [this] { guarded([this] { imageStopClick(); }); });

    lbInfo = new QLabel(QStringLiteral("Countdown:"), Panel1);
    lbKeinVerz = new QLabel(QStringLiteral("aktuell keine Daten auf dem Server"), Panel1);
    lbKeinVerz->setWordWrap(false);

    // Kiosk only: how fresh the board is, and why fetching fails.
    lbStand = new QLabel(Panel1);
    lbStand->hide();
    lbUhr = new QLabel(Panel1);
    lbUhr->hide();
    lbStatus = new TElidedLabel(Panel1);
    lbStatus->setStyleSheet(QStringLiteral("color: #C00000;"));
    // Ignored horizontally, so a long status text never widens the panel; the label gets the room
    // the notices row leaves.
    lbStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbStatus->hide();
    // Both notices share the room between the countdown and the menu button,
    // which stays at the right edge whichever is shown.
    auto* notices = new QWidget(Panel1);
    auto* noticesLayout = new QHBoxLayout(notices);
    noticesLayout->setContentsMargins(0, 0, 0, 0);
    noticesLayout->setSpacing(0);
    noticesLayout->addWidget(lbKeinVerz);
    // The status label takes all spare room in the notices row; the "no data" notice keeps its own
    // width.
    noticesLayout->addWidget(lbStatus, 1);

    btMenu = new QToolButton(Panel1);
    btMenu->setText(QStringLiteral("☰"));
    btMenu->setToolTip(QStringLiteral("Menü"));
    btMenu->setAutoRaise(true);
    btMenu->setFocusPolicy(Qt::NoFocus);
    connect(btMenu, &QToolButton::clicked, this, [this] { guarded([this] { btMenuClick(); }); });

    // Each spacer's design width is recorded, so applyScale can resize it.
    const auto addSpacing = [this, layout](int width) {
        auto* spacer = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        layout->addSpacerItem(spacer);
        fScaledSpacings.emplace_back(spacer, width);
    };
    addSpacing(10);
    layout->addWidget(imageStart);
    addSpacing(20 + 3);
    layout->addWidget(imageStop);
    addSpacing(3 + 10);
    layout->addWidget(lbInfo);
    addSpacing(5);
    layout->addWidget(lbUhr);
    addSpacing(5);
    layout->addWidget(lbStand);
    addSpacing(5);
    layout->addWidget(notices, 1);
    layout->addWidget(btMenu);
    addSpacing(10);
    return Panel1;
}

void TTavorenDlg::ensureInfoPage()
{
    // Built only once.
    if (Rectangle8)
        return;
    buildInfoPage(tabInfo);
    scaleInfoPage();
    // The new page goes through lockKioskExits, as the menu does in ensureMenu.
    lockKioskExits();
}

void TTavorenDlg::buildInfoPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Rectangle8 = new TClickableFrame(page);
    fill(Rectangle8, kMoccasin);
    // A click anywhere on the title bar, the back arrow included, runs Rectangle8Click.
    Rectangle8->onClick = [this] {
        guarded([this] { Rectangle8Click(); });
    };
    auto* titleLayout = new QHBoxLayout(Rectangle8);
    titleLayout->setContentsMargins(5, 0, 0, 0);
    btZurueck = new QToolButton(Rectangle8);
    btZurueck->setArrowType(Qt::LeftArrow);
    btZurueck->setAutoRaise(true);
    btZurueck->setToolTip(QStringLiteral("zurück zur Übersicht"));
    // The click belongs to the bar behind it.
    btZurueck->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLayout->addWidget(btZurueck);
    Label21 = boldCentredLabel(QStringLiteral("FTP Tavoren Lizenzinformationen"), Rectangle8);
    titleLayout->addWidget(Label21, 1);
    layout->addWidget(Rectangle8);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(3, 3, 3, 3);
    body->setSpacing(6);
    imageVesmar = new QLabel(page);
    imageVesmar->setAlignment(Qt::AlignCenter);
    imageVesmar->setAttribute(Qt::WA_TransparentForMouseEvents);
    body->addWidget(imageVesmar);

    lbAppVersion = new QLabel(QStringLiteral("App-Version:"), page);
    lbAppVersion->setAlignment(Qt::AlignCenter);
    lbAppVersion->setWordWrap(false);
    lbAppVersion->setStyleSheet(QStringLiteral("color: #0000FF;"));
    body->addWidget(lbAppVersion);

    memLizenzInfo = new QPlainTextEdit(page);
    memLizenzInfo->setReadOnly(true);
    memLizenzInfo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memLizenzInfo->setPlainText(licenseText());
    body->addWidget(memLizenzInfo, 1);
    layout->addLayout(body, 1);

    btLinkDatenschutz = new QPushButton(QStringLiteral("Datenschutzerklärung"), page);
    btLinkDatenschutz->setProperty("styleName", QStringLiteral("ButtonGelb"));
    btLinkDatenschutz->setStyleSheet(QStringLiteral("background-color: #FFFFE0;"));
    connect(btLinkDatenschutz, &QPushButton::clicked, this,
            [this] { guarded([this] { btLinkDatenschutzClick(); }); });
    lbDatenschutz = new QLabel(QStringLiteral("Datenschutzerklärung: ") + kPrivacyUrl, page);
    // Plain text, so the address is shown literally and never read as rich text.
    lbDatenschutz->setTextFormat(Qt::PlainText);
    lbDatenschutz->setAlignment(Qt::AlignCenter);
    auto* buttonRow = new QVBoxLayout;
    buttonRow->setContentsMargins(5, 5, 5, 5);
    buttonRow->addWidget(btLinkDatenschutz);
    buttonRow->addWidget(lbDatenschutz);
    layout->addLayout(buttonRow);
}

void TTavorenDlg::ensureMenu()
{
    if (lbMenu)
        return;
    buildMenu();
    scaleMenu();
    lockKioskExits();
}

void TTavorenDlg::buildMenu()
{
    // The shade and the menu are children outside any layout. Both stay hidden after building;
    // scaleMenu gives the menu its geometry.
    menuShade = new TDimmingShade(TabControl, 0.2);
    lbMenu = new QListWidget(this);
    lbMenu->setFocusPolicy(Qt::NoFocus);
    lbMenu->setFrameShape(QFrame::NoFrame);
    lbMenu->setSelectionMode(QAbstractItemView::NoSelection);
    lbMenu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Items are blue, and bold as requested. scaleMenu later swaps the font but keeps the bold
    // setting.
    auto addRow = [this](const QString& text, bool bold) {
        auto* item = new QListWidgetItem(text, lbMenu);
        QFont font = lbMenu->font();
        font.setBold(bold);
        item->setFont(font);
        item->setForeground(kBlue);
        return item;
    };
    lbItemEinstellung = addRow(QStringLiteral("Einstellungen"), true);
    lbItemInfo = addRow(QStringLiteral("Info"), true);
    lbItemClose = addRow(QStringLiteral("Beenden"), false);
    // A clicked item is matched by pointer to its action; any other item does nothing.
    connect(lbMenu, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        guarded([this, item] {
            if (item == lbItemEinstellung)
                lbItemEinstellungClick();
            else if (item == lbItemInfo)
                lbItemInfoClick();
            else if (item == lbItemClose)
                lbItemCloseClick();
        });
    });
    menuShade->hide();
    lbMenu->hide();
}

void TTavorenDlg::buildTimers()
{
    // Every timeout runs its handler inside guarded.
    auto makeTimer = [this](int interval, void (TTavorenDlg::*handler)()) {
        auto* timer = new QTimer(this);
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        return timer;
    };
    // Both scroll timers start at 100 ms. setScrollTimer starts or stops them according to whether
    // the list needs to scroll.
    Scrolltimer = makeTimer(100, &TTavorenDlg::DoScrolltimer);
    ScrolltimerFlugleiter = makeTimer(100, &TTavorenDlg::ScrolltimerFlugleiterTimer);
    // Single-shot: the next start time is set each time it fires.
    UhrTimer = makeTimer(60 * 1000, &TTavorenDlg::showUhr);
    UhrTimer->setSingleShot(true);
    UhrTimer->setTimerType(Qt::PreciseTimer); // the minute turns on time, not up to 3 s late
}

void TTavorenDlg::buildHeaderRows()
{
    // The BoardColumn names double as the header captions, so each header row shows its own column
    // names. The Strich column gets "-" as in the data rows.
    auto fillHeader = [this](TBoardListView* list, const QString& nameColumn, const QString& name,
                             const QString& extraColumn, const QString& extra) {
        const int row = list->AddRow();
        SetItemText(list, row, BoardColumn::Nr, BoardColumn::Nr);
        SetItemText(list, row, nameColumn, name);
        SetItemText(list, row, extraColumn, extra);
        SetItemText(list, row, BoardColumn::Start, BoardColumn::Start);
        SetItemText(list, row, BoardColumn::Strich, QStringLiteral("-"));
        SetItemText(list, row, BoardColumn::Ende, BoardColumn::Ende);
    };
    fillHeader(ListViewHeaderFlugleiter, BoardColumn::Flugleiter, BoardColumn::Flugleiter,
               BoardColumn::Bemerkung, BoardColumn::Bemerkung);
    fillHeader(ListViewHeaderPiloten, BoardColumn::Pilot, BoardColumn::Pilot, BoardColumn::Modell,
               BoardColumn::Modell);
}
