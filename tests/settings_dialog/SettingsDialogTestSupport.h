/*
 * Builds settings dialogs the way the main window prepares them, and shows one when a test needs
 * real input events.
 */
#pragma once

#include "settings_dialog/ViewerEinstellungFrm.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <memory>

// A dialog prepared the way the main window prepares it.
inline std::unique_ptr<TViewerEinstellungenDlg> makeInitialisedDialog(const TFtpDataRec& record,
                                                                      bool allowFtps = true)
{
    auto dialog = std::make_unique<TViewerEinstellungenDlg>();
    // The record and the FTPS setting are set before Init, which the tests then check against.
    dialog->FtpData = record;
    dialog->setAllowFTPS(allowFtps);
    dialog->Init();
    return dialog;
}

inline bool showAndWait(TViewerEinstellungenDlg& dialog)
{
    dialog.show();
    // Returns false if the window is not exposed before QTest's default timeout.
    return QTest::qWaitForWindowExposed(&dialog);
}
