#pragma once

#include "ReplyHandler.h"
#include "SensorControls.h"

#include <QObject>
#include <array>

class DeviceLink;
class EnterEdit;
class UserDialogs;
struct NumberLimits;
class TMnoznikForm;
class TWartoscForm;

/// Each sensor's corrections and counters: the zero-position, offset and multiplier
/// dialogs, "zeruj", "resetuj", "wyzeruj cykle" and the "Aktywny" box. Only the wanted
/// values change here; the synchronisation sends them and the replies confirm them.
class Corrections : public QObject {
    Q_OBJECT

public:
    /// A value typed that is not a number the instrument takes is refused through the dialogs.
    Corrections(const std::array<SensorControls, 3> &sensors, DeviceLink &link, UserDialogs &dialogs,
                TWartoscForm &wartosc, TMnoznikForm &mnoznik, QObject *parent = nullptr);

    /// "ustaw wirtualne zero..." and "wprowadź offset..."
    void openZeroDialog(int sensor);
    void openOffsetDialog(int sensor);
    /// "przemnóż..."
    void openMultiplierDialog(int sensor);
    /// "zeruj": the instrument takes the sensor's position as its zero.
    void zeroNow(int sensor);
    /// "resetuj": the three corrections back to neutral, offered to the port at once.
    void reset(int sensor);
    /// "wyzeruj cykle"
    void clearCycles(int sensor);
    /// "Aktywny": an absent sensor cannot be switched on.
    void activeClick(int sensor);

    /// What the dialogs show of a reply: only their own sensor's and quantity's value.
    void showReply(const ReplyEffect &effect);
    /// A sensor that disappears is no longer active; when it comes back, it is active again if
    /// its absence alone switched it off.
    void showPresence(int sensor, bool present);

private:
    bool editsZeroPosition() const;
    /// What the value dialog takes in its present mode.
    const NumberLimits &valueLimits() const;
    void openValueDialog(int sensor, const QString &caption);
    bool enterValue(const QString &text);
    bool enterMultiplier(const QString &text);

    const std::array<SensorControls, 3> &sensors;
    DeviceLink &link;
    UserDialogs &dialogs;
    TWartoscForm &wartosc;
    TMnoznikForm &mnoznik;
    EnterEdit *valueEdit;
    EnterEdit *multiplierEdit;
    /// The box is unticked because the sensor is absent, not because the operator said so.
    std::array<bool, 3> offWhileAbsent_{};
};
