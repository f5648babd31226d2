/*
 * Runs FcInit on a thread started by the constructor; the destructor waits for that thread.
 */
#include "FontWarmup.h"

#include <fontconfig/fontconfig.h>

TFontWarmup::TFontWarmup() : fThread([] { FcInit(); })
{}

TFontWarmup::~TFontWarmup()
{
    fThread.join();
}
