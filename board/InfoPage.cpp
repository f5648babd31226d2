/*
 * Builds the info page lazily. The constructor only names the widget, and ensureBuilt, called from
 * showEvent or directly, builds the content once, with fTitleBar serving as the built flag.
 * setVersion, setKiosk and setScale store their values and apply them only once the page is built.
 * ensureBuilt applies the stored kiosk and scale values after building, and build reads the stored
 * version, so the setters work in any order before or after the first show. The title bar emits
 * backClicked, and the privacy button emits privacyClicked.
 */
#include "InfoPage.h"

#include "BoardImages.h"
#include "BoardLook.h"
#include "ClickableFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The address shown as plain text in kiosk mode, where the button is hidden.
const QString TInfoPage::kPrivacyUrl = QStringLiteral("https://www.vesmar.example/datenschutz-flugbuch");

namespace {

// Fixed text for the read-only memo.
QString licenseText()
{
    return QStringLiteral(
        "FTP Tavoren – Anzeigetafel für das elektronische Flugbuch\n\n"
        "Herausgeber:\n"
        "Vesmar Software\n"
        "Musterstraße 1\n"
        "12345 Musterstadt\n"
        "Deutschland\n\n"
        "Kontakt:\n"
        "E-Mail: info@vesmar.example\n"
        "Web: https://www.vesmar.example\n\n"
        "Nutzungsbedingungen:\n"
        "Die Anzeigetafel darf von Modellflugvereinen zur Anzeige ihres eigenen elektronischen "
        "Flugbuchs kostenlos verwendet werden. Die angezeigten Daten stammen vom Server des Vereins; "
        "für ihre Richtigkeit und Vollständigkeit übernimmt der Herausgeber keine Gewähr. "
        "Die Software wird ohne Gewährleistung bereitgestellt, soweit gesetzlich zulässig. "
        "Die Zugangsdaten zum Server werden verschlüsselt auf diesem Gerät gespeichert und an "
        "niemanden sonst übermittelt.");
}

} // namespace

TInfoPage::TInfoPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabInfo"));
}

void TInfoPage::showEvent(QShowEvent* event)
{
    // Built before the base handling, so the widgets exist by the first paint.
    ensureBuilt();
    QWidget::showEvent(event);
}

void TInfoPage::ensureBuilt()
{
    // build sets fTitleBar before anything else, so every later call returns here.
    if (fTitleBar)
        return;
    build();
    applyKiosk();
    applyScale();
}

void TInfoPage::setVersion(const QString& version)
{
    fVersionText = version;
    // Before the build only the text is kept; build shows it.
    if (fVersion)
        fVersion->setText(version);
}

void TInfoPage::setKiosk(bool kiosk)
{
    fKiosk = kiosk;
    applyKiosk();
}

void TInfoPage::setScale(qreal scale)
{
    fScale = scale;
    applyScale();
}

void TInfoPage::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    fTitleBar = new TClickableFrame(this);
    fTitleBar->setObjectName(QStringLiteral("Rectangle8"));
    BoardLook::fill(fTitleBar, BoardLook::kTitleColour);
    fTitleBar->onClick = [this] {
        emit backClicked();
    };
    auto* titleLayout = new QHBoxLayout(fTitleBar);
    titleLayout->setContentsMargins(5, 0, 0, 0);
    fBack = new QToolButton(fTitleBar);
    fBack->setObjectName(QStringLiteral("btZurueck"));
    fBack->setArrowType(Qt::LeftArrow);
    fBack->setAutoRaise(true);
    fBack->setToolTip(QStringLiteral("zurück zur Übersicht"));
    // The click belongs to the bar behind it.
    fBack->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLayout->addWidget(fBack);
    QLabel* title = BoardLook::boldCentredLabel(QStringLiteral("FTP Tavoren Lizenzinformationen"), fTitleBar);
    title->setObjectName(QStringLiteral("Label21"));
    titleLayout->addWidget(title, 1);
    layout->addWidget(fTitleBar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(3, 3, 3, 3);
    body->setSpacing(6);
    fBanner = new QLabel(this);
    fBanner->setObjectName(QStringLiteral("imageVesmar"));
    fBanner->setAlignment(Qt::AlignCenter);
    fBanner->setAttribute(Qt::WA_TransparentForMouseEvents);
    body->addWidget(fBanner);

    // A placeholder stays until a version is given. A version given before the build appears at
    // once.
    fVersion = new QLabel(fVersionText.isEmpty() ? QStringLiteral("App-Version:") : fVersionText, this);
    fVersion->setObjectName(QStringLiteral("lbAppVersion"));
    fVersion->setAlignment(Qt::AlignCenter);
    fVersion->setWordWrap(false);
    // This widget has a style sheet of its own, which is why applyScale sets its font again.
    fVersion->setStyleSheet(QStringLiteral("color: #0000FF;"));
    body->addWidget(fVersion);

    fLicense = new QPlainTextEdit(this);
    fLicense->setObjectName(QStringLiteral("memLizenzInfo"));
    fLicense->setReadOnly(true);
    fLicense->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    fLicense->setPlainText(licenseText());
    // Stretch 1 gives the memo all the height that is left over.
    body->addWidget(fLicense, 1);
    layout->addLayout(body, 1);

    fPrivacyButton = new QPushButton(QStringLiteral("Datenschutzerklärung"), this);
    fPrivacyButton->setObjectName(QStringLiteral("btLinkDatenschutz"));
    fPrivacyButton->setProperty("styleName", QStringLiteral("ButtonGelb"));
    fPrivacyButton->setStyleSheet(QStringLiteral("background-color: #FFFFE0;"));
    // A click is only forwarded as privacyClicked; this page opens nothing itself.
    connect(fPrivacyButton, &QPushButton::clicked, this, &TInfoPage::privacyClicked);
    fPrivacyAddress = new QLabel(QStringLiteral("Datenschutzerklärung: ") + kPrivacyUrl, this);
    fPrivacyAddress->setObjectName(QStringLiteral("lbDatenschutz"));
    // Plain text, so the address shows literally and is not parsed as markup.
    fPrivacyAddress->setTextFormat(Qt::PlainText);
    fPrivacyAddress->setAlignment(Qt::AlignCenter);
    auto* buttonRow = new QVBoxLayout;
    buttonRow->setContentsMargins(5, 5, 5, 5);
    buttonRow->addWidget(fPrivacyButton);
    buttonRow->addWidget(fPrivacyAddress);
    layout->addLayout(buttonRow);
}

void TInfoPage::applyKiosk()
{
    if (!fTitleBar)
        return;
    // Exactly one of the two is visible: the button normally, the address in kiosk mode.
    fPrivacyButton->setVisible(!fKiosk);
    fPrivacyAddress->setVisible(fKiosk);
}

void TInfoPage::applyScale()
{
    // Before the build there is nothing to size; ensureBuilt calls this once the widgets exist.
    if (!fTitleBar)
        return;
    const auto scaled = [this](int value) {
        return BoardLook::scaled(value, fScale);
    };
    fTitleBar->setFixedHeight(scaled(BoardLook::kTitleHeight));
    fBack->setFixedSize(scaled(48), scaled(BoardLook::kTitleHeight));
    // The banner's height and the fixed height match, so the layout reserves exactly the picture's
    // height.
    fBanner->setPixmap(BoardImages::publisherBanner().scaledToHeight(scaled(96), Qt::SmoothTransformation));
    fBanner->setFixedHeight(scaled(96));
    fVersion->setFixedHeight(scaled(23));
    QFont memoFont = fLicense->font();
    // A pixel size keeps the memo's text in step with the board's scale.
    memoFont.setPixelSize(scaled(11));
    fLicense->setFont(memoFont);
    fPrivacyButton->setFixedHeight(scaled(25));
    fPrivacyAddress->setFixedHeight(scaled(25));
    // Widgets with a style sheet of their own keep the font they were polished with.
    for (QWidget* styled : std::initializer_list<QWidget*>{fVersion, fPrivacyButton, fPrivacyAddress})
        styled->setFont(font());
}
