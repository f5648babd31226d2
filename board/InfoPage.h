#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TClickableFrame;

// The page with the version, the publisher and the terms of use. It is seldom
// opened: its content is built when it is first shown, so that it does not
// delay the board's first paint.
class TInfoPage : public QWidget
{
    Q_OBJECT

public:
    static const QString kPrivacyUrl;

    explicit TInfoPage(QWidget* parent = nullptr);

    void setVersion(const QString& version);
    // Kiosk mode shows the privacy statement's address instead of a button
    // that would open a web browser.
    void setKiosk(bool kiosk);
    void setScale(qreal scale);
    // Builds the content now, if it is not there yet.
    void ensureBuilt();

signals:
    void backClicked();
    void privacyClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void applyKiosk();
    void applyScale();

    TClickableFrame* fTitleBar = nullptr;
    QToolButton* fBack = nullptr;
    QLabel* fBanner = nullptr;
    QLabel* fVersion = nullptr;
    QPlainTextEdit* fLicense = nullptr;
    QPushButton* fPrivacyButton = nullptr;
    QLabel* fPrivacyAddress = nullptr;
    QString fVersionText;
    bool fKiosk = false;
    qreal fScale = 1.0;
};
