// The least a scrolling board can cost: one window, two lists that move one
// pixel per tick without end, rows drawn by a small delegate. No fetching, no
// settings, no Tavoren code. bench/whole-process.py runs it beside the board.
//
//   tavoren_bare_list --directors FILE --pilots FILE [--interval MS]
//
// Each line of FILE: Nr<TAB>Start<TAB>Ende<TAB>Name<TAB>Modell. Standard error
// gets "FIRSTPAINT <epoch ms>" at the first painted row and every 10 s
// "STATS <epoch ms> directors ... paints=N | pilots ... paints=N".
#include <QAbstractListModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Both the delegate's row height and the pixel distance after which tick() rotates the ring.
// Because they are equal, a rotation always lands on a row boundary.
constexpr int kRowHeight = 44;
// The director list is held to this many rows' height.
constexpr int kDirectorRows = 4;

void report(const QByteArray& line)
{
    // Flushed at once, so a reader on the other end of the pipe sees each line as it happens.
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

QByteArray nowMs()
{
    return QByteArray::number(QDateTime::currentMSecsSinceEpoch());
}

struct Row
{
    QString nr, start, end, name, model;
    bool shaded; // every other row, kept when the ring turns
};

std::vector<Row> readRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        report("cannot open " + QFile::encodeName(path));
        // An unreadable file ends the process with exit code 2, the same code as a usage error.
        std::exit(2);
    }
    std::vector<Row> rows;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1); // an empty last cell keeps its tab
        const QStringList cells = QString::fromUtf8(line).split(u'\t');
        // Lines with fewer than five cells are skipped, and cells beyond the fifth are ignored.
        if (cells.size() >= 5)
            rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], rows.size() % 2 == 1});
    }
    return rows;
}

// The rows in a ring: rotate() moves the first row to the end, so that a list
// that has scrolled one row past its top can start over at offset 0.
class RingModel : public QAbstractListModel
{
public:
    RingModel(std::vector<Row> rows, QObject* parent) : QAbstractListModel(parent), fRows(std::move(rows)) {}

    int rowCount(const QModelIndex& parent) const override
    {
        // A flat list, so children of a valid parent count as none.
        return parent.isValid() ? 0 : static_cast<int>(fRows.size());
    }
    // Returns nothing for every role, because the delegate reads the rows through at().
    QVariant data(const QModelIndex&, int) const override { return {}; }

    // Maps a view row onto the ring. With 5 rows and fFirst 2, view row 4 reads stored row (2 + 4)
    // % 5 = 1.
    const Row& at(int row) const { return fRows[(fFirst + static_cast<std::size_t>(row)) % fRows.size()]; }

    void rotate()
    {
        fFirst = (fFirst + 1) % fRows.size();
        // The row count stays the same, so only contents change. Every row is marked changed
        // because each visible row now shows the one that came after it.
        emit dataChanged(index(0), index(rowCount({}) - 1));
    }

private:
    std::vector<Row> fRows;
    std::size_t fFirst = 0;
};

class RowDelegate : public QStyledItemDelegate
{
public:
    RowDelegate(const RingModel& model, QObject* parent) : QStyledItemDelegate(parent), fModel(model)
    {
        fPlain.setPixelSize(18);
        fName.setPixelSize(20);
        fName.setBold(true);
        fModelFont.setPixelSize(16);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Function-static, so it is shared by both lists' delegates. The process writes a single
        // FIRSTPAINT, from whichever list paints first.
        static bool first = true;
        if (first) {
            first = false;
            report("FIRSTPAINT " + nowMs());
        }
        const Row& row = fModel.at(index.row());
        const QRect r = option.rect;
        painter->fillRect(r, row.shaded ? QColor(0xee, 0xf2, 0xf7) : QColor(Qt::white));
        painter->setPen(Qt::black);
        const auto cell = [&](const QFont& font, int x, int width, const QString& text) {
            painter->setFont(font);
            // Each cell is a fixed horizontal band of the row rectangle, vertically centred.
            painter->drawText(QRect(r.left() + x, r.top(), width, r.height()),
                              Qt::AlignVCenter | Qt::AlignLeft, text);
        };
        cell(fPlain, 10, 50, row.nr);
        cell(fPlain, 60, 70, row.start);
        cell(fPlain, 130, 20, QStringLiteral("-"));
        cell(fPlain, 150, 70, row.end);
        cell(fName, 220, 300, row.name);
        // The model takes whatever width is left after 520. In a 1033-pixel row, with no frame or
        // scroll bars, that leaves 513.
        cell(fModelFont, 520, r.width() - 520, row.model);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // A fixed height, which setUniformItemSizes lets the view apply to every row.
        return {option.rect.width(), kRowHeight};
    }

private:
    const RingModel& fModel;
    QFont fPlain, fName, fModelFont;
};

// Counters that only grow from start, so each STATS line reports totals, not the last 10 s.
struct Counts
{
    long ticks = 0;
    long rotations = 0;
    long paints = 0;
};

class PaintCounter : public QObject
{
public:
    PaintCounter(Counts& counts, QObject* parent) : QObject(parent), fCounts(counts) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts paint events on the watched widget. Base eventFilter returns false, so the event
        // still reaches the widget.
        if (event->type() == QEvent::Paint)
            ++fCounts.paints;
        return QObject::eventFilter(watched, event);
    }

private:
    Counts& fCounts;
};

// One board list: its rows, its delegate, its tick.
class ScrollingList : public QListView
{
public:
    ScrollingList(std::vector<Row> rows, int intervalMs, QWidget* parent)
        : QListView(parent), fModel(new RingModel(std::move(rows), this))
    {
        setModel(fModel);
        setItemDelegate(new RowDelegate(*fModel, this));
        setUniformItemSizes(true);
        // Per-pixel mode makes the hidden scroll bar's value a pixel offset, which tick() relies
        // on.
        setVerticalScrollMode(ScrollPerPixel);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionMode(NoSelection);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(NoFrame);
        // Rows are drawn in the viewport, so paints are counted there and not on the list itself.
        viewport()->installEventFilter(new PaintCounter(fCounts, this));
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &ScrollingList::tick);
        timer->start(intervalMs);
    }

    const Counts& counts() const { return fCounts; }

private:
    void tick()
    {
        // Counted even when the list fits and nothing moves.
        ++fCounts.ticks;
        QScrollBar* bar = verticalScrollBar();
        // A list that fits its viewport has nothing to scroll.
        if (bar->maximum() == 0)
            return;
        bar->setValue(bar->value() + 1);
        // Trace: at 43 the step makes 44, so the first row moves to the end and the offset drops
        // back to 0. The list never reaches its bottom.
        if (bar->value() >= kRowHeight) {
            fModel->rotate();
            bar->setValue(bar->value() - kRowHeight);
            ++fCounts.rotations;
        }
    }

    RingModel* fModel;
    Counts fCounts;
};

QByteArray countsText(const char* name, const Counts& counts)
{
    // Forms e.g. "pilots ticks=N rot=N paints=N".
    return QByteArray(name) + " ticks=" + QByteArray::number(counts.ticks) +
           " rot=" + QByteArray::number(counts.rotations) + " paints=" + QByteArray::number(counts.paints);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("directors"), QStringLiteral("flight directors, TSV"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("pilots"), QStringLiteral("pilots, TSV"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("interval"), QStringLiteral("scroll interval"), QStringLiteral("ms"),
                      QStringLiteral("100")});
    parser.process(app);
    // A non-numeric value gives 0 and so ends in the usage text with exit code 2, like a missing
    // file option.
    const int interval = parser.value(QStringLiteral("interval")).toInt();
    if (interval <= 0 || !parser.isSet(QStringLiteral("directors")) ||
        !parser.isSet(QStringLiteral("pilots")))
        parser.showHelp(2);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare list"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* directors =
        new ScrollingList(readRows(parser.value(QStringLiteral("directors"))), interval, &window);
    // 4 × 44 = 176 pixels.
    directors->setFixedHeight(kDirectorRows * kRowHeight);
    auto* rule = new QWidget(&window);
    rule->setFixedHeight(2);
    rule->setStyleSheet(QStringLiteral("background: #333"));
    auto* pilots = new ScrollingList(readRows(parser.value(QStringLiteral("pilots"))), interval, &window);
    layout->addWidget(directors);
    layout->addWidget(rule);
    // With stretch 1, the pilot list takes the rest: 600 − 176 − 2 = 422 pixels.
    layout->addWidget(pilots, 1);
    // A fixed size and a fixed top-left position, so that runs can be compared.
    window.resize(1033, 600);
    window.move(0, 0);
    window.show();

    QTimer stats;
    QObject::connect(&stats, &QTimer::timeout, [&] {
        report("STATS " + nowMs() + ' ' + countsText("directors", directors->counts()) + " | " +
               countsText("pilots", pilots->counts()));
    });
    // One STATS line every 10 s for as long as the event loop runs.
    stats.start(10000);
    return app.exec();
}
