#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>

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
