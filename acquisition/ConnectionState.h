#pragma once

#include "ConnectionPhase.h"

#include <QString>
#include <cstdint>

/// The connection as the device service tells it: a snapshot, changed by the service alone.
struct ConnectionState {
    ConnectionPhase phase = ConnectionPhase::Closed;
    bool portChosen = true;
    bool baudChosen = true;
    int32_t baudRate = 57600;

    bool portOpen() const
    {
        switch (phase) {
        case ConnectionPhase::Closed:
        case ConnectionPhase::Lost:
        case ConnectionPhase::WaitingForReturn:
            return false;
        default:
            return true;
        }
    }
    bool deviceFound() const { return phase == ConnectionPhase::Connected; }
    /// The line was lost while the instrument was connected, and the program waits for it to come back.
    bool awaitingReturn() const
    {
        return phase == ConnectionPhase::WaitingForReturn || phase == ConnectionPhase::Resuming;
    }

    const QString &portName() const { return portName_; }
    /// Whole: a typed path such as /dev/serial/by-id/usb-… is remembered as it was typed.
    void setPortName(const QString &name) { portName_ = name; }

private:
    QString portName_ = QStringLiteral("COM1");
};
