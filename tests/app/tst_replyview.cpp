/*
 * Checks how the program's main window and its two value dialogs show device replies, measurement
 * frames and timer ticks. Each test builds a Screen, which fills a scratch work directory with the
 * mode pictures if asked, builds the Program on recording dialogs, calls holdStartUpConnection and
 * reports the port as opened, so that bursts passed to feed() reach the reply handling at once on
 * the calling thread. Screen::text reads a control's shown text by object name, from the main form
 * or, behind a "wartosc." or "mnoznik." prefix, from windows()[2] or windows()[1]. The tests then
 * compare captions, edit texts, palettes and pixmaps, and most of them also check that no dialog
 * was raised.
 */
#include "Com_debugger.h"
#include "DeviceLink.h"
#include "DialBox.h"
#include "FrameBuilders.h"
#include "HeldStartUp.h"
#include "Main.h"
#include "Mnoznikunit.h"
#include "Program.h"
#include "ProtocolFrame.h"
#include "RecordingDialogs.h"
#include "ScopedWorkDir.h"
#include "Wartoscunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QtTest>

using namespace kx;

namespace {

/// The program with its port counted as open, fed bursts directly on the user-interface thread.
struct Screen {
    // Scratch working directory; its path is where the "Grafika" pictures are placed and looked
    // up.
    ScopedWorkDir dir;
    // Records every dialog the program would show, so tests can assert that a step raised none or
    // count how many it raised.
    RecordingDialogs dialogs;
    std::unique_ptr<Program> program;

    // Passing false leaves the picture folder out, which is how a test reaches the missing-picture
    // case.
    explicit Screen(bool withPictures = true)
    {
        if (withPictures) {
            // The pictures MODE_1 to MODE_4 are copied from the source data before the Program
            // exists, so any lookup it makes in "Grafika" finds them.
            QDir().mkpath(dir.path() + "/Grafika");
            for (int n = 1; n <= 4; ++n) {
                const QString name = QString("/Grafika/MODE_%1.jpg").arg(n);
                QFile::copy(KX_SOURCE_DIR "/data" + name, dir.path() + name);
            }
        }
        program = std::make_unique<Program>(dialogs);
        holdStartUpConnection(program->main());
        // Dialogs raised while the program starts up are dropped here, and again once the port is
        // open, so `shown` holds only what the test's own steps caused.
        dialogs.shown.clear();
        Tserial_event opened; // the notification carries only its code
        program->link().OnPortEvent(&opened, Tserial_event::PortOpened);
        // Lets work queued by the port-open notification run before a test feeds its first burst.
        QCoreApplication::processEvents();
        dialogs.shown.clear();
    }

    TForm1 &form() { return program->main(); }
    // Each burst is handed over together with the link's current acquisition time, so feeding does
    // not advance that time.
    void feed(const QByteArray &burst) { program->link().HandleBurst(burst, {program->link().acquisitionTime()}); }

    /// A control's text by name; "wartosc." and "mnoznik." name the dialogs' own controls.
    QString text(const QString &qualified)
    {
        // Plain names are searched in the main form; the prefixes redirect the search to one
        // dialog window instead.
        QList<QWidget *> windows = {&form()};
        QString name = qualified;
        if (qualified.startsWith("wartosc."))
            windows = {program->windows()[2]};
        else if (qualified.startsWith("mnoznik."))
            windows = {program->windows()[1]};
        // Keeps what follows the last dot, so "wartosc.Edit1" becomes "Edit1" while "Label4" stays
        // as it is.
        name = qualified.section('.', -1);
        for (QWidget *window : windows) {
            QWidget *w = window->findChild<QWidget *>(name);
            if (auto *label = qobject_cast<QLabel *>(w))
                return label->text();
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                return edit->text();
            if (auto *group = qobject_cast<QGroupBox *>(w))
                return group->title();
            if (auto *list = qobject_cast<QComboBox *>(w))
                return list->currentIndex() < 0 ? QString("<none>") : list->currentText();
        }
        // A marker rather than an empty string, so that a missing control, or one of another type,
        // fails the comparison with its name in the message.
        return "<missing " + name + ">";
    }

    // Searches the main form only; dialog controls are reached through program->windows().
    template <class T> T *child(const char *name) { return form().findChild<T *>(name); }
};

// True when the edit's Base colour is plain white, which is how the tests see that a typing
// highlight was cleared.
bool isWhite(QWidget *edit)
{
    return edit->palette().color(QPalette::Base) == QColor(Qt::white);
}

} // namespace

class ReplyViewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test, so locale-aware number formatting uses a decimal comma, as in
    // "12,346" or "2,5".
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void repliesShow_data();
    void repliesShow();
    void offsetDialogFollowsItsMode();
    void multiplierDialogTurnsWhite();
    void activeBoxesFollowFromTheSecondSensorReply();
    void modePicture_data();
    void modePicture();
    void missingPictureLeavesAnEmptyBox();
    void presenceChangesCaptions();
    void readoutShowsActiveChannels();
    void lampsFollowEverySample();
    void tickShowsRateAndTime();
    void tickDrawsActiveDialsOnly();
    void dialNeedle_data();
    void dialNeedle();
    void resolutionEntry();
    void monitorMenusClear();
    void listingFollowsEveryTick();
};

// Each row pairs one reply frame with "name=text" expectations. Worked cases: 12.34567 shows as
// "12,346" and 0.0004 as "0"; resolution 1023.9999 is truncated to 1023 on sensor 0 but rounded to
// 1024 on sensor 1, where the list then reads "10bit"; 32768 and NaN leave the list on "----", NaN
// showing "0". Sensor bytes {1,0,5,2}: any non-zero byte reads as ready, and the fourth byte
// appears in Label65. Mode 7 leaves the mode list with no selection.
void ReplyViewTest::repliesShow_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("zero position 0") << replyFloat(CMD_UZP0, 12.34567f) << QStringList{"Label4=12,346"};
    QTest::newRow("zero position 1") << replyFloat(CMD_UZP1, 2.0f) << QStringList{"Label10=2"};
    QTest::newRow("zero position 2") << replyFloat(CMD_UZP2, 0.0004f) << QStringList{"Label16=0"};
    QTest::newRow("offset 0") << replyFloat(CMD_OFFSET0, -1.5f) << QStringList{"Label5=-1,5", "wartosc.Edit1=-1,5"};
    QTest::newRow("offset 1") << replyFloat(CMD_OFFSET1, 3.25f) << QStringList{"Label12=3,25"};
    QTest::newRow("offset 2") << replyFloat(CMD_OFFSET2, 7.0f) << QStringList{"Label18=7"};
    QTest::newRow("multiplier 0") << replyFloat(CMD_COEF0, 2.5f) << QStringList{"Label6=2,5", "mnoznik.Edit6=2,5"};
    QTest::newRow("multiplier 1") << replyFloat(CMD_COEF1, 0.125f) << QStringList{"Label11=0,125"};
    QTest::newRow("multiplier 2") << replyFloat(CMD_COEF2, 1.0f) << QStringList{"Label17=1"};
    QTest::newRow("zeroing 2") << replyFloat(CMD_ZERO2, 45.25f) << QStringList{"Label16=45,25", "wartosc.Edit1="};
    QTest::newRow("sensors") << replyFrame(CMD_SENSORS, {1, 0, 5, 2})
                             << QStringList{"GroupBox1=Czujnik nr 0 - gotowy", "GroupBox2=Czujnik nr 1 - nie wykryto",
                                            "GroupBox3=Czujnik nr 2 - gotowy", "Label65=2"};
    QTest::newRow("resolution 0 truncates")
        << replyFloat(CMD_RES0, 1023.9999f) << QStringList{"Edit8=1023", "ComboBox3=----"};
    QTest::newRow("resolution 1 rounds") << replyFloat(CMD_RES1, 1023.9999f)
                                         << QStringList{"Edit10=1024", "ComboBox4=10bit"};
    QTest::newRow("resolution 2") << replyFloat(CMD_RES2, 4096.0f) << QStringList{"Edit11=4096", "ComboBox5=12bit"};
    QTest::newRow("resolution beyond the arrows")
        << replyFloat(CMD_RES0, 32768.0f) << QStringList{"Edit8=32768", "ComboBox3=----"};
    QTest::newRow("resolution not a number")
        << replyFloat(CMD_RES0, std::numeric_limits<float>::quiet_NaN()) << QStringList{"Edit8=0", "ComboBox3=----"};
    QTest::newRow("mode 3") << replyFrame(CMD_MODE, {3, 0, 0, 0})
                            << QStringList{"ComboBox1=mode 3: Cykliczny z naliczaniem cykli"};
    QTest::newRow("mode out of range") << replyFrame(CMD_MODE, {7, 0, 0, 0}) << QStringList{"ComboBox1=<none>"};
}

// The expected entry is split at '=' to get the control name, and the comparison rebuilds
// "name=text" so a failure shows which control differed.
void ReplyViewTest::repliesShow()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, shown);
    Screen screen;
    screen.feed(frame);
    for (const QString &expected : shown) {
        const QString name = expected.section('=', 0, 0);
        QCOMPARE(name + "=" + screen.text(name), expected);
    }
    // No reply in the table may raise a dialog.
    QVERIFY(screen.dialogs.shown.isEmpty());
}

// The dialog's channel and Label1 caption together decide which replies it takes: with channel 1
// and "Offset =" it ignores the zero position of sensor 1 and the offset of sensor 2, and takes
// only the offset of sensor 1.
void ReplyViewTest::offsetDialogFollowsItsMode()
{
    Screen screen;
    auto *dialog = qobject_cast<TWartoscForm *>(screen.program->windows()[2]);
    QVERIFY(dialog);
    // The dialog takes only its own sensor's value of its own quantity.
    dialog->channel = 1;
    dialog->Label1()->setText("Offset =");
    screen.feed(replyFloat(CMD_UZP1, 5.0f));
    QCOMPARE(dialog->Edit1()->text(), QString());
    screen.feed(replyFloat(CMD_OFFSET2, 5.0f));
    QCOMPARE(dialog->Edit1()->text(), QString());
    screen.feed(replyFloat(CMD_OFFSET1, 6.0f));
    QCOMPARE(dialog->Edit1()->text(), QString("6"));
    dialog->channel = 0;
    dialog->Label1()->setText("Poz. zero =");
    dialog->Edit1()->setText("x");
    // Edit1 is preset to "x" so that a zeroing reply that touched the field would show up.
    screen.feed(replyFloat(CMD_ZERO0, 7.0f));
    QCOMPARE(dialog->Edit1()->text(), QString("x")); // zeroing leaves the dialog alone
    screen.feed(replyFloat(CMD_UZP0, 12.34567f));
    QCOMPARE(dialog->Edit1()->text(), QString("12,346"));
    QVERIFY(isWhite(dialog->Edit1()));
}

void ReplyViewTest::multiplierDialogTurnsWhite()
{
    Screen screen;
    auto *dialog = qobject_cast<TMnoznikForm *>(screen.program->windows()[1]);
    QVERIFY(dialog);
    // The edit is given a typing colour first, so the switch back to white on a matching reply can
    // be observed.
    QPalette typing = dialog->Edit6()->palette();
    typing.setColor(QPalette::Base, QColor(166, 202, 240));
    dialog->Edit6()->setPalette(typing);
    dialog->channel = 1;
    screen.feed(replyFloat(CMD_COEF0, 3.5f));
    // "1" is the field's text before any reply reached it.
    QCOMPARE(dialog->Edit6()->text(), QString("1")); // another sensor's multiplier stays out
    screen.feed(replyFloat(CMD_COEF1, 2.5f));
    QCOMPARE(dialog->Edit6()->text(), QString("2,5"));
    QVERIFY(isWhite(dialog->Edit6()));
    QCOMPARE(screen.text("Label11"), QString("2,5"));
}

// The first sensor reply alone does not tick the box of a present sensor; the second identical
// reply does. Sensor 1 is reported absent, so its box stays unticked and a later tick is reverted.
void ReplyViewTest::activeBoxesFollowFromTheSecondSensorReply()
{
    Screen screen;
    auto *box0 = screen.child<QCheckBox>("CheckBox1");
    auto *box1 = screen.child<QCheckBox>("CheckBox2");
    screen.feed(replyFrame(CMD_SENSORS, {1, 0, 1, 0}));
    QVERIFY(!box0->isChecked());
    screen.feed(replyFrame(CMD_SENSORS, {1, 0, 1, 0}));
    QVERIFY(box0->isChecked());
    QVERIFY(!box1->isChecked());
    box1->setChecked(true); // a click on an absent sensor's box is undone
    QVERIFY(!box1->isChecked());
}

// Mode 0 maps to the picture MODE_4; modes 1 and 3 map to the picture with their own number.
void ReplyViewTest::modePicture_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("file");
    QTest::newRow("mode 0 shows MODE_4") << 0 << "MODE_4.jpg";
    QTest::newRow("mode 1") << 1 << "MODE_1.jpg";
    QTest::newRow("mode 3") << 3 << "MODE_3.jpg";
}

void ReplyViewTest::modePicture()
{
    QFETCH(int, mode);
    QFETCH(QString, file);
    Screen screen;
    auto *image = screen.child<QLabel>("Image2");
    // The picture label stays hidden until a mode reply arrives.
    QVERIFY(image->isHidden());
    screen.feed(replyFrame(CMD_MODE, {uint8_t(mode), 0, 0, 0}));
    QVERIFY(!image->isHidden());
    // The expected pixmap is the same file scaled to the label's size with kept aspect and smooth
    // filtering, then compared as images pixel by pixel.
    const QPixmap expected = QPixmap(screen.dir.path() + "/Grafika/" + file)
                                 .scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(image->pixmap().toImage(), expected.toImage());

    // Mode 9 selects nothing in the list, and the earlier picture is kept.
    screen.feed(replyFrame(CMD_MODE, {9, 0, 0, 0})); // no selection: the picture stays
    QCOMPARE(image->pixmap().toImage(), expected.toImage());
}

void ReplyViewTest::missingPictureLeavesAnEmptyBox()
{
    // Without pictures the label is still shown but holds a null pixmap, while the mode list and
    // the device state Stan.mode are still updated and no dialog appears.
    Screen screen(false);
    screen.feed(replyFrame(CMD_MODE, {2, 0, 0, 0}));
    auto *image = screen.child<QLabel>("Image2");
    QVERIFY(!image->isHidden());
    QVERIFY(image->pixmap().isNull());
    QCOMPARE(screen.text("ComboBox1"), QString("mode 2: Absolutny z progiem i marginsem"));
    QCOMPARE(screen.program->link().device().Stan.mode, 2);
    QVERIFY(screen.dialogs.shown.isEmpty());
}

void ReplyViewTest::presenceChangesCaptions()
{
    Screen screen;
    // The first argument is a bit mask: 0x05 sets bits 0 and 2, and the captions of sensors 0 and
    // 2 read ready while sensor 1 reads absent; 0x02 then flips the first two.
    screen.feed(measurementFrame(0x05, {1, 2}));
    QCOMPARE(screen.text("GroupBox1"), QString("Czujnik nr 0 - gotowy"));
    QCOMPARE(screen.text("GroupBox2"), QString("Czujnik nr 1 - nie wykryto"));
    QCOMPARE(screen.text("GroupBox3"), QString("Czujnik nr 2 - gotowy"));
    screen.feed(measurementFrame(0x02, {3}));
    QCOMPARE(screen.text("GroupBox1"), QString("Czujnik nr 0 - nie wykryto"));
    QCOMPARE(screen.text("GroupBox2"), QString("Czujnik nr 1 - gotowy"));
}

void ReplyViewTest::readoutShowsActiveChannels()
{
    Screen screen;
    // A first frame marks both sensors present, since a box is only kept ticked for a present
    // sensor.
    screen.feed(measurementFrame(0x03, {10, 20}));
    screen.child<QCheckBox>("CheckBox1")->setChecked(true);
    // With channel 0 active, -90 shows as "-90.0000" in Edit1 and Edit22 and puts the gauge at 0;
    // channel 1 is inactive, so Edit2 keeps its dashes.
    screen.feed(measurementFrame(0x03, {-90, 359.99997f}));
    QCOMPARE(screen.text("Edit1"), QString("-90.0000"));
    QCOMPARE(screen.text("Edit22"), QString("-90.0000"));
    QCOMPARE(screen.child<QProgressBar>("CGauge1")->value(), 0);
    QCOMPARE(screen.text("Edit23"), QString("-------"));
    QCOMPARE(screen.text("Edit2"), QString("-------------")); // inactive: untouched
    // For 400 the edit shows "400.0000" while the gauge reads 360.
    screen.feed(measurementFrame(0x01, {400}));
    QCOMPARE(screen.child<QProgressBar>("CGauge1")->value(), 360);
    QCOMPARE(screen.text("Edit1"), QString("400.0000"));

    // In mode 3, frame 0x09 carries a second value, and 7 is shown in Edit23.
    screen.feed(replyFrame(CMD_MODE, {3, 0, 0, 0}));
    screen.feed(measurementFrame(0x09, {12.5f, 7}));
    QCOMPARE(screen.text("Edit23"), QString("7"));
    QCOMPARE(screen.text("Edit1"), QString("12.5000"));
}

void ReplyViewTest::lampsFollowEverySample()
{
    Screen screen;
    // Reads a lamp's Window colour; dark red (128,0,0) is off and green (0,255,0) is on.
    const auto colour = [&](const char *lamp) { return screen.child<QLabel>(lamp)->palette().color(QPalette::Window); };
    QCOMPARE(colour("Panel1"), QColor(128, 0, 0));
    // Bit 0x10 lights Panel1 and 0x20 lights Panel2, and each frame sets both lamps anew, so the
    // next frame turns Panel1 off again.
    screen.feed(measurementFrame(0x10, {}));
    QCOMPARE(colour("Panel1"), QColor(0, 255, 0));
    QCOMPARE(colour("Panel2"), QColor(128, 0, 0));
    screen.feed(measurementFrame(0x20, {}));
    QCOMPARE(colour("Panel1"), QColor(128, 0, 0));
    QCOMPARE(colour("Panel2"), QColor(0, 255, 0));
}

void ReplyViewTest::tickShowsRateAndTime()
{
    Screen screen;
    TForm1 &form = screen.form();
    DeviceLink &link = screen.program->link();
    // Two idle calls 30 ms apart give a non-zero idle step, which the tick needs before it shows
    // the rate.
    link.ApplicationIdle();
    QTest::qSleep(30);
    link.ApplicationIdle(); // a non-zero idle step
    QVERIFY(link.acquisition().idleStep > 0);
    form.Timer1Timer();
    QCOMPARE(screen.text("Label51"), QString("10,00000"));
    QCOMPARE(screen.text("Label52"), QString("10,00000"));
    QCOMPARE(screen.text("Label40"), QString("0"));
    link.setAcquisitionTime(1.234);
    form.Timer1Timer();
    // The acquisition time is shown to hundredths: 1.234 s becomes "1,23".
    QCOMPARE(screen.text("Label40"), QString("1,23")); // hundredths of a second
    // With CheckBox18 ticked the tick leaves Label51 empty.
    screen.child<QCheckBox>("CheckBox18")->setChecked(true);
    form.Timer1Timer();
    QCOMPARE(screen.text("Label51"), QString());
}

void ReplyViewTest::tickDrawsActiveDialsOnly()
{
    Screen screen;
    TForm1 &form = screen.form();
    DeviceLink &link = screen.program->link();
    link.ApplicationIdle();
    QTest::qSleep(30);
    // Both sensors are marked present first so that box 1 can be ticked and box 2 cleared
    // afterwards.
    link.ApplicationIdle();                      // ticks draw only after a non-zero idle step
    screen.feed(measurementFrame(0x03, {1, 2})); // both sensors present
    screen.child<QCheckBox>("CheckBox1")->setChecked(true);
    screen.child<QCheckBox>("CheckBox2")->setChecked(false);
    auto *active = screen.child<DialBox>("PaintBox1");
    auto *inactive = screen.child<DialBox>("PaintBox2");
    QVERIFY(active && inactive);

    screen.feed(measurementFrame(0x03, {10, 20}));
    form.Timer1Timer();
    // Snapshots of both dials after a first tick; after new values and a second tick the active
    // dial must differ and the inactive one must be pixel-identical.
    const QImage activeBefore = active->grab().toImage();
    const QImage inactiveBefore = inactive->grab().toImage();
    screen.feed(measurementFrame(0x03, {100, 200}));
    form.Timer1Timer();
    QVERIFY(active->grab().toImage() != activeBefore);
    QCOMPARE(inactive->grab().toImage(), inactiveBefore);
}

void ReplyViewTest::dialNeedle_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QPoint>("onNeedle");
    QTest::addColumn<QPoint>("offNeedle");
    // Each row gives a pixel expected on the needle of a 120x120 dial and one expected away from
    // it.
    QTest::newRow("0 points right") << 0.0f << QPoint(100, 59) << QPoint(59, 100);
    QTest::newRow("-90 points down") << -90.0f << QPoint(59, 100) << QPoint(100, 59);
    QTest::newRow("400 points at 40") << 400.0f << QPoint(86, 36) << QPoint(59, 100);
}

void ReplyViewTest::dialNeedle()
{
    QFETCH(float, value);
    QFETCH(QPoint, onNeedle);
    QFETCH(QPoint, offNeedle);
    QImage image(120, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    // DrawDial is called on a bare image, without a Screen, with a red needle and a dark red
    // second colour.
    DrawDial(painter, value, Qt::red, QColor(128, 0, 0));
    painter.end();
    // Looks in the 3x3 block around the point for a strongly red pixel, which tolerates one-pixel
    // offsets of the drawn needle.
    const auto nearRed = [&image](QPoint p) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (QColor(image.pixel(p + QPoint(dx, dy))).red() > 200)
                    return true;
        return false;
    };
    QVERIFY(nearRed(onNeedle));
    QVERIFY(!nearRed(offNeedle));
}

void ReplyViewTest::resolutionEntry()
{
    Screen screen;
    // Res[0] already reads 1024 after start-up, before any entry by the test.
    QCOMPARE(screen.program->link().device().Set.Res[0], 1024.0f); // the lists' start-up click
    auto *edit = screen.child<QLineEdit>("Edit8");
    auto *list = screen.child<QComboBox>("ComboBox3");
    // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user choice
    // would; "12bit" sets the edit to 4096 and the stored value with it.
    list->setCurrentIndex(4);
    emit list->activated(4); // "12bit"
    QCOMPARE(edit->text(), QString("4096"));
    QCOMPARE(screen.program->link().device().Set.Res[0], 4096.0f);
    // Return stores a typed resolution; 3000 matches no list entry, so the list shows "----",
    // while 32768 selects "15bit".
    edit->setText("3000");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(screen.program->link().device().Set.Res[0], 3000.0f);
    QCOMPARE(list->currentText(), QString("----"));
    edit->setText("32768");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(screen.program->link().device().Set.Res[0], 32768.0f);
    QCOMPARE(list->currentText(), QString("15bit"));
    // Beyond what the instrument takes, or no number: refused, and the list stays.
    for (const char *refused : {"32769", "abc"}) {
        edit->setText(refused);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(screen.program->link().device().Set.Res[0], 32768.0f);
        QCOMPARE(list->currentText(), QString("15bit"));
    }
    // One dialog for each refused entry.
    QCOMPARE(screen.dialogs.shown.size(), 2);

    // After an LED reply, a resolution typed in the same state is not stored.
    screen.feed(replyFrame(CMD_LED, {1, 0, 0, 0})); // the panel is about to be refreshed
    edit->setText("256");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(screen.program->link().device().Set.Res[0], 32768.0f);
}

void ReplyViewTest::monitorMenusClear()
{
    Screen screen;
    TCOM_DBG_Form &monitor = screen.program->monitor();
    // The monitor only records while shown: one reply fills Memo1, action czy1 clears it, and a
    // reply while hidden writes nothing to Memo1, Memo3 or Memo4.
    monitor.show();
    screen.feed(replyFrame(CMD_LED, {1, 0, 0, 0}));
    auto *memo1 = monitor.findChild<QPlainTextEdit *>("Memo1");
    QVERIFY(!memo1->toPlainText().isEmpty());
    monitor.findChild<QAction *>("czy1")->trigger();
    QVERIFY(memo1->toPlainText().isEmpty());
    monitor.hide();
    screen.feed(replyFrame(CMD_LED, {2, 0, 0, 0}));
    QVERIFY(memo1->toPlainText().isEmpty()); // hidden: nothing written
    QVERIFY(monitor.findChild<QPlainTextEdit *>("Memo3")->toPlainText().isEmpty());
    QVERIFY(monitor.findChild<QPlainTextEdit *>("Memo4")->toPlainText().isEmpty());
}

void ReplyViewTest::listingFollowsEveryTick()
{
    Screen screen;
    TCOM_DBG_Form &monitor = screen.program->monitor();
    auto *memo2 = monitor.findChild<QPlainTextEdit *>("Memo2");
    // With the monitor hidden the slow tick lists nothing in Memo2 but still updates Label66 on
    // the main form.
    screen.form().Timer2Timer();
    QVERIFY(memo2->toPlainText().isEmpty()); // hidden: nothing listed
    QCOMPARE(screen.text("Label66"), QString("nie wykryto"));
    monitor.show();
    screen.form().Timer2Timer();
    // Once shown, each tick lists 20 lines from the LED pair to the transmission error count;
    // MenuItem1 clears the list and the next tick lists all 20 again.
    QStringList lines = memo2->toPlainText().split('\n');
    QCOMPARE(lines.size(), 20);
    QCOMPARE(lines.first(), QString("Set.LED=0 , Stan.LED=0"));
    QCOMPARE(lines[14], QString("Set.Res[0]=1024 , Stan.Res[0]=0"));
    QCOMPARE(lines.last(), QString("Device.bledna_transmisja=0"));
    monitor.findChild<QAction *>("MenuItem1")->trigger();
    QVERIFY(memo2->toPlainText().isEmpty());
    screen.form().Timer2Timer();
    QCOMPARE(memo2->toPlainText().split('\n').size(), 20);
}

// QTEST_MAIN creates the application object that the widgets in these tests need.
QTEST_MAIN(ReplyViewTest)
#include "tst_replyview.moc"
