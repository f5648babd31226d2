#pragma once

#include <QString>
#include <cstdint>

namespace pugi {
class xml_document;
}

namespace XmlFileLoader {

// Bounds that keep a hostile or broken file from exhausting memory or stack.
constexpr std::int64_t maxFileSize = 64 * 1024 * 1024;
constexpr int maxElementDepth = 1000;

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
