#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <deque>
#include <list>
#include <unordered_map>
#include <vector>

// One named text of a board row: where it sits in the row and how it is drawn.
struct TBoardTextObject
{
    QString name;
    int offset = 0;
    int width = -1;   // -1: up to the right edge of the row
    int fontSize = 0; // pixels; 0: the widget's default font
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color;   // invalid: the palette's text colour
    int height = 0; // 0: the row height
};

// A read-only list whose rows are painted from named text objects. It takes no
// input; the program scrolls it. Rows live in a deque so that moving the top
// row to the bottom costs the same whatever the number of rows.
//
// Scrolling moves the pixels already on screen and paints only the strip that
// comes into view. Each visible row is drawn once into a picture that is kept
// until a text of the row, the columns, the font, the row height or the width
// change, so a scroll step lays out no text.
class TBoardListView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TBoardListView(QWidget* parent = nullptr);

    // Offsets, widths, font sizes and heights in unscaled pixels.
    void setTextObjects(std::vector<TBoardTextObject> objects);

    // The row height on screen: the unscaled one times the scale.
    int rowHeight() const { return fRowHeight; }
    void setRowHeight(int height);

    // One factor for row height, column positions and widths and the font
    // sizes of the text objects (a text object without its own size uses the
    // widget's font, which the caller scales).
    qreal scale() const { return fScale; }
    void setScale(qreal scale);

    // On-screen width of a text in the font of the named text object; 0 when
    // there is no such object.
    int textWidth(const QString& objectName, const QString& text) const;
    // The first text object becomes at least this wide (on-screen pixels) and
    // every later one moves right by what it gained.
    void setLeadingColumnWidth(int width);

    // Between BeginUpdate and EndUpdate nothing is repainted or re-measured.
    void BeginUpdate();
    void EndUpdate();

    int RowCount() const { return static_cast<int>(fRows.size()); }
    // Appends an empty row and returns its index.
    int AddRow();
    void Clear();
    // The top row becomes the last one, with its tag and texts.
    void MoveFirstRowToEnd();

    int Tag(int row) const;
    void setTag(int row, int tag);
    // Nothing happens when the row has no text object of that name.
    void SetItemText(int row, const QString& objectName, const QString& text);
    // Empty when the row has no text object of that name.
    QString GetItemText(int row, const QString& objectName) const;

    // Vertical scroll position in pixels, always within 0 .. maxScrollPosition().
    int scrollPosition() const;
    void setScrollPosition(int position);
    int maxScrollPosition() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Row
    {
        int tag = 0;
        std::uint64_t id = 0;       // names the row's cached picture; travels with the row
        std::vector<QString> texts; // one per text object
    };

    int objectIndex(const QString& name) const;
    QFont objectFont(const TBoardTextObject& object) const;
    void layOutColumns();
    const Row& rowAt(int row) const;
    Row& rowAt(int row);
    void refresh();
    void repaintAll();
    void followScrollPosition();
    void paintRow(QPainter& painter, const Row& row, int top) const;
    const QPixmap* cachedRow(const Row& row);
    bool rowsFitTheirPictures() const;
    void forgetRowPicture(std::uint64_t id);
    void forgetRowPictures();

    std::vector<TBoardTextObject> fDesignObjects; // as given, unscaled
    std::vector<TBoardTextObject> fObjects;       // as drawn
    std::deque<Row> fRows;
    // Until the owner sets its own: one line of the default font and a little air.
    int fDesignRowHeight = 24;
    int fRowHeight = 24;
    qreal fScale = 1.0;
    int fLeadingWidth = 0;
    int fUpdateLevel = 0;
    std::uint64_t fNextRowId = 1;

    // The scroll position the pixels on screen were painted for, in the
    // coordinates of the current rows (a rotation shifts it by one row).
    int fPaintedPosition = 0;
    bool fFollowQueued = false;

    // Pictures of recently painted rows, the least recently used first out.
    struct CachedRow
    {
        QPixmap picture;
        std::list<std::uint64_t>::iterator age;
    };
    std::unordered_map<std::uint64_t, CachedRow> fRowPictures;
    std::list<std::uint64_t> fRowAges; // most recently used at the front
};
