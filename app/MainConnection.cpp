// The main window's ways to open and close the link: the wizard, the hidden service
// menu and the one-time connection at start-up.
#include "AsystenLaczenia.h"
#include "Com_debugger.h"
#include "DeviceLink.h"
#include "DeviceView.h"
#include "LiveReadout.h"
#include "Main.h"
#include "PortFailureText.h"
#include "SettingsFile.h"
#include "UserDialogs.h"
#include "WindowPlacement.h"
#include "ui_Main.h"

#include <QTimer>

namespace {
const QString kOpenFailedTitle = QStringLiteral("Blad otwarcia portu COM");
}

void TForm1::wizard1Click()
{
    if (!windows.wizard)
        return;
    bringUp(*windows.wizard);
}

void TForm1::debugger1Click()
{
    if (!windows.monitor)
        return;
    if (!windows.monitor->isVisible())
        centreOn(*windows.monitor, *this);
    bringUp(*windows.monitor);
}

void TForm1::pocz1Click()
{
    const ConnectionState &connection = link.connection();
    if (connection.portOpen()) {
        dialogs.information(QStringLiteral("Jeden z portow juz zostal otwarty."), kOpenFailedTitle);
    } else if (!connection.portChosen) {
        dialogs.information(QStringLiteral("Nalezy wybrac port, ktory ma zostac otwarty."), kOpenFailedTitle);
    } else if (connection.baudChosen) {
        // A typed path is opened by the name of the device it leads to.
        const QString chosen = connection.portName();
        const PortList::PortTarget target = PortList::targetOf(chosen);
        const PortOpening opening = target.refusal.reason != OpenFailureReason::None
                                        ? PortOpening::failed(target.refusal)
                                        : link.open(target.name, connection.baudRate, false);
        if (!opening.ok)
            dialogs.information(opening.message(QStringLiteral("Nie mozna otworzyc portu %1").arg(chosen)),
                                kOpenFailedTitle);
    } else {
        dialogs.information(QStringLiteral("Nalezy wybrac predkosc transmisji."), kOpenFailedTitle);
    }
    link.holdAcquisition();
}

void TForm1::rozcz1Click()
{
    if (link.connection().portOpen())
        link.close();
    else if (link.connection().awaitingReturn())
        link.disconnectInstrument(); // no more waiting for it
    else
        dialogs.information(QStringLiteral("Zaden port jeszcze nie zostal otwarty."),
                            QStringLiteral("Blad zamkniecia portu COM"));
}

void TForm1::portItemClick(QAction *item)
{
    item->setChecked(true);
    if (item->isChecked()) {
        link.choosePort(item->text());
        UserPort::markChosen();
    }
}

void TForm1::showRunEnded()
{
    lockSettingsGroups(false);
}

void TForm1::showConnectionBanner(const QString &text)
{
    banner->setText(text);
    banner->setVisible(!text.isEmpty());
}

void TForm1::auto1Click()
{
    ui->auto1->setChecked(true);
}

void TForm1::showPortOpened(bool quiet)
{
    if (!quiet)
        dialogs.information(QStringLiteral("Otwarto port %1\n Predkosc: %2 kb/s")
                                .arg(link.connection().portName(), QString::number(link.connection().baudRate)),
                            QStringLiteral("OK"));
}

void TForm1::showPortClosed()
{
    if (readout) {
        readout->showNotLive();
        view->showNotConnected();
    }
    // A loss the program waits out is shown by the banner; no box stops the run.
    if (link.connection().awaitingReturn())
        return;
    // The run's clock stops with the line.
    if (link.acquisition().GO) {
        link.holdAcquisition();
        lockSettingsGroups(false);
    }
    dialogs.information(QStringLiteral("Zamknieto port %1").arg(link.connection().portName()), QStringLiteral("OK"));
}

void TForm1::Timer3Timer()
{
    emit startUpConnection();
    Timer3->stop();
    wizard1Click();
    if (!windows.wizard)
        return;
    // A first start opens nothing blindly: the user picks the port from those present.
    if (UserPort::chosenBefore(link.connection().portName()))
        windows.wizard->BitBtn3Click();
    else
        windows.wizard->askForPort();
}
