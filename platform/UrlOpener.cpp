/*
 * Opens a web address through an injected opener or the desktop's default handler. Any
 * std::exception thrown on the way is shown as an "Error: " message through an injected presenter
 * or a critical message box.
 */
#include "UrlOpener.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <exception>

bool OpenURL(const QString& url, bool showError, const TUrlOpener& opener, const TMessagePresenter& presenter)
{
    QString escaped = url;
    // Double quotes are turned into %22 before the text is parsed, so no raw quote reaches the
    // opener.
    escaped.replace(u'"', QStringLiteral("%22"));
    try {
        const QUrl target(escaped);
        if (opener)
            opener(target);
        else
            QDesktopServices::openUrl(target);
        // Like the shell's "open" verb, the desktop's own answer is not examined.
        return true;
    } catch (const std::exception& e) {
        if (showError) {
            const QString text = QStringLiteral("Error: ") + QString::fromUtf8(e.what());
            if (presenter)
                presenter(text);
            else
                QMessageBox::critical(nullptr, QStringLiteral("FTP Tavoren"), text);
        }
        return false;
    }
}
