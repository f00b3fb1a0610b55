// The main window's status line: what it says of each state, and what it keeps in red.
#include "HeldStartUp.h"
#include "Main.h"
#include "Program.h"
#include "RecordingDialogs.h"
#include "ScopedWorkDir.h"
#include "StatusFacts.h"
#include "StatusLine.h"

#include <QLabel>
#include <QtTest>

// Lets StatusFacts be stored in a test data column and read back with QFETCH.
Q_DECLARE_METATYPE(StatusFacts)

namespace {

// The facts are connected, sampling continuously and recording, with unsaved chart points and
// plenty of disk room. Rows start from these and change single fields.
StatusFacts connectedAndSampling()
{
    StatusFacts facts;
    facts.port = "ttyUSB0";
    facts.instrument = "KX520S";
    facts.connection = StatusFacts::Connection::Connected;
    facts.sampling = true;
    facts.continuous = true;
    facts.samplesPerSecond = 238.4;
    facts.recording = true;
    facts.chartPoints = 123456;
    facts.chartUnsaved = true;
    facts.registerRows = 1000;
    facts.freeDiskBytes = 500'000'000'000;
    return facts;
}

} // namespace

class StatusLineTest : public QObject {
    Q_OBJECT

private slots:
    // The Polish locale groups 123456 as "123 456" with a no-break space and writes 0,3 GB with a
    // comma.
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    // Restores the C locale after each test function.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Each row pairs facts with the parts expected in order, where true marks a part kept in red.
    // Traced: 238.4 samples/s shows as 238, and an unsaved chart or table adds '*'. 300'000'000
    // free bytes shows as 0,3 GB and 1'500'000'000 as 1,5 GB, both warned of, while
    // 500'000'000'000 gives no warning part.
    void parts_data()
    {
        QTest::addColumn<StatusFacts>("facts");
        QTest::addColumn<QList<StatusPart>>("expected");
        const StatusFacts running = connectedAndSampling();
        QTest::newRow("connected, sampling, recording")
            << running
            << QList<StatusPart>{{"ttyUSB0 KX520S: połączono"},
                                 {"ciągłe, 238 próbek/s"},
                                 {"wykres (nagrywa): 123\u00A0456 pkt*"},
                                 {"tabela: 1000 wierszy"},
                                 {"zabezpieczanie: tak"}};

        // An awaited device is shown in red, and a timed period reads "co 100 ms". Saved and live
        // files are named by file name alone.
        StatusFacts away = running;
        away.connection = StatusFacts::Connection::Awaited;
        away.continuous = false;
        away.periodMs = 100;
        away.samplesPerSecond = 0;
        away.recording = false;
        away.chartUnsaved = false;
        away.registerUnsaved = true;
        away.lastSaved = "/home/op/pomiary/dzien1.txt";
        away.liveFile = "/home/op/pomiary/na-biezaco.csv";
        QTest::newRow("awaited, timed, saved a file")
            << away
            << QList<StatusPart>{{"ttyUSB0 KX520S: czekam na urządzenie", true},
                                 {"co 100 ms, 0 próbek/s"},
                                 {"wykres: 123\u00A0456 pkt"},
                                 {"tabela: 1000 wierszy*"},
                                 {"zabezpieczanie: tak"},
                                 {"na bieżąco do: na-biezaco.csv"},
                                 {"zapisano: dzien1.txt"}};

        // The connection is left at its default, which this row expects to read as not connected.
        // A journal that is off, a refusing broker and a failing live file each add a red part.
        StatusFacts trouble;
        trouble.port = "COM1";
        trouble.instrument = "KX520S"; // known from before: not said while nothing is connected
        trouble.journalOn = false;
        trouble.journalProblem = "brak miejsca na dysku";
        trouble.publishing = true;
        trouble.brokerProblem = "błąd: broker odmówił połączenia";
        trouble.brokerWaiting = 44;
        trouble.freeDiskBytes = 300'000'000;
        trouble.liveFile = "/media/usb/na-biezaco.csv";
        trouble.liveFileProblem = "nie można otworzyć pliku „/media/usb/na-biezaco.csv”: brak pliku";
        QTest::newRow("stopped, journal off, broker refusing, disk nearly full")
            << trouble
            << QList<StatusPart>{{"COM1: nie połączono"},
                                 {"próbkowanie zatrzymane"},
                                 {"wykres: 0 pkt"},
                                 {"tabela: 0 wierszy"},
                                 {"zabezpieczanie wyłączone: brak miejsca na dysku", true},
                                 {"MQTT: błąd: broker odmówił połączenia, czeka 44", true},
                                 {"zapis na bieżąco: nie można otworzyć pliku „/media/usb/na-biezaco.csv”: brak "
                                  "pliku",
                                  true},
                                 {"mało miejsca na dysku: wolne 0,3 GB", true}};

        // The disk warning depends on the pace as well as the free bytes. At 1500 samples/s, 1.5
        // GB is less than a day, so it is warned of.
        StatusFacts dayLeft = running;
        dayLeft.samplesPerSecond = 1500;
        dayLeft.freeDiskBytes = 1'500'000'000; // a day at 1500/s takes 1.56 GB
        dayLeft.publishing = true;
        dayLeft.brokerConnected = true;
        QTest::newRow("less room than a day at this pace")
            << dayLeft
            << QList<StatusPart>{{"ttyUSB0 KX520S: połączono"},
                                 {"ciągłe, 1500 próbek/s"},
                                 {"wykres (nagrywa): 123\u00A0456 pkt*"},
                                 {"tabela: 1000 wierszy"},
                                 {"zabezpieczanie: tak"},
                                 {"MQTT: połączono, czeka 0"},
                                 {"mało miejsca na dysku: wolne 1,5 GB", true}};
    }
    // Sizes are compared first so the loop stays within both lists. Each field is compared on its
    // own so a failure names the differing text or flag.
    void parts()
    {
        QFETCH(StatusFacts, facts);
        QFETCH(QList<StatusPart>, expected);
        const QList<StatusPart> got = statusParts(facts);
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].text, expected[i].text);
            QCOMPARE(got[i].alert, expected[i].alert);
        }
    }

    // Below the tabs, which keep their size, and telling the program's own state.
    void shownBelowTheTabs()
    {
        // A full program is built in a scoped working folder. The central widget must keep 947 by
        // 638 and the status line must lie below it.
        ScopedWorkDir dir;
        RecordingDialogs dialogs;
        Program program(dialogs);
        holdStartUpConnection(program.main());
        QCOMPARE(program.main().centralWidget()->size(), QSize(947, 638));
        auto *line = program.main().findChild<StatusLine *>("statusLine");
        QVERIFY(line);
        QVERIFY(line->geometry().top() >= program.main().centralWidget()->geometry().bottom());
        line->fileSaved(dir.path() + "/tabela.txt");
        QStringList shown;
        // Only labels that are not hidden count as shown parts.
        for (QLabel *part : line->findChildren<QLabel *>())
            if (!part->isHidden())
                shown << part->text();
        // With no device connected, the line names the port as not connected. After fileSaved it
        // names the saved file by file name alone.
        QVERIFY2(shown.contains("COM1: nie połączono"), qPrintable(shown.join(" | ")));
        QVERIFY2(shown.contains("zapisano: tabela.txt"), qPrintable(shown.join(" | ")));
    }
};

QTEST_MAIN(StatusLineTest)
#include "tst_statusline.moc"
