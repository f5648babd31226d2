/*
 * Checks UTF-8 XML text in one pass before any parser sees it. firstCharacterFault first decodes
 * every byte sequence and rejects broken UTF-8 or characters outside XML's Char set. Only a clean
 * text reaches MarkupScanner, which dispatches on what follows each "<", tracks element depth,
 * counts nodes and children of the root, and checks every "&" and attribute value. Entity names
 * declared in a DOCTYPE are stored in fDeclared while the declaration is skipped, so later
 * references to them pass. The scan ends at the end of the text, at the first fault, or once any
 * count passes its limit.
 */
#include "XmlMarkupScan.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace {

// References to these names need no declaration.
constexpr std::array<std::string_view, 5> kPredefinedEntities = {"lt", "gt", "amp", "apos", "quot"};

// The Char production of XML 1.0.
bool isXmlChar(char32_t c)
{
    // Leaves out most C0 controls, surrogates, U+FFFE and U+FFFF, so for example U+0000 and U+FFFE
    // fail.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

QString notAllowed(char32_t c)
{
    // Padded to at least four hex digits, so 0x1F is shown as "U+001F".
    const QString code = QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0');
    return QStringLiteral("Das Zeichen U+%1 ist in XML nicht erlaubt").arg(code);
}

std::optional<TXmlFault> firstCharacterFault(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // An ASCII byte is a whole character; only control bytes other than tab, LF and CR fail
        // here.
        if (lead < 0x80) {
            if (!isXmlChar(lead))
                return TXmlFault{i, notAllowed(lead)};
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        char32_t smallest = 0;
        // The lead bytes C0, C1, F5 to FF and a stray continuation byte leave length at 0, so
        // valid starts false and they are reported as invalid UTF-8.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F, smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F, smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, c = lead & 0x07, smallest = 0x10000;
        }
        // A sequence cut off by the end of the text is invalid.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits. C3 A4 starts with c = 0x03 and becomes (0x03
            // << 6) | 0x24 = 0xE4, which is "ä".
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
        if (!valid || c < smallest || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return TXmlFault{i, QStringLiteral("Ungültige UTF-8-Bytefolge")};
        // Well-formed UTF-8 can still fail here, as EF BF BE decodes to U+FFFE.
        if (!isXmlChar(c))
            return TXmlFault{i, notAllowed(c)};
        i += length;
    }
    return std::nullopt;
}

// Any byte from 0x80 up counts as a name byte, so non-ASCII names pass without checking their code
// points.
bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

bool isNameStartByte(char c)
{
    // A name may contain digits, "-" and "." but not start with them.
    return isNameByte(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class MarkupScanner
{
public:
    // The view must outlive the scanner. Its state starts at zero and is never reset, so one
    // scanner serves one Run.
    MarkupScanner(std::string_view text, const TXmlScanLimits& limits) : fText(text), fLimits(limits) {}

    TXmlMarkupScan Run()
    {
        // checkReference can set fFault in the middle of a text, and a DOCTYPE can raise
        // fMaxDepth, so both are checked again on every turn.
        while (fPos < fText.size() && !passedLimit() && !fFault) {
            if (fText[fPos] != '<') {
                text();
                continue;
            }
            const std::string_view rest = fText.substr(fPos);
            // Comments and CDATA must be tested before the plain "<!", or they would be skipped as
            // a declaration.
            if (rest.starts_with("<!--")) {
                // A missing terminator swallows the rest of the text; the parser reports the
                // broken structure afterwards.
                skipPast("-->");
            } else if (rest.starts_with("<![CDATA[")) {
                // CDATA outside the root makes no node, as text there makes none either.
                if (fDepth > 0)
                    countNode();
                skipPast("]]>");
            } else if (rest.starts_with("<?")) {
                skipPast("?>");
            } else if (rest.starts_with("<!")) {
                skipDeclaration();
            } else if (rest.starts_with("</")) {
                endTag();
            } else {
                startTag();
            }
        }
        return {fMaxDepth, fEntries, fNodes, fFault};
    }

private:
    bool passedLimit() const
    {
        // Strictly greater, so each count stops one past its limit, which is how Load tells that
        // the limit was passed.
        return fMaxDepth > fLimits.depth || fEntries > fLimits.entries || fNodes > fLimits.nodes;
    }

    // A node the parser will make; directly inside the root it is an entry.
    void countNode()
    {
        // The root's start tag is counted at depth 0 as a node but not an entry; its children are
        // counted at depth 1 and are entries.
        ++fNodes;
        if (fDepth == 1)
            ++fEntries;
    }

    // Text up to the next markup. The parser drops a text of blanks only.
    void text()
    {
        bool blank = true;
        for (; fPos < fText.size() && fText[fPos] != '<' && !fFault; ++fPos) {
            if (fText[fPos] == '&')
                checkReference(fPos);
            blank = blank && isBlank(fText[fPos]);
        }
        // Text outside the root and text of blanks only, such as the indentation between entries,
        // make no node.
        if (!blank && fDepth > 0)
            countNode();
    }

    void skipPast(std::string_view terminator)
    {
        // The search starts one byte in, so the "<" of the markup itself is never taken as part of
        // its terminator.
        const auto found = fText.find(terminator, fPos + 1);
        fPos = found == std::string_view::npos ? fText.size() : found + terminator.size();
    }

    // A DOCTYPE with its internal subset: brackets and angle brackets nest,
    // quoted literals and comments hide them. The general entities it
    // declares are remembered; the parser leaves their references as written.
    void skipDeclaration()
    {
        int nesting = 0;
        // Steps over "<!", so the loop starts on the declaration keyword.
        fPos += 2;
        while (fPos < fText.size()) {
            const char c = fText[fPos];
            const std::string_view rest = fText.substr(fPos);
            if (rest.starts_with("<!--")) {
                skipPast("-->");
                continue;
            }
            // Only the name is taken here; the loop then goes on byte by byte through the same
            // declaration.
            if (rest.starts_with("<!ENTITY"))
                rememberEntity(rest.substr(8));
            // Quoted literals are skipped whole, so brackets and ">" inside them change no
            // nesting.
            if (c == '"' || c == '\'') {
                const auto close = fText.find(c, fPos + 1);
                fPos = close == std::string_view::npos ? fText.size() : close + 1;
                continue;
            }
            ++fPos;
            if (c == '<' || c == '[') {
                // Nesting counts toward fMaxDepth, so a deeply nested internal subset stops at the
                // depth limit like deep elements do.
                fMaxDepth = std::max(fMaxDepth, ++nesting);
                if (fMaxDepth > fLimits.depth)
                    return;
            } else if (c == ']') {
                --nesting;
            } else if (c == '>' && nesting-- == 0) {
                return;
            }
        }
    }

    void rememberEntity(std::string_view declaration)
    {
        std::size_t i = 0;
        while (i < declaration.size() && isBlank(declaration[i]))
            ++i;
        // With i == 0 no blank followed "<!ENTITY", so the bytes are not a declaration keyword.
        if (i == 0 || i >= declaration.size() || declaration[i] == '%')
            return; // a parameter entity is never referenced with "&"
        const std::size_t start = i;
        while (i < declaration.size() && isNameByte(declaration[i]))
            ++i;
        // The name is copied into a std::string, because the set outlives nothing here but the
        // scanner.
        fDeclared.emplace(declaration.substr(start, i - start));
    }

    void endTag()
    {
        // The end tag's name is not compared with its start tag; that is left to the parser.
        --fDepth;
        skipPast(">");
    }

    void startTag()
    {
        // The element counts as a node before its attributes are scanned, so an entry is recorded
        // even when an attribute value holds a fault.
        countNode();
        ++fPos;
        // Remembers the last byte before ">", so "<a/>" leaves the depth unchanged while "<a>"
        // raises it by one.
        char previous = '\0';
        while (fPos < fText.size()) {
            const char c = fText[fPos++];
            if (c == '"' || c == '\'') {
                const auto close = fText.find(c, fPos);
                const std::size_t end = close == std::string_view::npos ? fText.size() : close;
                checkAttributeValue(fPos, end);
                ++fNodes; // every attribute has one quoted value
                // An unclosed quote runs to the end of the text.
                fPos = std::min(end + 1, fText.size());
                previous = c;
                if (fFault)
                    return;
                continue;
            }
            if (c == '>') {
                if (previous != '/')
                    fMaxDepth = std::max(fMaxDepth, ++fDepth);
                return;
            }
            previous = c;
        }
    }

    void checkAttributeValue(std::size_t begin, std::size_t end)
    {
        for (std::size_t i = begin; i < end && !fFault; ++i) {
            if (fText[i] == '<')
                fFault = TXmlFault{i, QStringLiteral("Ein \"<\" steht in einem Attributwert")};
            else if (fText[i] == '&')
                checkReference(i);
        }
    }

    // at points to an "&" in text or in an attribute value.
    void checkReference(std::size_t at)
    {
        std::size_t i = at + 1;
        // "&#" starts a character reference, which has its own rules.
        if (i < fText.size() && fText[i] == '#') {
            checkCharacterReference(at);
            return;
        }
        while (i < fText.size() && isNameByte(fText[i]))
            ++i;
        // "&amp" without ";", "& x" and "&1a;" all fail here: the name must start with a
        // name-start byte and be followed directly by ";".
        if (i == at + 1 || !isNameStartByte(fText[at + 1]) || i >= fText.size() || fText[i] != ';') {
            fFault = TXmlFault{at, QStringLiteral("Ein \"&\" steht ohne Entitätsverweis im Text "
                                                  "(ein einzelnes \"&\" ist als \"&amp;\" zu schreiben)")};
            return;
        }
        const std::string_view name = fText.substr(at + 1, i - at - 1);
        // fDeclared uses std::less<> so that a string_view can be looked up without building a
        // std::string. Only entities declared earlier in the text are known at this point.
        if (std::find(kPredefinedEntities.begin(), kPredefinedEntities.end(), name) ==
                kPredefinedEntities.end() &&
            !fDeclared.contains(name)) {
            fFault = TXmlFault{at, QStringLiteral("Die Entität \"&%1;\" ist nicht deklariert")
                                       .arg(QString::fromUtf8(name.data(), qsizetype(name.size())))};
        }
    }

    void checkCharacterReference(std::size_t at)
    {
        std::size_t i = at + 2;
        // Only a lowercase "x" means hex; "&#X41;" finds no decimal digit and fails.
        const bool hex = i < fText.size() && fText[i] == 'x';
        if (hex)
            ++i;
        const std::size_t digitsStart = i;
        char32_t value = 0;
        bool inRange = true;
        for (; i < fText.size(); ++i) {
            const char c = fText[i];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                break;
            // "&#x41;" and "&#65;" both give 0x41.
            value = value * (hex ? 16 : 10) + char32_t(digit);
            inRange = inRange && value <= 0x10FFFF;
            if (!inRange)
                value = 0x110000; // keeps the sum from wrapping on long digit runs
        }
        // At least one digit and a closing ";" are required, so "&#;" and "&#65" fail.
        const bool terminated = i > digitsStart && i < fText.size() && fText[i] == ';';
        if (!terminated || !inRange || !isXmlChar(value)) {
            // The shown text includes the byte that stopped the digits and is cut to 16 bytes.
            const std::size_t shown = std::min(i + 1, fText.size()) - at;
            fFault = TXmlFault{at, QStringLiteral("Der Zeichenverweis \"%1\" ist ungültig")
                                       .arg(QString::fromUtf8(fText.data() + at,
                                                              qsizetype(std::min<std::size_t>(shown, 16))))};
        }
    }

    std::string_view fText;
    TXmlScanLimits fLimits;
    std::size_t fPos = 0;
    int fDepth = 0;
    int fMaxDepth = 0;
    int fEntries = 0;
    int fNodes = 0;
    std::optional<TXmlFault> fFault;
    std::set<std::string, std::less<>> fDeclared;
};

} // namespace

TXmlMarkupScan ScanXmlMarkup(std::string_view utf8, const TXmlScanLimits& limits)
{
    // On a character fault every count is zero, so Load reports the fault and not a limit.
    if (auto fault = firstCharacterFault(utf8))
        return {0, 0, 0, std::move(fault)};
    return MarkupScanner(utf8, limits).Run();
}
