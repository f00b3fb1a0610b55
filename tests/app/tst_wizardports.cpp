/*
 * Tests the connection wizard's port list and the message it gives when a port fails to open, on a
 * machine whose ports each test decides. The Wizard fixture builds the form over a DeviceLink and
 * RecordingDialogs and hands it a lambda that returns the fixture's own `present` list. A test can
 * therefore change the ports and check when the form reads them again: only when it is shown again
 * or its refresh button is clicked. Each list entry shows a description in its text and keeps the
 * bare name as item data, and `line` finds an entry by that data.
 */
#include "AsystenLaczenia.h"
#include "DeviceLink.h"
#include "PtyPair.h"
#include "RecordingDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

/// The wizard over a machine whose ports the test decides.
struct Wizard {
    // The default machine has a built-in port, a USB adapter with a serial number, and one name
    // the wizard must leave out for its length.
    QList<PresentPort> present = {
        {"ttyS2", "Wbudowany port", "Producent", ""},
        {"ttyUSB0", "Adapter USB", "", "A1"},
        {"ttyACM123456789", "Za długa nazwa", "", ""},
    };
    DeviceLink link;
    RecordingDialogs dialogs;
    // The lambda captures `this`, so any edit to `present` after construction is what the form
    // lists the next time it reads. `link` and `dialogs` are declared first, so they already exist
    // when the form is built.
    TAsystentForm form{link, dialogs, [this] { return present; }};
    // This is declared after `form`, so findChild runs on a form that has already been built.
    QComboBox *list = form.findChild<QComboBox *>("ComboBox1");

    /// The line whose stored name is `name`, -1 for none.
    int line(const QString &name) const { return list->findData(name); }
};

} // namespace

class WizardPortsTest : public QObject {
    Q_OBJECT

private slots:
    void presentPortsDescribed_data();
    void presentPortsDescribed();
    void choosingPutsTheBareName();
    void overlongNameLeftOut();
    void newPortAppearsAtTheNextShowing();
    void refreshButtonListsAgain();
    void failedOpenSaysWhatHappened_data();
    void failedOpenSaysWhatHappened();
};

// ttyS2 is expected under the name COM3. COM1 is not in `present` at all, yet it is expected as a
// bare line with no description.
void WizardPortsTest::presentPortsDescribed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("details");
    QTest::newRow("serial port under its COM name") << "COM3" << QStringList{"Wbudowany port", "Producent"};
    QTest::newRow("adapter under its own name") << "ttyUSB0" << QStringList{"Adapter USB", "A1"};
    QTest::newRow("absent standard port bare") << "COM1" << QStringList{};
}

// The text must start with the name and contain every detail. With no details it must be exactly
// the name.
void WizardPortsTest::presentPortsDescribed()
{
    QFETCH(QString, name);
    QFETCH(QStringList, details);
    Wizard w;
    w.form.show();
    const int line = w.line(name);
    QVERIFY(line >= 0);
    const QString text = w.list->itemText(line);
    QVERIFY2(text.startsWith(name), qPrintable(text));
    for (const QString &detail : details)
        QVERIFY2(text.contains(detail), qPrintable(text));
    if (details.isEmpty())
        QCOMPARE(text, name);
}

void WizardPortsTest::choosingPutsTheBareName()
{
    Wizard w;
    w.form.show();
    for (const char *name : {"ttyUSB0", "COM3"}) {
        const int line = w.line(name);
        QVERIFY(line >= 0);
        w.list->setCurrentIndex(line);
        // setCurrentIndex alone emits no `activated`, so the signal is raised here by hand, as a
        // user's pick from the list would raise it.
        emit w.list->activated(line); // as a choice from the drop-down list
        QCOMPARE(w.list->currentText(), name);
        QVERIFY(w.list->itemText(line) != name); // the line itself stays described
    }
    w.form.hide();
    w.form.show();
    // Hiding and showing the form lists the ports again, and the last pick, COM3, must still be
    // the edit text.
    QCOMPARE(w.list->currentText(), QString("COM3")); // the choice outlives a new listing
}

void WizardPortsTest::overlongNameLeftOut()
{
    Wizard w;
    w.form.show();
    // This shows the list was filled, so the loop below does not pass on an empty list.
    QVERIFY(w.line("ttyUSB0") >= 0);
    for (int line = 0; line < w.list->count(); ++line)
        QVERIFY2(!w.list->itemText(line).contains("ttyACM"), qPrintable(w.list->itemText(line)));
}

void WizardPortsTest::newPortAppearsAtTheNextShowing()
{
    Wizard w;
    w.form.show();
    QCOMPARE(w.line("ttyACM0"), -1);
    w.present.append({"ttyACM0", "Modem", "", ""});
    QCOMPARE(w.line("ttyACM0"), -1); // read only when shown
    // Hiding and showing the form makes it call the lambda again, which now returns ttyACM0.
    w.form.hide();
    w.form.show();
    const int line = w.line("ttyACM0");
    QVERIFY(line >= 0);
    QVERIFY(w.list->itemText(line).contains("Modem"));
}

void WizardPortsTest::refreshButtonListsAgain()
{
    Wizard w;
    w.form.show();
    w.list->setEditText("/dev/serial/by-id/usb-KX520S_A1-if00-port0");
    // The new adapter is prepended and carries USB ids, and the wizard must still put it first
    // after the refresh.
    w.present.prepend({"ttyUSB1", "Drugi adapter", "", "", 0x0403, 0x6001});
    QCOMPARE(w.line("ttyUSB1"), -1);
    w.form.findChild<QToolButton *>("odswiezPorty")->click();
    QCOMPARE(w.line("ttyUSB1"), 0); // a USB adapter heads the list
    QVERIFY(w.list->itemText(0).contains("Drugi adapter"));
    QCOMPARE(w.list->currentText(), QString("/dev/serial/by-id/usb-KX520S_A1-if00-port0")); // kept whole
}

void WizardPortsTest::failedOpenSaysWhatHappened_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("headline");
    QTest::newRow("no such port") << "ttyNONE7"
                                  << "Nie znaleziono wybranego portu COM";
    QTest::newRow("path to nothing") << "/dev/serial/by-id/usb-none"
                                     << "Nie znaleziono wybranego portu COM";
    // "@held" and "@folder" are replaced in the test body: by the pseudo-terminal's name and by a
    // temporary directory's path.
    QTest::newRow("busy") << "@held"
                          << "Wybrany port jest zajęty";
    QTest::newRow("not a terminal") << "null"
                                    << "Wybrane urządzenie nie jest portem szeregowym";
    QTest::newRow("folder, not a device") << "@folder"
                                          << "Wybrane urządzenie nie jest portem szeregowym";
    QTest::newRow("name longer than a port's") << "ttyACM123456789"
                                               << "Nieprawidłowa nazwa portu";
}

void WizardPortsTest::failedOpenSaysWhatHappened()
{
    QFETCH(QString, typed);
    QFETCH(QString, headline);
    PtyPair pty;
    QVERIFY(pty.ok());
    Tserial_event holder;
    // The holder opens the pseudo-terminal first, with 0 meaning success, so a later open of the
    // same name finds it busy.
    QCOMPARE(holder.open(pty.portName().constData(), 57600, 0, 8, false), 0);
    QTemporaryDir folder;
    if (typed == "@held")
        typed = pty.portName();
    else if (typed == "@folder")
        typed = folder.path();

    Wizard w;
    w.form.show();
    w.list->setEditText(typed);
    QSignalSpy tried(&w.form, &TAsystentForm::openFinished);
    w.form.BitBtn3Click();
    // The wait returns once openFinished is emitted, and its first argument must be false.
    QVERIFY(tried.wait());
    QCOMPARE(tried.first().first().toBool(), false);
    // Exactly one box must be shown, and its first line is the headline.
    QCOMPARE(w.dialogs.shown.size(), 1);
    QVERIFY2(w.dialogs.shown[0].startsWith(headline + "\n"), qPrintable(w.dialogs.shown[0]));
    QVERIFY(!w.link.connection().portOpen());
    holder.close();
}

QTEST_MAIN(WizardPortsTest)
#include "tst_wizardports.moc"
