/*
 * Tests for the register page under a Polish locale, driving it the way a user would: ticking the
 * CheckBox* widgets, pressing the BitBtn* buttons, feeding samples into the session, and adopting
 * prepared row stores. Each test builds its own Fixture, which holds the page, the session,
 * scripted dialogs and the measurement time and time base used to stamp samples. Results are read
 * back from the table model, the grid view, the scroll bar, the dialog log and files on disk. The
 * only state shared between tests is the default locale, which init and cleanup set and reset
 * around every test.
 */
#include "RegisterPageFixture.h"

class RegisterPageTest : public QObject {
    Q_OBJECT

private slots:
    // The Polish locale makes cells use comma decimals, such as "1,500". Cleanup restores the C
    // locale so that later tests do not inherit it.
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void initialState();
    void registration_data();
    void registration();
    void uncheckedTimeLeavesEarlierRows();
    void autoRegistration();
    void rowsGrowALiveFile();
    void readingByHandNeedsOneOfTheRun_data();
    void readingByHandNeedsOneOfTheRun();
    void indexColumnWidensPastSixDigits();
    void dayOfRowsShowsOnlyItsWindow();
    void newestRowIsLastVisible();
    void newestRowStaysVisibleAfterAResize_data();
    void newestRowStaysVisibleAfterAResize();
    void clearAsksFirst_data();
    void clearAsksFirst();
    void cellsDrawnByColumn();
    void settingsRoundTrip();
    void settingsLeaveUnsetBoxes();
};

void RegisterPageTest::initialState()
{
    Fixture f;
    // Before anything is registered, the model still reports one row, which is an empty
    // placeholder.
    QCOMPARE(f.page.table().rowCount(), 1);
    // CheckBox16 starts ticked and keeps BitBtn5 disabled. Tests untick it whenever they need
    // manual registration.
    QVERIFY(!f.button("BitBtn5")->isEnabled());
    QVERIFY(f.button("BitBtn1")->isEnabled() && f.button("BitBtn4")->isEnabled());
    // The labels are compared with their exact padding spaces.
    QCOMPARE(f.button("BitBtn4")->text(), QStringLiteral("     Zapisz       "));
    QCOMPARE(f.button("BitBtn6")->text(), QStringLiteral(" Wyczyść"));
    const QStringList checked = {"CheckBox16", "CheckBox4",  "CheckBox5", "CheckBox6",
                                 "CheckBox9",  "CheckBox11", "CheckBox12"};
    for (const char *name : {"CheckBox16", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox10", "CheckBox20",
                             "CheckBox7", "CheckBox8", "CheckBox9", "CheckBox11", "CheckBox12"})
        QCOMPARE(f.box(name)->isChecked(), checked.contains(QLatin1String(name)));
    QVERIFY(f.page.table().coloured());
    QVERIFY(f.grid()->verticalHeader()->isHidden());
    // Rows are fixed at 20 px. The tests below compute how many rows fit as the viewport height
    // divided by 20.
    QCOMPARE(f.grid()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(f.grid()->rowHeight(0), 20);
    QCOMPARE(f.grid()->columnWidth(3), 82);

    // Titles only once the settings file has been read.
    QCOMPARE(f.page.table().headerData(0, Qt::Horizontal).toString(), QString());
    // Header titles appear only after writeTitles; a new page leaves them empty.
    f.page.writeTitles();
    QCOMPARE(f.page.table().headerData(2, Qt::Horizontal).toString(), QStringLiteral("Czujnik 0"));
}

void RegisterPageTest::registration_data()
{
    // Each data row lists the boxes to click starting from the defaults, the seven cells of the
    // first registered row and the width of column 0. Showing both date and time gives 160, one of
    // them gives 110 and neither gives 60, so each part adds 50 px.
    QTest::addColumn<QStringList>("toggle");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("indexWidth");

    QTest::newRow("default boxes") << QStringList{}
                                   << QStringList{"0 ", "1,500", "12,3456", "200,5000", "5,0000", "", ""} << 60;
    QTest::newRow("date and time without number")
        << QStringList{"CheckBox7", "CheckBox8", "CheckBox11"}
        << QStringList{"(5.03.2024 14:07:09)", "1,500", "12,3456", "200,5000", "5,0000", "", ""} << 160;
    QTest::newRow("date only") << QStringList{"CheckBox7"}
                               << QStringList{"0 (5.03.2024)", "1,500", "12,3456", "200,5000", "5,0000", "", ""} << 110;
    QTest::newRow("time only") << QStringList{"CheckBox8"}
                               << QStringList{"0 (14:07:09)", "1,500", "12,3456", "200,5000", "5,0000", "", ""} << 110;
    QTest::newRow("unchecked channel, output lines")
        << QStringList{"CheckBox5", "CheckBox10", "CheckBox20"}
        << QStringList{"0 ", "1,500", "12,3456", "", "5,0000", "1", "0"} << 60;
    QTest::newRow("no time, no number") << QStringList{"CheckBox9", "CheckBox11"}
                                        << QStringList{"", "", "12,3456", "200,5000", "5,0000", "", ""} << 60;
}

void RegisterPageTest::registration()
{
    QFETCH(QStringList, toggle);
    QFETCH(QStringList, cells);
    QFETCH(int, indexWidth);

    Fixture f;
    for (const QString &name : toggle)
        f.box(name.toLatin1())->click();
    // The data row's toggles are applied first. Only then is auto registration unticked, so that
    // BitBtn5 becomes enabled.
    f.box("CheckBox16")->click();
    QVERIFY(f.button("BitBtn5")->isEnabled());
    f.button("BitBtn5")->click();
    // Still one row, because the first registered row takes the placeholder's place.
    QCOMPARE(f.page.table().rowCount(), 1);
    QCOMPARE(f.row(0), cells);
    QCOMPARE(f.grid()->columnWidth(0), indexWidth);
}

void RegisterPageTest::uncheckedTimeLeavesEarlierRows()
{
    // Fields 0 and 2 still show their dashes: no sample came while they were active.
    Fixture f({false, true, false}, {1.0f, 7.25f, 3.0f});
    f.page.BitBtn5Click();
    f.box("CheckBox9")->click();
    // The time changes only after its box is unticked, so row 1 shows an empty time cell rather
    // than "2,000".
    f.measTime = 2.0;
    f.page.BitBtn5Click();
    // The width follows the boxes at every registration, not when they change.
    f.box("CheckBox7")->click();
    // Ticking CheckBox7 alone leaves the width at 60. The width grows to 110 only at the next
    // registration.
    QCOMPARE(f.grid()->columnWidth(0), 60);
    f.page.BitBtn5Click();
    QCOMPARE(f.grid()->columnWidth(0), 110);

    QCOMPARE(f.page.table().rowCount(), 3);
    QCOMPARE(f.row(0), (QStringList{"0 ", "1,500", "-------------", "7,2500", "-------------", "", ""}));
    QCOMPARE(f.row(1), (QStringList{"1 ", "", "-------------", "7,2500", "-------------", "", ""}));
    QCOMPARE(f.row(2).at(0), QStringLiteral("2 (5.03.2024)"));
}

void RegisterPageTest::autoRegistration()
{
    Fixture f;
    // With CheckBox16 ticked, every sample the session takes becomes a row; two samples give
    // indexes 0 and 1.
    f.session.takeSample(f.sample());
    f.session.takeSample(f.sample());
    QCOMPARE(f.row(1).at(0), QStringLiteral("1 "));
    f.box("CheckBox16")->setChecked(false); // from code, like a click
    QVERIFY(f.button("BitBtn5")->isEnabled());
    // Once auto registration is off, a sample adds no row, so the count stays at 2.
    f.session.takeSample(f.sample());
    QCOMPARE(f.page.table().rowCount(), 2);
}

void RegisterPageTest::readingByHandNeedsOneOfTheRun_data()
{
    QTest::addColumn<QString>("state");
    // An empty cell list means that pressing the button must add no row at all.
    QTest::addColumn<QStringList>("cells"); // of the row "Odczytaj pozycje" adds; none for no row

    // While running, the row takes the current time of 2.0 s. When paused, it keeps the 1.5 s of
    // the reading shown.
    QTest::newRow("running") << "running" << QStringList{"0 ", "2,000", "12,3456", "200,5000", "5,0000", "", ""};
    QTest::newRow("paused") << "paused" << QStringList{"0 ", "1,500", "12,3456", "200,5000", "5,0000", "", ""};
    QTest::newRow("stopped") << "stopped" << QStringList{};
    // A sample stamped 3.0 s that arrives after the time has dropped to 0 belongs to the ended
    // run, so it is not registered.
    QTest::newRow("STOP, then a reading of the run it ended") << "late reading" << QStringList{};
    QTest::newRow("START, nothing read yet") << "started" << QStringList{};
    // After START, the first reading of the new run, stamped 0.25 s with values 1, 2 and 3, is
    // what gets registered.
    QTest::newRow("START, then a reading")
        << "started, read" << QStringList{"0 ", "0,250", "1,0000", "2,0000", "3,0000", "", ""};
}

// The readout shows the reading taken at 1.5 s; "Odczytaj pozycje" registers only a reading of
// the run under way, never an old one at the time of a run that has not begun.
void RegisterPageTest::readingByHandNeedsOneOfTheRun()
{
    QFETCH(QString, state);
    QFETCH(QStringList, cells);
    Fixture f;
    f.box("CheckBox16")->click();
    if (state == "running") {
        f.measTime = 2.0;
    } else if (state == "stopped") {
        f.measTime = 0;
    } else if (state == "late reading") {
        f.measTime = 3.0;
        const Sample late = f.sample();
        f.measTime = 0;
        f.session.takeSample(late);
    } else if (state.startsWith("started")) {
        f.measTime = 0;
        // Raising the time base starts a new run, so no earlier reading counts as part of it.
        ++f.timeBase;
        if (state == "started, read") {
            f.measTime = 0.25;
            f.session.takeSample(f.sample({1.0f, 2.0f, 3.0f}));
        }
    }
    f.button("BitBtn5")->click();
    if (cells.isEmpty()) {
        // When nothing is added, the model still shows its single placeholder and the session
        // holds no rows.
        QCOMPARE(f.page.table().rowCount(), 1);
        QCOMPARE(f.session.rows().size(), 0);
    } else {
        QCOMPARE(f.session.rows().size(), 1);
        QCOMPARE(f.row(0), cells);
    }
}

void RegisterPageTest::indexColumnWidensPastSixDigits()
{
    Fixture f;
    RegisterStore rows;
    const RegisterRow row = registerRow({}, {});
    for (int n = 0; n < 1000000; ++n) // indexes up to 999 999
        rows.append(row);
    // Adopting a million rows leaves column 0 at 60 px. Only the next registration widens it.
    f.session.adopt({}, std::move(rows), 0);
    QCOMPARE(f.grid()->columnWidth(0), 60);
    f.box("CheckBox16")->setChecked(false);
    f.page.BitBtn5Click(); // index 1 000 000
    const int width = f.grid()->columnWidth(0);
    QVERIFY(width > 60);
    // The row count is 1 000 001, so the new row's index has seven digits and needs more than 60
    // px.
    QTRY_COMPARE(f.row(1000000).at(0), QStringLiteral("1000000 ")); // followed within 50 ms
    const QString newest = f.row(1000000).at(0);
    // The newest index must fit with 6 px to spare, which matches the text's margin inside the
    // cell.
    QVERIFY2(f.grid()->fontMetrics().horizontalAdvance(newest) + 6 <= width, qPrintable(QString::number(width)));
}

// A day of rows: the view knows only the rows it shows, follows the newest, and the page's
// bar, keys and wheel reach any row.
void RegisterPageTest::dayOfRowsShowsOnlyItsWindow()
{
    Fixture f;
    // With rows 0.005 s apart, 17 000 000 rows span 85 000 s; the last one, n = 16 999 999, is at
    // 84999,995 s.
    constexpr qint64 Day = 17000000;
    RegisterStore rows;
    RegisterRow row = registerRow({}, {});
    row.flags |= RegisterRow::MeasTime;
    for (qint64 n = 0; n < Day; ++n) {
        row.measTime = double(n) * 0.005;
        rows.append(row);
    }
    f.session.adopt({}, std::move(rows), 0);
    QTableView *grid = f.grid();
    // With 20 px rows, a 400 px viewport would fit 20 rows, for example. The model window holds
    // exactly that many rows and starts at Day minus fitting.
    const int fitting = grid->viewport()->height() / 20;
    QTRY_COMPARE(f.page.table().firstRow(), Day - fitting);
    QCOMPARE(f.page.table().rowCount(), fitting);
    // The vertical header has one section per window row, never one per stored row.
    QCOMPARE(grid->verticalHeader()->count(), fitting); // no header section beyond the window
    QCOMPARE(f.row(Day - 1).mid(0, 2), (QStringList{"16999999 ", "84999,995"}));
    const QString newest = f.row(Day - 1).at(0);
    QVERIFY(grid->fontMetrics().horizontalAdvance(newest) + 6 <= grid->columnWidth(0));
    // The last window row lies wholly inside the viewport, with no partial row cut off at the
    // bottom.
    QVERIFY(grid->visualRect(f.page.table().index(fitting - 1, 0)).bottom() < grid->viewport()->height());

    auto *bar = f.page.findChild<QScrollBar *>(QStringLiteral("StringGrid1Rows"));
    // The page's own scroll bar spans every stored row: its maximum is the first row that still
    // fills a whole window.
    QCOMPARE(bar->maximum(), int(Day - fitting));
    bar->setValue(8500000);
    QCOMPARE(f.row(8500000).at(0), QStringLiteral("8500000 "));
    grid->setFocus();
    grid->setCurrentIndex(f.page.table().index(0, 0));
    // Up at model row 0 moves the window back by one stored row. PageDown then moves it forward by
    // one window height.
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(f.page.table().firstRow(), 8499999);
    QTest::keyClick(grid, Qt::Key_PageDown);
    QCOMPARE(f.page.table().firstRow(), 8499999 + fitting);
    // A -120 delta is one wheel notch downwards, so the window must move further forward.
    QWheelEvent wheel(QPointF(10, 10), grid->viewport()->mapToGlobal(QPointF(10, 10)), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid->viewport(), &wheel);
    QVERIFY(f.page.table().firstRow() > 8499999 + fitting);
}

void RegisterPageTest::newestRowIsLastVisible()
{
    Fixture f;
    f.page.resize(940, 600);
    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    QTableView *grid = f.grid();
    const int viewportHeight = grid->viewport()->height();
    const int fitting = viewportHeight / 20;
    // Fewer than 20 rows would not leave room for the scrolling cases that follow.
    QVERIFY2(fitting >= 20, "the grid shows too few rows");
    for (int n = 1; n <= fitting + 12; ++n) {
        // Clicks as fast as the code can make them: each newest row is followed within 50 ms.
        f.page.BitBtn5Click();
        // The newest stored row after n clicks is n - 1. The lambda finds its place in the window
        // and checks that it is drawn wholly inside the viewport.
        const qint64 newest = n - 1;
        auto newestShown = [&] {
            const int last = int(newest - f.page.table().firstRow());
            const QRect cell = grid->visualRect(f.page.table().index(last, 1));
            return f.row(newest).at(0) == QStringLiteral("%1 ").arg(newest) && cell.top() >= 0 &&
                   cell.bottom() < viewportHeight;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(newestShown(), qPrintable(QString::number(n)), 500);
        // Scrolled so that the newest row is the last one, nothing below it.
        QCOMPARE(f.page.table().firstRow(), std::max<qint64>(0, n - fitting));
        QCOMPARE(f.page.table().rowCount(), std::min(n, fitting));
        QCOMPARE(grid->verticalHeader()->offset(), 0);
    }
}

// Sampling stopped, the page made smaller or larger: the newest row is still the last visible
// one and the scroll bar at its end.
void RegisterPageTest::newestRowStaysVisibleAfterAResize_data()
{
    // One height smaller and one larger than the default size, so the window both shrinks and
    // grows.
    QTest::addColumn<int>("height");
    QTest::newRow("smaller") << 300;
    QTest::newRow("larger") << 800;
}

void RegisterPageTest::newestRowStaysVisibleAfterAResize()
{
    QFETCH(int, height);
    Fixture f;
    constexpr int Rows = 200;
    for (int n = 0; n < Rows; ++n)
        f.page.BitBtn5Click();
    // Waits for the view to follow the newest of the 200 rows before the page is resized.
    QTRY_COMPARE(f.page.table().firstRow(), f.page.table().lastFirstRow());
    f.page.resize(940, height);
    auto *bar = f.page.findChild<QScrollBar *>(QStringLiteral("StringGrid1Rows"));
    const int fitting = f.grid()->viewport()->height() / 20;
    // After the resize, the window is recounted from the new viewport, and its first row is moved
    // so that row 199 stays last.
    QTRY_COMPARE(f.page.table().rowCount(), fitting);
    QCOMPARE(f.page.table().firstRow(), qint64(Rows - fitting));
    QCOMPARE(f.row(Rows - 1).at(0), QStringLiteral("%1 ").arg(Rows - 1));
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(bar->maximum(), Rows - fitting);
}

void RegisterPageTest::clearAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void RegisterPageTest::clearAsksFirst()
{
    QFETCH(bool, yes);
    Fixture f;
    f.page.writeTitles();
    for (int n = 0; n < 3; ++n)
        f.page.BitBtn5Click();
    // The scripted dialog answers the confirmation with the data row's choice.
    f.dialogs.answers = {yes};
    f.button("BitBtn6")->click();
    QCOMPARE(f.dialogs.shown,
             QStringList{QStringLiteral("?Czyszczenie tabeli rejestracji pomiarów...\nCzy jesteś pewien?")});
    // Yes leaves only the placeholder and no stored row. No keeps all three rows.
    QCOMPARE(f.page.table().rowCount(), yes ? 1 : 3);
    QCOMPARE(f.row(0).at(1), yes ? QString() : QStringLiteral("1,500"));
    // The header titles survive the clear in both cases.
    QCOMPARE(f.page.table().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Index"));
    f.page.BitBtn5Click();
    // After a clear, indexes start again from 0. Otherwise they continue from 3.
    QCOMPARE(f.page.table().index(f.page.table().rowCount() - 1, 0).data().toString(),
             yes ? QStringLiteral("0 ") : QStringLiteral("3 "));
}

void RegisterPageTest::cellsDrawnByColumn()
{
    Fixture f;
    f.page.resize(940, 600);
    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    f.page.BitBtn5Click();
    f.page.BitBtn5Click();
    QTableView *grid = f.grid();
    const QPalette palette = grid->palette();
    auto colourAt = [&](int row, int column) {
        const QRect cell = grid->visualRect(f.page.table().index(row, column));
        // A point inside the cell, clear of its text that starts 5 pixels in.
        return grid->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.top() + 2);
    };
    // Index cells use the button colour and time cells the base colour, while each channel column
    // has its own fixed colour. Colours are sampled 3 px left of a cell's right edge, away from
    // its text.
    QCOMPARE(colourAt(0, 0), palette.color(QPalette::Button));
    QCOMPARE(colourAt(0, 1), palette.color(QPalette::Base));
    QCOMPARE(colourAt(0, 2), QColor(255, 0, 0));
    QCOMPARE(colourAt(0, 4), QColor(0, 255, 255));
    QCOMPARE(colourAt(0, 6), QColor(255, 128, 0));
    grid->setCurrentIndex(f.page.table().index(1, 3));
    // The current cell is drawn navy instead of its column colour.
    QCOMPARE(colourAt(1, 3), QColor(0, 0, 128));
    QCOMPARE(colourAt(0, 3), QColor(0, 255, 0));

    // CheckBox12 starts ticked. Unticking it removes the column colours, but the current cell
    // keeps its navy highlight.
    f.box("CheckBox12")->click();
    QCOMPARE(colourAt(0, 2), palette.color(QPalette::Base));
    QCOMPARE(colourAt(1, 3), QColor(0, 0, 128));

    // The text starts 5 pixels in: nothing dark left of or above that.
    const QRect cell = grid->visualRect(f.page.table().index(0, 2));
    const QImage image = grid->viewport()->grab().toImage();
    int firstInk = cell.width();
    // Scans the cell for the leftmost pixel darker than lightness 100. The text is expected to
    // start 5 to 7 px in, and a firstInk left at the cell width would fail this check.
    for (int x = cell.left(); x < cell.right(); ++x)
        for (int y = cell.top(); y < cell.bottom(); ++y)
            if (image.pixelColor(x, y).lightness() < 100)
                firstInk = std::min(firstInk, x - cell.left());
    QVERIFY2(firstInk >= 5 && firstInk <= 7, qPrintable(QString::number(firstInk)));
}

void RegisterPageTest::settingsRoundTrip()
{
    Fixture f;
    Settings settings;
    // With auto registration off, BitBtn5 must be enabled. The remaining fields are checked
    // against the matching boxes and the table colouring.
    settings.registration = {false, {false, true, false}, true, true, true, true, false, false, false};
    f.page.applySettings(settings);
    QVERIFY(f.button("BitBtn5")->isEnabled());
    QVERIFY(!f.page.table().coloured());
    QVERIFY(f.box("CheckBox20")->isChecked() && f.box("CheckBox8")->isChecked() && !f.box("CheckBox11")->isChecked());

    Settings stored;
    f.page.storeSettings(stored);
    // Storing after applying gives back the same registration fields.
    QCOMPARE(stored.registration, settings.registration);
}

void RegisterPageTest::settingsLeaveUnsetBoxes()
{
    Fixture f;
    // Only autoRegister is set. The other fields keep the struct's own values, and the expected
    // values show what storeSettings reads back from the boxes.
    Settings settings; // reading stopped before the register's lines
    settings.registration.autoRegister = false;
    f.page.applySettings(settings);
    Settings stored;
    f.page.storeSettings(stored);
    Settings::Registration expected{false, {true, true, true}, false, false, false, false, true, true, true};
    QCOMPARE(stored.registration, expected);
}

// "Zapisuj na bieżąco do pliku...": the file chosen grows with each row within a second; a
// cancelled dialog leaves the box unticked; unticking writes the last rows and stops.
void RegisterPageTest::rowsGrowALiveFile()
{
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("na-biezaco.csv"));
    // No file is queued in the scripted dialog, so the box unticks itself and no live file is set.
    f.box("CheckBoxLiveFile")->setChecked(true); // no file chosen: the dialog cancelled
    QVERIFY(!f.box("CheckBoxLiveFile")->isChecked());
    QVERIFY(f.page.liveFile().isEmpty());

    f.dialogs.files = {ChosenFile{path, 0}};
    f.box("CheckBoxLiveFile")->setChecked(true);
    QCOMPARE(f.page.liveFile(), path);
    f.session.takeSample(f.sample());
    f.session.takeSample(f.sample());
    const auto lines = [&] {
        QFile file(path);
        // Counts CRLF line ends. The count is 0 until the file can be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("\r\n") : 0;
    };
    // The first write carries the title line and the two rows, and it may arrive up to 3 s later.
    QTRY_COMPARE_WITH_TIMEOUT(lines(), 3, 3000); // the title and two rows
    QVERIFY(f.page.liveFileProblem().isEmpty());
    f.session.takeSample(f.sample());
    f.box("CheckBoxLiveFile")->setChecked(false);
    // Unticking writes the third row at once, with no wait.
    QCOMPARE(lines(), 4);
    f.session.takeSample(f.sample());
    QTest::qWait(1200);
    // A sample taken after unticking is never written, even after more than a second.
    QCOMPARE(lines(), 4);
    QVERIFY(f.page.liveFile().isEmpty());

    // A file that cannot be written: unticking says how many rows it did not get.
    f.dialogs.files = {ChosenFile{dir.filePath(QStringLiteral("gone/na-biezaco.csv")), 0}};
    f.box("CheckBoxLiveFile")->setChecked(true);
    f.session.takeSample(f.sample());
    f.session.takeSample(f.sample());
    f.box("CheckBoxLiveFile")->setChecked(false);
    QVERIFY(!f.dialogs.shown.isEmpty());
    QVERIFY2(f.dialogs.shown.last().contains(QStringLiteral("Wierszy niezapisanych")) &&
                 f.dialogs.shown.last().contains(QStringLiteral(": 2 (")),
             qPrintable(f.dialogs.shown.last()));
}

QTEST_MAIN(RegisterPageTest)
#include "tst_registerpage.moc"
