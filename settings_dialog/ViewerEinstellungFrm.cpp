/*
 * Builds the FTP settings dialog from three parts: a mode group with two radio buttons, a
 * scrolling grid of fields and a button bar. The caller sets FtpData and calls Init. Init writes
 * each record field into its control through the compile-time pairing in plainControls, keeps what
 * the screen then shows in fShown, and only then sets fIsInit. After that, edits to server, user,
 * port or mode are compared with fShown; on a change, a stored password is cleared and a warning
 * is shown. done refuses Save while the password is missing, otherwise runs the ShowModal callback
 * once and schedules the dialog's deletion.
 */
#include "ViewerEinstellungFrm.h"

#include "DialogWidgets.h"
#include "OperatingHoursEdit.h"
#include "settings/SettingCodec.h"
#include "settings/SettingsTable.h"
#include "text/WholeNumber.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtMath>
#include <tuple>
#include <utility>

using namespace DialogWidgets;

namespace {

// Pixel sizes for the grid: the label column's minimum width, rows 0 to 4 (the text fields) and
// rows 5 to 10 (the warning, numbers, kiosk and hours rows).
constexpr int kLabelColumnWidth = 150;
constexpr int kFieldRowHeight = 60;
constexpr int kNumberRowHeight = 50;

// The controls that show one field each, exactly as the record holds it;
// the mode, two radio buttons that also move the port, is handled apart.
auto plainControls(const TViewerEinstellungenDlg& d)
{
    using namespace SettingFields;
    // Built afresh on each call from the dialog's current pointers, so it only works after
    // createFieldGrid has set them; each field's member is used as a pointer to a TFtpDataRec
    // member, and its type together with the control's type picks the put or taken overload.
    return std::tuple{std::pair{kServerField, d.edFtpServer},
                      std::pair{kBenutzerField, d.edFtpBenutzer},
                      std::pair{kPasswortField, d.edFtpPasswort},
                      std::pair{kPortField, d.edFtpPort},
                      std::pair{kVerzeichnisField, d.edFtpVerzeichnis},
                      std::pair{kFtpIntervallField, d.SpinBoxFtpIntervall},
                      std::pair{kScrollIntervallField, d.SpinBoxScrollIntervall},
                      std::pair{kPixelStepField, d.SpinBoxPixelStep},
                      std::pair{kKioskField, d.cbKiosk},
                      std::pair{kBetriebszeitField, d.operatingHours()}};
}

// A fold expression over the tuple calls action once per pair in plainControls order; each call is
// instantiated for that pair's own types, so a control without a matching put or taken overload is
// a compile error rather than a runtime one.
template <typename Action> void forEachPlainControl(const TViewerEinstellungenDlg& d, Action&& action)
{
    std::apply([&](const auto&... bound) { (action(bound.first, bound.second), ...); }, plainControls(d));
}

void put(QLineEdit* edit, const QString& value)
{
    // Emits textChanged; during Init fIsInit is false, so connectionFieldChanged and
    // edFtpPasswortChange return at once.
    edit->setText(value);
}

// Out of range, the spin box shows its nearest bound.
void put(QSpinBox* spinBox, std::int32_t value)
{
    spinBox->setValue(value);
}

void put(QCheckBox* checkBox, bool value)
{
    checkBox->setChecked(value);
}

// Texts exactly as typed: the completeness test ignores surrounding blanks anyway.
QString taken(const QLineEdit* edit)
{
    return edit->text();
}

std::int32_t taken(const QSpinBox* spinBox)
{
    return spinBox->value();
}

bool taken(const QCheckBox* checkBox)
{
    return checkBox->isChecked();
}

void put(TOperatingHoursEdit* edit, const TBetriebszeit& value)
{
    // The operating-hours widget takes and returns the whole TBetriebszeit value, so it pairs with
    // one record field like the simple controls.
    edit->setWindow(value);
}

TBetriebszeit taken(const TOperatingHoursEdit* edit)
{
    return edit->window();
}

} // namespace

// Creation order sets every control pointer before the connections below use them, and FormCreate
// runs last so its setChecked already reaches FTPModeChange through the connected toggled signal.
TViewerEinstellungenDlg::TViewerEinstellungenDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("FTP Tavoren Einstellungen"));
    resize(640, 588);

    auto* dialogLayout = new QVBoxLayout(this);
    dialogLayout->setContentsMargins(0, 0, 0, 0);
    dialogLayout->setSpacing(0);
    dialogLayout->addWidget(createModeGroup());

    // The scroll area sits in its own layout so that applyVirtualKeyboardHeight can grow that
    // layout's bottom margin; stretch 1 gives it all spare height between mode group and button
    // bar.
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

    // The lambdas drop the toggled flag and pass the emitting button, so FTPModeChange runs for
    // the button that becomes checked and for the one that becomes unchecked.
    connect(rbSFTPMode, &QRadioButton::toggled, this, [this] { FTPModeChange(rbSFTPMode); });
    connect(rbFTPSMode, &QRadioButton::toggled, this, [this] { FTPModeChange(rbFTPSMode); });
    connect(edFtpPasswort, &QLineEdit::textChanged, this, &TViewerEinstellungenDlg::edFtpPasswortChange);
    connect(btShowPw, &QPushButton::clicked, this, &TViewerEinstellungenDlg::btShowPwClick);
    // Only server, user, port and the FTPS toggle count as connection data here; directory,
    // intervals, kiosk and hours never clear the password.
    for (QLineEdit* edit : {edFtpServer, edFtpBenutzer, edFtpPort})
        connect(edit, &QLineEdit::textChanged, this, &TViewerEinstellungenDlg::connectionFieldChanged);
    connect(rbFTPSMode, &QRadioButton::toggled, this, &TViewerEinstellungenDlg::connectionFieldChanged);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btAbbruch, &QPushButton::clicked, this, &QDialog::reject);

    // The input method is application-wide; both its signals lead to followInputMethod, which
    // reads the current visibility and rectangle again instead of using the signal values.
    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    connect(inputMethod, &QInputMethod::visibleChanged, this, &TViewerEinstellungenDlg::followInputMethod);
    connect(inputMethod, &QInputMethod::keyboardRectangleChanged, this,
            &TViewerEinstellungenDlg::followInputMethod);

    FormCreate();
}

// A fixed 40 px strip; Init hides it entirely when FTPS is not allowed.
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

// Column 0 holds labels at least kLabelColumnWidth wide and column 1 takes all extra width; row 5
// has no label and holds the password warning, row 9 spans both columns for the kiosk box, and the
// stretch on row 11 keeps the rows packed at the top.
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

    // Panel4 puts the password edit and the reveal button in one grid cell, the edit taking the
    // spare width.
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
    // Without this, Return pressed in the dialog could press the reveal button instead of the
    // default action.
    btShowPw->setAutoDefault(false);
    // Locked from the start: only edFtpPasswortChange, or Init finding no stored password, enables
    // it, so a stored password is never shown in clear.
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

    // Port and directory start from the settings table defaults; Init overwrites them from FtpData
    // before the dialog is shown.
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
    // The three inner controls are also published as fields for callers and tests; the dialog
    // itself reads and writes only through fOperatingHours.
    fOperatingHours = new TOperatingHoursEdit;
    cbBetriebszeitImmer = fOperatingHours->always;
    teBetriebszeitVon = fOperatingHours->von;
    teBetriebszeitBis = fOperatingHours->bis;
    grid->addWidget(fOperatingHours, 10, 1, Qt::AlignLeft | Qt::AlignVCenter);
    return FTPGridPanel;
}

// Save is placed right of Cancel, both pushed to the right edge by the stretch.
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

// FTPS is off until the caller uses setAllowFTPS; checking SFTP here gives the radio pair a
// defined state before Init.
void TViewerEinstellungenDlg::FormCreate()
{
    fAllowFTPS = false;
    rbSFTPMode->setChecked(true);
}

void TViewerEinstellungenDlg::Init()
{
    // Lowered first so that every signal raised by the control updates below is ignored by the
    // connection and password handlers.
    fIsInit = false;
    gbFTPMode->setVisible(fAllowFTPS);
    if (!fAllowFTPS) {
        rbSFTPMode->setChecked(true);
        FTPModeChange(rbSFTPMode);
    }
    edFtpPasswort->setEchoMode(QLineEdit::Password);

    // Writes every plain field, password included, from FtpData into its control.
    forEachPlainControl(*this,
                        [&](const auto& field, auto* control) { put(control, FtpData.*field.member); });

    // setChecked does nothing when the button is already checked, so FTPModeChange is called
    // directly to adjust the port just written; for example, port "21" with SFTP becomes "22".
    QRadioButton* mode = fAllowFTPS && FtpData.UseFTPS ? rbFTPSMode : rbSFTPMode;
    mode->setChecked(true);
    FTPModeChange(mode);

    // Enabled only when no password is stored, so an existing one can never be revealed.
    btShowPw->setEnabled(edFtpPasswort->text().isEmpty());
    // fShown starts from FtpData and then takes the on-screen values (port moved by the mode, spin
    // values held within their bounds), so connectionChanged compares with what the user actually
    // saw.
    fShown = FtpData;
    ReadBack(fShown);
    // Each Init starts without a dropped password or warning, whatever a previous run left.
    fPasswordDropped = false;
    lbPasswortNeu->hide();
    fIsInit = true;
}

// Reads the current controls into a copy of fShown and asks samePeer, with the ServerAndLogin
// scope, whether it still matches the values Init showed.
bool TViewerEinstellungenDlg::connectionChanged() const
{
    TFtpDataRec now = fShown;
    ReadBack(now);
    return !SettingFields::samePeer(now, fShown, SettingFields::TPeerScope::ServerAndLogin);
}

void TViewerEinstellungenDlg::connectionFieldChanged()
{
    // Ignored while Init runs and when the edit leaves the connection data as shown, for example
    // after typing a server name and then undoing it.
    if (!fIsInit || !connectionChanged())
        return;
    // The reveal button is still locked exactly while the field holds what
    // Init put there (or part of it): the stored password must not travel to
    // a server it was not meant for.
    if (btShowPw->isEnabled())
        return;
    // Stays set until the next Init, even if the user restores the old values; clearing the field
    // also reaches edFtpPasswortChange, which unlocks the reveal button, so later changes return
    // at the check above.
    fPasswordDropped = true;
    edFtpPasswort->clear();
    lbPasswortNeu->show();
}

// Missing means an empty field together with either a dropped password or changed connection data;
// with no stored password and unchanged data, an empty field is accepted.
bool TViewerEinstellungenDlg::passwordMissing() const
{
    return edFtpPasswort->text().isEmpty() && (fPasswordDropped || connectionChanged());
}

void TViewerEinstellungenDlg::ReadBack(TFtpDataRec& record) const
{
    // The previous values go to ForgetServerSchluesselIfServerChanged after the controls have been
    // read.
    const TFtpDataRec before = record;
    forEachPlainControl(
        *this, [&](const auto& field, const auto* control) { record.*field.member = taken(control); });
    // Read from the radio button even when the mode group is hidden; Init has then forced SFTP, so
    // this yields false.
    record.UseFTPS = rbFTPSMode->isChecked();
    record.ForgetServerSchluesselIfServerChanged(before);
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
    // Acts only after Init and only when the field has just become empty; typing a new password
    // changes nothing.
    if (!fIsInit || !text.isEmpty())
        return;
    // Resetting the text drops the edit history, so that undo cannot bring the
    // stored password back once the field may be shown in clear.
    edFtpPasswort->setText(QString());
    // Once enabled it stays enabled until the next Init, because the stored password has left the
    // field.
    btShowPw->setEnabled(true);
}

void TViewerEinstellungenDlg::btShowPwClick()
{
    // Each click swaps between masked and plain display.
    const bool masked = edFtpPasswort->echoMode() == QLineEdit::Password;
    edFtpPasswort->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
}

void TViewerEinstellungenDlg::ShowModal(std::function<void(int modalResult)> callback)
{
    // show returns at once; the result reaches the caller only through this callback, from done.
    fCallback = std::move(callback);
    fModalOpen = true;
    setWindowModality(Qt::ApplicationModal);
    show();
}

void TViewerEinstellungenDlg::done(int result)
{
    // Only Accepted is checked, so Cancel, Escape and the close control always close; before Init
    // the check is skipped.
    if (result == QDialog::Accepted && fIsInit && passwordMissing()) {
        // Refused: the dialog stays open until the password is typed again.
        lbPasswortNeu->show();
        edFtpPasswort->setFocus();
        return;
    }
    QDialog::done(result);
    // A dialog closed without ShowModal gets no callback and is not deleted here.
    if (!fModalOpen)
        return;
    fModalOpen = false;
    // Taken out before the call so a done reached again from inside the callback finds nothing to
    // call.
    const std::function<void(int)> callback = std::exchange(fCallback, nullptr);
    // Released even when the callback throws (a failed save), and not twice
    // when the callback has deleted the dialog itself.
    const QPointer<TViewerEinstellungenDlg> self(this);
    const auto release = qScopeGuard([&self] {
        if (self)
            self->deleteLater();
    });
    // Every result other than Accepted reaches the callback as Rejected.
    if (callback)
        callback(result == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
}

void TViewerEinstellungenDlg::followInputMethod()
{
    const QInputMethod* inputMethod = QGuiApplication::inputMethod();
    // A hidden keyboard counts as height 0, whatever rectangle the input method still reports.
    applyVirtualKeyboardHeight(inputMethod->isVisible() ? inputMethod->keyboardRectangle().height() : 0.0);
}

void TViewerEinstellungenDlg::applyVirtualKeyboardHeight(qreal keyboardHeight)
{
    // Rounded up so that no fraction of the keyboard covers the last field: 300.4 gives 301; zero
    // or negative heights give no margin.
    const int margin = keyboardHeight > 0 ? qCeil(keyboardHeight) : 0;
    fScrollBoxHolder->setContentsMargins(0, 0, 0, margin);
}
