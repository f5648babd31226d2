// Entry point of the wall tests: the offscreen platform gets a screen of the
// size TAVOREN_TEST_SCREEN names ("1920x1080"), and Qt's German texts are
// loaded as the program loads them. TAVOREN_TEST_PLATFORM=vnc runs the same
// tests on Qt's VNC platform instead, a screen a desktop-less board shares.
#include "platform/QtGerman.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    const auto size =
        sizePattern.match(qEnvironmentVariable("TAVOREN_TEST_SCREEN", QStringLiteral("1033x600")));
    if (!size.hasMatch()) {
        std::fprintf(stderr, "TAVOREN_TEST_SCREEN must read WIDTHxHEIGHT\n");
        return 2;
    }
    QTemporaryDir configDir;
    const QString config = configDir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!configDir.isValid() || !file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QStringLiteral(
                   "{\"screens\": [{\"name\": \"wall\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                   "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(size.captured(1), size.captured(2))
                   .toUtf8());
    file.close();
    if (qEnvironmentVariable("TAVOREN_TEST_PLATFORM") == QStringLiteral("vnc")) {
        // A port of its own per process, so that parallel runs do not meet.
        const int port = 20000 + static_cast<int>(QCoreApplication::applicationPid() % 20000);
        qputenv("QT_QPA_PLATFORM", QStringLiteral("vnc:size=%1x%2:port=%3")
                                       .arg(size.captured(1), size.captured(2))
                                       .arg(port)
                                       .toUtf8());
    } else {
        qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + config).toUtf8());
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    installQtGerman(app);
    return RUN_ALL_TESTS();
}
