#include "BoardListView.h"

#include "PaintTrace.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

TBoardListView::TBoardListView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The scroll bars stay hidden, but their range still bounds the position.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    PaintTrace::watchFirstPaint();
}

void TBoardListView::setTextObjects(std::vector<TBoardTextObject> objects)
{
    fDesignObjects = std::move(objects);
    for (Row& row : fRows)
        row.texts.resize(fDesignObjects.size());
    layOutColumns();
}

void TBoardListView::setRowHeight(int height)
{
    fDesignRowHeight = std::max(1, height);
    layOutColumns();
}

void TBoardListView::setScale(qreal scale)
{
    if (!(scale > 0) || scale == fScale)
        return;
    fScale = scale;
    layOutColumns();
}

void TBoardListView::setLeadingColumnWidth(int width)
{
    if (width == fLeadingWidth)
        return;
    fLeadingWidth = width;
    layOutColumns();
}

int TBoardListView::textWidth(const QString& objectName, const QString& text) const
{
    const int index = objectIndex(objectName);
    if (index < 0)
        return 0;
    return QFontMetrics(objectFont(fObjects[static_cast<std::size_t>(index)])).horizontalAdvance(text);
}

void TBoardListView::layOutColumns()
{
    const auto scaled = [this](int value) {
        return static_cast<int>(std::lround(value * fScale));
    };
    fObjects = fDesignObjects;
    int shift = 0;
    for (std::size_t i = 0; i < fObjects.size(); ++i) {
        TBoardTextObject& object = fObjects[i];
        object.offset = scaled(object.offset) + shift;
        if (object.width >= 0)
            object.width = scaled(object.width);
        if (i == 0 && object.width >= 0 && fLeadingWidth > object.width) {
            shift = fLeadingWidth - object.width;
            object.width = fLeadingWidth;
        }
        object.fontSize = object.fontSize > 0 ? std::max(1, scaled(object.fontSize)) : 0;
        object.height = object.height > 0 ? std::max(1, scaled(object.height)) : 0;
    }
    fRowHeight = std::max(1, scaled(fDesignRowHeight));
    forgetRowPictures();
    refresh();
}

void TBoardListView::BeginUpdate()
{
    ++fUpdateLevel;
}

void TBoardListView::EndUpdate()
{
    if (fUpdateLevel > 0 && --fUpdateLevel == 0)
        refresh();
}

int TBoardListView::AddRow()
{
    fRows.push_back(Row{0, fNextRowId++, std::vector<QString>(fObjects.size())});
    refresh();
    return RowCount() - 1;
}

void TBoardListView::Clear()
{
    fRows.clear();
    forgetRowPictures();
    refresh();
}

void TBoardListView::MoveFirstRowToEnd()
{
    if (fRows.size() < 2)
        return;
    fRows.push_back(std::move(fRows.front()));
    fRows.pop_front();
    // The row count is unchanged, so the scroll range stays valid. What is on
    // screen now shows the rows one row height further up than they are; the
    // caller usually moves the position back at once, and then the two
    // together shift the picture by a few pixels only.
    fPaintedPosition -= fRowHeight;
    if (fUpdateLevel == 0 && !fFollowQueued) {
        fFollowQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (fFollowQueued)
                    followScrollPosition();
            },
            Qt::QueuedConnection);
    }
}

int TBoardListView::Tag(int row) const
{
    return rowAt(row).tag;
}

void TBoardListView::setTag(int row, int tag)
{
    rowAt(row).tag = tag;
}

void TBoardListView::SetItemText(int row, const QString& objectName, const QString& text)
{
    const int index = objectIndex(objectName);
    if (index < 0)
        return;
    Row& target = rowAt(row);
    QString& stored = target.texts[static_cast<std::size_t>(index)];
    if (stored == text)
        return;
    stored = text;
    forgetRowPicture(target.id);
    if (fUpdateLevel == 0)
        repaintAll();
}

QString TBoardListView::GetItemText(int row, const QString& objectName) const
{
    const int index = objectIndex(objectName);
    return index < 0 ? QString() : rowAt(row).texts[static_cast<std::size_t>(index)];
}

int TBoardListView::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void TBoardListView::setScrollPosition(int position)
{
    verticalScrollBar()->setValue(position); // QScrollBar clamps to its range
}

int TBoardListView::maxScrollPosition() const
{
    return verticalScrollBar()->maximum();
}

void TBoardListView::paintEvent(QPaintEvent* event)
{
    PaintTrace::listPainted(this, RowCount(), *event);
    const int position = scrollPosition();
    if (position != fPaintedPosition) {
        // The pixels on screen were not moved along yet (cannot happen while
        // events run in order); paint everything once more rather than a strip.
        fFollowQueued = false;
        repaintAll();
        return;
    }
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    const QRect exposed = event->rect();
    const bool pictures = rowsFitTheirPictures();
    // One row more on each side: the text of a row that does not fit its
    // picture may reach into its neighbours.
    const int first = std::max(0, (position + exposed.top()) / fRowHeight - 1);
    const int last = std::min(RowCount() - 1, (position + exposed.bottom()) / fRowHeight + 1);
    for (int row = first; row <= last; ++row) {
        const Row& r = fRows[static_cast<std::size_t>(row)];
        const int top = row * fRowHeight - position;
        if (const QPixmap* picture = pictures ? cachedRow(r) : nullptr)
            painter.drawPixmap(0, top, *picture);
        else
            paintRow(painter, r, top);
    }
}

void TBoardListView::scrollContentsBy(int, int)
{
    // Instead of the base class's repaint of the whole viewport.
    followScrollPosition();
}

void TBoardListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        forgetRowPictures();
    refresh();
}

void TBoardListView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        forgetRowPictures();
        repaintAll();
        break;
    default:
        break;
    }
}

bool TBoardListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true; // the board ignores all input
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

QFont TBoardListView::objectFont(const TBoardTextObject& object) const
{
    QFont font = this->font();
    if (object.fontSize > 0)
        font.setPixelSize(object.fontSize);
    font.setBold(object.bold);
    return font;
}

int TBoardListView::objectIndex(const QString& name) const
{
    for (std::size_t i = 0; i < fObjects.size(); ++i)
        if (fObjects[i].name == name)
            return static_cast<int>(i);
    return -1;
}

const TBoardListView::Row& TBoardListView::rowAt(int row) const
{
    if (row < 0 || row >= RowCount())
        throw std::out_of_range("board row index out of range");
    return fRows[static_cast<std::size_t>(row)];
}

TBoardListView::Row& TBoardListView::rowAt(int row)
{
    return const_cast<Row&>(std::as_const(*this).rowAt(row));
}

void TBoardListView::refresh()
{
    if (fUpdateLevel > 0)
        return;
    const int contentHeight = RowCount() * fRowHeight;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setRange(0, std::max(0, contentHeight - viewport()->height()));
    repaintAll();
}

void TBoardListView::repaintAll()
{
    fPaintedPosition = scrollPosition();
    fFollowQueued = false;
    viewport()->update();
}

void TBoardListView::followScrollPosition()
{
    fFollowQueued = false;
    const int position = scrollPosition();
    const int delta = position - fPaintedPosition;
    fPaintedPosition = position;
    if (delta == 0 || fUpdateLevel > 0)
        return; // EndUpdate paints everything anyway
    if (std::abs(delta) >= viewport()->height())
        viewport()->update();
    else
        viewport()->scroll(0, -delta); // paints only the strip that comes into view
}

bool TBoardListView::rowsFitTheirPictures() const
{
    // A picture is the row's own rectangle on the viewport's background; it
    // holds everything the row draws only when no text reaches past the row
    // and the background is one plain colour.
    const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
    if (!viewport()->autoFillBackground() || background.style() != Qt::SolidPattern || !background.isOpaque())
        return false;
    for (const TBoardTextObject& object : fObjects) {
        const int height = object.height > 0 ? object.height : fRowHeight;
        if (height > fRowHeight)
            return false;
        if (QFontMetrics(objectFont(object)).height() > height)
            return false;
    }
    return true;
}

const QPixmap* TBoardListView::cachedRow(const Row& row)
{
    if (const auto cached = fRowPictures.find(row.id); cached != fRowPictures.end()) {
        fRowAges.splice(fRowAges.begin(), fRowAges, cached->second.age);
        return &cached->second.picture;
    }
    const qreal ratio = viewport()->devicePixelRatio();
    QPixmap picture(QSize(viewport()->width(), fRowHeight) * ratio);
    if (picture.isNull())
        return nullptr;
    picture.setDevicePixelRatio(ratio);
    picture.fill(viewport()->palette().color(viewport()->backgroundRole()));
    {
        QPainter painter(&picture);
        paintRow(painter, row, 0);
    }
    // Only the rows on screen (a row leaves at the top and comes back only
    // after all others): each picture costs the row's width times its height.
    const std::size_t limit = static_cast<std::size_t>(viewport()->height() / fRowHeight + 2);
    while (fRowPictures.size() >= limit && !fRowAges.empty()) {
        fRowPictures.erase(fRowAges.back());
        fRowAges.pop_back();
    }
    fRowAges.push_front(row.id);
    return &fRowPictures.emplace(row.id, CachedRow{std::move(picture), fRowAges.begin()})
                .first->second.picture;
}

void TBoardListView::forgetRowPicture(std::uint64_t id)
{
    if (const auto cached = fRowPictures.find(id); cached != fRowPictures.end()) {
        fRowAges.erase(cached->second.age);
        fRowPictures.erase(cached);
    }
}

void TBoardListView::forgetRowPictures()
{
    fRowPictures.clear();
    fRowAges.clear();
}

void TBoardListView::paintRow(QPainter& painter, const Row& row, int top) const
{
    const int rowWidth = viewport()->width();
    for (std::size_t i = 0; i < fObjects.size(); ++i) {
        const QString& text = row.texts[i];
        if (text.isEmpty())
            continue;
        const TBoardTextObject& object = fObjects[i];
        const QFont font = objectFont(object);
        painter.setFont(font);
        painter.setPen(object.color.isValid() ? object.color : palette().color(QPalette::Text));
        // A column ends at its own width or at the row's right edge; a text
        // that does not fit ends with an ellipsis rather than mid-word.
        const int room = std::max(0, rowWidth - object.offset);
        const int width = object.width >= 0 ? std::min(object.width, room) : room;
        const int height = object.height > 0 ? object.height : fRowHeight;
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
        painter.drawText(QRect(object.offset, top, width, height), static_cast<int>(object.alignment), shown);
    }
}
