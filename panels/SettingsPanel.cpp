/*
 * Binds the settings tab's controls to the wanted device parameters. Each accepted change copies
 * link.device().Set, changes one member through wantMember and passes the copy to link.want; the
 * defaults button sends its command directly. refresh, showMode and showSensorCount write the
 * reported parameters (Stan) back into the controls. guarded() refuses input from the whole-number
 * boxes, arrows and lists while panelRefreshPending is set. The thresholds and the beep box are
 * not guarded.
 */
#include "SettingsPanel.h"

#include "ConnectionSequence.h"
#include "DeviceLink.h"
#include "EnterEdit.h"
#include "NumberEntry.h"
#include "SensorListDrawing.h"
#include "UpDown.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

SettingsPanel::SettingsPanel(const SettingsControls &controls, DeviceLink &link, UserDialogs &dialogs,
                             ProgramFolders folders, QObject *parent)
    : QObject(parent), c(controls), link(link), dialogs(dialogs), folders(std::move(folders))
{
    drawSensorList(c.activeSensor);
    connect(c.mode, &QComboBox::activated, this, &SettingsPanel::ComboBox1Click);
    connect(c.activeSensor, &QComboBox::activated, this, &SettingsPanel::ComboBox2Click);
    // Each whole-number setting is an edit box with arrows, written to one int32_t member and
    // checked against its limits.
    bindWholeNumber(c.onTime, c.onTimeArrows, &DeviceParams::OnTime, limits::onTime);
    bindWholeNumber(c.led, c.ledArrows, &DeviceParams::LED, limits::led);
    bindWholeNumber(c.decimals, c.decimalsArrows, &DeviceParams::decp, limits::decimals);
    // The thresholds take input even while a refresh is pending.
    bindThreshold(c.threshold1, &DeviceParams::PK1, limits::thresholdP1);
    bindThreshold(c.threshold2, &DeviceParams::PK2, limits::thresholdP2);
    // The refresh's own change of the box acts like a click too.
    connect(c.beep, &QCheckBox::toggled, this, &SettingsPanel::CheckBox15Click);
    connect(c.defaults, &QAbstractButton::clicked, this, &SettingsPanel::BitBtn3Click);
}

// Only one member changes; copying Set first keeps every other wanted value as it was.
template <class T> void SettingsPanel::wantMember(T DeviceParams::*field, T value)
{
    DeviceParams wanted = link.device().Set;
    wanted.*field = value;
    link.want(wanted);
}

bool SettingsPanel::guarded() const
{
    return link.device().panelRefreshPending;
}

void SettingsPanel::bindWholeNumber(QLineEdit *edit, UpDown *arrows, int32_t DeviceParams::*field,
                                    const NumberLimits &accepted)
{
    // The same take runs on Enter and on an arrow click. A refused number has already been
    // reported by takeNumber, and take returns false.
    const auto take = [this, field, accepted](const QString &text) {
        const auto value = takeNumber(text, accepted, dialogs);
        if (value)
            wantMember(field, int32_t(*value));
        return value.has_value();
    };
    new EnterEdit(
        edit, [this] { return guarded(); }, take);
    showLimits(edit, accepted);
    arrows->setBuddy(edit);
    arrows->setMinimum(int(accepted.lowest));
    // The arrows' range equals the accepted range, so stepping never reaches a value that take
    // refuses for its range.
    arrows->setMaximum(int(accepted.highest));
    // The arrows have stepped the box before a guarded click is refused.
    connect(arrows, &UpDown::clicked, this, [this, edit, take] {
        // A guarded or refused click leaves the box's colour as it was.
        if (!guarded() && take(edit->text()))
            setEditState(edit, EditState::Entered);
    });
}

void SettingsPanel::bindThreshold(QLineEdit *edit, float DeviceParams::*field, const NumberLimits &accepted)
{
    // The empty guard means these boxes take Enter even during a pending refresh.
    new EnterEdit(edit, {}, [this, field, accepted](const QString &text) {
        const auto value = takeNumber(text, accepted, dialogs);
        if (value)
            wantMember(field, float(*value));
        return value.has_value();
    });
    showLimits(edit, accepted);
}

void SettingsPanel::ComboBox1Click()
{
    if (!guarded())
        wantMember(&DeviceParams::mode, int32_t(c.mode->currentIndex()));
}

void SettingsPanel::ComboBox2Click()
{
    // A negative index (no selection) sends nothing.
    if (!guarded() && c.activeSensor->currentIndex() >= 0)
        wantMember(&DeviceParams::Q_NR, uint32_t(c.activeSensor->currentIndex()));
}

void SettingsPanel::CheckBox15Click()
{
    // The check state is sent as 1 or 0.
    wantMember(&DeviceParams::Beep, int32_t(c.beep->isChecked() ? 1 : 0));
}

void SettingsPanel::BitBtn3Click()
{
    // The defaults command goes straight to the link, without a wanted parameter set.
    link.sendWrite(kx::CMD_DEFAULTS);
}

QString SettingsPanel::modePicture(int item)
{
    // Item 0 uses picture 4 and other items their own number; item 2 gives "\Grafika\MODE_2.jpg".
    return QStringLiteral("\\Grafika\\MODE_%1.jpg").arg(item == 0 ? 4 : item);
}

void SettingsPanel::showMode(const DeviceState &device)
{
    const int mode = device.Stan.mode;
    // A mode outside 0..3 clears the selection, and the picture is then left as it was.
    c.mode->setCurrentIndex(mode >= 0 && mode <= 3 ? mode : -1);
    const int item = c.mode->currentIndex();
    if (item >= 0) {
        // A missing or unreadable picture leaves the box empty rather than showing another mode.
        const QPixmap picture(folders.shippedFile(modePicture(item)));
        if (picture.isNull())
            c.modePicture->clear();
        else
            c.modePicture->setPixmap(
                picture.scaled(c.modePicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // The picture box is made visible in every case, even when no mode is selected.
    c.modePicture->setVisible(true);
}

void SettingsPanel::showSensorCount(const DeviceState &device)
{
    c.sensorCount->setText(FormatGeneral(device.sensorCount));
}

void SettingsPanel::refresh()
{
    const DeviceState &device = link.device();
    const DeviceParams &stan = device.Stan;
    const QString typeName = link.deviceTypeName();
    // An empty type name is shown as "(brak)".
    c.deviceType->setText(typeName.isEmpty() ? QStringLiteral("(brak)") : typeName);
    // Versions are shown only when both are nonzero; otherwise "(brak)".
    c.deviceVersion->setText(device.swVersion != 0 && device.hwVersion != 0
                                 ? QStringLiteral("Hardware: ") + versionText(device.hwVersion) +
                                       QStringLiteral(" , Software: ") + versionText(device.swVersion)
                                 : QStringLiteral("(brak)"));
    // Q_NR is unsigned, so only 0, 1 and 2 select an item, and anything larger clears the
    // selection.
    c.activeSensor->setCurrentIndex(stan.Q_NR <= 2 ? int(stan.Q_NR) : -1);
    // A box the user is typing in keeps the typed text and its colour.
    const auto show = [](QLineEdit *edit, const QString &text) {
        if (editState(edit) == EditState::Typing)
            return;
        edit->setText(text);
        setEditState(edit, EditState::Confirmed);
    };
    show(c.onTime, QString::number(stan.OnTime));
    show(c.threshold1, FormatParameter(stan.PK1));
    show(c.threshold2, FormatParameter(stan.PK2));
    show(c.led, QString::number(stan.LED));
    show(c.decimals, QString::number(stan.decp));
    // setChecked emits toggled only when the state changes, and CheckBox15Click then wants the
    // instrument's own value.
    c.beep->setChecked(stan.Beep != 0);
    // The mode box is only marked as confirmed here; its item is set by showMode.
    setEditState(c.mode, EditState::Confirmed);
}
