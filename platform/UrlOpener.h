#pragma once

#include <QString>
#include <functional>

class QUrl;

// Hands a web address to the desktop (default browser). Tests pass their own.
using TUrlOpener = std::function<bool(const QUrl& url)>;
using TMessagePresenter = std::function<void(const QString& message)>;

// Opens url with the desktop; false when that raised an error, which is shown
// as "Error: ..." when showError is set. Empty opener/presenter: the real ones.
bool OpenURL(const QString& url, bool showError, const TUrlOpener& opener = {},
             const TMessagePresenter& presenter = {});
