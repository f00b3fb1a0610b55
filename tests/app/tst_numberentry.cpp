// The fields the operator types numbers into: no number, or one beyond what the field takes, is
// refused with the reason and the accepted values, which the field's tooltip shows beforehand.
#include "Konfigliniform.h"
#include "PanelsFixture.h"

#include <QSpinBox>
#include <QtTest>
#include <limits>

class NumberEntryTest : public QObject {
    Q_OBJECT

private slots:
    // Every test runs under the Polish locale, which the data rows rely on: commas as decimal
    // separators ("-0,001", "2,5") and tooltips worded "od … do".
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void settingsFields_data();
    void settingsFields();
    void samplingPeriod_data();
    void samplingPeriod();
    void samplingPeriodLeftUnentered_data();
    void samplingPeriodLeftUnentered();
    void outputLineLevels_data();
    void outputLineLevels();
};

namespace {

/// The wanted value a box of the settings tab writes.
double wanted(const DeviceParams &set, const QString &box)
{
    if (box == "Edit5")
        return set.OnTime;
    if (box == "Edit6")
        return set.PK1;
    if (box == "Edit7")
        return set.PK2;
    if (box == "Edit4")
        return set.LED;
    if (box == "Edit9")
        return set.decp;
    // Edit8, and any box name not matched above, reads the first resolution entry.
    return set.Res[0];
}

/// A refusal that names the field's text and the values it takes.
bool refusalNames(const QString &message, const QString &typed, const QString &accepted)
{
    // An empty entry must be reported as "nie wpisano"; any other entry must appear in „…” quotes.
    // The whole accepted text, given here as the tooltip, must also appear.
    return message.contains(typed.isEmpty() ? QString("nie wpisano") : "„" + typed + "”") && message.contains(accepted);
}

} // namespace

void NumberEntryTest::settingsFields_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("range");
    // For each field, below and above sit one step outside the range in its finest digit (0,001
    // for P1, 0,0001 for P2, 1 for whole fields), and low and high are lowest and highest as
    // numbers.
    const struct {
        const char *box, *name, *range, *below, *lowest, *highest, *above;
        double low, high;
        bool whole;
    } fields[] = {
        {"Edit5", "ON time", "od 1 do 32732 ms", "0", "1", "32732", "32733", 1, 32732, true},
        {"Edit6", "P1", "od 0 do 360°", "-0,001", "0", "360", "360,001", 0, 360, false},
        {"Edit7", "P2", "od 0 do 360°", "-0,0001", "0", "360", "360,0001", 0, 360, false},
        {"Edit4", "LED", "od 0 do 9", "-1", "0", "9", "10", 0, 9, true},
        {"Edit9", "decimals", "od 0 do 6", "-1", "0", "6", "7", 0, 6, true},
        {"Edit8", "resolution", "od 1 do 32768", "0", "1", "32768", "32769", 1, 32768, true},
    };
    for (const auto &f : fields) {
        const auto row = [&](const char *what, const char *typed, bool taken, double value) {
            // Rows are named from the field and the case, e.g. "LED below", and each carries the
            // box name and the range text its tooltip must show.
            QTest::addRow("%s %s", f.name, what)
                << QString(f.box) << QString(typed) << taken << value << QString(f.range);
        };
        row("not a number", "abc", false, 0);
        row("empty", "", false, 0);
        row("below", f.below, false, 0);
        row("above", f.above, false, 0);
        row("lowest", f.lowest, true, f.low);
        row("highest", f.highest, true, f.high);
        // Whole-number fields refuse "2,5"; fractional fields take "2.5" with a point even under
        // the Polish locale, giving 2.5.
        if (f.whole)
            row("not whole", "2,5", false, 0);
        else
            row("point as separator", "2.5", true, 2.5);
    }
}

void NumberEntryTest::settingsFields()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(double, value);
    QFETCH(QString, range);
    Screen screen;
    screen.dialogs.shown.clear(); // no settings file yet
    DeviceParams set = screen.program->link().device().Set;
    // These starting values differ from each field's bounds, so a refused entry can be told from
    // one that took a bound.
    set.OnTime = 100;
    set.PK1 = 3.0f;
    set.PK2 = 4.0f;
    set.LED = 5;
    set.decp = 2;
    set.Res[0] = 1024.0f;
    screen.program->link().want(set);
    // A refused entry must leave the wanted value at this, e.g. OnTime stays 100 after typing
    // "32733".
    const double before = wanted(screen.device().Set, box);
    auto *edit = screen.child<QLineEdit>(box);
    // The tooltip already shows the accepted range before anything is typed.
    QVERIFY2(edit->toolTip().contains(range), qPrintable(edit->toolTip()));

    typeAndEnter(edit, typed);
    QCOMPARE(wanted(screen.device().Set, box), taken ? value : before);
    // A taken entry shows as entered; a refused one stays in the typing state so the operator can
    // correct it.
    QVERIFY(shows(edit, taken ? EditState::Entered : EditState::Typing));
    QCOMPARE(screen.dialogs.shown.size(), taken ? 0 : 1);
    if (!taken)
        QVERIFY2(refusalNames(screen.dialogs.shown[0], typed, edit->toolTip()), qPrintable(screen.dialogs.shown[0]));
}

void NumberEntryTest::samplingPeriod_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("value");
    QTest::newRow("not a number") << "abc" << false << 0;
    QTest::newRow("below") << "9" << false << 0;
    QTest::newRow("above") << "60001" << false << 0;
    // A value far beyond 60000 is refused like any other out-of-range entry, not cut down to the
    // limit.
    QTest::newRow("hours") << "9999999" << false << 0;
    QTest::newRow("not whole") << "250,5" << false << 0;
    QTest::newRow("lowest") << "10" << true << 10;
    QTest::newRow("highest") << "60000" << true << 60000;
    QTest::newRow("in between") << "250" << true << 250;
}

void NumberEntryTest::samplingPeriod()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(int, value);
    Screen screen;
    screen.dialogs.shown.clear(); // no settings file yet
    auto *period = screen.child<QSpinBox>("CSpinEdit2");
    // 100 is the baseline that every refused row must restore, in the box and in the link.
    period->setValue(100);
    QVERIFY2(period->toolTip().contains("od 10 do 60000 ms"), qPrintable(period->toolTip()));

    period->selectAll();
    QTest::keyClicks(period, typed);
    QCOMPARE(period->text(), typed); // nothing is refused while typing
    // The link's period only changes once Return is pressed.
    QCOMPARE(screen.program->link().samplingPeriodMs(), 100);
    QTest::keyClick(period, Qt::Key_Return);
    const int expected = taken ? value : 100;
    QCOMPARE(period->value(), expected);
    // The text is rewritten to the kept value, e.g. "60001" refused leaves "100".
    QCOMPARE(period->text(), QString::number(expected));
    QCOMPARE(screen.program->link().samplingPeriodMs(), expected);
    QCOMPARE(screen.dialogs.shown.size(), taken ? 0 : 1);
    if (!taken)
        QVERIFY2(refusalNames(screen.dialogs.shown[0], typed, period->toolTip()), qPrintable(screen.dialogs.shown[0]));
}

void NumberEntryTest::samplingPeriodLeftUnentered_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    // 70000 is above the 60000 limit, so the box falls back to its starting 100.
    QTest::newRow("refused") << "70000" << 100;
    QTest::newRow("taken") << "500" << 500;
}

// Leaving the box enters what was typed, as Enter does; a refusal is told once the focus has moved.
void NumberEntryTest::samplingPeriodLeftUnentered()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    Screen screen;
    screen.dialogs.shown.clear(); // no settings file yet
    auto *period = screen.child<QSpinBox>("CSpinEdit2");
    period->setValue(100);
    period->selectAll();
    QTest::keyClicks(period, typed);
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    // The focus-out event is sent straight to the box, so focus does not actually move elsewhere.
    QApplication::sendEvent(period, &leaving);
    QCOMPARE(period->value(), value);
    QCOMPARE(screen.program->link().samplingPeriodMs(), value);
    // A value of 100 marks the refused row; QTRY waits because the refusal is shown only after the
    // focus has moved.
    if (value == 100)
        QTRY_COMPARE(screen.dialogs.shown.size(), 1);
    else
        QVERIFY(screen.dialogs.shown.isEmpty());
}

void NumberEntryTest::outputLineLevels_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("value");
    // The output-line boxes accept the whole 32-bit signed range.
    constexpr int lowest = std::numeric_limits<int32_t>::min();
    constexpr int highest = std::numeric_limits<int32_t>::max();
    for (int field : {1, 4, 8}) {
        const auto row = [&](const char *what, const char *typed, bool refused, int value) {
            QTest::addRow("CSpinEdit%d %s", field, what) << field << QString(typed) << refused << value;
        };
        // A minus sign alone is no number, so the box returns to its starting 7.
        row("not a number", "-", true, 7);
        row("empty", "", true, 7);
        row("lowest", "-2147483648", false, lowest);
        row("highest", "2147483647", false, highest);
        // A digit that would pass what the settings keep does not go in.
        row("below", "-21474836480", false, lowest);
        // Typing one digit past either limit is expected to leave the box exactly at that limit,
        // with no refusal.
        row("above", "21474836470", false, highest);
    }
}

void NumberEntryTest::outputLineLevels()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(int, value);
    RecordingDialogs dialogs;
    // The form is built alone; its refusals reach the recording dialogs only through the
    // connection made on the next line.
    TKonigLiniiForm lines;
    connect(&lines, &TKonigLiniiForm::entryRefused, this, [&](const QString &reason) { dialogs.message(reason); });
    auto *box = lines.findChild<QSpinBox *>(QString("CSpinEdit%1").arg(field));
    box->setValue(7);
    const QString accepted = "od -2147483648 do 2147483647";
    QVERIFY2(box->toolTip().contains(accepted), qPrintable(box->toolTip()));

    box->selectAll();
    // Backspace after selecting all empties the box, so the "empty" rows press Return on no text
    // at all.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->value(), value);
    QCOMPARE(dialogs.shown.size(), refused ? 1 : 0);
    if (refused) {
        // A refused entry puts the box's text back to the value it had before typing.
        QCOMPARE(box->text(), QString("7"));
        QVERIFY2(refusalNames(dialogs.shown[0], typed, box->toolTip()), qPrintable(dialogs.shown[0]));
    }
}

QTEST_MAIN(NumberEntryTest)
#include "tst_numberentry.moc"
