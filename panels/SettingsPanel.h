#pragma once

#include "ProgramFolders.h"
#include "SettingsControls.h"

#include <QObject>
#include <QString>

class DeviceLink;
class EnterEdit;
class QLineEdit;
class UpDown;
class UserDialogs;
struct DeviceParams;
struct NumberLimits;
struct DeviceState;

/// The "Urządzenie" tab: shows what the instrument reports and puts what the user
/// chooses into the wanted values. While the panel waits for a refresh from the reported
/// values, the controls that the refresh writes take no input.
class SettingsPanel : public QObject {
    Q_OBJECT

public:
    /// A typed value the instrument does not take is refused through the dialogs.
    SettingsPanel(const SettingsControls &controls, DeviceLink &link, UserDialogs &dialogs, ProgramFolders folders,
                  QObject *parent = nullptr);

    /// The panel and the device labels from the reported values.
    void refresh();
    /// The mode list and picture after a mode reply.
    void showMode(const DeviceState &device);
    void showSensorCount(const DeviceState &device);

    void ComboBox1Click();
    void ComboBox2Click();
    void CheckBox15Click();
    /// "Przywróć ustawienia domyślne": sent at once.
    void BitBtn3Click();

    /// The picture file of a mode list item: item 0 shows MODE_4, items 1 to 3 MODE_1 to MODE_3.
    static QString modePicture(int item);

private:
    bool guarded() const;
    /// A whole-number box with its arrows, written into one wanted member.
    void bindWholeNumber(QLineEdit *edit, UpDown *arrows, int32_t DeviceParams::*field, const NumberLimits &accepted);
    void bindThreshold(QLineEdit *edit, float DeviceParams::*field, const NumberLimits &accepted);
    /// One wanted member changes; the others stay as wanted.
    template <class T> void wantMember(T DeviceParams::*field, T value);

    SettingsControls c;
    DeviceLink &link;
    UserDialogs &dialogs;
    ProgramFolders folders;
};
