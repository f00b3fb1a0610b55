/*
 * Keeps each resolution row's edit box, arrows and list in step. The list, the arrow clicks and
 * Enter in the box all lead to enter. enter checks the number against limits::resolution and asks
 * the link for the current Set with only that sensor's Res changed, then matches the list to the
 * number. showReported writes the instrument's value back into all three controls. In the
 * kItemValues table the index is the list item, and item 0 ("----") is never matched.
 */
#include "ResolutionControls.h"

#include "DeviceLink.h"
#include "EnterEdit.h"
#include "NumberEntry.h"
#include "UpDown.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace {
constexpr int kItemValues[] = {0, 256, 1024, 2048, 4096, 32768};
}

ResolutionControls::ResolutionControls(const std::array<Row, 3> &rows, DeviceLink &link, UserDialogs &dialogs,
                                       QObject *parent)
    : QObject(parent), rows_(rows), link_(link), dialogs_(dialogs)
{
    for (int i = 0; i < 3; ++i) {
        const Row &row = rows_[i];
        row.arrows->setBuddy(row.edit);
        // The arrows never step to a resolution that would be refused.
        row.arrows->setMinimum(std::max(row.arrows->minimum(), int(limits::resolution.lowest)));
        showLimits(row.edit, limits::resolution);
        connect(row.list, &QComboBox::activated, this, [this, i] { listClick(i); });
        connect(row.arrows, &UpDown::changingEx, this, [this, i](int value) { UpDownChangingEx(i, value); });
        connect(row.arrows, &UpDown::clicked, this, [this, i] { enter(i); });
        // The EnterEdit is parented to the edit box, so it needs no owner here. Its guard refuses
        // input while a panel refresh is pending.
        new EnterEdit(
            row.edit, [this] { return link_.device().panelRefreshPending; },
            [this, i](const QString &) { return enter(i); });
    }
}

int ResolutionControls::itemForValue(long long value)
{
    // Example: 2048 gives item 3, while 3000 or 0 match nothing and give item 0.
    for (int item = 1; item < int(std::size(kItemValues)); ++item)
        if (kItemValues[item] == value)
            return item;
    return 0;
}

std::optional<int> ResolutionControls::valueOfItem(int item)
{
    // Item 0 and -1 (no selection) name no value.
    if (item < 1 || item >= int(std::size(kItemValues)))
        return std::nullopt;
    return kItemValues[item];
}

void ResolutionControls::UpDownChangingEx(int sensor, int newValue)
{
    rows_[sensor].list->setCurrentIndex(itemForValue(newValue));
}

void ResolutionControls::listClick(int sensor)
{
    const Row &row = rows_[sensor];
    if (const auto value = valueOfItem(row.list->currentIndex()))
        row.edit->setText(QString::number(*value));
    // enter runs even for "----", so it takes whatever number the edit box already holds.
    enter(sensor);
}

bool ResolutionControls::enter(int sensor)
{
    if (link_.device().panelRefreshPending) // the panel is about to show the instrument's values
        return false;
    const Row &row = rows_[sensor];
    const auto typed = takeNumber(row.edit->text(), limits::resolution, dialogs_);
    if (!typed)
        return false;
    setEditState(row.edit, EditState::Entered);
    // The whole wanted set is copied, so the other parameters keep their wanted values.
    DeviceParams wanted = link_.device().Set;
    wanted.Res[sensor] = float(*typed);
    link_.want(wanted);
    // The cast truncates a fraction, so 2048.7 still selects item 3 even though 2048.7 was asked
    // for.
    row.list->setCurrentIndex(itemForValue(static_cast<long long>(*typed)));
    return true;
}

void ResolutionControls::showReported(int sensor, long long steps)
{
    const Row &row = rows_[sensor];
    row.edit->setText(QString::number(steps));
    // The edit box keeps the exact steps, while steps outside the arrows' range put them at the
    // nearest end.
    row.arrows->setPosition(int(std::clamp<long long>(steps, row.arrows->minimum(), row.arrows->maximum())));
    // The list is matched to the arrows' position, which may be the clamped value rather than the
    // exact steps.
    UpDownChangingEx(sensor, row.arrows->position());
    setEditState(row.edit, EditState::Confirmed);
}
