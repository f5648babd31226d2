#include "IniDocument.h"

#include "EinstellungenError.h"
#include "FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Debian's SimpleIni keeps its template bodies behind SI_IMPLEMENTATION; this
// is the only unit that includes it, so instantiating them here links without
// the ICU-based shared library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <optional>
#include <string>

namespace {

// Section and key names compare without case, as INI files conventionally do.
using TSimpleIni = CSimpleIniA;

std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

struct TIniDocument::Private
{
    TSimpleIni ini;

    Private() { ini.SetSpaces(false); }
    void load(const QByteArray& data) { ini.LoadData(data.constData(), static_cast<size_t>(data.size())); }
};

TIniDocument::TIniDocument() : d(std::make_unique<Private>())
{}
TIniDocument::~TIniDocument() = default;
TIniDocument::TIniDocument(TIniDocument&&) noexcept = default;
TIniDocument& TIniDocument::operator=(TIniDocument&&) noexcept = default;

TIniDocument TIniDocument::readOrEmpty(const QString& path)
{
    TIniDocument document;
    if (const std::optional<QByteArray> data = readFile(path))
        document.d->load(*data);
    return document;
}

TIniDocument TIniDocument::readForUpdate(const QString& path)
{
    TIniDocument document;
    if (!QFileInfo::exists(path))
        return document;
    const std::optional<QByteArray> data = readFile(path);
    if (!data) {
        throw TEinstellungenError(
            QStringLiteral(
                "Die Datei „%1“ konnte nicht gelesen werden; die Einstellungen wurden nicht gespeichert.")
                .arg(fileName(path))
                .toStdString());
    }
    document.d->load(*data);
    return document;
}

QString TIniDocument::value(const QString& section, const QString& key) const
{
    const char* text = d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    return text ? QString::fromUtf8(text) : QString();
}

void TIniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    d->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
}

void TIniDocument::write(const QString& path) const
{
    // QSaveFile would replace the link's target.
    if (isSymLink(path))
        throw TEinstellungenError(symLinkNotWrittenText(path).toStdString());
    std::string text;
    d->ini.Save(text);
    QSaveFile file(path);
    // Owner only, also when an existing file is replaced: the folder's other
    // files hold the server password, and this one says where to use it.
    const bool written =
        file.open(QIODevice::WriteOnly) &&
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
        file.commit();
    if (!written) {
        throw TEinstellungenError(QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2")
                                      .arg(fileName(path), file.errorString())
                                      .toStdString());
    }
}
