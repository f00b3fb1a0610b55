#include "PictureTitle.h"

#include <QDateTime>
#include <QTest>

class TestPictureTitle : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The instrument, the first run's start in local time when the points are dated, the span
    // in view, the run's details; what is unknown is left out.
    void saysWhatThePictureShows()
    {
        ChartData chart;
        QCOMPARE(pictureTitle({}, chart, 0, 10), QStringLiteral("czas 0–10 s"));
        chart.addPoint(1, 2, 5.0, 10);
        chart.addPoint(1, 2, 6.0, 11);
        QCOMPARE(pictureTitle("KX520S", chart, 0, 99.5), QStringLiteral("KX520S — czas 0–99,5 s"));
        const QDateTime start(QDate(2026, 12, 13), QTime(8, 0), Qt::LocalTime);
        chart.anchorClock({2, 0.0, start.toMSecsSinceEpoch()});
        QCOMPARE(pictureTitle("KX520S", chart, 2.5, 7),
                 QStringLiteral("KX520S — przebieg od 13.12.2026 08:00:05 — czas 2,5–7 s"));
        chart.setDetails({QStringLiteral("Jan Nowak"), QStringLiteral("filar 3"), {}});
        QCOMPARE(pictureTitle("KX520S", chart, 2.5, 7),
                 QStringLiteral("KX520S — przebieg od 13.12.2026 08:00:05 — czas 2,5–7 s — operator: Jan Nowak — "
                                "obiekt: filar 3"));
    }
};

QTEST_GUILESS_MAIN(TestPictureTitle)
#include "tst_picturetitle.moc"
