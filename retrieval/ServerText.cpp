/*
 * Makes text a server controls fit to show: control characters turn into single blanks, leading
 * and repeated blanks drop, and anything longer than maxLength ends in an ellipsis.
 */
#include "ServerText.h"

QString ServerTextForDisplay(const QString& text, int maxLength)
{
    QString clean;
    // The loop stops at maxLength + 1 characters; the one extra character marks that a cut is
    // needed.
    clean.reserve(std::min<qsizetype>(text.size(), maxLength + 1));
    for (const QChar c : text) {
        const bool control = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                             c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        const QChar shown = control ? QChar(u' ') : c;
        if (shown == u' ' && (clean.isEmpty() || clean.back() == u' '))
            continue;
        clean += shown;
        if (clean.size() > maxLength)
            break;
    }
    if (clean.endsWith(u' '))
        clean.chop(1);
    if (clean.size() > maxLength) {
        // With maxLength 300 and 301 characters kept, 299 remain and the ellipsis brings it back
        // to 300.
        clean.truncate(maxLength - 1);
        // Never leave half of a surrogate pair before the ellipsis.
        if (!clean.isEmpty() && clean.back().isHighSurrogate())
            clean.chop(1);
        clean += QChar(0x2026);
    }
    return clean;
}
