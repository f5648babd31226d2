#pragma once

#include <QSplitter>
#include <QSplitterHandle>
#include <functional>

// Bisque bar with a round grip; tells its owner when the mouse lets go of it.
class TBoardSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    TBoardSplitterHandle(Qt::Orientation orientation, QSplitter* parent, std::function<void()> onReleased);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> fOnReleased;
};

// Vertical splitter between the flight-director panel and the pilots list.
class TBoardSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit TBoardSplitter(QWidget* parent = nullptr);

    // Runs when the mouse button is released on the handle.
    std::function<void()> onHandleReleased;

protected:
    QSplitterHandle* createHandle() override;
};
