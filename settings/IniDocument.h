#pragma once

#include <QString>
#include <memory>

// The text of one INI file, read whole and written back whole, so that
// sections and keys this program does not know survive a save.
class TIniDocument
{
public:
    TIniDocument();
    ~TIniDocument();
    TIniDocument(TIniDocument&&) noexcept;
    TIniDocument& operator=(TIniDocument&&) noexcept;

    // A missing or unreadable file gives an empty document.
    static TIniDocument readOrEmpty(const QString& path);
    // For an update: a missing file gives an empty document, but one that
    // exists and cannot be read throws TEinstellungenError, as writing over it
    // would lose its other sections.
    static TIniDocument readForUpdate(const QString& path);

    // A null string when the section or key is missing.
    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);

    // Replaces the file atomically; throws TEinstellungenError on failure.
    void write(const QString& path) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
