#pragma once

#include <QObject>
#include <QTimer>

// Hides the mouse pointer of the whole program after a while without
// movement; any movement or touch brings it back. For a board on the wall,
// where a pointer left in the middle of the rows only gets in the way.
class TCursorHider : public QObject
{
    Q_OBJECT

public:
    explicit TCursorHider(int idleMs = 5000, QObject* parent = nullptr);
    ~TCursorHider() override;

    // Off: the pointer shows and stays.
    void setEnabled(bool enabled);
    bool isEnabled() const { return fEnabled; }
    bool isHidden() const { return fHidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hide();
    void show();

    QTimer fIdle;
    bool fEnabled = false;
    bool fHidden = false;
};
