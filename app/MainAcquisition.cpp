// The main window's acquisition controls, START/STOP/PAUSE, and the 250 ms tick that shows
// the device's status and, in the monitor, its parameters wanted against reported.
#include "Com_debugger.h"
#include "DeviceLink.h"
#include "DeviceView.h"
#include "Main.h"
#include "SettingsPanel.h"
#include "UserDialogs.h"
#include "ui_Main.h"

// START: with no device found, the user is told and the wizard is opened instead. Otherwise
// sampling begins and the settings groups are locked so that they cannot change during the run.
void TForm1::SpeedButton10Click()
{
    if (!link.connection().deviceFound()) {
        dialogs.message(QStringLiteral("Nie odnaleziono urządznia!"));
        wizard1Click();
        return;
    }
    link.startAcquisition();
    lockSettingsGroups(true);
}

void TForm1::SpeedButton11Click()
{
    emit stopClicked(); // before the stop: a waiting for the instrument ends with it
    link.stopAcquisition();
    lockSettingsGroups(false);
}

void TForm1::SpeedButton12Click()
{
    link.pauseAcquisition();
    // Whatever the link reports for GO after the pause call decides the lock: still running keeps
    // the groups locked, stopped frees them.
    lockSettingsGroups(link.acquisition().GO, true);
}

void TForm1::lockSettingsGroups(bool locked, bool pauseOrder)
{
    // Both lists hold the same seven groups; pauseOrder changes only the order in which they are
    // enabled or disabled. Colour and cursor are always set in the first order: a dark background
    // and a forbidden cursor while locked.
    const std::initializer_list<QGroupBox *> groups = {ui->GroupBox21, ui->GroupBox6,  ui->GroupBox7, ui->GroupBox8,
                                                       ui->GroupBox9,  ui->GroupBox10, ui->GroupBox18};
    const std::initializer_list<QGroupBox *> pausing = {ui->GroupBox6,  ui->GroupBox7,  ui->GroupBox8, ui->GroupBox9,
                                                        ui->GroupBox10, ui->GroupBox18, ui->GroupBox21};
    for (QGroupBox *group : pauseOrder ? pausing : groups)
        group->setEnabled(!locked);
    for (QGroupBox *group : groups) {
        QPalette palette = group->palette();
        palette.setColor(QPalette::Window, QApplication::palette().color(locked ? QPalette::Dark : QPalette::Button));
        group->setPalette(palette);
        group->setAutoFillBackground(true);
        group->setCursor(locked ? Qt::ForbiddenCursor : Qt::ArrowCursor);
    }
}

void TForm1::CheckBox18Click()
{
    const bool continuous = ui->CheckBox18->isChecked();
    ui->Label67->setVisible(continuous);
    ui->Label68->setVisible(continuous);
    // In continuous mode Label67 and Label68 are shown, and the link gets the mode with the spin
    // edit's value.
    link.setSampling(continuous, ui->CSpinEdit2->value());
}

void TForm1::Timer2Timer()
{
    const AcquisitionState &acquisition = link.acquisition();
    // The listing is rebuilt from scratch on each tick, and only while the monitor is visible.
    if (windows.monitor && windows.monitor->visible()) {
        windows.monitor->clearListing();
        for (const QString &line : syncListing(link.device(), acquisition))
            windows.monitor->appendListingLine(line);
    }
    const ConnectionState &connection = link.connection();
    // When statusText yields nothing, the label keeps its last text.
    if (const auto status = statusText(connection.deviceFound(), acquisition.GO, connection.awaitingReturn()))
        ui->Label66->setText(*status);
}

void TForm1::refreshPanel()
{
    panel->refresh();
    view->showPresence(link.device());
}
