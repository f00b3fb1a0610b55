// Reading the chart page's plot: zoom and pan with the mouse, following the last seconds,
// fitting the values, the cursors with their readout and statistics, and the notes.
#include "ChartCursors.h"
#include "ChartPageFixture.h"

#include <QMenu>

#include <QtTest>
#include <cmath>

class ChartNavigationTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void dragZoomsAndFullViewReturns();
    void wheelAndDragMoveTheView();
    void followAndFit();
    void cursorsReadThePoints();
    void notesPutListedAndDrawn();
};

void ChartNavigationTest::dragZoomsAndFullViewReturns()
{
    Fixture f;
    QVERIFY(f.shown());
    f.page.SpeedButton15Click();
    f.samples(100);
    QVERIFY(f.showsAll(99));
    QCustomPlot *plot = f.plot();
    const QPoint start = plot->axisRect()->rect().center() - QPoint(100, 50);

    const auto drag = [&](QPoint by) {
        QTest::mousePress(plot, Qt::LeftButton, {}, start);
        QTest::mouseMove(plot, start + by / 2);
        QTest::mouseMove(plot, start + by);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, start + by);
    };
    drag(QPoint(8, 40)); // too narrow: ignored
    QTest::qWait(100);
    QVERIFY(rangeIs(f.xRange(), 0, 99));

    drag(QPoint(200, 100));
    QTRY_VERIFY(f.xRange().size() < 50 && plot->yAxis->range().size() < 200);
    QVERIFY(f.plot()->graph(3)->visible()); // the press started a zoom, not a legend click

    f.page.SpeedButton20Click();
    QVERIFY(rangeIs(f.xRange(), 0, 99));
    QCOMPARE(plot->yAxis->range().lower, 0.0);
}

// The wheel zooms the time axis around the mouse, Shift+wheel the value axis (ending
// "autoskala"); a right or middle drag moves both; "pokaż całość" brings the full view back.
void ChartNavigationTest::wheelAndDragMoveTheView()
{
    Fixture f;
    QVERIFY(f.shown());
    f.page.SpeedButton15Click();
    f.samples(100);
    QVERIFY(f.showsAll(99));
    QCustomPlot *plot = f.plot();
    const QPoint at = plot->axisRect()->rect().center() + QPoint(120, 0);
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, plot->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &event);
    };
    const double under = plot->xAxis->pixelToCoord(at.x());
    wheel(240, Qt::NoModifier);
    QVERIFY(f.xRange().size() < 99 * 0.75);
    QVERIFY(std::abs(plot->xAxis->pixelToCoord(at.x()) - under) < 1e-6);
    QCOMPARE(plot->yAxis->range().lower, 0.0);

    auto *fit = f.page.findChild<QCheckBox *>("CheckBoxFit");
    fit->setChecked(true);
    // The values in view with some room: the readings 10.5 to 30 and the output lines' levels.
    QVERIFY(plot->yAxis->range().lower < 10.5 && plot->yAxis->range().upper > 30 && plot->yAxis->range().size() < 300);
    const double height = plot->yAxis->range().size();
    wheel(-120, Qt::ShiftModifier);
    QVERIFY(plot->yAxis->range().size() > height);
    QVERIFY(!fit->isChecked());

    const QCPRange xBefore = plot->xAxis->range(), yBefore = plot->yAxis->range();
    QTest::mousePress(plot, Qt::RightButton, {}, at);
    QTest::mouseMove(plot, at + QPoint(-50, 30));
    QTest::mouseRelease(plot, Qt::RightButton, {}, at + QPoint(-50, 30));
    QVERIFY(plot->xAxis->range().lower > xBefore.lower && plot->yAxis->range().lower > yBefore.lower);
    QCOMPARE(plot->xAxis->range().size(), xBefore.size());

    f.page.SpeedButton20Click();
    QVERIFY(rangeIs(f.xRange(), 0, 99));
    QCOMPARE(plot->yAxis->range().lower, 0.0);
}

// "ostatnie N s" shows the last N seconds, moving with the data; "autoskala" fits the values in
// view as they come.
void ChartNavigationTest::followAndFit()
{
    Fixture f;
    QVERIFY(f.shown());
    f.page.SpeedButton15Click();
    f.samples(100);
    f.page.findChild<QSpinBox *>("SpinFollowSeconds")->setValue(20);
    f.page.findChild<QCheckBox *>("CheckBoxFollow")->setChecked(true);
    QTRY_VERIFY(rangeIs(f.xRange(), 79, 99));
    f.samples(30);
    QTRY_VERIFY(rangeIs(f.xRange(), 109, 129));
    f.page.findChild<QCheckBox *>("CheckBoxFit")->setChecked(true);
    QTRY_VERIFY(f.plot()->yAxis->range().lower < 10.5 && f.plot()->yAxis->range().upper > 30 &&
                f.plot()->yAxis->range().size() < 300);
    f.page.findChild<QCheckBox *>("CheckBoxFollow")->setChecked(false);
    QTRY_VERIFY(f.xRange().lower == 0 && f.xRange().upper >= 129);
}

// The mouse reads the point under it; a click places A, the next B, with their difference; a
// cursor is dragged, removed by a click on it or by Esc, and goes with a cleared chart; a
// double click is the full view and places none. The statistics box reads the view or A..B.
void ChartNavigationTest::cursorsReadThePoints()
{
    Fixture f;
    QVERIFY(f.shown());
    f.page.SpeedButton15Click();
    for (int i = 0; i < 100; ++i) {
        Sample s;
        s.time = i;
        s.value = {1.5f * float(i), 20.25f, 30.0f};
        s.present = {true, true, true};
        f.session.setActiveChannels(f.active);
        f.session.takeSample(s);
    }
    QVERIFY(f.showsAll(99));
    QCustomPlot *plot = f.plot();
    ChartCursors &cursors = plot->findChild<ChartPlot *>()->cursors();
    const int y = plot->axisRect()->rect().center().y();
    const auto at = [&](double x) { return QPoint(int(std::lround(plot->xAxis->coordToPixel(x))), y); };
    const auto click = [&](QPoint where) {
        QTest::mousePress(plot, Qt::LeftButton, {}, where);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, where);
    };

    QTest::mouseMove(plot, at(10) + QPoint(1, 0));
    QTRY_VERIFY(cursors.readoutText().contains(QStringLiteral("15.0000°")));
    QVERIFY(cursors.readoutText().contains(QStringLiteral("10.000 s")));

    click(at(10));
    QTRY_COMPARE(cursors.cursor(0), std::optional<CursorPoint>(CursorPoint{10, 0}));
    click(at(30));
    QTRY_COMPARE(cursors.cursor(1), std::optional<CursorPoint>(CursorPoint{30, 0}));
    QVERIFY(cursors.readoutText().contains(QStringLiteral("B − A")));
    QVERIFY(cursors.readoutText().contains(QStringLiteral("20.000 s")));
    QVERIFY(cursors.readoutText().contains(QStringLiteral("30.0000°"))); // 45 − 15

    f.page.findChild<QCheckBox *>("CheckBoxStatistics")->setChecked(true);
    QVERIFY(cursors.statisticsText().contains(QStringLiteral("między kursorami")));
    QVERIFY(cursors.statisticsText().contains(QStringLiteral("<td align=\"right\">21</td>"))); // 10..30

    QTest::mousePress(plot, Qt::LeftButton, {}, at(30));
    QTest::mouseMove(plot, at(35));
    QTest::mouseMove(plot, at(40));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, at(40));
    QCOMPARE(cursors.cursor(1), std::optional<CursorPoint>(CursorPoint{40, 0}));
    QVERIFY(rangeIs(f.xRange(), 0, 99)); // a drag of a cursor is no zoom

    click(at(10));
    QCOMPARE(cursors.cursor(0), std::nullopt);
    QVERIFY(cursors.statisticsText().contains(QStringLiteral("widocznego zakresu")));
    QTest::keyClick(plot, Qt::Key_Escape);
    QCOMPARE(cursors.cursor(1), std::nullopt);

    QTest::mouseDClick(plot, Qt::LeftButton, {}, at(50));
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QCOMPARE(cursors.cursor(0), std::nullopt);

    click(at(60));
    QTRY_VERIFY(cursors.cursor(0).has_value());
    f.page.SpeedButton17Click();
    QCOMPARE(cursors.cursor(0), std::nullopt);
}

// A note goes where Ctrl+click puts it, or at the newest point from the button; the menu lists the
// notes by time and shows a chosen one; they are drawn while the chart has them.
void ChartNavigationTest::notesPutListedAndDrawn()
{
    Fixture f;
    QVERIFY(f.shown());
    f.page.addNote();
    QCOMPARE(f.dialogs.shown.last(), QStringLiteral("Notatkę można dodać do wykresu z pomiarami."));
    f.page.SpeedButton15Click();
    f.samples(100);
    QVERIFY(f.showsAll(99));
    QCustomPlot *plot = f.plot();
    const int itemsWithout = plot->itemCount();
    const QPoint at20(int(std::lround(plot->xAxis->coordToPixel(20))), plot->axisRect()->rect().center().y());

    f.dialogs.lines = {QStringLiteral("zawór A otwarty")};
    QTest::mouseClick(plot, Qt::LeftButton, Qt::ControlModifier, at20);
    QTRY_COMPARE(f.session.chart().notes().size(), std::size_t(1)); // asked once the click is handled
    const ChartNote first = f.session.chart().notes()[0];
    QVERIFY(std::abs(first.x - 20) < 0.5);
    QCOMPARE(first.text, QStringLiteral("zawór A otwarty"));
    QCOMPARE(f.dialogs.shown.last(),
             QStringLiteral("…Notatka|Notatka w chwili %1 s:").arg(QLocale().toString(first.x, 'f', 3)));
    QCOMPARE(f.page.findChild<ChartPlot *>()->cursors().cursor(0), std::nullopt); // no cursor placed

    const qsizetype asked = f.dialogs.shown.size();
    QTest::mouseClick(plot, Qt::LeftButton, Qt::ControlModifier, at20); // cancelled: nothing
    QTRY_COMPARE(f.dialogs.shown.size(), asked + 1);
    f.dialogs.lines = {QStringLiteral("   ")};
    f.page.addNote(); // blank: nothing
    f.dialogs.lines = {QStringLiteral("koniec")};
    f.page.addNote();
    QCOMPARE(f.session.chart().notes().size(), std::size_t(2));
    QVERIFY(f.session.chart().notes()[1] == (ChartNote{0, 99, QStringLiteral("koniec")}));
    QTRY_COMPARE(plot->itemCount(), itemsWithout + 4);

    QMenu *menu = f.page.findChild<QToolButton *>("ButtonNotes")->menu();
    emit menu->aboutToShow();
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 4); // add, separator, the two notes by time
    QVERIFY(actions[2]->text().endsWith(QStringLiteral("zawór A otwarty")));
    QVERIFY(actions[3]->text().contains(QStringLiteral("99,000 s")));
    actions[3]->trigger();
    QVERIFY(std::abs(f.xRange().center() - 99) < 1e-9);

    f.page.SpeedButton17Click();
    QTRY_COMPARE(plot->itemCount(), itemsWithout);
}

QTEST_MAIN(ChartNavigationTest)
#include "tst_chartnavigation.moc"
