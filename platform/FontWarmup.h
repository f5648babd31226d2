#pragma once

#include <thread>

// Loads the font configuration on a second thread while the application
// connects to the display. The first text layout of the window needs it and
// would otherwise read and parse it on the GUI thread before the first paint.
// fontconfig initialises itself once even when two threads ask at a time.
class TFontWarmup
{
public:
    TFontWarmup();
    ~TFontWarmup();
    TFontWarmup(const TFontWarmup&) = delete;
    TFontWarmup& operator=(const TFontWarmup&) = delete;

private:
    std::thread fThread;
};
