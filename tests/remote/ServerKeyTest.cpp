#include "remote/ServerKey.h"

#include "QtPrinters.h"
#include "TestServer.h"
#include "remote/FtpLib.h"
#include "settings/ServerKeyText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The system's OpenSSL refuses TLS 1.0 and 1.1 by its security level alone;
// at level 0 only the transport's own minimum stands between the board and
// an outdated server. Set before anything in this program loads OpenSSL.
const bool kPermissiveOpenSsl = [] {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("openssl.cnf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("openssl_conf = default_conf\n[default_conf]\nssl_conf = ssl_sect\n[ssl_sect]\n"
                   "system_default = system_default_sect\n[system_default_sect]\n"
                   "CipherString = DEFAULT:@SECLEVEL=0\n");
        file.close();
        qputenv("OPENSSL_CONF", QFile::encodeName(path));
    }
    return true;
}();

const QString kUser = QStringLiteral("pilot");
const QString kPassword = QStringLiteral("geheim");
const QString kForgetCommand =
    QStringLiteral("tavoren-settings --dir ORDNER set --serverschluessel vergessen");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One server folder, a key file that outlives restarts of the server and the
// files the server reports into.
class ServerKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        ASSERT_TRUE(fFiles.isValid());
        QFile marker(fRoot.filePath(QStringLiteral("a.xml")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("a");
    }

    QString file(const QString& name) const { return fFiles.filePath(name); }

    // keyFile names the host key (SFTP) or certificate (FTPS) to keep; port 0: any.
    void start(bool ftps, const QString& keyFile, quint16 port = 0)
    {
        fServer.reset();
        QFile::remove(file(QStringLiteral("seen-key")));
        QFile::remove(log());
        QStringList extra;
        if (port != 0)
            extra << QStringLiteral("--port") << QString::number(port);
        if (ftps) {
            extra << QStringLiteral("--certificate") << file(keyFile) << QStringLiteral("--pin-out")
                  << file(QStringLiteral("seen-key")) << QStringLiteral("--command-log") << log();
            fServer = TestServer::startFtps(fRoot.path(), kUser, kPassword, extra);
        } else {
            extra << QStringLiteral("--host-key") << file(keyFile) << QStringLiteral("--fingerprint-out")
                  << file(QStringLiteral("seen-key")) << QStringLiteral("--auth-log") << log();
            fServer = TestServer::startSftp(fRoot.path(), kUser, kPassword, true, extra);
        }
        fFtps = ftps;
    }

    // The key the running server shows, as the server itself computes it.
    QString serverKey() const { return QString::fromLatin1(readFile(file(QStringLiteral("seen-key")))); }
    QString log() const { return file(QStringLiteral("server.log")); }
    // What reached the server that could carry the password.
    QByteArray loginAttempts() const { return TestServer::loginAttempts(log()); }

    std::unique_ptr<TFtpManager> manager(const QString& expectedKey)
    {
        auto made = std::make_unique<TFtpManager>(fFtps, QStringLiteral("127.0.0.1"), kUser, kPassword,
                                                  QString::number(fServer->port()), QStringLiteral("/"),
                                                  TFtpMessagePresenter(), expectedKey);
        made->setSilentMode(true);
        return made;
    }

    QTemporaryDir fRoot;
    QTemporaryDir fFiles;
    std::unique_ptr<TestServer> fServer;
    bool fFtps = false;
};

struct Transport
{
    const char* name;
    bool ftps;
    TServerKeyForm form;
    // What the server hears of one login (the FTP server logs the password).
    QByteArray oneLogin;
};

const Transport kTransports[] = {
    {"sftp", false, TServerKeyForm::Sftp, "begin_auth pilot\npassword pilot\n"},
    {"ftps", true, TServerKeyForm::Ftps, "USER pilot\nPASS geheim\n"},
};

// The first connection takes the key the server shows (the same the server
// computes for itself), and a later one with that key stored gets in.
TEST_F(ServerKeyTest, FirstConnectionLearnsTheKeyThatALaterOneThenExpects)
{
    for (const Transport& transport : kTransports) {
        SCOPED_TRACE(transport.name);
        start(transport.ftps, QStringLiteral("%1-key").arg(QString::fromLatin1(transport.name)));
        const QString shown = serverKey();
        ASSERT_EQ(serverKeyForm(shown), transport.form) << shown.toStdString();

        auto first = manager(QString());
        EXPECT_EQ(first->ServerKey(), u"");
        ASSERT_TRUE(first->Connect(true)) << first->LastError().toStdString();
        EXPECT_EQ(first->ServerKey(), shown);
        EXPECT_FALSE(first->ServerKeyRejected());
        first->Disconnect();
        // Learning the key took no login of its own.
        EXPECT_EQ(loginAttempts(), transport.oneLogin);

        auto later = manager(shown);
        ASSERT_TRUE(later->Connect(true)) << later->LastError().toStdString();
        EXPECT_EQ(later->ServerKey(), shown);
        EXPECT_EQ(later->FileList().Count(), 1);
        EXPECT_TRUE(later->DownloadFile(QStringLiteral("a.xml"), file(QStringLiteral("a.xml")), false))
            << later->LastError().toStdString();
    }
}

// A server restarted on the same address with a new key gets no password:
// not from a new manager that was given the stored key (a restarted board),
// not from the manager that learned the old key, not at a retry.
TEST_F(ServerKeyTest, ServerWithAnotherKeyGetsNoPassword)
{
    for (const Transport& transport : kTransports) {
        SCOPED_TRACE(transport.name);
        const QString name = QString::fromLatin1(transport.name);
        start(transport.ftps, name + QStringLiteral("-old"));
        const QString stored = serverKey();
        auto running = manager(QString());
        ASSERT_TRUE(running->Connect(true)) << running->LastError().toStdString();
        running->Disconnect();
        ASSERT_FALSE(loginAttempts().isEmpty()) << "the log must show a login when there is one";

        const quint16 port = fServer->port();
        start(transport.ftps, name + QStringLiteral("-new"), port);
        const QString shown = serverKey();
        ASSERT_NE(shown, stored);

        auto restarted = manager(stored);
        for (TFtpManager* m : {restarted.get(), running.get(), restarted.get()}) {
            EXPECT_FALSE(m->Connect(true));
            EXPECT_TRUE(m->ServerKeyRejected());
            EXPECT_FALSE(m->isConnected());
            const QString error = m->LastError();
            EXPECT_TRUE(error.contains(u"Passwort wurde nicht gesendet")) << error.toStdString();
            EXPECT_TRUE(error.contains(stored)) << error.toStdString();
            EXPECT_TRUE(error.contains(shown)) << error.toStdString();
            EXPECT_TRUE(error.contains(kForgetCommand)) << error.toStdString();
            EXPECT_EQ(m->ServerKey(), shown);
        }
        EXPECT_EQ(loginAttempts(), QByteArray());

        // Forgotten: the next connection takes the new key.
        auto forgotten = manager(QString());
        ASSERT_TRUE(forgotten->Connect(true)) << forgotten->LastError().toStdString();
        EXPECT_FALSE(forgotten->ServerKeyRejected());
        EXPECT_EQ(forgotten->ServerKey(), shown);
    }
}

// A stored key of the other transport's form can never match: refused
// before the login as well.
TEST_F(ServerKeyTest, StoredKeyOfTheOtherFormIsRefused)
{
    const QString sftpKey = QStringLiteral("SHA256:") + QString(43, u'A');
    const QString ftpsKey = QStringLiteral("sha256//") + QString(43, u'A') + u'=';
    for (const Transport& transport : kTransports) {
        SCOPED_TRACE(transport.name);
        start(transport.ftps, QString::fromLatin1(transport.name) + QStringLiteral("-key"));
        auto m = manager(transport.ftps ? sftpKey : ftpsKey);
        EXPECT_FALSE(m->Connect(false));
        EXPECT_TRUE(m->ServerKeyRejected());
        EXPECT_TRUE(m->LastError().contains(serverKey())) << m->LastError().toStdString();
        EXPECT_EQ(loginAttempts(), QByteArray());
    }
}

// Only TLS 1.2 and newer: a server that offers no more than TLS 1.1 gets
// nothing, although this program's OpenSSL would allow the old versions.
TEST_F(ServerKeyTest, FtpsServerOfferingOnlyTls11IsRefused)
{
    ASSERT_TRUE(kPermissiveOpenSsl);
    const QString log = file(QStringLiteral("old.log"));
    auto server =
        TestServer::startFtps(fRoot.path(), kUser, kPassword,
                              {QStringLiteral("--old-tls-only"), QStringLiteral("--command-log"), log});
    TFtpManager m(true, QStringLiteral("127.0.0.1"), kUser, kPassword, QString::number(server->port()),
                  QStringLiteral("/"));
    m.setSilentMode(true);
    EXPECT_FALSE(m.Connect(false));
    EXPECT_FALSE(m.ServerKeyRejected());
    EXPECT_TRUE(m.LastError().contains(u"SSL")) << m.LastError().toStdString();
    const QByteArray sent = readFile(log);
    EXPECT_TRUE(sent.startsWith("AUTH")) << sent.toStdString();
    EXPECT_FALSE(sent.contains("USER")) << sent.toStdString();
    EXPECT_FALSE(sent.contains("PASS")) << sent.toStdString();
}

// Every form check in one table: only the exact spellings count.
TEST(ServerKeyForm, OnlyTheExactSpellingsOfAFullDigestCount)
{
    const struct
    {
        const char* key;
        TServerKeyForm form;
    } cases[] = {
        {"SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM", TServerKeyForm::Sftp},
        {"sha256//Au9OTr0nivPf2HXST0RuBSLBe+EcYfk9QNb5lDarsyQ=", TServerKeyForm::Ftps},
        {"SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM=", TServerKeyForm::Invalid}, // padded
        {"sha256//Au9OTr0nivPf2HXST0RuBSLBe+EcYfk9QNb5lDarsyQ", TServerKeyForm::Invalid}, // unpadded
        {"sha256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM", TServerKeyForm::Invalid},
        {"SHA256//Au9OTr0nivPf2HXST0RuBSLBe+EcYfk9QNb5lDarsyQ=", TServerKeyForm::Invalid},
        {" SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM", TServerKeyForm::Invalid},
        {"SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+O", TServerKeyForm::Invalid},   // 31 bytes
        {"SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OMA", TServerKeyForm::Invalid}, // too long
        {"SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg!OM", TServerKeyForm::Invalid},
        {"SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM\n", TServerKeyForm::Invalid},
        {"SHA256:", TServerKeyForm::Invalid},
        {"vergessen", TServerKeyForm::Invalid},
        {"", TServerKeyForm::Invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverKeyForm(QString::fromUtf8(c.key)), c.form) << c.key;
    EXPECT_EQ(serverKeyForm(QStringLiteral("SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+Oä")),
              TServerKeyForm::Invalid);
}

QByteArray fixture(const char* name)
{
    return readFile(QStringLiteral(TAVOREN_TEST_SOURCE_DIR "/fixtures/") + QString::fromLatin1(name));
}

// The expected pins are what `openssl x509 -pubkey | openssl pkey -pubin
// -outform der | openssl dgst -sha256 -binary | base64` gives.
TEST(CertificatePin, IsTheDigestOfThePublicKeyInfoOrNothing)
{
    const QByteArray v1 = fixture("certificate_v1_rsa.pem");
    const QByteArray v3 = fixture("certificate_v3_ec.pem");
    ASSERT_FALSE(v1.isEmpty());
    ASSERT_FALSE(v3.isEmpty());
    QByteArray cut = v3;
    cut.remove(cut.indexOf("\n", cut.size() / 2), 200);
    QByteArray noEnd = v3;
    noEnd.replace("-----END CERTIFICATE-----", "");
    QByteArray badBase64 = v3;
    badBase64[40] = '*';
    const struct
    {
        const char* label;
        QByteArray pem;
        QString pin;
    } cases[] = {
        {"version 1, RSA", v1, QStringLiteral("sha256//+ILsjTTCosVMCXI0m6R3fBmDwqcFHo5gFREvm4OhDIM=")},
        {"version 3, EC", v3, QStringLiteral("sha256//k5TA8AJFwVhvQ0ihJjAb0AMFSXSCS/PzFAtO8bJPX8Y=")},
        {"with text around it", "Cert:" + v3 + "trailer",
         QStringLiteral("sha256//k5TA8AJFwVhvQ0ihJjAb0AMFSXSCS/PzFAtO8bJPX8Y=")},
        {"cut short", cut, QString()},
        {"no end line", noEnd, QString()},
        {"not base64", badBase64, QString()},
        {"empty", QByteArray(), QString()},
        {"a public key, no certificate",
         "-----BEGIN "
         "CERTIFICATE-----\nMCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=\n-----END "
         "CERTIFICATE-----\n",
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(publicKeyPinOfCertificate(c.pem), c.pin);
    }
}

} // namespace
