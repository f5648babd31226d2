#pragma once

#include <QString>
#include <cstdint>

namespace pugi {
class xml_document;
}

namespace XmlFileLoader {

// Bounds that keep a hostile or broken file from exhausting memory or stack.
// A busy day's file holds a few hundred entries of about 30 nodes (field
// elements and their texts) each, and no field of a real log is longer than a
// line or two of notes: real files stay far below these. Entries and nodes are
// counted before the tree is built, so a file of millions of empty elements
// costs its bytes, not gigabytes of nodes.
constexpr std::int64_t maxFileSize = 64 * 1024 * 1024;
constexpr int maxElementDepth = 1000;
constexpr int maxEntries = 10'000;
// Elements, attributes and texts together: 50 per entry at the entry bound.
constexpr int maxNodes = 500'000;
// Per field, in bytes of UTF-8 after entities are replaced.
constexpr int maxFieldBytes = 4096;

// Reads and parses the file at path into doc. A file without any document
// element leaves doc without one; every other failure, a text that is not
// well-formed included, raises TOrnakImportError naming the file and the
// reason. No DTD, external entity or other resource is ever fetched: only the
// five predefined entities and character references are expanded.
void Load(const QString& path, pugi::xml_document& doc);

// Raises TOrnakImportError with the German message for a file that could not
// be read.
[[noreturn]] void ThrowImportError(const QString& path, const QString& reason);

} // namespace XmlFileLoader
