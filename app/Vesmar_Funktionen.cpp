#include "Vesmar_Funktionen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <exception>

QString GetCurrentPath()
{
    return QDir::currentPath();
}

QString GetWorkPath()
{
    const QString path = QDir(GetCurrentPath()).filePath(QStringLiteral("tmp"));
    // Owner only: it holds the club's flight logs until they are read. A
    // failure shows up later, when the downloads into the folder fail.
    if (!QFileInfo(path).isDir())
        QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString GetAppVersion()
{
    return QStringLiteral("Version: ") + QStringLiteral(TAVOREN_PRODUCT_VERSION) + u' ' +
           QStringLiteral(TAVOREN_VERSION_COMMENTS);
}

bool OpenURL(const QString& url, bool showError, const TUrlOpener& opener, const TMessagePresenter& presenter)
{
    QString escaped = url;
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
