/*
 * Reads one flight-log XML file into a fresh list of entries. DoXMLImport loads the document,
 * checks that the root element's local name is Ornak, and hands each child of the root to a
 * TEintragReader, which fills a newly added entry field by field. Field text is taken only from an
 * element holding a single text or CDATA node of bounded size; anything else aborts the whole
 * import through XmlFileLoader. A wrong root only adds a line to the protocol, which Protokoll
 * later returns.
 */
#include "OrnakImportLib.h"
#include "RegionalFormat.h"
#include "XmlFileLoader.h"
#include "text/TextAscii.h"

#include <QFileInfo>
#include <pugixml.hpp>
#include <string_view>

namespace {

// Drops a namespace prefix, so both "Ornak" and "o:Ornak" yield "Ornak"; a name without a colon is
// returned whole.
QString localName(const char* name)
{
    const QString qualified = QString::fromUtf8(name);
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// Reads the fields of one entry element; a field that holds more than a text
// makes the whole file unreadable.
class TEintragReader
{
public:
    TEintragReader(const QString& path, int entryNumber) : fPath(path), fEntryNumber(entryNumber) {}

    // Fields absent from the element leave the entry's defaults in place; the two flags are always
    // assigned, false when their element is missing.
    void Read(TOrnakEintrag& entry, const pugi::xml_node& node) const
    {
        if (const auto field = node.child("PilotenName"))
            entry.Pilot = textOf(field);
        readDateTime(node, "Start", entry.Start);
        readDateTime(node, "Ende", entry.Ende);
        if (const auto field = node.child("Modellbezeichnung"))
            entry.setModellbezeichnung(textOf(field));
        if (const auto field = node.child("ModellTypCodes"))
            entry.ModellTypCodes = StringToModellTypCodes(textOf(field));
        if (const auto field = node.child("MotorTypCodes"))
            entry.MotorTypCodes = StringToMotorTypCodes(textOf(field));
        if (const auto field = node.child("Gewichtsklassen"))
            entry.GewichtsCodes = StringToGewichtsCodes(textOf(field));
        if (const auto field = node.child("Aufstiegsort"))
            entry.Aufstiegsort = textOf(field);
        if (const auto field = node.child("FrequenzCodes"))
            entry.FrequenzCodes = StringToFrequenzCodes(textOf(field));
        if (const auto field = node.child("Kanal"))
            entry.Kanal = textOf(field);
        // An empty Notizen element is skipped, so the notes keep their default.
        if (const auto field = node.child("Notizen"); field && field.first_child())
            entry.Notizen = textOf(field);
        entry.istFlugleiter = nodeIsTrue(node.child("istFlugleiter"));
        entry.hatSchulungsnachweis = nodeIsTrue(node.child("hatSchulungsnachweis"));
    }

private:
    // The value of the element's single text child; empty without children.
    QString textOf(const pugi::xml_node& field) const
    {
        const pugi::xml_node child = field.first_child();
        if (!child)
            return {};
        // Example: <Kanal>12</Kanal> gives "12"; <Kanal>1<b/></Kanal>, or a text beside a comment,
        // has two children and throws.
        const bool singleText =
            !child.next_sibling() && (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata);
        if (!singleText)
            XmlFileLoader::ThrowImportError(
                fPath, QStringLiteral("Das Feld \"%1\" des %2. Eintrags enthält mehr als "
                                      "einen Text")
                           .arg(QString::fromUtf8(field.name()))
                           .arg(fEntryNumber));
        const std::string_view value = child.value();
        // The limit applies to the UTF-8 bytes before decoding, and the message reports it in
        // whole KiB.
        if (value.size() > std::size_t(XmlFileLoader::maxFieldBytes))
            XmlFileLoader::ThrowImportError(fPath,
                                            QStringLiteral("Das Feld \"%1\" des %2. Eintrags ist länger "
                                                           "als %3 KiB")
                                                .arg(QString::fromUtf8(field.name()))
                                                .arg(fEntryNumber)
                                                .arg(XmlFileLoader::maxFieldBytes / 1024));
        return QString::fromUtf8(value.data(), qsizetype(value.size()));
    }

    void readDateTime(const pugi::xml_node& node, const char* name, TDateTime& value) const
    {
        if (const auto field = node.child(name))
            DateTimeUtil::tryParseDateTime(textOf(field), TRegionalFormat::current(), value);
    }

    bool nodeIsTrue(const pugi::xml_node& field) const
    {
        if (!field)
            return false;
        // Case-insensitive: "True", "WAHR" and "true" count; any other text, including empty, is
        // false.
        const QString text = textOf(field).toLower();
        return text == u"true" || text == u"wahr";
    }

    const QString& fPath;
    int fEntryNumber;
};

} // namespace

std::unique_ptr<TListOfEintraege> TOrnakImporter::DoXMLImport(const QString& afile)
{
    auto result = std::make_unique<TListOfEintraege>();
    pugi::xml_document doc;
    XmlFileLoader::Load(afile, doc);

    const pugi::xml_node root = doc.document_element();
    if (!root || !SameTextAscii(localName(root.name()), QStringLiteral("Ornak"))) {
        fErrorList.append(QStringLiteral("%1 ist keine Ornakdatei").arg(QFileInfo(afile).fileName()));
        return result;
    }

    int entryNumber = 0;
    // Entries are numbered from 1 in document order for the error messages.
    for (const pugi::xml_node node : root.children()) {
        result->Add(std::make_unique<TOrnakEintrag>());
        // Items, unlike at, returns a changeable reference and marks the position, so the match
        // index rehashes this entry's keys before the next search once it has been filled.
        TEintragReader(afile, ++entryNumber).Read(result->Items(result->Count() - 1), node);
    }
    return result;
}

// Empty when nothing was recorded.
QString TOrnakImporter::Protokoll() const
{
    QString text;
    for (const QString& line : fErrorList)
        text += line + QStringLiteral("\r\n");
    return text;
}
