/*
 * Reads an XML file into a pugixml document, raising an import error that names the file at the
 * first stage that fails. First readBounded caps the size. Then XmlBytesToUtf8 yields UTF-8 or a
 * fault, and ScanXmlMarkup checks characters and references and counts depth, entries and nodes
 * without building a tree. Only then does pugixml parse the text as a fragment, after which
 * checkSingleRoot and DuplicateAttributeFinder enforce rules pugixml lets through. Byte offsets
 * from the scan or the parser become line and column through positionOf.
 */
#include "XmlFileLoader.h"

#include "OrnakImportLib.h"
#include "XmlEncoding.h"
#include "XmlMarkupScan.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string_view>

namespace {

// Turns a pugixml status into the German reason shown after the file name; a status not listed
// here falls to the default and shows its numeric value.
QString parserReason(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_out_of_memory:
        return QStringLiteral("Nicht genug Arbeitsspeicher");
    case pugi::status_unrecognized_tag:
        return QStringLiteral("Unbekanntes Tag");
    case pugi::status_bad_pi:
        return QStringLiteral("Fehlerhafte XML-Deklaration oder Verarbeitungsanweisung");
    case pugi::status_bad_comment:
        return QStringLiteral("Fehlerhafter Kommentar");
    case pugi::status_bad_cdata:
        return QStringLiteral("Fehlerhafter CDATA-Abschnitt");
    case pugi::status_bad_doctype:
        return QStringLiteral("Fehlerhafte Dokumenttyp-Deklaration");
    case pugi::status_bad_pcdata:
        return QStringLiteral("Fehlerhafter Text");
    case pugi::status_bad_start_element:
        return QStringLiteral("Fehlerhaftes Start-Tag");
    case pugi::status_bad_attribute:
        return QStringLiteral("Fehlerhaftes Attribut");
    case pugi::status_bad_end_element:
        return QStringLiteral("Fehlerhaftes End-Tag");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("End-Tag passt nicht zum Start-Tag oder fehlt");
    default:
        return QStringLiteral("Fehler des XML-Parsers (%1)").arg(int(status));
    }
}

// Line and column (in characters) of a byte offset into UTF-8 text, both from 1.
QString positionOf(const QByteArray& utf8, std::ptrdiff_t offset)
{
    int line = 1;
    int column = 1;
    const qsizetype end = std::min<qsizetype>(std::max<std::ptrdiff_t>(offset, 0), utf8.size());
    for (qsizetype i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    return QStringLiteral("Zeile %1, Spalte %2").arg(line).arg(column);
}

QByteArray readBounded(const QString& path)
{
    QFile file(path);
    // A folder gets its own reason, checked before the file is opened.
    if (QFileInfo(path).isDir())
        XmlFileLoader::ThrowImportError(path, QStringLiteral("Der Pfad ist ein Ordner"));
    if (!file.open(QIODevice::ReadOnly))
        XmlFileLoader::ThrowImportError(
            path, QStringLiteral("Sie lässt sich nicht öffnen (%1)").arg(file.errorString()));
    // Read one byte past the bound, so a file that grows or lies about its size is caught too.
    const QByteArray bytes = file.read(XmlFileLoader::maxFileSize + 1);
    // Checked apart from the size, since a read that fails part way returns fewer bytes and would
    // otherwise pass as a small file.
    if (file.error() != QFileDevice::NoError)
        XmlFileLoader::ThrowImportError(path, QStringLiteral("Lesefehler (%1)").arg(file.errorString()));
    // A file of exactly maxFileSize bytes passes and one byte more fails; with 64 MiB the message
    // reads "größer als 64 MiB".
    if (bytes.size() > XmlFileLoader::maxFileSize)
        XmlFileLoader::ThrowImportError(
            path,
            QStringLiteral("Sie ist größer als %1 MiB").arg(XmlFileLoader::maxFileSize / (1024 * 1024)));
    return bytes;
}

// A well-formed document has one element at the top and no text beside it.
// pugixml drops text outside the root unless it parses a fragment, so it is
// parsed as one and both rules are checked here.
void checkSingleRoot(const QString& path, const pugi::xml_document& doc)
{
    int elements = 0;
    // Because the document was parsed as a fragment, text beside the root is kept as
    // document-level nodes and can be seen here; comments and processing instructions are neither
    // counted nor rejected.
    for (const pugi::xml_node node : doc.children()) {
        if (node.type() == pugi::node_element)
            ++elements;
        else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            XmlFileLoader::ThrowImportError(path, QStringLiteral("Text außerhalb des Wurzelelements"));
    }
    // Zero elements passes on purpose and is left to the caller, as Load notes.
    if (elements > 1)
        XmlFileLoader::ThrowImportError(path, QStringLiteral("Mehr als ein Wurzelelement"));
}

// pugixml keeps both of two attributes with the same name; XML forbids them.
class DuplicateAttributeFinder : public pugi::xml_tree_walker
{
public:
    // Called by traverse for every node below the document; returning false stops the walk at the
    // first duplicate. The views point into pugixml's own name storage, which lives as long as
    // doc, and names compare byte for byte.
    bool for_each(pugi::xml_node& node) override
    {
        std::set<std::string_view> names;
        for (const pugi::xml_attribute attribute : node.attributes()) {
            if (!names.insert(attribute.name()).second) {
                fFound = QStringLiteral("Das Attribut \"%1\" steht zweimal im Element \"%2\"")
                             .arg(QString::fromUtf8(attribute.name()), QString::fromUtf8(node.name()));
                return false;
            }
        }
        return true;
    }

    // Empty when no element repeats an attribute; otherwise it holds the message for the first one
    // found.
    std::optional<QString> fFound;
};

} // namespace

namespace XmlFileLoader {

void ThrowImportError(const QString& path, const QString& reason)
{
    // Only the file name, not the folder, appears in the message.
    const QString message = QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden: %2.")
                                .arg(QFileInfo(path).fileName(), reason);
    throw TOrnakImportError(message.toStdString());
}

void Load(const QString& path, pugi::xml_document& doc)
{
    // readBounded throws on its own; a fault from the UTF-8 conversion is thrown next, before any
    // markup is looked at.
    const TXmlUtf8Buffer buffer = XmlBytesToUtf8(readBounded(path));
    if (buffer.fault)
        ThrowImportError(path, *buffer.fault);
    // The limits go into the scan so it can stop as soon as one is passed, instead of counting
    // through a huge file.
    const TXmlMarkupScan scan =
        ScanXmlMarkup(std::string_view(buffer.utf8.constData(), std::size_t(buffer.utf8.size())),
                      {maxElementDepth, maxEntries, maxNodes});
    // Limits are reported before a fault, since a scan that stopped at a limit has not looked at
    // the rest of the text for faults.
    if (scan.maxDepth > maxElementDepth)
        ThrowImportError(
            path,
            QStringLiteral("Die Elemente sind tiefer als %1 Ebenen verschachtelt").arg(maxElementDepth));
    // The German locale groups thousands, so maxEntries appears as "10.000".
    const QLocale german(QLocale::German);
    if (scan.entries > maxEntries)
        ThrowImportError(path,
                         QStringLiteral("Sie enthält mehr als %1 Einträge").arg(german.toString(maxEntries)));
    if (scan.nodes > maxNodes)
        ThrowImportError(path, QStringLiteral("Sie enthält mehr als %1 Elemente, Attribute und Texte")
                                   .arg(german.toString(maxNodes)));
    // The fault offset is in bytes of the converted buffer, the same text positionOf walks.
    if (scan.fault)
        ThrowImportError(
            path, QStringLiteral("%1 (%2)").arg(scan.fault->reason,
                                                positionOf(buffer.utf8, std::ptrdiff_t(scan.fault->offset))));

    // parse_fragment keeps text outside the root for checkSingleRoot, and encoding_utf8 stops
    // pugixml from guessing, since the buffer is already UTF-8. The parse runs only after the
    // counts passed their limits, so an oversized tree is never built.
    const pugi::xml_parse_result result =
        doc.load_buffer(buffer.utf8.constData(), std::size_t(buffer.utf8.size()),
                        pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    if (!result)
        ThrowImportError(path, QStringLiteral("%1 (%2)").arg(parserReason(result.status),
                                                             positionOf(buffer.utf8, result.offset)));
    // Without any element (an empty file, only comments) doc has no document
    // element, which the importer reports as no flight-log file.
    checkSingleRoot(path, doc);
    // Runs last because it needs the finished tree; pugixml kept both attributes, so only this
    // walk can tell.
    DuplicateAttributeFinder duplicates;
    doc.traverse(duplicates);
    if (duplicates.fFound)
        ThrowImportError(path, *duplicates.fFound);
}

} // namespace XmlFileLoader
