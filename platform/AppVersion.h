#pragma once

#include <QString>

// "Version: " + product version + " " + comments.
QString GetAppVersion();
