#include "settings/FtpDataRec.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(FtpDataRec, InitRestoresEveryDefault)
{
    TFtpDataRec rec;
    rec.FtpUrl = u"host"_s;
    rec.FtpBenutzername = u"u"_s;
    rec.FtpPasswort = u"p"_s;
    rec.FtpVerzeichnis = u"/x"_s;
    rec.FtpPort = u"21"_s;
    rec.FtpIntervall = 9;
    rec.UseFTPS = true;
    rec.ScrollIntervall = 5;
    rec.PixelStep = 3;
    rec.pFlugleiterHeight = 1.5f;
    rec.Init();
    EXPECT_EQ(rec.FtpUrl, QString());
    EXPECT_EQ(rec.FtpBenutzername, QString());
    EXPECT_EQ(rec.FtpPasswort, QString());
    EXPECT_EQ(rec.FtpVerzeichnis, u"/"_s);
    EXPECT_EQ(rec.FtpPort, u"22"_s);
    EXPECT_EQ(rec.FtpIntervall, 2);
    EXPECT_FALSE(rec.UseFTPS);
    EXPECT_EQ(rec.ScrollIntervall, 100);
    EXPECT_EQ(rec.PixelStep, 1);
    EXPECT_EQ(rec.pFlugleiterHeight, 220.0f);
}

TEST(FtpDataRec, HatFtpDatenNeedsServerUserAndPasswordBeyondBlanksAndControls)
{
    struct Case
    {
        const char* name;
        QString url, user, password;
        bool expected;
    };
    const Case cases[] = {
        {"all_filled", u"h"_s, u"u"_s, u"p"_s, true},
        {"filled_between_blanks", u" \th\n"_s, u"\x01u "_s, u" p"_s, true},
        {"url_empty", QString(), u"u"_s, u"p"_s, false},
        {"user_only_blanks", u"h"_s, u"   "_s, u"p"_s, false},
        {"password_only_controls", u"h"_s, u"u"_s, QString(u"\x1f\t\r"_s) + QChar(0), false},
        {"non_ascii_counts", u"h"_s, u"ü"_s, u"\u00a0"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFtpDataRec rec;
        rec.FtpUrl = c.url;
        rec.FtpBenutzername = c.user;
        rec.FtpPasswort = c.password;
        rec.FtpPort.clear();
        rec.FtpVerzeichnis.clear();
        EXPECT_EQ(rec.HatFtpDaten(), c.expected);
    }
}

} // namespace
