#pragma once

#include "DateTimeUtil.h"
#include "ViewerConst.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

// One record of the flight log: a pilot's flight with one model, or a flight
// director's period of duty.
class TOrnakEintrag
{
public:
    TOrnakEintrag() = default;

    QString Pilot;
    TDateTime Start = 0;
    TDateTime Ende = 0;
    TFlugModellTypes ModellTypCodes;
    TModellMotorTypes MotorTypCodes;
    TGewichtsCodes GewichtsCodes;
    TFrequenzCodes FrequenzCodes;
    QString Kanal;
    QString Aufstiegsort;
    QString Notizen;
    bool istFlugleiter = false;
    bool hatSchulungsnachweis = false;

    // "Flugleiter" for a flight director, else the model text as logged.
    QString Modellbezeichnung() const;
    bool wurdeImportiert() const { return fwurdeImportiert; }

    // Label kind 1: long labels, 2: short letters, anything else "FEHLER".
    QString GetTypBezeichnung(int kind) const;
    QString GetMotorBezeichnung(int kind) const;
    QString TypBezeichnung() const { return GetTypBezeichnung(1); }
    QString ShortTypBezeichnung() const { return GetTypBezeichnung(2); }
    QString MotorBezeichnung() const { return GetMotorBezeichnung(1); }
    QString ShortMotorBezeichnung() const { return GetMotorBezeichnung(2); }
    QString GewichtsBezeichnung() const;
    QString FrequenzBezeichnung() const;

    QString StartAsString() const;
    QString EndeAsString() const;
    QString GetModellBezOnly() const;

    void setModellbezeichnung(const QString& text) { fModellbezeichnung = text; }

private:
    QString fModellbezeichnung;
    bool fwurdeImportiert = true;
};

// An ordered list that owns its entries.
class TListOfEintraege
{
public:
    TListOfEintraege() = default;
    TListOfEintraege(const TListOfEintraege&) = delete;
    TListOfEintraege& operator=(const TListOfEintraege&) = delete;

    int Count() const { return static_cast<int>(fItems.size()); }
    // Throws std::out_of_range for an index outside 0 .. Count()-1. The entry
    // may be changed through the reference until the next call on this list.
    TOrnakEintrag& Items(int index) const;
    TOrnakEintrag& operator[](int index) const { return Items(index); }
    // Read only: unlike Items it leaves the merge index as it is.
    const TOrnakEintrag& at(int index) const;

    void Add(std::unique_ptr<TOrnakEintrag> entry);
    // Removes the entry at index and hands it to the caller; throws std::out_of_range.
    std::unique_ptr<TOrnakEintrag> Extract(int index);
    void Clear();
    // comparison < 0: left first.
    void Sort(const std::function<int(const TOrnakEintrag&, const TOrnakEintrag&)>& comparison);

    // True when an entry counting as the same as newEintrag is stored; may hand
    // over the new end time and notes to it and then reports its index in
    // EndeChanged (else -1). newEintrag is neither changed nor taken.
    bool isInList(const TOrnakEintrag& newEintrag, std::int32_t& EndeChanged);
    // Board order: take-off site (when SortFirstGelaende), later start first, pilot.
    void DoSort();

    bool SortFirstGelaende() const { return fSortFirstGelaende; }
    void setSortFirstGelaende(bool value) { fSortFirstGelaende = value; }

private:
    // Positions of the stored entries by a hash of the keys isInList compares
    // first (start, pilot, model), each bucket in list order, so that a search
    // only checks the entries that can be the same. Built on the first search,
    // kept up to date by Add, dropped by anything that moves entries.
    struct MatchIndex
    {
        std::unordered_map<std::size_t, std::vector<int>> buckets;
        std::vector<std::optional<std::size_t>> keyOf; // per position; empty: start is no date-time
    };

    void ensureIndex();
    void indexPosition(int position);
    void unindexPosition(int position);
    void dropIndex() const;

    std::vector<std::unique_ptr<TOrnakEintrag>> fItems;
    bool fSortFirstGelaende = true;
    mutable std::optional<MatchIndex> fIndex;
    // Positions handed out by Items since the index was built: their keys may
    // have been changed through the reference and are hashed again before the
    // next search.
    mutable std::vector<int> fHandedOut;
};

// Raised by DoXMLImport for a file that cannot be read, is not well-formed, or
// has a field element that holds more than text. what() is UTF-8.
class TOrnakImportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Turns one flight-log XML file into a new list of entries.
class TOrnakImporter
{
public:
    std::unique_ptr<TListOfEintraege> DoXMLImport(const QString& afile);

    bool HasProtokoll() const { return !fErrorList.isEmpty(); }
    void ClearProtokoll() { fErrorList.clear(); }
    // Every protocol line followed by CR LF.
    QString Protokoll() const;

private:
    QStringList fErrorList;
};
