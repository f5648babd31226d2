#pragma once

#include "settings/FtpDataRec.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTimeEdit;
class QVBoxLayout;
class TOperatingHoursEdit;
class TViewerDBManager;

// The modal settings dialog. It only presents the values: the caller fills
// FtpData, calls Init, shows it with ShowModal and reads the controls back in
// its callback (ReadBack). The dialog deletes itself after the callback has returned.
class TViewerEinstellungenDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TViewerEinstellungenDlg(QWidget* parent = nullptr);

    TFtpDataRec FtpData;
    TViewerDBManager* dbEinst = nullptr; // not owned, not used by the dialog itself

    bool AllowFTPS() const { return fAllowFTPS; }
    void setAllowFTPS(bool value) { fAllowFTPS = value; }

    void Init();
    // Copies the controls' values into record; the panel height stays as it is.
    void ReadBack(TFtpDataRec& record) const;
    // Shows the dialog application-modal without blocking; on closing (either
    // button or the close control) calls callback with QDialog::Accepted or
    // QDialog::Rejected.
    void ShowModal(std::function<void(int modalResult)> callback);

    // Bottom margin of the scrolling area, so that every field can be scrolled
    // above an on-screen keyboard of this height; 0 when it is hidden.
    void applyVirtualKeyboardHeight(qreal keyboardHeight);
    TOperatingHoursEdit* operatingHours() const { return fOperatingHours; }

    // Controls the caller reads back and tests drive.
    QGroupBox* gbFTPMode = nullptr;
    QRadioButton* rbSFTPMode = nullptr;
    QRadioButton* rbFTPSMode = nullptr;
    QScrollArea* VertScrollBox1 = nullptr;
    QLineEdit* edFtpServer = nullptr;
    QLineEdit* edFtpBenutzer = nullptr;
    QLineEdit* edFtpPasswort = nullptr;
    QPushButton* btShowPw = nullptr;
    // Says that the password must be typed again for changed connection data.
    QLabel* lbPasswortNeu = nullptr;
    QLineEdit* edFtpPort = nullptr;
    QLineEdit* edFtpVerzeichnis = nullptr;
    QSpinBox* SpinBoxFtpIntervall = nullptr;
    QSpinBox* SpinBoxScrollIntervall = nullptr;
    QSpinBox* SpinBoxPixelStep = nullptr;
    QCheckBox* cbKiosk = nullptr;
    // Operating hours: "immer", or from one time to the other.
    QCheckBox* cbBetriebszeitImmer = nullptr;
    QTimeEdit* teBetriebszeitVon = nullptr;
    QTimeEdit* teBetriebszeitBis = nullptr;
    QPushButton* btAbbruch = nullptr;
    QPushButton* btOk = nullptr;

protected:
    // Every way of closing (buttons, Escape, close control) ends here.
    void done(int result) override;

private:
    void FormCreate();
    QWidget* createModeGroup();
    QWidget* createFieldGrid();
    QWidget* createButtonBar();
    void FTPModeChange(const QRadioButton* changedButton);
    bool connectionChanged() const;
    void connectionFieldChanged();
    bool passwordMissing() const;
    void edFtpPasswortChange(const QString& text);
    void btShowPwClick();
    void followInputMethod();

    bool fIsInit = false;
    // The connection data as Init showed them; the stored password belongs to them.
    TFtpDataRec fShown;
    bool fPasswordDropped = false;
    bool fAllowFTPS = false;
    bool fModalOpen = false;
    std::function<void(int)> fCallback;
    QVBoxLayout* fScrollBoxHolder = nullptr;
    TOperatingHoursEdit* fOperatingHours = nullptr;
};
