#pragma once

#include <QString>

// Text that a server or a downloaded file controls (FTP replies, SSH
// disconnect texts, names from the XML), made fit for the status line, the
// journal and systemd's STATUS=: every control character becomes a blank,
// runs of blanks become one, and the text is cut to maxLength characters
// with an ellipsis, so that no server can forge journal lines or flood them.
QString ServerTextForDisplay(const QString& text, int maxLength = 300);
