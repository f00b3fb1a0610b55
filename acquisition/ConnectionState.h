#pragma once

#include <QString>
#include <cstdint>

/// The main window's view of the link to the instrument.
struct ConnectionState {
    bool portOpen = false;
    bool portChosen = true;
    bool baudChosen = true;
    bool deviceFound = false;
    /// The line was lost while the instrument was connected, and the program waits for it to come back.
    bool awaitingReturn = false;
    int32_t baudRate = 57600;

    const QString &portName() const { return portName_; }
    /// Whole: a typed path such as /dev/serial/by-id/usb-… is remembered as it was typed.
    void setPortName(const QString &name) { portName_ = name; }

private:
    QString portName_ = QStringLiteral("COM1");
};
