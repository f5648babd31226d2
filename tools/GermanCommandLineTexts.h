#pragma once

#include <QTranslator>

// German texts for the parts of the help and the errors Qt's command-line
// parser writes itself; installed on the application.
class TGermanCommandLineTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};
