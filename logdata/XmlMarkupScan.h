#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string_view>

// A spot where a UTF-8 XML text is not well-formed, found before the parser
// sees it: pugixml accepts these silently (a stray "&" stays text, an unknown
// entity stays as written, a control character or a broken byte sequence
// passes through).
struct TXmlFault
{
    std::size_t offset; // in bytes from the start of the text
    QString reason;     // German, for the import error
};

// What the parser would build from the text, counted before it builds it.
struct TXmlScanLimits
{
    int depth = 0;
    int entries = 0;
    int nodes = 0;
};

// Each count stops just past its limit: the scan ends there.
struct TXmlMarkupScan
{
    int maxDepth = 0; // deepest element nesting
    // Children of the root element: elements, CDATA sections and texts that
    // are not only blanks, as the parser makes a node of each.
    int entries = 0;
    // Elements, attributes, CDATA sections and texts that are not only blanks
    // anywhere inside the root, the root included.
    int nodes = 0;
    std::optional<TXmlFault> fault;
};

// One pass over the text without building a tree. It checks that the bytes
// are UTF-8 of characters XML allows, that every "&" in text and attribute
// values starts a reference to a predefined entity, to an entity declared in
// the internal DTD subset or to an allowed character, and that no attribute
// value holds "<". It stops at the first fault or as soon as a count passes
// its limit. Structure (tags, nesting order) is left to the parser.
TXmlMarkupScan ScanXmlMarkup(std::string_view utf8, const TXmlScanLimits& limits);
