/*
 * A Qt Test suite for the main window and how the program starts and ends. Most slots build a
 * Program in a fresh ScopedWorkDir, with RecordingDialogs collecting every message instead of
 * showing it, and call holdStartUpConnection before checking anything. They then find widgets,
 * timers and actions by object name and compare captions, sizes, visibility and intervals. A few
 * slots test free helpers directly: nameFilters, fileDialogFolder and runGuarded, some of them
 * driven by data rows. The slots that touch UserSettings remove the key before and after, so one
 * run or row cannot leave a stored value for the next.
 */
#include "ChartPage.h"
#include "Com_debugger.h"
#include "ConfigText.h"
#include "DeviceLink.h"
#include "GuardedRun.h"
#include "HeldStartUp.h"
#include "Main.h"
#include "MessageBoxDialogs.h"
#include "Program.h"
#include "PtyPair.h"
#include "RecordingDialogs.h"
#include "ScopedWorkDir.h"
#include "UserSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// Returns the horizontal header titles of the model behind the table view named StringGrid1, one
// string per column, so that tests can compare the whole header as a list.
QStringList registerHeader(TForm1 &form)
{
    const QAbstractItemModel *table = form.findChild<QTableView *>("StringGrid1")->model();
    QStringList titles;
    // Loops over columnCount rather than over the non-empty titles, so empty headers still count:
    // with no config file the expected result is nine empty strings.
    for (int column = 0; column < table->columnCount(); ++column)
        titles << table->headerData(column, Qt::Horizontal).toString();
    return titles;
}

} // namespace

// Qt Test runs these private slots in the order they are declared. Each slot ending in _data
// supplies the rows for the slot of the same name without the suffix.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void fileDialogFilters_data();
    void fileDialogFilters();
    void fileDialogsOpenLargeAndKeepTheirSize();
    void fileDialogFolder_data();
    void fileDialogFolder();
    void sevenWindowsInTheirOrder();
    void mainWindowShell();
    void menuItems_data();
    void menuItems();
    void startWithoutConfigShowsOneMessage();
    void startWithConfigTakesItsValues();
    void timerThreeActsOnce();
    void closingMainWindowEndsTheProgram();
    void exitWithThePortOpenIsQuickAndSilent();
    void unreadableSettingsAreReportedAndKept();
    void onlyTheMainWindowShowsAtStart();
    void escapedExceptionEndsWithAFailure();
    void smallWindowsTakeTheKeys();
};

// Checks program.windows() index by index against three parallel lists: class names, captions and
// sizes. Adding or reordering a window means editing all three lists together.
void MainWindowTest::sevenWindowsInTheirOrder()
{
    ScopedWorkDir dir;
    RecordingDialogs dialogs;
    Program program(dialogs);
    holdStartUpConnection(program.main());
    const QList<QWidget *> windows = program.windows();
    const QStringList classes = {"TForm1",          "TMnoznikForm",  "TWartoscForm", "TO_programieForm",
                                 "TKonigLiniiForm", "TCOM_DBG_Form", "TAsystentForm"};
    const QStringList captions = {
        "KX520S-PC V1.00",           "Velto", "Velto", "ARKONA", "Konfiguracja linii wyjsc na wykresie", "COM_debugger",
        "łączenie z urządzeniem...."};
    const QList<QSize> sizes = {{947, 638}, {154, 89}, {153, 87}, {478, 183}, {460, 182}, {692, 489}, {319, 495}};
    // The count is compared first. A failed QCOMPARE returns from the slot, so the loop below
    // never indexes past the end of classes, captions or sizes.
    QCOMPARE(windows.size(), classes.size());
    for (int i = 0; i < windows.size(); ++i) {
        QCOMPARE(QString(windows[i]->metaObject()->className()), classes[i]);
        QCOMPARE(windows[i]->windowTitle(), captions[i]);
        // There are three size rules. Index 0 compares the main window's central widget. The three
        // small windows may be wider than listed but must match the height. Every other window
        // must match exactly.
        if (i == 0)
            QCOMPARE(program.main().centralWidget()->size(), sizes[i]);
        else if (QStringList{"TMnoznikForm", "TWartoscForm", "TO_programieForm"}.contains(classes[i]))
            // as wide as the folders' names or eight digits need
            QVERIFY(windows[i]->width() >= sizes[i].width() && windows[i]->height() == sizes[i].height());
        else
            QCOMPARE(windows[i]->size(), sizes[i]);
        // Constructing Program must not show any window. Showing is left to the caller, as the
        // other slots do explicitly.
        QVERIFY2(!windows[i]->isVisible(), "every window starts hidden");
    }
    // The application name is set during Program's construction and compared here, after it.
    QCOMPARE(QApplication::applicationName(), QString("KX520S-PC"));
}

// Uses a config file that names a port, then checks the shown main window's fixed layout: tabs,
// group box titles, timers and two hidden labels.
void MainWindowTest::mainWindowShell()
{
    ScopedWorkDir dir;
    dir.write("config.ini", configText("ttyNONE9"));
    RecordingDialogs dialogs;
    Program program(dialogs);
    TForm1 &form = program.main();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.centralWidget()->size(), QSize(947, 638));
    // An equal minimum and maximum size means the main window cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());

    auto *pages = form.findChild<QTabWidget *>("PageControl1");
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->widget(i)->objectName() + "=" + pages->tabText(i);
    // The tab texts are compared literally, trailing spaces included. Trimming them in the window
    // would fail this check.
    QCOMPARE(tabs, (QStringList{"TabSheet1=Wskaźniki         ", "TabSheet2=Urządzenie   ", "TabSheet4=Wykres",
                                "TabSheet5=Rejestracja pomiarów"}));
    const QList<std::pair<const char *, QString>> groups = {{"GroupBox1", "Czujnik nr 0 - nie wykryto"},
                                                            {"GroupBox4", "Stan wyjść"},
                                                            {"GroupBox5", "Odczyt"},
                                                            {"GroupBox21", "Próbkowanie"},
                                                            {"GroupBox12", "Mode:"},
                                                            {"GroupBox6", "Led"},
                                                            {"GroupBox9", "decp"},
                                                            {"GroupBox7", "Beep"},
                                                            {"GroupBox8", "Tryb pracy wyjść"},
                                                            {"GroupBox10", "Rozdzielczość czujników"},
                                                            {"GroupBox20", "Stronicowanie"},
                                                            {"GroupBox13", "Pomiar"},
                                                            {"GroupBox15", "Kanał:"},
                                                            {"GroupBox16", "Plik:"},
                                                            {"GroupBox22", "Tabela"},
                                                            {"GroupBox17", "Informacje"}};
    // QVERIFY2 runs before the title is read, so a missing group box fails with its name instead
    // of dereferencing null.
    for (const auto &[name, title] : groups) {
        auto *box = form.findChild<QGroupBox *>(name);
        QVERIFY2(box, name);
        QCOMPARE(box->title(), title);
    }
    const QList<std::pair<const char *, int>> timers = {{"Timer1", 50}, {"Timer2", 250}, {"Timer3", 1000}};
    // Every timer must already be running after construction, with its interval in milliseconds:
    // 50, 250 and 1000.
    for (const auto &[name, interval] : timers) {
        auto *timer = form.findChild<QTimer *>(name);
        QVERIFY2(timer && timer->isActive(), name);
        QCOMPARE(timer->interval(), interval);
    }
    // The parameters are kept in step by the device service, at the status tick's pace.
    const QTimer *sync = program.link().findChild<QTimer *>("syncTimer");
    QVERIFY(sync && sync->isActive());
    QCOMPARE(sync->interval(), 250);
    // These labels stay hidden even after the window is shown and exposed.
    QVERIFY(!form.findChild<QLabel *>("Label67")->isVisible());
    QVERIFY(!form.findChild<QLabel *>("Label68")->isVisible());
}

void MainWindowTest::menuItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    // The visible column is whether the action is visible right after start. Four actions exist
    // but start hidden.
    QTest::newRow("firmware") << "Aktualizacja1"
                              << "aktualizacja firmware urządzenia..." << false;
    QTest::newRow("exit") << "zakocz1"
                          << "zakończ" << true;
    QTest::newRow("connect") << "pocz1"
                             << "połącz" << false;
    QTest::newRow("disconnect") << "rozcz1"
                                << "rozłącz" << false;
    QTest::newRow("COM14") << "COM14"
                           << "COM14" << true;
    QTest::newRow("auto") << "auto1"
                          << "auto" << true;
    QTest::newRow("monitor") << "debugger1"
                             << "debuger..." << false;
    QTest::newRow("wizard") << "wizard1"
                            << "Połączenie..." << true;
    QTest::newRow("help") << "pomocprogramu1"
                          << "pomoc programu" << true;
    QTest::newRow("manual") << "instrukcjaKX520Q1"
                            << "instrukcja KX520S" << true;
    QTest::newRow("about") << "orpogramie1"
                           << "o programie" << true;
}

void MainWindowTest::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    ScopedWorkDir dir;
    RecordingDialogs dialogs;
    Program program(dialogs);
    holdStartUpConnection(program.main());
    auto *action = program.main().findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->isVisible(), visible);
    // Every row also checks that the "port" menu exists but that its menu action is hidden.
    auto *port = program.main().findChild<QMenu *>("port1");
    QCOMPARE(port->title(), QString("port"));
    QVERIFY(!port->menuAction()->isVisible());
}

// Without config.ini there is exactly one message, the port falls back to COM1, the nine header
// titles are empty, and the start directory is the work directory.
void MainWindowTest::startWithoutConfigShowsOneMessage()
{
    ScopedWorkDir dir;
    RecordingDialogs dialogs;
    Program program(dialogs);
    holdStartUpConnection(program.main());
    QCOMPARE(dialogs.shown, QStringList{"nie odnaleziono pliku konfiguracyjnego!"});
    QCOMPARE(program.link().connection().portName(), QString("COM1"));
    QCOMPARE(registerHeader(program.main()), QStringList(9, QString()));
    QCOMPARE(program.main().startDirectory(), dir.path());
}

void MainWindowTest::startWithConfigTakesItsValues()
{
    ScopedWorkDir dir;
    // The config names port COM7. The spin box checked below must read 10 after loading.
    dir.write("config.ini", configText("COM7", 5));
    RecordingDialogs dialogs;
    Program program(dialogs);
    holdStartUpConnection(program.main());
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(program.link().connection().portName(), QString("COM7"));
    QCOMPARE(registerHeader(program.main()),
             (QStringList{"Index", "Czas [s]", "Czujnik 0", "Czujnik 1", "Czujnik 2", "PK1", "PK2", "", ""}));
    QCOMPARE(program.main().findChild<QSpinBox *>("CSpinEdit2")->value(), 10);
    // No sensor is present yet: the "Aktywny" boxes clear themselves.
    QVERIFY(!program.main().findChild<QCheckBox *>("CheckBox1")->isChecked());
}

// Timer3 must fire within two seconds and then be inactive, so it acts once rather than repeating.
void MainWindowTest::timerThreeActsOnce()
{
    ScopedWorkDir dir;
    dir.write("config.ini", configText("ttyNONE9"));
    RecordingDialogs dialogs;
    Program program(dialogs);
    auto *timer = program.main().findChild<QTimer *>("Timer3");
    QSignalSpy ticks(timer, &QTimer::timeout);
    QVERIFY(ticks.wait(2000));
    QVERIFY(!timer->isActive());
}

// The close is queued with a zero-delay singleShot so that it runs inside exec. The guard ends the
// loop with code 1 after three seconds, so exec returning 0 shows the close ended it. The monitor
// is also shown, and that second visible window must not keep the loop alive.
void MainWindowTest::closingMainWindowEndsTheProgram()
{
    ScopedWorkDir dir;
    RecordingDialogs dialogs;
    Program program(dialogs);
    holdStartUpConnection(program.main());
    program.main().show();
    program.monitor().show();
    QTimer::singleShot(0, &program.main(), [&] { program.main().close(); });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QApplication::exit(1); });
    guard.start(3000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!program.main().isVisible());
}

void MainWindowTest::exitWithThePortOpenIsQuickAndSilent()
{
    ScopedWorkDir dir;
    PtyPair pty;
    RecordingDialogs dialogs;
    // The timer is started at the end of the inner block, so elapsed() measures only Program's
    // destruction at the closing brace.
    QElapsedTimer timer;
    {
        Program program(dialogs);
        holdStartUpConnection(program.main());
        QVERIFY(program.link().open(QString::fromLatin1(pty.portName()), 57600, false).ok);
        QTRY_VERIFY(program.link().connection().portOpen());
        // Bytes are sent from the pty side while the port is open, so the exit happens with input
        // still arriving.
        pty.write("\xF4\xF4\x30");
        QTest::qWait(100); // a burst in flight when the window goes
        timer.start();
    }
    QVERIFY2(timer.elapsed() < 500, "the exit must not wait out the port's worker");
    // dialogs outlives Program, so any message raised during destruction would show up here. Only
    // the missing-config message and the port-opened message are allowed.
    QCOMPARE(
        dialogs.shown,
        (QStringList{"nie odnaleziono pliku konfiguracyjnego!",
                     QString("OK|Otwarto port %1\n Predkosc: 57600 kb/s").arg(QString::fromLatin1(pty.portName()))}));
}

void MainWindowTest::unreadableSettingsAreReportedAndKept()
{
    ScopedWorkDir dir;
    // There, but not readable as a file: a save at exit would put the defaults in its place.
    QVERIFY(QDir(dir.path()).mkdir("settings-folder"));
    // config.ini is a symbolic link to a directory, so it exists but cannot be read as a file.
    QVERIFY(QFile::link(dir.path() + "/settings-folder", dir.path() + "/config.ini"));
    RecordingDialogs dialogs;
    {
        Program program(dialogs);
        holdStartUpConnection(program.main());
        program.main().show();
        program.main().close();
    }
    // After a full show/close cycle there is exactly one message, which names the file, and the
    // link still points at the directory, so nothing was written in its place.
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.shown[0].startsWith("Nie można odczytać pliku konfiguracyjnego"), qPrintable(dialogs.shown[0]));
    QVERIFY2(dialogs.shown[0].contains("config.ini"), qPrintable(dialogs.shown[0]));
    const QFileInfo kept(dir.path() + "/config.ini");
    QVERIFY(kept.isSymLink());
    QVERIFY(kept.isDir());
}

void MainWindowTest::onlyTheMainWindowShowsAtStart()
{
    ScopedWorkDir dir;
    RecordingDialogs dialogs;
    Program program(dialogs);
    holdStartUpConnection(program.main());
    program.main().show();
    // A 700 ms wait gives delayed progress windows time to appear before the visible top-level
    // widgets are counted.
    QTest::qWait(700); // past every progress window's delay
    QWidgetList shown;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown << top;
    QCOMPARE(shown, QWidgetList{&program.main()});
}

// runGuarded passes the callable's return value through unchanged. Any exception yields 1 and one
// report: the message of a std::exception, or an empty string for a thrown int.
void MainWindowTest::escapedExceptionEndsWithAFailure()
{
    QStringList reported;
    const auto report = [&](const QString &message) { reported << message; };
    QCOMPARE(runGuarded([] { return 0; }, report), 0);
    QCOMPARE(runGuarded([] { return 3; }, report), 3);
    QVERIFY(reported.isEmpty());
    QCOMPARE(runGuarded([]() -> int { throw std::runtime_error("brak pamięci"); }, report), 1);
    QCOMPARE(runGuarded([]() -> int { throw 42; }, report), 1);
    QCOMPARE(reported, (QStringList{"brak pamięci", QString()}));
}

void MainWindowTest::smallWindowsTakeTheKeys()
{
    ScopedWorkDir dir;
    RecordingDialogs dialogs;
    Program program(dialogs);
    holdStartUpConnection(program.main());
    program.main().show();
    QVERIFY(QTest::qWaitForWindowActive(&program.main()));
    const QPoint mainCentre = program.main().frameGeometry().center();
    // For each small window, checks that it is active, that it covers the main window's centre and
    // is not at the origin, and that focus is on the named child or inside it. It then closes the
    // window so the next can become active.
    const auto opened = [&](QWidget *window, const char *focused) {
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Over the main window, where the eye is, not in the screen's corner.
        QVERIFY2(window->frameGeometry().contains(mainCentre), window->metaObject()->className());
        QVERIFY(window->frameGeometry().topLeft() != QPoint(0, 0));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QWidget *expected = window->findChild<QWidget *>(focused);
        QVERIFY2(focus == expected || expected->isAncestorOf(focus), qPrintable(focus->objectName()));
        window->close();
    };
    program.main().findChild<QTabWidget *>()->setCurrentIndex(2);
    program.chart().findChild<QPushButton *>("BitBtn2")->click();
    // Index 4 of windows() is TKonigLiniiForm and index 3 is TO_programieForm, following the order
    // checked in sevenWindowsInTheirOrder.
    opened(program.windows()[4], "CSpinEdit1");
    program.main().findChild<QAction *>("orpogramie1")->trigger();
    opened(program.windows()[3], "BitBtn1");
    program.main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program.main()));
    // Ctrl+Shift+D on the main window must open the monitor and make it active, also centred over
    // the main window.
    QTest::keyClick(&program.main(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(program.monitor().isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&program.monitor()));
    QVERIFY(program.monitor().frameGeometry().contains(mainCentre));
}

void MainWindowTest::fileDialogFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    // The filter is split into description|pattern pairs. "Text|*.txt|Excel| *.xls" gives "Text
    // (*.txt)" and "Excel (*.xls)", with the space before the pattern dropped. A description that
    // already contains its own pattern is not repeated, a different pattern is appended, and a
    // lone description gives no filter.
    QTest::newRow("pairs") << "Text|*.txt|Excel| *.xls" << QStringList{"Text (*.txt)", "Excel (*.xls)"};
    QTest::newRow("pattern already named") << "JPEG files (*.jpg)|*.jpg" << QStringList{"JPEG files (*.jpg)"};
    QTest::newRow("another pattern named") << "Pictures (*.png)|*.jpg" << QStringList{"Pictures (*.png) (*.jpg)"};
    QTest::newRow("a description alone") << "Text" << QStringList{};
}

void MainWindowTest::fileDialogFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QCOMPARE(nameFilters(filter), shown);
}

// A first dialog with no stored size opens at least 800×500. It is resized to 1000×640 before
// being rejected, and the next dialog, an open dialog rather than a save dialog, must open at
// exactly that size.
void MainWindowTest::fileDialogsOpenLargeAndKeepTheirSize()
{
    UserSettings().remove(QStringLiteral("FileDialogs/size"));
    MessageBoxDialogs dialogs;
    QList<QSize> opened;
    const auto answer = [&](const QSize &resizeTo) {
        // resizeTo is captured by value because the lambda runs later from the event loop. opened
        // is captured by reference so that sizes collect in the test's list.
        QTimer::singleShot(0, [&, resizeTo] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Without an active modal file dialog the lambda records nothing. The count of 2 below
            // then fails instead of the test hanging on an unanswered dialog.
            if (!dialog)
                return;
            opened << dialog->size();
            if (resizeTo.isValid())
                dialog->resize(resizeTo);
            dialog->reject();
        });
    };
    answer(QSize(1000, 640));
    QVERIFY(!dialogs.saveFile({QStringLiteral("Zapisz"), QStringLiteral("Tekst|*.txt")}));
    answer(QSize());
    QVERIFY(!dialogs.openFile({QStringLiteral("Otwórz"), QStringLiteral("Tekst|*.txt")}));
    UserSettings().remove(QStringLiteral("FileDialogs/size"));
    QCOMPARE(opened.size(), 2);
    QVERIFY2(opened[0].width() >= 800 && opened[0].height() >= 500,
             qPrintable(QString("%1×%2").arg(opened[0].width()).arg(opened[0].height())));
    QCOMPARE(opened[1], QSize(1000, 640));
}

void MainWindowTest::fileDialogFolder_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("documents");
    QTest::addColumn<QString>("opened");
    const QString home = QDir::homePath();
    const QString existing = QDir::tempPath();
    // The last folder wins if it exists, then the documents folder if it exists, then the home
    // folder.
    QTest::newRow("first dialog") << QString() << existing << existing;
    QTest::newRow("a file chosen before") << home << existing << home;
    QTest::newRow("last folder gone") << "/nonexistent/pomiary" << existing << existing;
    QTest::newRow("no documents folder") << QString() << "/nonexistent/Dokumenty" << home;
}

void MainWindowTest::fileDialogFolder()
{
    QFETCH(QString, last);
    QFETCH(QString, documents);
    QFETCH(QString, opened);
    // The :: prefix calls the free function, because inside this member the slot's own name would
    // hide it.
    QCOMPARE(::fileDialogFolder(last, documents), opened);
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
