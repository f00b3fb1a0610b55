// The chart page: recording, paging, pictures and drawing long runs.
#include "ChartPageFixture.h"

#include <QtTest>
#include <cmath>

// Drives the chart page through a Fixture that feeds samples into a session and exposes the page,
// its plot, its paging state and the points actually drawn. Each test presses the page's buttons
// or calls its handlers, pushes samples, then reads back the stored series, the page indicator,
// the x range or the rendered pixels. init sets a Polish default locale before every test and
// cleanup restores the C locale after it. Checks that depend on drawing use QTRY or waits, because
// the page may repaint only after queued events run, as the hidden-chart case shows.
class ChartPageTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void recording_data();
    void recording();
    void paging_data();
    void paging();
    void pagingOffReturnsToFirstPage();
    void perPageChangeWhileUncheckedSwitchesPagingOn();
    void hiddenSeriesNoLongerCounts();
    void pictureStandsAlone();
    void followLastPage_data();
    void followLastPage();
    void shownWindowStartsPagingAsStored();
    void longRecordingDrawsFewPoints();
    void hiddenChartPaintedWhenShown();
    void framesDrawOnlyWhatArrived_data();
    void framesDrawOnlyWhatArrived();
    void noLineAcrossAGap_data();
    void noLineAcrossAGap();
};

// Script: R record, P pause, S stop, C clear (the buttons), a a sample.
void ChartPageTest::recording_data()
{
    QTest::addColumn<QString>("script");
    // One flag per sensor channel, copied into the fixture before the script runs; a channel set
    // false takes no points in its series.
    QTest::addColumn<QList<bool>>("active");
    // Expected x values of series 3 and 4, the PK lines, which take a point on each recorded
    // sample even when no channel is active.
    QTest::addColumn<QList<double>>("pkXs");
    // Point counts of all five series in index order: the three channels, then the two PK lines.
    QTest::addColumn<QList<int>>("counts");
    // How many times the fixture saw the time restarted; in these rows each R and each S counts
    // once.
    QTest::addColumn<int>("restarts");
    QTest::addColumn<bool>("recordingAfter");

    const QList<bool> all{true, true, true};
    // Samples that arrive before any button press are dropped, yet they still advance the
    // fixture's time, as the pause-while-stopped row shows with its point at 2.
    QTest::newRow("nothing while not recording")
        << "aaa" << all << QList<double>{} << QList<int>{0, 0, 0, 0, 0} << 0 << false;
    QTest::newRow("record appends from time 0")
        << "aaRaaa" << all << QList<double>{0, 1, 2} << QList<int>{3, 3, 3, 3, 3} << 1 << true;
    QTest::newRow("inactive channel gets none, PK lines do")
        << "Raa" << QList<bool>{true, false, true} << QList<double>{0, 1} << QList<int>{2, 0, 2, 2, 2} << 1 << true;
    QTest::newRow("no channel active") << "Ra" << QList<bool>{false, false, false} << QList<double>{0}
                                       << QList<int>{0, 0, 0, 1, 1} << 1 << true;
    // Trace: R, then samples at 0 and 1 are kept; P pauses, so samples at 2, 3 and 4 pass
    // unrecorded; the second P resumes and the last sample lands at 5.
    QTest::newRow("pause twice resumes after the paused time")
        << "RaaPaaaPa" << all << QList<double>{0, 1, 5} << QList<int>{3, 3, 3, 3, 3} << 1 << true;
    QTest::newRow("pause while stopped plots without clearing or restarting")
        << "aaPa" << all << QList<double>{2} << QList<int>{1, 1, 1, 1, 1} << 0 << true;
    QTest::newRow("stop clears and restarts the time")
        << "RaaSa" << all << QList<double>{} << QList<int>{0, 0, 0, 0, 0} << 2 << false;
    // Trace: S empties the series and restarts the time, and R restarts it again, so the two later
    // samples sit at 0 and 1 and the restart count reaches 3.
    QTest::newRow("stop then record starts empty from 0")
        << "RaaaSaRaa" << all << QList<double>{0, 1} << QList<int>{2, 2, 2, 2, 2} << 3 << true;
    // C empties the series but keeps the time running, so the third sample keeps its x of 2.
    QTest::newRow("clear keeps recording and the time")
        << "RaaCa" << all << QList<double>{2} << QList<int>{1, 1, 1, 1, 1} << 1 << true;
}

void ChartPageTest::recording()
{
    QFETCH(QString, script);
    QFETCH(QList<bool>, active);
    QFETCH(QList<double>, pkXs);
    QFETCH(QList<int>, counts);
    QFETCH(int, restarts);
    QFETCH(bool, recordingAfter);

    Fixture f;
    f.active = {active[0], active[1], active[2]};
    // Maps script letters to the object names of the page's buttons; only R, P, S and C are ever
    // looked up, because a is handled before the lookup.
    const QHash<QChar, const char *> buttons{
        {'R', "SpeedButton15"}, {'P', "SpeedButton16"}, {'S', "SpeedButton19"}, {'C', "SpeedButton17"}};
    for (QChar step : script) {
        if (step == 'a')
            f.sample();
        else
            f.child<QToolButton>(buttons.value(step))->click();
    }
    // Both PK lines are checked against the same list of expected x values.
    QCOMPARE(xsOf(f.session.chart().series(3)), pkXs);
    QCOMPARE(xsOf(f.session.chart().series(4)), pkXs);
    QList<int> got;
    for (int i = 0; i < ChartData::SeriesCount; ++i)
        got << int(f.session.chart().series(i).size());
    QCOMPARE(got, counts);
    QCOMPARE(f.restarts, restarts);
    QCOMPARE(f.session.recording(), recordingAfter);
    if (counts[0] > 0)
        QCOMPARE(f.session.chart().series(0).y(0), 10.5);
}

// Samples at x = 0, 1, 2, …; action: last / first / next (the indicator's right arrow) / none.
void ChartPageTest::paging_data()
{
    QTest::addColumn<bool>("pagingOn");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("sampleCount");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<double>("xMin");
    QTest::addColumn<double>("xMax");

    // The page count is the sample count divided by the page size, rounded up: 25 at 10 per page
    // gives 3, 20 gives 2, and an empty chart still shows one page. Here the last page's five
    // points, 20 to 24, get a range wider than their own span.
    QTest::newRow("last page stretched to a full page's scale") << true << 10 << 25 << "last"
                                                                << "Page 3 of 3" << 20.0 << 28.0;
    QTest::newRow("first page") << true << 10 << 25 << "first"
                                << "Page 1 of 3" << 0.0 << 9.0;
    QTest::newRow("next page by the indicator's arrow") << true << 10 << 25 << "next"
                                                        << "Page 2 of 3" << 10.0 << 19.0;
    QTest::newRow("full last page is not stretched") << true << 10 << 20 << "last"
                                                     << "Page 2 of 2" << 10.0 << 19.0;
    // Trace: at 12 per page, page 3 holds only the point at 24, shown with half a unit on either
    // side, 23.5 to 24.5.
    QTest::newRow("one point on the last page") << true << 12 << 25 << "last"
                                                << "Page 3 of 3" << 23.5 << 24.5;
    // With paging off the whole run is one page, spanning the first to the last x, 0 to 24.
    QTest::newRow("paging off shows everything") << false << 10 << 25 << "last"
                                                 << "Page 1 of 1" << 0.0 << 24.0;
    // An empty chart falls back to the range 0 to 1.
    QTest::newRow("empty chart") << true << 10 << 0 << "last"
                                 << "Page 1 of 1" << 0.0 << 1.0;
}

void ChartPageTest::paging()
{
    QFETCH(bool, pagingOn);
    QFETCH(int, perPage);
    QFETCH(int, sampleCount);
    QFETCH(QString, action);
    QFETCH(QString, indicator);
    QFETCH(double, xMin);
    QFETCH(double, xMax);

    Fixture f;
    // Page size and the paging switch are set before recording starts; SpeedButton15 is the R
    // button of the recording script.
    f.child<QSpinBox>("CSpinEdit1")->setValue(perPage);
    f.child<QCheckBox>("CheckBox17")->setChecked(pagingOn);
    f.page.SpeedButton15Click();
    f.samples(sampleCount);
    // Any action other than last or first clicks the arrow on the plot's page indicator.
    if (action == "last")
        f.child<QToolButton>("SpeedButton13")->click();
    else if (action == "first")
        f.child<QToolButton>("SpeedButton14")->click();
    else
        f.child<QToolButton>("ChartTool1Right")->click();

    // QTRY lets the indicator and the axis change only after queued events have run.
    QTRY_COMPARE(f.indicator(), indicator);
    QTRY_VERIFY2(rangeIs(f.xRange(), xMin, xMax),
                 qPrintable(QStringLiteral("%1..%2").arg(f.xRange().lower).arg(f.xRange().upper)));
    // The y axis does not depend on paging: in every row it starts at 0 and reaches past 360.
    QCOMPARE(f.plot()->yAxis->range().lower, 0.0);
    QVERIFY(f.plot()->yAxis->range().upper > 360.0);
}

void ChartPageTest::pagingOffReturnsToFirstPage()
{
    Fixture f;
    // Shown and exposed, so that the page paints as it would on screen.
    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    f.child<QCheckBox>("CheckBox17")->setChecked(true);
    f.page.SpeedButton15Click();
    f.samples(25);
    f.page.SpeedButton13Click();
    QTRY_COMPARE(f.indicator(), QStringLiteral("Page 3 of 3"));

    // Unchecking paging resets the page to 1 and the page size to 0; the indicator then reads Page
    // 1 of 1.
    f.child<QCheckBox>("CheckBox17")->setChecked(false);
    QCOMPARE(f.page.paging().page(), 1);
    QCOMPARE(f.page.paging().perPage(), 0);
    QTRY_COMPARE(f.indicator(), QStringLiteral("Page 1 of 1"));
    QTRY_VERIFY(rangeIs(f.xRange(), 0, 24));
    // With paging off, all 25 points of channel 0 are drawn.
    QCOMPARE(f.drawn(0).size(), std::size_t(25));
}

void ChartPageTest::perPageChangeWhileUncheckedSwitchesPagingOn()
{
    Fixture f;
    f.page.SpeedButton15Click();
    f.samples(25);
    QTRY_COMPARE(f.indicator(), QStringLiteral("Page 1 of 1"));

    // One step up from the spin box's 10 gives 11 per page. The change turns paging on without
    // checking the box, and 25 points at 11 per page make 3 pages, the first spanning 0 to 10.
    f.child<QSpinBox>("CSpinEdit1")->stepUp();
    QVERIFY(!f.child<QCheckBox>("CheckBox17")->isChecked());
    QCOMPARE(f.page.paging().perPage(), 11);
    QTRY_COMPARE(f.indicator(), QStringLiteral("Page 1 of 3"));
    QTRY_VERIFY(rangeIs(f.xRange(), 0, 10));
}

void ChartPageTest::hiddenSeriesNoLongerCounts()
{
    Fixture f;
    QVERIFY(f.shown());
    f.child<QCheckBox>("CheckBox17")->setChecked(true);
    f.page.SpeedButton15Click();
    f.samples(12);
    // Channel 0 takes only the first 12 samples, while the other series take all 25, so the page
    // count first follows their 25 points.
    f.active = {false, true, true};
    f.samples(13);
    QTRY_COMPARE(f.indicator(), QStringLiteral("Page 1 of 3"));

    // Hide every line but "Czujnik 0" (12 points) by a click on its legend check box.
    QCustomPlot *plot = f.plot();
    // A replot lays out the legend, so each item's rectangle is in place before it is clicked.
    plot->replot();
    for (int i = 1; i < ChartData::SeriesCount; ++i) {
        QCPAbstractLegendItem *item = plot->legend->itemWithPlottable(plot->graph(i));
        QTest::mouseClick(plot, Qt::LeftButton, {}, item->rect().center());
    }
    for (int i = 1; i < ChartData::SeriesCount; ++i)
        QVERIFY2(!plot->graph(i)->visible(), qPrintable(plot->graph(i)->name()));
    // With only the 12-point line visible, the count drops to 2 pages at 10 per page.
    QTRY_COMPARE(f.indicator(), QStringLiteral("Page 1 of 2"));
    QCOMPARE(f.session.chart().series(3).size(), std::size_t(25)); // its points stay

    // The last page is now page 2, not 3.
    f.page.SpeedButton13Click();
    QCOMPARE(f.page.paging().page(), 2);
}

// An exported picture is the chart on screen under a title line, its legend without the check
// boxes: it differs from the screen in the legend alone.
void ChartPageTest::pictureStandsAlone()
{
    Fixture f;
    QVERIFY(f.shown());
    f.page.SpeedButton15Click();
    f.samples(50);
    f.page.setInstrument("KX520S");
    QCustomPlot *plot = f.plot();
    QTRY_VERIFY(rangeIs(f.xRange(), 0, 49));
    const QImage screen = plot->toPixmap().toImage();
    const QImage picture = f.page.findChild<ChartExport *>()->picture().toImage();
    // The picture is taller than the screen grab by the title band alone, so the height difference
    // is where the plot begins inside the picture.
    const int title = picture.height() - screen.height();
    QVERIFY(title > 10);
    QCOMPARE(picture.width(), screen.width());
    bool titleWritten = false;
    // The title counts as written if any pixel in its band differs from the band's top-left pixel.
    for (int y = 0; y < title && !titleWritten; ++y)
        for (int x = 0; x < picture.width() && !titleWritten; ++x)
            titleWritten = picture.pixel(x, y) != picture.pixel(0, 0);
    QVERIFY(titleWritten);
    const QRect legend = plot->legend->outerRect();
    QRect differing;
    // Each differing pixel grows one bounding rectangle through QRect's union, so the result
    // covers every difference between screen and picture.
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) != picture.pixel(x, y + title))
                differing |= QRect(x, y, 1, 1);
    QVERIFY(!differing.isEmpty());
    // Every difference must fall inside the legend's outer rectangle.
    QVERIFY2(legend.contains(differing), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(differing.x()).arg(differing.y()).arg(differing.width()).arg(differing.height())));
}

void ChartPageTest::followLastPage_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("follow");
    QTest::addColumn<bool>("pagingOn");
    QTest::addColumn<int>("page");

    // Only when recording, following and paging all hold does followLastPage move the 25 samples
    // to page 3; each other row stays on page 1.
    QTest::newRow("recording and following") << true << true << true << 3;
    QTest::newRow("paused") << false << true << true << 1;
    QTest::newRow("not following") << true << false << true << 1;
    QTest::newRow("paging off") << true << true << false << 1;
}

void ChartPageTest::followLastPage()
{
    QFETCH(bool, recording);
    QFETCH(bool, follow);
    QFETCH(bool, pagingOn);
    QFETCH(int, page);

    Fixture f;
    f.child<QCheckBox>("CheckBox17")->setChecked(pagingOn);
    f.child<QCheckBox>("CheckBox19")->setChecked(follow);
    f.page.SpeedButton15Click();
    f.samples(25);
    // SpeedButton16 is the P button of the recording script.
    if (!recording)
        f.page.SpeedButton16Click();
    // Called directly, so the page can be read right after this one call.
    f.page.followLastPage();
    QCOMPARE(f.page.paging().page(), page);
}

void ChartPageTest::shownWindowStartsPagingAsStored()
{
    Fixture f;
    Settings settings;
    settings.paging.enabled = true;
    settings.paging.followLastPage = true;
    settings.paging.pointsPerPage = 20;
    // Applied paging takes effect only when the window is shown: after resetPaging the page size
    // stays 0 until FormShow reads the checked box and the stored 20 per page.
    f.page.applySettings(settings);
    f.page.resetPaging();
    QCOMPARE(f.page.paging().perPage(), 0);

    f.child<QCheckBox>("CheckBox17")->setChecked(true);
    f.page.FormShow();
    QCOMPARE(f.page.paging().perPage(), 20);

    Settings stored;
    // Storing again must give back exactly the paging settings that were applied.
    f.page.storeSettings(stored);
    QCOMPARE(stored.paging, settings.paging);
}

void ChartPageTest::longRecordingDrawsFewPoints()
{
    Fixture f;
    QVERIFY(f.shown());
    f.page.SpeedButton15Click();
    // 200000 samples at 10 ms steps reach x = 1999.99. The values wrap within 0 to 359, and the PK
    // lines switch every 50 and every 70 samples.
    for (int i = 0; i < 200000; ++i) {
        Sample s;
        s.time = i * 0.01;
        s.value = {float(i % 360), float((i * 7) % 360), float((i / 3) % 360)};
        s.pk1 = (i / 50) % 2;
        s.pk2 = (i / 70) % 2;
        f.session.takeSample(s);
    }
    // The clock covers the button click and one full replot, which together must finish within a
    // second.
    QElapsedTimer clock;
    clock.start();
    f.page.SpeedButton20Click();
    f.plot()->replot();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Each series draws at most 8000 points, yet keeps its first and last x, so the whole run
    // stays on screen.
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const std::size_t drawn = f.drawn(i).size();
        QVERIFY2(drawn > 0 && drawn <= 8000, qPrintable(QString::number(drawn)));
    }
    QCOMPARE(f.drawn(0).front().x, 0.0);
    QCOMPARE(f.drawn(0).back().x, 199999 * 0.01);
}

// A chart nobody sees is not painted while it records; shown, it is painted with every point
// taken meanwhile.
void ChartPageTest::hiddenChartPaintedWhenShown()
{
    Fixture f;
    f.page.SpeedButton15Click();
    QTest::qWait(100); // what the page's construction queued
    // Counting starts only after the wait, so replots queued by construction are not counted.
    int replots = 0;
    connect(f.plot(), &QCustomPlot::afterReplot, this, [&] { ++replots; });
    f.samples(30);
    QTest::qWait(150);
    // Thirty samples on a hidden page cause no replot at all.
    QCOMPARE(replots, 0);

    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    // Showing the page brings the deferred replot, which then holds all 30 points and spans 0 to
    // 29.
    QTRY_VERIFY(replots > 0);
    QCOMPARE(f.drawn(0).size(), std::size_t(30));
    QTRY_VERIFY(rangeIs(f.xRange(), 0, 29));
}

namespace {
/// A noisy sample at x = i · 0.01 s, its output lines switching now and then.
Sample noisySample(int i)
{
    Sample s;
    s.time = i * 0.01;
    // Channel 0 swings slowly around 180 by up to 170, plus a remainder by 101 scaled to 0 to 30
    // that jumps from sample to sample. Channel 1 is a sawtooth modulo 360, and channel 2 drifts
    // around 200 by up to 100.
    s.value = {float(180 + 170 * std::sin(i * 0.001) + (i * 7919 % 101) * 0.3), float((i * 7) % 360),
               float(200 + 100 * std::cos(i * 0.0003))};
    s.present = {true, true, true};
    // PK1 flips every 700 samples and PK2 every 1100.
    s.pk1 = (i / 700) % 2;
    s.pk2 = (i / 1100) % 2;
    return s;
}

/// Clicks the legend's check box of a line.
void toggle(QCustomPlot *plot, int series)
{
    // Clicks the centre of the line's legend item; each click flips the line's visibility, as the
    // hidden-series case checks.
    const QCPAbstractLegendItem *item = plot->legend->itemWithPlottable(plot->graph(series));
    QTest::mouseClick(plot, Qt::LeftButton, {}, item->rect().center());
}
} // namespace

void ChartPageTest::framesDrawOnlyWhatArrived_data()
{
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<bool>("sensorInactive"); // its line shown in the legend, without points
    QTest::newRow("full view") << false << false;
    QTest::newRow("zoomed, new points beyond the view") << true << false;
    QTest::newRow("full view, a sensor inactive") << false << true;
}

// Frames that only add points draw only their columns onto the kept picture, and that
// picture is the one drawn whole from the same points.
void ChartPageTest::framesDrawOnlyWhatArrived()
{
    QFETCH(bool, zoomed);
    QFETCH(bool, sensorInactive);
    Fixture f;
    // Channel 1 is inactive from the start in the third row only.
    f.session.setActiveChannels({true, !sensorInactive, true});
    QVERIFY(f.shown());
    f.page.SpeedButton15Click();
    // Up to x = 998.01 s: the full view's axis runs to 1000 s and has room for what follows.
    int i = 0;
    for (; i <= 99801; ++i)
        f.session.takeSample(noisySample(i));
    QCustomPlot *plot = f.plot();
    QTRY_VERIFY(rangeIs(f.xRange(), 0, 1000));
    if (zoomed) {
        const QRect area = plot->axisRect()->rect();
        // The drag starts an eighth of the width right of centre and 100 px up, then runs 100 px
        // right and 200 px down. The resulting rubber band narrows the x range below 500 s.
        const QPoint from = area.center() + QPoint(area.width() / 8, -100);
        QTest::mousePress(plot, Qt::LeftButton, {}, from);
        QTest::mouseMove(plot, from + QPoint(100, 200));
        QTest::mouseRelease(plot, Qt::LeftButton, {}, from + QPoint(100, 200));
        QTRY_VERIFY(f.xRange().size() < 500);
        QTest::qWait(600); // the zoom's animation ends
    }
    // Lets any replot queued earlier pass before the counting starts.
    QTest::qWait(100);
    const QCPRange axis = f.xRange();
    int wholeReplots = 0;
    connect(plot, &QCustomPlot::afterReplot, this, [&] { ++wholeReplots; });
    // Five frames of 30 samples each. Starting from i = 99802, the last sample lands at x =
    // 999.51, still inside the 1000 s axis.
    for (int frame = 0; frame < 5; ++frame) {
        const std::size_t before = f.drawn(0).size();
        for (int k = 0; k < 30; ++k, ++i)
            f.session.takeSample(noisySample(i));
        // A frame counts as handled once the drawn set has grown or its last x has reached the
        // newest sample, (i - 1) · 0.01, since i already points past it.
        QTRY_VERIFY(f.drawn(0).size() != before || f.drawn(0).back().x >= (i - 1) * 0.01);
        QTest::qWait(60);
    }
    QCOMPARE(wholeReplots, 0); // the axes stayed and only the new columns were drawn
    QCOMPARE(f.xRange(), axis);
    // The picture as built up frame by frame from the new columns only.
    const QImage kept = plot->toPixmap().toImage();

    // A line hidden and shown again draws the picture whole.
    toggle(plot, 4);
    // Hiding series 4 must cause exactly one whole replot, and showing it again a second.
    QTRY_COMPARE(wholeReplots, 1);
    toggle(plot, 4);
    QTRY_COMPARE(wholeReplots, 2);
    QTest::qWait(100);
    const QImage whole = plot->toPixmap().toImage();
    // Not one pixel may differ between the incrementally built picture and the whole redraw.
    QCOMPARE(kept.size(), whole.size());
    int differing = 0;
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x)
            differing += kept.pixel(x, y) != whole.pixel(x, y);
    QCOMPARE(differing, 0);
}

void ChartPageTest::noLineAcrossAGap_data()
{
    QTest::addColumn<bool>("gap");
    QTest::addColumn<bool>("paused"); // when the line was lost, the recording going on after it
    QTest::newRow("line lost for 10 s") << true << false;
    QTest::newRow("line lost while the recording was paused") << true << true;
    QTest::newRow("no loss") << false << false;
}

// While the line to the instrument was gone, no line of any series (the output lines' steps
// included) is drawn across the time it was gone; the points either side still are.
void ChartPageTest::noLineAcrossAGap()
{
    QFETCH(bool, gap);
    QFETCH(bool, paused);
    Fixture f;
    QVERIFY(f.shown());
    f.page.SpeedButton15Click();
    for (int i = 0; i < 10; ++i)
        f.sample(i % 2, i % 3 == 0);
    // pauseRecording is called twice around the mark, so the first call pauses and the second
    // resumes, with the gap marked while paused.
    if (paused)
        f.session.pauseRecording();
    // The gap is marked at 9.5, between the last point before it at 9 and the first after it at
    // 20.
    if (gap)
        f.session.markGap(9.5);
    if (paused)
        f.session.pauseRecording();
    // Moves the fixture's clock, so the next ten samples sit at 20 to 29.
    f.measTime = 20;
    for (int i = 0; i < 10; ++i)
        f.sample(i % 2 == 0, i % 3 != 0);
    QTRY_VERIFY(rangeIs(f.xRange(), 0, 29));
    QTest::qWait(100);
    QCustomPlot *plot = f.plot();
    const QImage picture = plot->toPixmap().toImage();
    // Below the legend; PK1's white is left out, as the grid is white too: PK2 has steps as well.
    const int top = int(plot->yAxis->coordToPixel(200)), bottom = plot->axisRect()->rect().bottom();
    // Counts the pixels in the given columns that match the line colour of series 0, 1, 2 or 4.
    const auto lineColoured = [&](int fromX, int toX) {
        int count = 0;
        for (int x = fromX; x <= toX; ++x)
            for (int y = top; y <= bottom; ++y)
                for (int s : {0, 1, 2, 4})
                    count += picture.pixel(x, y) == f.session.chart().style(s).lineColour;
        return count;
    };
    // The columns for 10.5 to 18.5 lie between the points at 9 and 20, so any line colour there
    // can only come from a segment crossing the gap.
    const int gapFrom = int(plot->xAxis->coordToPixel(10.5)), gapTo = int(plot->xAxis->coordToPixel(18.5));
    // The stretch has no coloured pixel exactly when a gap was marked; without a gap, the lines
    // from 9 to 20 cross it.
    QCOMPARE(lineColoured(gapFrom, gapTo) == 0, gap);
    // The points on either side of the gap still draw their lines.
    QVERIFY(lineColoured(int(plot->xAxis->coordToPixel(2)), int(plot->xAxis->coordToPixel(7))) > 0);
    QVERIFY(lineColoured(int(plot->xAxis->coordToPixel(22)), int(plot->xAxis->coordToPixel(27))) > 0);
}

QTEST_MAIN(ChartPageTest)
#include "tst_chartpage.moc"
