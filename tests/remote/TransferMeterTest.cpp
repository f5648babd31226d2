#include "remote/TransferMeter.h"

#include "QtPrinters.h"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = TransferMeter::Clock;

struct Step
{
    std::chrono::milliseconds at; // since the transfer began
    qint64 received;              // bytes so far
};

enum class Verdict
{
    Goes,
    TooLarge,
    TooSlow
};

struct Case
{
    const char* label;
    std::vector<Step> steps;
    Verdict verdict; // after the last step
};

// 1000 bytes at most, at least 100 bytes per second over each second.
TransferLimits limits()
{
    TransferLimits limits;
    limits.maxFileBytes = 1000;
    limits.minBytesPerSecond = 100;
    limits.minRateWindow = 1s;
    return limits;
}

Verdict verdictOf(const TransferMeter& meter)
{
    try {
        meter.raise();
    } catch (const RemoteFileTooLarge& e) {
        EXPECT_TRUE(e.message().contains(u"\"flug.xml\" ist größer als")) << e.message().toStdString();
        return Verdict::TooLarge;
    } catch (const RemoteError& e) {
        EXPECT_TRUE(e.message().contains(u"\"flug.xml\" ist zu langsam")) << e.message().toStdString();
        EXPECT_FALSE(e.isSocketError());
        return Verdict::TooSlow;
    }
    return Verdict::Goes;
}

TEST(TransferMeter, JudgesSizeAtOnceAndRateOverWholeWindows)
{
    const Case cases[] = {
        {"at the cap", {{0ms, 1000}}, Verdict::Goes},
        {"one byte past the cap", {{0ms, 1001}}, Verdict::TooLarge},
        {"past the cap however fast", {{10ms, 500}, {20ms, 1001}}, Verdict::TooLarge},
        {"nothing yet, window still open", {{999ms, 0}}, Verdict::Goes},
        {"rate met at the window's end", {{1000ms, 100}}, Verdict::Goes},
        {"rate missed at the window's end", {{1000ms, 99}}, Verdict::TooSlow},
        // Each window counts on its own: a good first second does not carry a stalled second one.
        {"good window, then a stalled one", {{1000ms, 400}, {2000ms, 450}}, Verdict::TooSlow},
        {"good windows one after another", {{1000ms, 100}, {2000ms, 200}, {3000ms, 300}}, Verdict::Goes},
        // A look taken late judges all the time since the window began.
        {"late look over three seconds", {{3000ms, 250}}, Verdict::TooSlow},
        {"late look, enough for all of it", {{3000ms, 300}}, Verdict::Goes},
        {"a broken limit stays broken", {{0ms, 1001}, {10ms, 5}}, Verdict::TooLarge},
    };
    const Clock::time_point start{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TransferMeter meter(limits(), QStringLiteral("flug.xml"), start);
        bool goes = true;
        for (const Step& step : c.steps)
            goes = meter.update(step.received, start + step.at);
        EXPECT_EQ(goes, c.verdict == Verdict::Goes);
        EXPECT_EQ(meter.failed(), c.verdict != Verdict::Goes);
        if (meter.failed()) {
            EXPECT_EQ(verdictOf(meter), c.verdict);
        }
    }
}

} // namespace
