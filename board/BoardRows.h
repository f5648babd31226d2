#pragma once

#include <QString>

class TListOfEintraege;
class TScrollingList;

// What the board lists show of the day's entries.
namespace BoardRows {

// "hh:mm" for a time of day; empty for a date without time (no end yet).
QString ZeitAsString(double time);

// All rows anew, numbered from 1; each row remembers its entry's index.
void showFlugleiter(TScrollingList& list, const TListOfEintraege& entries);
void showPiloten(TScrollingList& list, const TListOfEintraege& entries);
// The end time of the entry at index, in whichever row rotation has put it.
void showEnde(TScrollingList& list, const TListOfEintraege& entries, int index);

} // namespace BoardRows
