/*
 * Builds the version line from two build-time macros, the product version and its comments.
 */
#include "AppVersion.h"

QString GetAppVersion()
{
    return QStringLiteral("Version: ") + QStringLiteral(TAVOREN_PRODUCT_VERSION) + u' ' +
           QStringLiteral(TAVOREN_VERSION_COMMENTS);
}
