#pragma once

class QPaintEvent;
class QWidget;

// Paint timestamps for the whole-process benchmark, on standard error, when
// the environment variable TAVOREN_PAINT_TRACE is set (to anything but 0):
//   FIRSTPAINT <epoch ms>  the first paint of any widget
//   ROWSPAINT <epoch ms>   the first paint of a board list that has rows
//   LISTPAINT <epoch ms> <object name> <rows> <painted height>  every paint of a list with rows
// Off, each call costs one test of a flag.
namespace PaintTrace {

bool enabled();
// Starts watching for the first paint; call before the first window is shown.
void watchFirstPaint();
void listPainted(const QWidget* list, int rows, const QPaintEvent& event);

} // namespace PaintTrace
