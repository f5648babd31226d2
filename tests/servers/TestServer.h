#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

// A real SFTP or FTPS server on 127.0.0.1 (a Python script beside this file),
// serving one local folder with one user. Starting throws std::runtime_error
// with the server's own output when it cannot start, so a missing install
// step fails the test instead of skipping it.
class TestServer
{
public:
    // extra holds further options of the script, given after the usual ones
    // (so a later "--port" wins): "--public-key-out FILE" for SFTP,
    // "--command-log FILE" for FTPS.
    static std::unique_ptr<TestServer> startSftp(const QString& root, const QString& user,
                                                 const QString& password, bool chroot = true,
                                                 const QStringList& extra = {});
    static std::unique_ptr<TestServer> startFtps(const QString& root, const QString& user,
                                                 const QString& password, const QStringList& extra = {});
    // FTPS whose server knows no MLSD, only LIST.
    static std::unique_ptr<TestServer> startFtpsWithoutMlsd(const QString& root, const QString& user,
                                                            const QString& password);
    // Plain FTP that refuses TLS.
    static std::unique_ptr<TestServer> startPlainFtp(const QString& root, const QString& user,
                                                     const QString& password);

    // The lines of an "--auth-log" (SFTP) or "--command-log" (FTPS) file
    // that could carry a password: authentication requests, USER and PASS.
    static QByteArray loginAttempts(const QString& logPath);

    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    quint16 port() const { return fPort; }
    bool isRunning() const;
    // Ends the server and waits for it; idempotent.
    void stop();
    // Freezes the server process: its connections stay open, nothing answers.
    // stop() thaws it first.
    void freeze();

private:
    TestServer();
    static std::unique_ptr<TestServer> start(const QString& script, const QStringList& arguments);

    std::unique_ptr<QProcess> fProcess;
    quint16 fPort = 0;
};
