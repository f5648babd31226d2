#include "ViewerEinstellungFrm.h"

#include "settings/SettingsTable.h"
#include "text/TextTrim.h"
#include "text/WholeNumber.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtMath>
#include <utility>

namespace {

constexpr int kLabelColumnWidth = 150;
constexpr int kFieldRowHeight = 60;
constexpr int kNumberRowHeight = 50;

QIcon eyeIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    QPainterPath lids;
    lids.moveTo(3, 16);
    lids.quadTo(16, 4, 29, 16);
    lids.quadTo(16, 28, 3, 16);
    painter.drawPath(lids);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    return QIcon(pixmap);
}

QLabel* addLabel(QGridLayout* grid, int row, const char* objectName, const QString& text, bool blue)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    if (blue) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(palette);
    }
    grid->addWidget(label, row, 0, Qt::AlignVCenter);
    return label;
}

QLineEdit* makeEdit(const char* objectName, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(objectName));
    // Return only ends the input; it must not close the dialog.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, &QWidget::clearFocus);
    return edit;
}

QSpinBox* addSpinBox(QGridLayout* grid, int row, const char* objectName,
                     const SettingsTable::TNumberSetting& setting, int value)
{
    auto* spinBox = new QSpinBox;
    spinBox->setObjectName(QString::fromLatin1(objectName));
    spinBox->setRange(setting.low, setting.high);
    spinBox->setValue(value);
    spinBox->setFixedSize(100, 40);
    grid->addWidget(spinBox, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    return spinBox;
}

QPushButton* makeBarButton(const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(126, 44);
    // No default button: Return in an edit must not close the dialog.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TViewerEinstellungenDlg::TViewerEinstellungenDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("FTP Tavoren Einstellungen"));
    resize(640, 588);

    auto* dialogLayout = new QVBoxLayout(this);
    dialogLayout->setContentsMargins(0, 0, 0, 0);
    dialogLayout->setSpacing(0);
    dialogLayout->addWidget(createModeGroup());

    VertScrollBox1 = new QScrollArea;
    VertScrollBox1->setObjectName(QStringLiteral("VertScrollBox1"));
    VertScrollBox1->setWidgetResizable(true);
    VertScrollBox1->setWidget(createFieldGrid());
    fScrollBoxHolder = new QVBoxLayout;
    fScrollBoxHolder->setContentsMargins(0, 0, 0, 0);
    fScrollBoxHolder->addWidget(VertScrollBox1);
    dialogLayout->addLayout(fScrollBoxHolder, 1);

    dialogLayout->addWidget(createButtonBar());
    // Only after the buttons belong to the dialog: reparenting resets the chain.
    setTabOrder(btOk, btAbbruch);

    connect(rbSFTPMode, &QRadioButton::toggled, this, [this] { FTPModeChange(rbSFTPMode); });
    connect(rbFTPSMode, &QRadioButton::toggled, this, [this] { FTPModeChange(rbFTPSMode); });
    connect(edFtpPasswort, &QLineEdit::textChanged, this, &TViewerEinstellungenDlg::edFtpPasswortChange);
    connect(btShowPw, &QPushButton::clicked, this, &TViewerEinstellungenDlg::btShowPwClick);
    for (QLineEdit* edit : {edFtpServer, edFtpBenutzer, edFtpPort})
        connect(edit, &QLineEdit::textChanged, this, &TViewerEinstellungenDlg::connectionFieldChanged);
    connect(rbFTPSMode, &QRadioButton::toggled, this, &TViewerEinstellungenDlg::connectionFieldChanged);
    connect(btOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btAbbruch, &QPushButton::clicked, this, [this] { done(mrCancel); });

    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    connect(inputMethod, &QInputMethod::visibleChanged, this, &TViewerEinstellungenDlg::followInputMethod);
    connect(inputMethod, &QInputMethod::keyboardRectangleChanged, this,
            &TViewerEinstellungenDlg::followInputMethod);

    FormCreate();
}

QWidget* TViewerEinstellungenDlg::createModeGroup()
{
    gbFTPMode = new QGroupBox;
    gbFTPMode->setObjectName(QStringLiteral("gbFTPMode"));
    gbFTPMode->setFixedHeight(40);
    rbSFTPMode = new QRadioButton(QStringLiteral("SFTP"));
    rbSFTPMode->setObjectName(QStringLiteral("rbSFTPMode"));
    rbFTPSMode = new QRadioButton(QStringLiteral("FTPS"));
    rbFTPSMode->setObjectName(QStringLiteral("rbFTPSMode"));
    // Both share the group box as parent, which makes them one exclusive group.
    auto* modeLayout = new QHBoxLayout(gbFTPMode);
    modeLayout->setContentsMargins(10, 0, 3, 0);
    modeLayout->addWidget(rbSFTPMode);
    modeLayout->addWidget(rbFTPSMode);
    modeLayout->addStretch(1);
    return gbFTPMode;
}

QWidget* TViewerEinstellungenDlg::createFieldGrid()
{
    auto* FTPGridPanel = new QWidget;
    FTPGridPanel->setObjectName(QStringLiteral("FTPGridPanel"));
    auto* grid = new QGridLayout(FTPGridPanel);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(0, kLabelColumnWidth);
    grid->setColumnStretch(1, 1);
    for (int row = 0; row <= 4; ++row)
        grid->setRowMinimumHeight(row, kFieldRowHeight);
    for (int row = 5; row <= 10; ++row)
        grid->setRowMinimumHeight(row, kNumberRowHeight);
    grid->setRowStretch(11, 1);

    addLabel(grid, 0, "lbFtpServer", QStringLiteral("SFTP Server:"), true);
    addLabel(grid, 1, "lbFTPBenutzer", QStringLiteral("SFTP Benutzer:"), true);
    addLabel(grid, 2, "lbFtpPasswort", QStringLiteral("SFTP Passwort:"), true);
    addLabel(grid, 3, "lbFtpPort", QStringLiteral("SFTP Port:"), true);
    addLabel(grid, 4, "lbFtpVerzeichnis", QStringLiteral("SFTP Verzeichnis:"), true);
    addLabel(grid, 6, "lbFtpIntervall", QStringLiteral("SFTP Intervall [Minuten]"), false);
    addLabel(grid, 7, "lbScrollIntervall", QStringLiteral("Scrollintervall [ms]"), false);
    addLabel(grid, 8, "lbPixelStep", QStringLiteral("Scrollstep [pixel]"), false);

    edFtpServer = makeEdit("edFtpServer", QString());
    grid->addWidget(edFtpServer, 0, 1, Qt::AlignVCenter);
    edFtpBenutzer = makeEdit("edFtpBenutzer", QString());
    grid->addWidget(edFtpBenutzer, 1, 1, Qt::AlignVCenter);

    auto* Panel4 = new QWidget;
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* passwordLayout = new QHBoxLayout(Panel4);
    passwordLayout->setContentsMargins(0, 0, 0, 0);
    edFtpPasswort = makeEdit("edFtpPasswort", QString());
    edFtpPasswort->setEchoMode(QLineEdit::Password);
    btShowPw = new QPushButton;
    btShowPw->setObjectName(QStringLiteral("btShowPw"));
    btShowPw->setFixedSize(54, 54);
    btShowPw->setIcon(eyeIcon());
    btShowPw->setIconSize(QSize(32, 32));
    btShowPw->setToolTip(QStringLiteral("Passwort anzeigen"));
    btShowPw->setAutoDefault(false);
    btShowPw->setEnabled(false);
    passwordLayout->addWidget(edFtpPasswort, 1);
    passwordLayout->addWidget(btShowPw);
    grid->addWidget(Panel4, 2, 1);
    lbPasswortNeu = new QLabel(
        QStringLiteral("Server, Port, Benutzer oder Modus geändert: bitte das Passwort neu eingeben."));
    lbPasswortNeu->setObjectName(QStringLiteral("lbPasswortNeu"));
    lbPasswortNeu->setWordWrap(true);
    QPalette warning = lbPasswortNeu->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    lbPasswortNeu->setPalette(warning);
    lbPasswortNeu->hide();
    grid->addWidget(lbPasswortNeu, 5, 1, Qt::AlignVCenter);

    edFtpPort = makeEdit("edFtpPort", QString::number(SettingsTable::kPort.defaultValue));
    grid->addWidget(edFtpPort, 3, 1, Qt::AlignVCenter);
    edFtpVerzeichnis =
        makeEdit("edFtpVerzeichnis", QString::fromUtf8(SettingsTable::kVerzeichnis.defaultValue));
    grid->addWidget(edFtpVerzeichnis, 4, 1, Qt::AlignVCenter);

    // Init replaces these first values with the caller's.
    SpinBoxFtpIntervall = addSpinBox(grid, 6, "SpinBoxFtpIntervall", SettingsTable::kFtpIntervall, 2);
    SpinBoxScrollIntervall =
        addSpinBox(grid, 7, "SpinBoxScrollIntervall", SettingsTable::kScrollIntervall, 10);
    SpinBoxPixelStep = addSpinBox(grid, 8, "SpinBoxPixelStep", SettingsTable::kPixelStep, 1);
    // For a board nobody watches: fetch errors heal themselves instead of stopping it.
    cbKiosk = new QCheckBox(QStringLiteral("Kiosk-Betrieb"));
    cbKiosk->setObjectName(QStringLiteral("cbKiosk"));
    grid->addWidget(cbKiosk, 9, 0, 1, 2, Qt::AlignVCenter);
    addLabel(grid, 10, "lbBetriebszeit", QStringLiteral("Betriebszeit"), false);
    grid->addWidget(createOperatingHours(), 10, 1, Qt::AlignLeft | Qt::AlignVCenter);
    return FTPGridPanel;
}

QWidget* TViewerEinstellungenDlg::createOperatingHours()
{
    auto* hours = new QWidget;
    hours->setObjectName(QStringLiteral("pBetriebszeit"));
    const auto timeEdit = [](const char* objectName) {
        auto* edit = new QTimeEdit;
        edit->setObjectName(QString::fromLatin1(objectName));
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        edit->setFixedSize(100, 40);
        return edit;
    };
    cbBetriebszeitImmer = new QCheckBox(QStringLiteral("immer"));
    cbBetriebszeitImmer->setObjectName(QStringLiteral("cbBetriebszeitImmer"));
    teBetriebszeitVon = timeEdit("teBetriebszeitVon");
    teBetriebszeitBis = timeEdit("teBetriebszeitBis");
    auto* layout = new QHBoxLayout(hours);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cbBetriebszeitImmer);
    layout->addSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("von")));
    layout->addWidget(teBetriebszeitVon);
    layout->addWidget(new QLabel(QStringLiteral("bis")));
    layout->addWidget(teBetriebszeitBis);
    connect(cbBetriebszeitImmer, &QCheckBox::toggled, this, [this](bool always) {
        teBetriebszeitVon->setEnabled(!always);
        teBetriebszeitBis->setEnabled(!always);
    });
    return hours;
}

QWidget* TViewerEinstellungenDlg::createButtonBar()
{
    auto* Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(50);
    btAbbruch = makeBarButton("btAbbruch", QStringLiteral("Abbruch"));
    btOk = makeBarButton("btOk", QStringLiteral("Speichern"));
    auto* barLayout = new QHBoxLayout(Panel1);
    barLayout->setContentsMargins(0, 3, 3, 3);
    barLayout->addStretch(1);
    barLayout->addWidget(btAbbruch);
    barLayout->addWidget(btOk);
    return Panel1;
}

void TViewerEinstellungenDlg::FormCreate()
{
    fAllowFTPS = false;
    rbSFTPMode->setChecked(true);
}

void TViewerEinstellungenDlg::Init()
{
    fIsInit = false;
    gbFTPMode->setVisible(fAllowFTPS);
    if (!fAllowFTPS) {
        rbSFTPMode->setChecked(true);
        FTPModeChange(rbSFTPMode);
    }
    edFtpPasswort->setEchoMode(QLineEdit::Password);

    edFtpServer->setText(FtpData.FtpUrl);
    edFtpBenutzer->setText(FtpData.FtpBenutzername);
    edFtpPasswort->setText(FtpData.FtpPasswort);
    edFtpPort->setText(FtpData.FtpPort);
    edFtpVerzeichnis->setText(FtpData.FtpVerzeichnis);

    QRadioButton* mode = fAllowFTPS && FtpData.UseFTPS ? rbFTPSMode : rbSFTPMode;
    mode->setChecked(true);
    FTPModeChange(mode);

    // The spin boxes clamp out-of-range values to their nearest bound.
    SpinBoxFtpIntervall->setValue(FtpData.FtpIntervall);
    SpinBoxScrollIntervall->setValue(FtpData.ScrollIntervall);
    SpinBoxPixelStep->setValue(FtpData.PixelStep);
    cbKiosk->setChecked(FtpData.Kiosk);
    // Without a window the fields offer common flying hours to start from.
    const TBetriebszeit& hours = FtpData.Betriebszeit;
    cbBetriebszeitImmer->setChecked(hours.isAlways());
    teBetriebszeitVon->setTime(hours.isAlways() ? QTime(8, 0) : hours.von());
    teBetriebszeitBis->setTime(hours.isAlways() ? QTime(21, 0) : hours.bis());
    teBetriebszeitVon->setEnabled(!hours.isAlways());
    teBetriebszeitBis->setEnabled(!hours.isAlways());

    btShowPw->setEnabled(edFtpPasswort->text().isEmpty());
    fShownServer = TrimBlanksAndControls(edFtpServer->text());
    fShownUser = TrimBlanksAndControls(edFtpBenutzer->text());
    fShownPort = TrimBlanksAndControls(edFtpPort->text());
    fShownFtps = rbFTPSMode->isChecked();
    fPasswordDropped = false;
    lbPasswortNeu->hide();
    fIsInit = true;
}

bool TViewerEinstellungenDlg::connectionChanged() const
{
    return TrimBlanksAndControls(edFtpServer->text()) != fShownServer ||
           TrimBlanksAndControls(edFtpBenutzer->text()) != fShownUser ||
           TrimBlanksAndControls(edFtpPort->text()) != fShownPort || rbFTPSMode->isChecked() != fShownFtps;
}

void TViewerEinstellungenDlg::connectionFieldChanged()
{
    if (!fIsInit || !connectionChanged())
        return;
    // The reveal button is still locked exactly while the field holds what
    // Init put there (or part of it): the stored password must not travel to
    // a server it was not meant for.
    if (btShowPw->isEnabled())
        return;
    fPasswordDropped = true;
    edFtpPasswort->clear();
    lbPasswortNeu->show();
}

bool TViewerEinstellungenDlg::passwordMissing() const
{
    return edFtpPasswort->text().isEmpty() && (fPasswordDropped || connectionChanged());
}

void TViewerEinstellungenDlg::ReadBack(TFtpDataRec& record) const
{
    const TFtpDataRec before = record;
    // Texts exactly as typed: the completeness test ignores surrounding blanks anyway.
    record.FtpUrl = edFtpServer->text();
    record.FtpBenutzername = edFtpBenutzer->text();
    record.FtpPasswort = edFtpPasswort->text();
    record.FtpPort = edFtpPort->text();
    record.FtpVerzeichnis = edFtpVerzeichnis->text();
    record.UseFTPS = rbFTPSMode->isChecked();
    record.FtpIntervall = SpinBoxFtpIntervall->value();
    record.ScrollIntervall = SpinBoxScrollIntervall->value();
    record.PixelStep = SpinBoxPixelStep->value();
    record.Kiosk = cbKiosk->isChecked();
    record.ForgetServerSchluesselIfServerChanged(before);
    // Equal times leave no rest: always on as well.
    record.Betriebszeit = cbBetriebszeitImmer->isChecked()
                              ? TBetriebszeit()
                              : TBetriebszeit::between(teBetriebszeitVon->time(), teBetriebszeitBis->time());
}

void TViewerEinstellungenDlg::FTPModeChange(const QRadioButton* changedButton)
{
    // Only the two default ports follow the mode; any other port is the user's choice.
    const std::optional<std::int32_t> port = parseWholeNumber(edFtpPort->text());
    if (changedButton == rbSFTPMode && port == 21)
        edFtpPort->setText(QStringLiteral("22"));
    else if (changedButton == rbFTPSMode && port == 22)
        edFtpPort->setText(QStringLiteral("21"));
}

void TViewerEinstellungenDlg::edFtpPasswortChange(const QString& text)
{
    if (!fIsInit || !text.isEmpty())
        return;
    // Resetting the text drops the edit history, so that undo cannot bring the
    // stored password back once the field may be shown in clear.
    edFtpPasswort->setText(QString());
    btShowPw->setEnabled(true);
}

void TViewerEinstellungenDlg::btShowPwClick()
{
    const bool masked = edFtpPasswort->echoMode() == QLineEdit::Password;
    edFtpPasswort->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
}

void TViewerEinstellungenDlg::ShowModal(std::function<void(int modalResult)> callback)
{
    fCallback = std::move(callback);
    fModalOpen = true;
    setWindowModality(Qt::ApplicationModal);
    show();
}

void TViewerEinstellungenDlg::done(int result)
{
    if (result == mrOk && fIsInit && passwordMissing()) {
        // Refused: the dialog stays open until the password is typed again.
        lbPasswortNeu->show();
        edFtpPasswort->setFocus();
        return;
    }
    QDialog::done(result);
    if (!fModalOpen)
        return;
    fModalOpen = false;
    const std::function<void(int)> callback = std::exchange(fCallback, nullptr);
    // Released even when the callback throws (a failed save), and not twice
    // when the callback has deleted the dialog itself.
    const QPointer<TViewerEinstellungenDlg> self(this);
    const auto release = qScopeGuard([&self] {
        if (self)
            self->deleteLater();
    });
    if (callback)
        callback(result == mrOk ? mrOk : mrCancel);
}

void TViewerEinstellungenDlg::followInputMethod()
{
    const QInputMethod* inputMethod = QGuiApplication::inputMethod();
    applyVirtualKeyboardHeight(inputMethod->isVisible() ? inputMethod->keyboardRectangle().height() : 0.0);
}

void TViewerEinstellungenDlg::applyVirtualKeyboardHeight(qreal keyboardHeight)
{
    const int margin = keyboardHeight > 0 ? qCeil(keyboardHeight) : 0;
    fScrollBoxHolder->setContentsMargins(0, 0, 0, margin);
}
