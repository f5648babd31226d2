#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The key the store encrypts its database with.
inline constexpr char kStoreKey[] = "Qm7#pLr2!Vd9=Xk4$Bn8^Tz1&Hc6*Wf3";

using TRows = std::vector<std::vector<std::string>>;

// Runs SQL on a database file straight through the C library, so the tests do
// not check the store with its own code. An empty key opens the file plain.
// Fails the test on an SQL error.
TRows runSql(const QString& path, const QByteArray& key, const std::string& sql);
// As runSql, but returns the library's error text instead ("" on success).
std::string sqlError(const QString& path, const QByteArray& key, const std::string& sql);

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
bool startsWithPlainHeader(const QString& path);

// Each test in its own empty working folder, under German conventions.
class TSettingsFolderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& fileName) const { return fFolder.filePath(fileName); }
    QString folder() const { return fFolder.path(); }
    QString dbPath() const { return path(QStringLiteral("Viewer_Einstellungen.db")); }
    QString iniPath() const { return path(QStringLiteral("Tavoren.ini")); }
    void writeIni(const std::string& text) const;
    std::string iniText() const;

private:
    QTemporaryDir fFolder;
};
