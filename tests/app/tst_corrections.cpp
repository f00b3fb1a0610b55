// Corrections and counters: the dialogs, "zeruj", "resetuj", "wyzeruj cykle", "Aktywny".
#include "MeasurementSession.h"
#include "PanelsFixture.h"

#include <QtTest>

// Checks the correction dialogs and the per-sensor counters by driving the real panels through a
// Screen or Rig fixture. Each test clicks a panel button, types into the dialog's line edit or
// drives the simulator and frames, then checks what landed in the device's Set parameters, the
// state the edit shows, the messages the dialogs recorded and the writes sent to the instrument.
// Data-driven tests pair a _data table with a body that reads its columns through QFETCH. init
// gives every test and row the Polish locale, so expected texts use the decimal comma unless a row
// sets another default before building its fixture.
class CorrectionsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and before each data row, so a locale set by one
    // dialogLeaving row never leaks into the next; with it, values are shown as "1,5".
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void dialogEntry_data();
    void dialogEntry();
    void dialogLeaving_data();
    void dialogLeaving();
    void dialogFieldShowsEightDigits_data();
    void dialogFieldShowsEightDigits();
    void dialogOpening();
    void dialogOpensCentredAndTakesTheKeys_data();
    void dialogOpensCentredAndTakesTheKeys();
    void multiplierConfirmedByInstrument();
    void zeroNowIsNotUndone();
    void resetWritesInOrder();
    void unpluggedSensorStopsDuringAcquisition();
    void sensorThatBlinksComesBack_data();
    void sensorThatBlinksComesBack();
    void cycleResetIsAcknowledged();
};

void CorrectionsTest::dialogEntry_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("member");
    QTest::addColumn<float>("expected");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("textAfter");
    // EditState goes into the table as int because the column is declared int; dialogEntry casts
    // it back with EditState(state).
    const auto row = [](const char *name, const char *button, const char *typed, const char *member, float expected,
                        EditState state, const char *textAfter) {
        QTest::newRow(name) << QString(button) << QString(typed) << QString(member) << expected << int(state)
                            << QString(textAfter);
    };
    // Entered means the value was taken into Set and the text kept as typed.
    const EditState entered = EditState::Entered;
    // Refused: the text stays as typed, not entered, and the user is told why.
    const EditState refused = EditState::Typing;
    // Wanted values before typing: UZP 7.25, Offset 3.5, COEF 1.5 for every sensor.
    row("multiplier 1", "SpeedButton6", "2,5", "COEF1", 2.5f, entered, "2,5");
    // Rounded to thousandths on entry: 1,23456 is stored as 1.235 while the box keeps all the
    // digits typed.
    row("zero position rounded", "SpeedButton4", "1,23456", "UZP1", 1.235f, entered, "1,23456");
    row("multiplier rounded to thousandths", "SpeedButton6", "1,23456", "COEF1", 1.235f, entered, "1,23456");
    // -45,0004 rounds to -45.000, so the member holds exactly -45.
    row("zero position 2 negative", "SpeedButton7", "-45,0004", "UZP2", -45.0f, entered, "-45,0004");
    row("offset 0", "SpeedButton2", "-12,5", "Offset0", -12.5f, entered, "-12,5");
    // ±360 are taken, so a whole turn either way is still inside the range.
    row("offset at a turn back", "SpeedButton2", "-360", "Offset0", -360.0f, entered, "-360");
    row("zero position at a turn", "SpeedButton1", "360", "UZP0", 360.0f, entered, "360");
    // Just past a turn: the member keeps the wanted 3.5 set before typing.
    row("offset beyond a turn", "SpeedButton2", "360,001", "Offset0", 3.5f, refused, "360,001");
    row("zero position beyond a turn back", "SpeedButton1", "-361", "UZP0", 7.25f, refused, "-361");
    row("offset not a number", "SpeedButton8", "abc", "Offset2", 3.5f, refused, "abc");
    row("zero position not a number", "SpeedButton1", "12a", "UZP0", 7.25f, refused, "12a");
    row("multiplier not a number", "SpeedButton9", "abc", "COEF2", 1.5f, refused, "abc");
    // A multiplier is refused when it is 0 or rounds to 0: ±0,0004 becomes 0.000 at thousandths.
    row("multiplier 0 refused", "SpeedButton3", "0", "COEF0", 1.5f, refused, "0");
    row("multiplier rounding to 0 refused", "SpeedButton6", "0,0004", "COEF1", 1.5f, refused, "0,0004");
    row("multiplier -0 refused", "SpeedButton6", "-0,0004", "COEF1", 1.5f, refused, "-0,0004");
    // 10000 is taken, while -10000,001, just past it in magnitude, is refused.
    row("multiplier at its largest", "SpeedButton6", "10000", "COEF1", 10000.0f, entered, "10000");
    row("multiplier beyond its largest", "SpeedButton6", "-10000,001", "COEF1", 1.5f, refused, "-10000,001");
}

void CorrectionsTest::dialogEntry()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, member);
    QFETCH(float, expected);
    QFETCH(int, state);
    QFETCH(QString, textAfter);
    Screen screen;
    // The count of shown messages is compared with 0 or 1 below, so any message from building the
    // screen must not be counted.
    screen.dialogs.shown.clear(); // no settings file yet
    DeviceParams wanted = screen.program->link().device().Set;
    for (int i = 0; i < 3; ++i) {
        wanted.UZP[i] = 7.25f;
        wanted.Offset[i] = 3.5f;
        wanted.COEF[i] = 1.5f;
    }
    // Known values make the refused rows checkable: the member must still hold 7.25, 3.5 or 1.5
    // rather than a device default.
    screen.program->link().want(wanted);
    const DeviceParams &set = screen.device().Set;
    // A byte copy of the whole struct, so any change to any member before Enter is caught by
    // memcmp.
    const DeviceParams before = set;
    screen.click(button);
    const bool multiplier = member.startsWith("COEF");
    // Multipliers are typed into mnoznik's Edit6, zero positions and offsets into wartosc's Edit1.
    QLineEdit *edit = multiplier ? screen.mnoznik().Edit6() : screen.wartosc().Edit1();
    QVERIFY(multiplier ? screen.mnoznik().isVisible() : screen.wartosc().isVisible());
    // The dialog opens holding the current value, as dialogOpening shows, so the box is emptied
    // before typing.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QVERIFY(shows(edit, EditState::Typing));
    QCOMPARE(edit->text(), typed);
    QCOMPARE(std::memcmp(&set, &before, sizeof set), 0); // nothing taken before Enter
    QTest::keyClick(edit, Qt::Key_Return);

    // correction returns an assignable reference, as used below, so it is given a copy rather than
    // the const reference to Set.
    DeviceParams taken = set;
    QCOMPARE(correction(taken, member), expected);
    QVERIFY(shows(edit, EditState(state)));
    QCOMPARE(edit->text(), textAfter);
    // A refusal names the value typed and what would be taken instead.
    QCOMPARE(screen.dialogs.shown.size(), EditState(state) == EditState::Typing ? 1 : 0);
    if (!screen.dialogs.shown.isEmpty()) {
        // The typed text must appear between the Polish quotation marks „ and ”.
        QVERIFY2(screen.dialogs.shown[0].contains("„" + typed + "”"), qPrintable(screen.dialogs.shown[0]));
        QVERIFY2(screen.dialogs.shown[0].contains(edit->toolTip()), qPrintable(screen.dialogs.shown[0]));
    }
    // Puts the member's old value back into a copy of the result; if the bytes then equal before,
    // only that member was changed.
    DeviceParams others = set;
    DeviceParams original = before;
    correction(others, member) = correction(original, member);
    QCOMPARE(std::memcmp(&others, &before, sizeof set), 0); // nothing else changed
}

// What was typed × how the dialog is left × the system's locale: OK takes a valid value as
// Enter does and closes, a refused one keeps the dialog open with the reason; Esc and the frame's
// close button take nothing and say nothing.
void CorrectionsTest::dialogLeaving_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<float>("value");
    const struct {
        const char *button, *member;
    } dialogs[] = {{"SpeedButton5", "Offset1"}, {"SpeedButton6", "COEF1"}};
    const QLocale locales[] = {QLocale(QLocale::Polish, QLocale::Poland),
                               QLocale(QLocale::English, QLocale::UnitedStates)};
    for (const auto &dialog : dialogs) {
        const bool multiplier = QString(dialog.member).startsWith("COEF");
        const struct {
            const char *typed;
            bool valid;
            float value;
        } texts[] = {{"1,5", true, 1.5f}, {"1.5", true, 1.5f}, {"abc", false, 0.0f}, {"0", !multiplier, 0.0f}};
        for (const auto &text : texts)
            for (const char *leave : {"Enter", "OK", "Esc", "close"})
                for (const QLocale &locale : locales)
                    QTest::addRow("%s %s %s %s", dialog.member, text.typed, leave,
                                  qPrintable(QLocale::languageToString(locale.language())))
                        << QString(dialog.button) << QString(dialog.member) << QString(text.typed) << QString(leave)
                        << locale << text.valid << text.value;
    }
}

void CorrectionsTest::dialogLeaving()
{
    QFETCH(QString, button);
    QFETCH(QString, member);
    QFETCH(QString, typed);
    QFETCH(QString, leave);
    QFETCH(QLocale, locale);
    QFETCH(bool, valid);
    QFETCH(float, value);
    // Set before the fixture is built, so the dialog parses and formats with this row's locale.
    QLocale::setDefault(locale);
    Screen screen;
    screen.dialogs.shown.clear(); // no settings file yet
    DeviceParams wanted = screen.program->link().device().Set;
    wanted.Offset[1] = 3.5f;
    // 2.0 differs from both 1.5 and 0, so an unwanted change to COEF1 would show in the
    // comparison.
    wanted.COEF[1] = 2.0f;
    screen.program->link().want(wanted);
    DeviceParams before = screen.device().Set;
    screen.click(button);
    const bool multiplier = member.startsWith("COEF");
    QWidget &dialog = multiplier ? static_cast<QWidget &>(screen.mnoznik()) : static_cast<QWidget &>(screen.wartosc());
    QLineEdit *edit = multiplier ? screen.mnoznik().Edit6() : screen.wartosc().Edit1();
    QVERIFY(dialog.isVisible());
    edit->clear();
    QTest::keyClicks(edit, typed);
    // dialog.close() stands for the frame's close button.
    if (leave == "Enter")
        QTest::keyClick(edit, Qt::Key_Return);
    else if (leave == "OK")
        dialog.findChild<QAbstractButton *>("BitBtn1")->click();
    else if (leave == "Esc")
        QTest::keyClick(edit, Qt::Key_Escape);
    else
        dialog.close();

    const bool confirmed = leave == "Enter" || leave == "OK";
    DeviceParams after = screen.device().Set;
    QCOMPARE(correction(after, member), confirmed && valid ? value : correction(before, member));
    QCOMPARE(screen.dialogs.shown.size(), confirmed && !valid ? 1 : 0);
    // Enter takes the value but leaves the dialog open; OK closes it only when the value is taken;
    // Esc and close always hide it.
    QCOMPARE(dialog.isVisible(), leave == "Enter" || (leave == "OK" && !valid));
    QVERIFY(shows(edit, confirmed && valid ? EditState::Entered : EditState::Typing));
}

void CorrectionsTest::dialogFieldShowsEightDigits_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("zero position") << "SpeedButton1";
    QTest::newRow("multiplier") << "SpeedButton3";
}

// Eight digits stand in the box whole: the text does not scroll when the cursor goes to its end.
void CorrectionsTest::dialogFieldShowsEightDigits()
{
    QFETCH(QString, button);
    Screen screen;
    screen.click(button);
    QLineEdit *edit = button == "SpeedButton3" ? screen.mnoznik().Edit6() : screen.wartosc().Edit1();
    // Cursor rectangles and font geometry are only meaningful once the window is shown on screen.
    QVERIFY(QTest::qWaitForWindowExposed(edit->window()));
    const QString digits(8, QLatin1Char('8'));
    edit->setText(digits);
    // Each repaint makes the edit lay out its text for the new cursor position before the cursor
    // rectangle is read.
    edit->home(false);
    edit->repaint();
    const auto cursorX = [edit] { return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(); };
    const int start = cursorX();
    edit->end(false);
    edit->repaint();
    // Within a pixel: the cursor stands on whole pixels, the text's advance need not.
    const int advance = QFontMetrics(edit->font()).horizontalAdvance(digits);
    // Had the text scrolled, the cursor would move less than the digits' advance: with an advance
    // of 56 pixels and a start at 3, the end must lie between 58 and 60.
    QVERIFY2(qAbs(cursorX() - start - advance) <= 1,
             qPrintable(QString("%1 of %2").arg(cursorX() - start).arg(advance)));
}

void CorrectionsTest::dialogOpensCentredAndTakesTheKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("member");
    QTest::newRow("offset") << "SpeedButton5"
                            << "Offset1";
    QTest::newRow("multiplier") << "SpeedButton6"
                                << "COEF1";
}

void CorrectionsTest::dialogOpensCentredAndTakesTheKeys()
{
    QFETCH(QString, button);
    QFETCH(QString, member);
    Screen screen;
    // The main window is made active first, so the dialog's own activation proves that it took
    // focus from it.
    screen.program->main().show();
    QVERIFY(QTest::qWaitForWindowActive(&screen.program->main()));
    screen.click(button);
    QWidget &dialog =
        member.startsWith("COEF") ? static_cast<QWidget &>(screen.mnoznik()) : static_cast<QWidget &>(screen.wartosc());
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // availableGeometry leaves out the screen's task bars, so this is the middle of the usable
    // area.
    const QPoint middle = dialog.screen()->availableGeometry().center();
    // Centred as a window without its frame is: the frame may add a few pixels.
    QVERIFY2((dialog.frameGeometry().center() - middle).manhattanLength() <= 8,
             qPrintable(QStringLiteral("at %1,%2 %3x%4, middle %5,%6")
                            .arg(dialog.x())
                            .arg(dialog.y())
                            .arg(dialog.frameGeometry().width())
                            .arg(dialog.frameGeometry().height())
                            .arg(middle.x())
                            .arg(middle.y())));
    // Typed straight away, without a click into the edit box.
    QWidget *typedInto = QApplication::focusWidget();
    QVERIFY(typedInto && typedInto->window() == &dialog);
    // Ctrl+A selects the value the dialog opened with, so the typed text replaces it instead of
    // being appended.
    QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typedInto, "2,5");
    QTest::keyClick(typedInto, Qt::Key_Return);
    DeviceParams taken = screen.device().Set;
    QCOMPARE(correction(taken, member), 2.5f);
}

void CorrectionsTest::dialogOpening()
{
    SimParams params;
    // Distinct values per sensor, so a dialog showing the wrong channel's value would be caught.
    params.Offset = {1.5f, 0.0f, 7.25f};
    params.UZP = {0.0f, 0.0f, 33.125f};
    Rig rig(params);
    QVERIFY(rig.settle());
    TWartoscForm &dialog = rig.wartosc();
    rig.click("SpeedButton2"); // offset, sensor 0
    QCOMPARE(dialog.Label1()->text(), QString("Offset ="));
    QCOMPARE(dialog.channel, 0);
    QCOMPARE(dialog.Edit1()->text(), QString("1,5"));
    // The value shown matches the instrument, so it opens as Confirmed, not Typing.
    QVERIFY(shows(dialog.Edit1(), EditState::Confirmed));
    // Appended to "1,5", giving "1,59".
    QTest::keyClicks(dialog.Edit1(), "9");

    // While it is open, the other sensors' buttons change nothing.
    rig.click("SpeedButton7");
    rig.click("SpeedButton8");
    QCOMPARE(dialog.channel, 0);
    QCOMPARE(dialog.Label1()->text(), QString("Offset ="));
    QCOMPARE(dialog.Edit1()->text(), QString("1,59"));
    QVERIFY(shows(dialog.Edit1(), EditState::Typing));

    dialog.findChild<QAbstractButton *>("BitBtn1")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rig.device().Set.Offset[0], 1.59f); // typed and confirmed with OK: taken
    // Once OK has closed the dialog, a button opens it again on its own channel with that
    // channel's value.
    rig.click("SpeedButton8");
    QCOMPARE(dialog.channel, 2);
    QCOMPARE(dialog.Edit1()->text(), QString("7,25"));
    QVERIFY(shows(dialog.Edit1(), EditState::Confirmed));
    // Hidden by hand so that SpeedButton7 can retarget it, here to sensor 2's zero position with
    // its own label.
    dialog.hide();
    rig.click("SpeedButton7");
    QCOMPARE(dialog.Label1()->text(), QString("Poz. zero ="));
    QCOMPARE(dialog.Edit1()->text(), QString("33,125"));
    QVERIFY(shows(dialog.Edit1(), EditState::Confirmed));

    // mnoznik is left open after SpeedButton3, so SpeedButton9 leaves it on channel 0 like the
    // other dialog.
    rig.click("SpeedButton3");
    QCOMPARE(rig.mnoznik().channel, 0);
    rig.click("SpeedButton9");
    QCOMPARE(rig.mnoznik().channel, 0);
}

void CorrectionsTest::multiplierConfirmedByInstrument()
{
    Rig rig;
    QVERIFY(rig.settle());
    // Cleared so the first write recorded is the one caused by this entry.
    rig.trace.lines.clear();
    rig.click("SpeedButton6");
    QLineEdit *edit = rig.mnoznik().Edit6();
    // The multiplier opens at 1.
    QCOMPARE(edit->text(), QString("1"));
    typeAndEnter(edit, "2,5");
    QCOMPARE(rig.device().Set.COEF[1], 2.5f);
    // Entered: taken into Set but not yet reported back by the instrument, so Label11 still shows
    // the old multiplier.
    QVERIFY(shows(edit, EditState::Entered));
    QCOMPARE(rig.child<QLabel>("Label11")->text(), QString("1")); // never shown from the wanted value
    // Confirmed only once the instrument reports the new multiplier; the simulator's COEF[1] shows
    // it was really sent.
    QVERIFY(runUntil([&] { return shows(edit, EditState::Confirmed); }, 3000));
    QCOMPARE(edit->text(), QString("2,5"));
    QCOMPARE(rig.child<QLabel>("Label11")->text(), QString("2,5"));
    QCOMPARE(rig.simParams().COEF[1], 2.5f);
    QCOMPARE(rig.writes().first(), writeOf(CMD_COEF1, packedData(2.5f)));
}

void CorrectionsTest::zeroNowIsNotUndone()
{
    SimParams params;
    params.UZP[0] = 0.5f;
    Rig rig(params);
    QVERIFY(rig.settle());
    // The sensor moves away from 0.5, so the zero the instrument picks can be told apart from the
    // old one.
    rig.idleFor(300); // the sensor moves away from 0.5
    rig.trace.lines.clear();
    rig.click("SpeedButton21");
    // The zero command goes out at once, with no data: the instrument chooses the new zero itself.
    QCOMPARE(rig.writesAtOnce(1), QStringList{writeOf(CMD_ZERO0)});
    QVERIFY(runUntil([&] { return rig.device().Set.UZP[0] != 0.5f; }, 3000));
    const float zero = rig.simParams().UZP[0];
    QVERIFY(zero != 0.5f);
    // The program adopts the instrument's zero in both Set and Stan instead of keeping its own
    // value.
    QVERIFY(sameParameter(rig.device().Set.UZP[0], zero));
    QVERIFY(sameParameter(rig.device().Stan.UZP[0], zero));
    // A second of ordinary running: no UZP0 write may follow, or the program's older value would
    // overwrite the instrument's new zero.
    rig.idleFor(1000);
    QCOMPARE(rig.simParams().UZP[0], zero);
    QVERIFY2(!commandsOf(rig.writes()).contains(QString::number(CMD_UZP0)), qPrintable(rig.writes().join(" / ")));
    // The panel shows the adopted zero rounded to thousandths.
    QCOMPARE(rig.child<QLabel>("Label4")->text(), FormatGeneral(RoundDecimal(zero, -3)));
}

void CorrectionsTest::resetWritesInOrder()
{
    SimParams params;
    params.UZP[2] = 10.0f;
    params.COEF[2] = 2.0f;
    params.Offset[2] = 5.0f;
    Rig rig(params);
    QVERIFY(rig.settle());
    QCOMPARE(rig.device().Set.COEF[2], 2.0f);
    rig.trace.lines.clear();
    rig.click("SpeedButton25");
    // Read straight after the click with no event loop run, so the reset must change Set
    // synchronously.
    const DeviceParams &set = rig.device().Set;
    QCOMPARE(set.UZP[2], 0.0f);
    QCOMPARE(set.COEF[2], 1.0f);
    QCOMPARE(set.Offset[2], 0.0f);
    const QStringList sent = {writeOf(CMD_UZP2, packedData(0.0f)), writeOf(CMD_COEF2, {0, 0, 0x80, 0x3F}),
                              writeOf(CMD_OFFSET2, packedData(0.0f))};
    // Exactly three writes, in the order zero position, multiplier, offset, and all before any
    // timer tick.
    QCOMPARE(rig.writesAtOnce(3), sent); // sent at once, before any tick
    QVERIFY(runUntil(
        [&] {
            const SimParams now = rig.simParams();
            return now.UZP[2] == 0.0f && now.COEF[2] == 1.0f && now.Offset[2] == 0.0f;
        },
        3000));
    // After the instrument has the reset values, the labels must show them: 0, 1 and 0.
    QVERIFY(rig.settle());
    QCOMPARE(rig.child<QLabel>("Label16")->text(), QString("0"));
    QCOMPARE(rig.child<QLabel>("Label17")->text(), QString("1"));
    QCOMPARE(rig.child<QLabel>("Label18")->text(), QString("0"));
}

void CorrectionsTest::unpluggedSensorStopsDuringAcquisition()
{
    Rig rig;
    QVERIFY(rig.settle());
    // CheckBox2 and Edit2 belong to sensor 1, the one unplugged below; CheckBox1 and Edit1 to a
    // sensor that stays.
    auto *active = rig.child<QCheckBox>("CheckBox2");
    active->setChecked(true);
    rig.child<QCheckBox>("CheckBox1")->setChecked(true);
    QVERIFY(active->isChecked());
    auto *value = rig.child<QLineEdit>("Edit2");
    auto *other = rig.child<QLineEdit>("Edit1");
    Rig::idleFor(200);
    rig.click("SpeedButton10");
    // SpeedButton10 starts acquisition; GO must be set before samples are awaited.
    QVERIFY(rig.program->link().acquisition().GO);
    const QString first = value->text();
    QVERIFY(runUntil([&] { return value->text() != first; }, 5000));

    rig.sim.setSensorPresent(1, false);
    // Losing the sensor unticks its box without the operator touching it.
    QVERIFY(runUntil([&] { return !active->isChecked(); }, 3000));
    const QString frozen = value->text();
    const QString otherBefore = other->text();
    Rig::idleFor(600);
    // Sensor 1's value stays frozen while another sensor's value keeps changing.
    QCOMPARE(value->text(), frozen);
    QVERIFY(other->text() != otherBefore); // the samples still flow
    active->setChecked(true);
    QVERIFY(!active->isChecked()); // an absent sensor cannot be switched on
    rig.click("SpeedButton11");
}

// One frame without sensor 1, as a loose cable gives, then frames with it again: the box the
// absence unticked is ticked again, one the operator unticked stays so.
void CorrectionsTest::sensorThatBlinksComesBack_data()
{
    QTest::addColumn<bool>("operatorUnticks");
    QTest::addColumn<bool>("operatorTicksWhileAbsent");
    QTest::addColumn<bool>("activeAfter");
    QTest::newRow("unticked by the absence") << false << false << true;
    QTest::newRow("unticked by the operator") << true << false << false;
    QTest::newRow("ticked by the operator while absent") << true << true << true;
}

void CorrectionsTest::sensorThatBlinksComesBack()
{
    QFETCH(bool, operatorUnticks);
    QFETCH(bool, operatorTicksWhileAbsent);
    QFETCH(bool, activeAfter);
    Rig rig;
    QVERIFY(rig.settle());
    DeviceLink &link = rig.program->link();
    auto *active = rig.child<QCheckBox>("CheckBox2");
    active->setChecked(true);
    // Frames are handed to HandleBurst directly, so no timing of the simulator decides when the
    // sensor is present or absent.
    link.HandleBurst(measurementFrame(0x0F, {1, 0, 2, 0, 3, 0}), {});
    QVERIFY(active->isChecked());
    if (operatorUnticks)
        active->click();
    // This frame leaves sensor 1 out, so its box is unticked whoever unticked it before.
    link.HandleBurst(measurementFrame(0x0D, {1, 0, 3, 0}), {});
    QVERIFY(!active->isChecked());
    if (operatorTicksWhileAbsent) {
        active->click();
        QVERIFY(!active->isChecked()); // refused while the sensor is absent
    }
    // Sensor 1 returns: the box is ticked again only when the absence, not the operator, unticked
    // it, or when the operator tried to tick it while it was absent.
    link.HandleBurst(measurementFrame(0x0F, {1, 0, 2, 0, 3, 0}), {});
    QCOMPARE(active->isChecked(), activeAfter);
    // The session's active channels must agree with the box.
    QCOMPARE(rig.program->session().activeChannels()[1], activeAfter);
}

void CorrectionsTest::cycleResetIsAcknowledged()
{
    Rig rig;
    QVERIFY(rig.settle());
    const ParameterSync &sync = rig.program->link().synchronisation();
    // A frame that reports 5 cycles of sensor 1, all sensors present.
    rig.program->link().HandleBurst(measurementFrame(0x0F, {0, 0, 0, 5, 0, 0}), {});
    // The counter is held as a float.
    QCOMPARE(rig.program->link().channels().cycleCount[1], 5.0f);
    rig.trace.lines.clear();
    // The ticks are made by hand while the reset is under way: a reply slower than a tick on a
    // busy machine would otherwise bring a second write, and the count would follow the load.
    auto *tick = rig.program->link().findChild<QTimer *>("syncTimer");
    tick->stop();
    rig.click("SpeedButton27");
    // The click only marks the reset as pending; the write goes out with the next synchronisation.
    QVERIFY(sync.cycleResetPending[1]);
    // One synchronisation by hand sends the reset; the pending mark clears when the instrument
    // acknowledges it.
    rig.program->link().synchronise();
    QVERIFY2(runUntil([&] { return !sync.cycleResetPending[1]; }, 2000), qPrintable(rig.trace.lines.join(" / ")));
    // Exactly one reset write while the timer was stopped.
    QCOMPARE(rig.writes().count(writeOf(CMD_CLRCYC1)), 1);
    tick->start();
    QVERIFY(runUntil([&] { return !rig.device().panelRefreshPending; }, 2000));
    // A later, unrelated write, the LED value, makes many synchronisation ticks run after the
    // acknowledgement.
    typeAndEnter(rig.child<QLineEdit>("Edit4"), "7");
    QVERIFY(runUntil([&] { return rig.simParams().LED == 7; }, 2000));
    QVERIFY(rig.settle());
    // Acknowledged once, it is never written again.
    QVERIFY2(rig.writes().count(writeOf(CMD_CLRCYC1)) == 1, qPrintable(rig.writes().join(" / ")));
    // The LED edit must reach Confirmed, so the later writes were really completed.
    QVERIFY(shows(rig.child<QLineEdit>("Edit4"), EditState::Confirmed));
}

QTEST_MAIN(CorrectionsTest)
#include "tst_corrections.moc"
