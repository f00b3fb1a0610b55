// The device settings panel: its guard, boxes, lists and the factory settings read back.
#include "PanelsFixture.h"

#include <QtTest>

class SettingsPanelTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and data row. The Polish locale gives the decimal comma, so
    // PK1 is shown as "12,346" and typed text such as "12,3456" is read as a number.
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void guardedLedBox();
    void refreshKeepsTypedText();
    void thresholds_data();
    void thresholds();
    void guardedArrows();
    void activeSensorList_data();
    void activeSensorList();
    void activeSensorListColours_data();
    void activeSensorListColours();
    void defaultsAreReadBack();
};

// The LED box is guarded. While a panel refresh is pending, keys still change its text but Enter
// sends nothing. After the refresh, an empty or non-numeric entry is refused and only a number is
// taken.
void SettingsPanelTest::guardedLedBox()
{
    Screen screen;
    screen.findInstrument();
    const DeviceState &device = screen.device();
    auto *led = screen.child<QLineEdit>("Edit4");
    // The wanted settings are the current ones with only LED changed to 3, the same value the
    // report below gives.
    DeviceParams wanted = device.Set;
    wanted.LED = 3;
    screen.program->link().want(wanted);
    screen.report(CMD_LED, 3); // the panel is to show it
    screen.program->main().refreshPanel();
    QVERIFY(device.panelRefreshPending);
    QTest::keyClicks(led, "7");
    // The box already shows the reported 3, so the typed 7 is appended, giving "37", yet the state
    // stays Confirmed.
    QCOMPARE(led->text(), QString("37")); // the character still goes in
    QVERIFY(shows(led, EditState::Confirmed));
    QTest::keyClick(led, Qt::Key_Return);
    // Enter during the pending refresh leaves Set.LED at 3 rather than 37.
    QCOMPARE(device.Set.LED, 3);
    QVERIFY(shows(led, EditState::Confirmed));

    // Ending the refresh lifts the guard, so each entry below is judged on its content alone.
    screen.refreshed();
    QTest::keyClick(led, Qt::Key_Backspace);
    QVERIFY(shows(led, EditState::Typing));
    QTest::keyClick(led, Qt::Key_Return);
    QCOMPARE(device.Set.LED, 3);
    QVERIFY(shows(led, EditState::Typing)); // the emptied box is refused, aloud
    // This one dialog is the refusal of the emptied box; later refusals are not counted.
    QCOMPARE(screen.dialogs.shown.size(), 1);
    typeAndEnter(led, "9");
    // A plain number is taken: Set.LED becomes 9 and the box moves to Entered.
    QCOMPARE(device.Set.LED, 9);
    QVERIFY(shows(led, EditState::Entered));
    typeAndEnter(led, "abc");
    // "abc" is not a number, so Set.LED keeps 9 and the box goes back to Typing.
    QCOMPARE(device.Set.LED, 9);
    QVERIFY(shows(led, EditState::Typing));
}

// A refresh updates the boxes the user is not editing but keeps the text of the one being typed
// in, which Enter then sends.
void SettingsPanelTest::refreshKeepsTypedText()
{
    Screen screen;
    screen.findInstrument();
    const DeviceState &device = screen.device();
    auto *led = screen.child<QLineEdit>("Edit4");
    auto *onTime = screen.child<QLineEdit>("Edit5");
    screen.refreshed();
    // Clearing the box and typing 8 puts it in Typing before the device reports LED 2.
    led->clear();
    QTest::keyClicks(led, "8");
    screen.report(CMD_LED, 2);
    screen.report(CMD_ONTIME, 250);
    screen.report(CMD_PK1, 12.3456f);
    screen.refreshed();
    // The reported 2 does not overwrite the typed 8.
    QCOMPARE(led->text(), QString("8"));
    QVERIFY(shows(led, EditState::Typing));
    QCOMPARE(onTime->text(), QString("250"));
    QVERIFY(shows(onTime, EditState::Confirmed));
    // PK1 is shown to three decimals with the Polish comma: 12.3456 rounds to "12,346".
    QCOMPARE(screen.child<QLineEdit>("Edit6")->text(), QString("12,346"));
    QTest::keyClick(led, Qt::Key_Return);
    // Enter writes the typed value, not the reported 2.
    QCOMPARE(device.Set.LED, 8);
}

// Each row types into Edit6 (PK1) or Edit7 (PK2), starting from PK1 3 and PK2 4, and gives both
// thresholds expected after Enter. Traced: "12,3456" into Edit6 becomes 12.346 after rounding to
// three decimals, while the same text in Edit7 is kept as 12.3456. "12a" and "-0,0001" leave 3 and
// 4. "360,0004" rounds to 360 and is taken.
void SettingsPanelTest::thresholds_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("pk1");
    QTest::addColumn<float>("pk2");
    QTest::newRow("P1 rounded") << QString("Edit6") << QString("12,3456") << 12.346f << 4.0f;
    QTest::newRow("P2 as read") << QString("Edit7") << QString("12,3456") << 3.0f << 12.3456f;
    QTest::newRow("P1 not a number") << QString("Edit6") << QString("12a") << 3.0f << 4.0f;
    QTest::newRow("P2 below a turn") << QString("Edit7") << QString("-0,0001") << 3.0f << 4.0f;
    QTest::newRow("P1 rounded onto a turn") << QString("Edit6") << QString("360,0004") << 360.0f << 4.0f;
}

// Unlike the LED box, the threshold boxes take an entry even while a panel refresh is pending.
void SettingsPanelTest::thresholds()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(float, pk1);
    QFETCH(float, pk2);
    Screen screen;
    screen.findInstrument();
    const DeviceState &device = screen.device();
    // The thresholds start at 3 and 4, so any change Enter makes shows in the checks below.
    DeviceParams set = screen.program->link().device().Set;
    set.PK1 = 3.0f;
    set.PK2 = 4.0f;
    screen.program->link().want(set);
    screen.report(CMD_LED, 3);
    QVERIFY(device.panelRefreshPending); // the thresholds are not guarded
    auto *box = screen.child<QLineEdit>(edit);
    typeAndEnter(box, typed);
    QCOMPARE(device.Set.PK1, pk1);
    QCOMPARE(device.Set.PK2, pk2);
    // An entry counts as taken when either threshold has moved off 3 or 4. Every accepted row must
    // therefore give a value other than these, or it would be judged refused.
    const bool taken = device.Set.PK1 != 3.0f || device.Set.PK2 != 4.0f;
    // A taken entry shows Entered with no dialog. A refused one stays Typing with one dialog.
    QVERIFY(shows(box, taken ? EditState::Entered : EditState::Typing));
    QCOMPARE(screen.dialogs.shown.size(), taken ? 0 : 1);
}

// During a pending refresh the arrows step the LED box's text but write nothing. Once refreshed,
// the box returns to the reported value and an arrow step is written.
void SettingsPanelTest::guardedArrows()
{
    Screen screen;
    screen.findInstrument();
    const DeviceState &device = screen.device();
    auto *led = screen.child<QLineEdit>("Edit4");
    auto *arrows = screen.child<UpDown>("UpDown1");
    // There are two tool buttons inside the arrows widget. Which one is up is read from the
    // clicked signal, not assumed from the order findChildren returns.
    const QList<QToolButton *> buttons = arrows->findChildren<QToolButton *>();
    QCOMPARE(buttons.size(), 2);
    DeviceParams set = screen.program->link().device().Set;
    set.LED = 3;
    screen.program->link().want(set);
    screen.report(CMD_LED, 3);
    screen.program->main().refreshPanel();
    QSignalSpy steps(arrows, &UpDown::clicked);
    QVERIFY(device.panelRefreshPending);
    for (QToolButton *button : buttons)
        button->click();
    // Each click emits clicked once, so the spy holds two entries, one per direction.
    QCOMPARE(steps.size(), 2);
    // Reads the UpDown::Direction argument of the n-th recorded click. Index 2 is the third click
    // in all, and index 3 is the fourth.
    const auto direction = [&](int n) { return steps.at(n).at(0).value<UpDown::Direction>(); };
    // Whichever button is up, one click each way comes back to 3 via 4 or 2.
    QCOMPARE(led->text(), QString("3"));
    QCOMPARE(device.Set.LED, 3);
    buttons[0]->click();
    // A step up from 3 gives 4, and a step down gives 2.
    const QString stepped = direction(2) == UpDown::Up ? "4" : "2";
    QCOMPARE(led->text(), stepped);
    // During the pending refresh the stepped text is not written: Set.LED stays 3 and the box
    // stays Confirmed.
    QCOMPARE(device.Set.LED, 3);
    QVERIFY(shows(led, EditState::Confirmed));

    screen.refreshed();
    QCOMPARE(led->text(), QString("3")); // the reported value again
    buttons[0]->click();
    const int next = direction(3) == UpDown::Up ? 4 : 2;
    QCOMPARE(led->text(), QString::number(next));
    // After the refresh the step is written, so Set.LED follows the box and the box shows Entered.
    QCOMPARE(device.Set.LED, next);
    QVERIFY(shows(led, EditState::Entered));
}

// Without the guard, the chosen sensor 2 is written. With it, Q_NR keeps the 0 selected at the
// refresh.
void SettingsPanelTest::activeSensorList_data()
{
    QTest::addColumn<bool>("guarded");
    QTest::addColumn<uint>("expected");
    QTest::newRow("taken") << false << 2u;
    QTest::newRow("guarded") << true << 0u;
}

// Choices in the sensor and mode lists are held back in the guarded row, and in both rows a
// selection made by code writes nothing.
void SettingsPanelTest::activeSensorList()
{
    QFETCH(bool, guarded);
    QFETCH(uint, expected);
    Screen screen;
    screen.findInstrument();
    const DeviceState &device = screen.device();
    auto *list = screen.child<QComboBox>("ComboBox2");
    auto *mode = screen.child<QComboBox>("ComboBox1");
    screen.refreshed(); // Q_NR 0 selected
    const int32_t modeBefore = device.Set.mode;
    // Mode must differ from 3 beforehand, or the unchanged mode in the guarded row would prove
    // nothing.
    QVERIFY(modeBefore != 3);
    // In the guarded row, a reported LED value comes before the choices.
    if (guarded)
        screen.report(CMD_LED, 3);
    QSignalSpy activated(list, &QComboBox::activated);
    // Key presses count as user choices: each Down moves one item and emits activated, reaching
    // index 2 after two presses.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(activated.size(), 2);
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(device.Set.Q_NR, expected);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to act as the
    // user's choice of mode 3.
    mode->setCurrentIndex(3);
    emit mode->activated(3);
    QCOMPARE(device.Set.mode, guarded ? modeBefore : 3);
    // A selection by code, as the refresh makes, is no choice of the user's.
    if (guarded)
        screen.refreshed();
    // This is a selection by code only, with no activated signal, so Q_NR stays at the expected
    // value in both rows.
    list->setCurrentIndex(1);
    QCOMPARE(device.Set.Q_NR, expected);
}

// Each item of the sensor list has its own colour, checked on the closed list.
void SettingsPanelTest::activeSensorListColours_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("sensor 0 red") << 0 << QColor(255, 0, 0);
    QTest::newRow("sensor 1 lime") << 1 << QColor(0, 255, 0);
    QTest::newRow("sensor 2 aqua") << 2 << QColor(0, 255, 255);
}

// Renders the closed list with the row's item selected and counts the pixels whose colour exactly
// equals the row's colour.
void SettingsPanelTest::activeSensorListColours()
{
    QFETCH(int, item);
    QFETCH(QColor, colour);
    Screen screen;
    auto *list = screen.child<QComboBox>("ComboBox2");
    list->setCurrentIndex(item);
    // A fixed size makes the threshold predictable. At a pixel ratio of 1, 140 by 22 is 3080
    // pixels, and 3080 * 2 / 5 = 1232, so more than 1232 must match.
    list->resize(140, 22);
    // RGB32 makes every pixel opaque, like the opaque colours of the rows, so equality rests on
    // red, green and blue alone.
    const QImage face = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int inColour = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            inColour += QColor(face.pixel(x, y)) == colour;
    // The field is most of the closed list; frame, arrow and text take the rest.
    QVERIFY2(inColour > face.width() * face.height() * 2 / 5,
             qPrintable(QString("%1 of %2").arg(inColour).arg(face.width() * face.height())));
}

// Starts a simulated device with other settings than a default-constructed SimParams, then presses
// the defaults button. It checks that the reloaded settings and the simulated device end at the
// default-constructed values, that the boxes show the reloaded texts, and that nothing else is
// written while idle.
void SettingsPanelTest::defaultsAreReadBack()
{
    SimParams old;
    old.mode = 2;
    old.decp = 4;
    old.Beep = 0;
    old.LED = 8;
    old.OnTime = 250;
    old.PK1 = 45.5f;
    old.PK2 = 100.25f;
    old.UZP = {1.0f, 2.0f, 3.0f};
    old.Offset = {4.0f, 5.0f, 6.0f};
    old.COEF = {2.0f, 3.0f, 4.0f};
    old.Q_NR = 2;
    Rig rig(old);
    // Settling must succeed before the panel shows the old LED 8 and an unchecked box.
    QVERIFY(rig.settle());
    QCOMPARE(rig.child<QLineEdit>("Edit4")->text(), QString("8"));
    QVERIFY(!rig.child<QCheckBox>("CheckBox15")->isChecked());
    QSignalSpy reloaded(&rig.program->link(), &DeviceLink::parametersReloaded);
    // Clearing the trace first means the write checks below see only what the button and the
    // reload caused.
    rig.trace.lines.clear();
    rig.click("BitBtn3");
    // The button makes exactly one write at once, the defaults command.
    QCOMPARE(rig.writesAtOnce(1), QStringList{writeOf(CMD_DEFAULTS)});
    // Waits up to 5 s for the link to report that the parameters were reloaded.
    QVERIFY(runUntil([&] { return !reloaded.isEmpty(); }, 5000));
    QVERIFY(rig.settle());

    const DeviceParams &set = rig.device().Set;
    const DeviceParams &stan = rig.device().Stan;
    const SimParams factory;
    QCOMPARE(stan.LED, int32_t(factory.LED));
    QCOMPARE(stan.OnTime, factory.OnTime);
    QCOMPARE(stan.PK1, factory.PK1);
    QCOMPARE(stan.COEF[2], factory.COEF[2]);
    DeviceParams wanted = set;
    // Set and Stan may differ only in Res. Copying Stan's Res into a copy of Set lets one memcmp
    // compare every other byte.
    std::copy(std::begin(stan.Res), std::end(stan.Res), std::begin(wanted.Res));
    QCOMPARE(std::memcmp(&wanted, &stan, sizeof wanted), 0);
    // Each entry is an object name and the expected text. The part before '=' picks the box.
    const QStringList expectedText = {"Edit4=5", "Edit5=100", "Edit6=90", "Edit7=270", "Edit9=2"};
    for (const QString &expected : expectedText) {
        auto *edit = rig.child<QLineEdit>(expected.section('=', 0, 0));
        QCOMPARE(edit->objectName() + "=" + edit->text(), expected);
        // Every reloaded box shows Confirmed, not Typing or Entered.
        QVERIFY2(shows(edit, EditState::Confirmed), qPrintable(expected));
    }
    QVERIFY(rig.child<QCheckBox>("CheckBox15")->isChecked());
    QCOMPARE(rig.child<QLabel>("Label6")->text(), QString("1"));
    QCOMPARE(rig.child<QLabel>("Label17")->text(), QString("1"));

    // The active sensor comes with the sensor reply, which must be read again too.
    QCOMPARE(stan.Q_NR, uint32_t(factory.Q_NR));
    // The sensor list's index follows Q_NR.
    QCOMPARE(rig.child<QComboBox>("ComboBox2")->currentIndex(), int(factory.Q_NR));

    // Long enough for the sensor poll of the idle synchronisation.
    Rig::idleFor(3000);
    // Only the defaults command and the three Res commands may be written. Any other command in
    // the trace is collected as stray and named in the failure.
    const QStringList allowed = {QString::number(CMD_DEFAULTS), QString::number(CMD_RES0), QString::number(CMD_RES1),
                                 QString::number(CMD_RES2)};
    QStringList stray;
    // Each write is keyed by the text before its first ':'.
    for (const QString &write : rig.writes())
        if (!allowed.contains(write.section(':', 0, 0)))
            stray << write;
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(" / ")));
    const SimParams now = rig.simParams();
    // The simulated device still holds the default settings after the idle time, so no later write
    // changed them.
    QVERIFY(sameSettings(now, factory));
    // Res is checked apart from the other settings: the simulated device must hold Set's three Res
    // values.
    QCOMPARE(now.Res, (std::array<float, 3>{set.Res[0], set.Res[1], set.Res[2]}));
}

QTEST_MAIN(SettingsPanelTest)
#include "tst_settingspanel.moc"
