// Who hears of a port's closing, and what they make of it, does not depend on the order in
// which they were connected to the device service.
#include "LinkStates.h"
#include "Reconnection.h"
#include "RecordingDialogs.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

/// The device service with its resumption and an observer that stands for the program's
/// windows: it says what a window would show on each change, in the order things happen. The
/// observer is connected before or after the resumption, as the story asks.
struct ObservedLink {
    QTemporaryDir links;
    const std::string linkPath = links.filePath("kxlink").toStdString();
    PtyInstrument instrument{linkPath}; ///< behind a link that stays while it is unplugged
    DeviceLink link;
    RecordingDialogs dialogs;
    std::optional<Reconnection> reconnection;
    QStringList heard;
    QStringList told; ///< by the resumption
    bool listening = false;

    explicit ObservedLink(bool observerFirst)
    {
        link.setDevicePaths([this](const char *) { return linkPath; });
        if (observerFirst)
            observe();
        reconnection.emplace(link, dialogs, [] { return QList<PresentPort>{}; });
        if (!observerFirst)
            observe();
        QObject::connect(&*reconnection, &Reconnection::lost, &link, [this] { told << "lost"; });
        QObject::connect(&*reconnection, &Reconnection::resumed, &link, [this] { told << "resumed"; });
        QObject::connect(&*reconnection, &Reconnection::ended, &link, [this] { told << "ended"; });
        if (!connectInFull(link, "kxlink", false))
            qFatal("the simulated instrument was not connected");
        listening = true;
    }

    void observe()
    {
        QObject::connect(&link, &DeviceLink::connectionChanged, &link,
                         [this](const ConnectionState &now) { hear(phaseName(now.phase)); });
        QObject::connect(&link, &DeviceLink::closed, &link, [this](bool lost) {
            // As the main window does: a box unless the loss is waited out.
            hear(QString("closed%1: %2")
                     .arg(lost ? " (lost)" : "", link.connection().awaitingReturn() ? "waited out" : "Zamknieto port"));
        });
    }

    void hear(const QString &what)
    {
        if (listening)
            heard << what;
    }
};

} // namespace

class ObserverOrderTest : public QObject {
    Q_OBJECT

private slots:
    // Whoever hears of the closing of a port opened to resume, in whatever order, hears it while
    // the waiting still stands; the waiting is over once all have.
    void waitingEndsAfterItsPortsClosingIsReported()
    {
        PtyInstrument returned;
        const auto resumed = [&](DeviceLink &link) {
            return link.resumeOn(QString::fromStdString(returned.portName()), link.device().Set) &&
                   runUntil([&] { return link.port().running(); }, 1000);
        };
        {
            WaitingLink waiting;
            DeviceLink &link = waiting.link;
            QVERIFY(resumed(link));
            QList<bool> waitingWhenTold;
            const auto tell = [&] { waitingWhenTold << link.connection().awaitingReturn(); };
            connect(&link, &DeviceLink::closed, this, tell);
            link.endAwaitingReturn();
            QVERIFY(link.connection().awaitingReturn());
            connect(&link, &DeviceLink::closed, this, tell);
            QVERIFY(runUntil([&] { return !waitingWhenTold.isEmpty(); }, 3000));
            QCOMPARE(waitingWhenTold, (QList<bool>{true, true}));
            QCOMPARE(link.connection().phase, ConnectionPhase::Closed);
        }
        {
            // Ended by an observer of a closing (the user closed the port meanwhile): those told
            // after it are still told while the waiting stands.
            WaitingLink waiting;
            DeviceLink &link = waiting.link;
            QVERIFY(resumed(link));
            QList<bool> waitingWhenTold;
            connect(&link, &DeviceLink::closed, this, [&] { link.endAwaitingReturn(); });
            connect(&link, &DeviceLink::closed, this, [&] { waitingWhenTold << link.connection().awaitingReturn(); });
            link.close();
            QVERIFY(runUntil([&] { return !waitingWhenTold.isEmpty(); }, 3000));
            QCOMPARE(waitingWhenTold, QList<bool>{true});
            QCOMPARE(link.connection().phase, ConnectionPhase::Closed);
        }
        {
            // Without a port of its own, the waiting ends at once and nothing closes.
            WaitingLink waiting;
            DeviceLink &link = waiting.link;
            QSignalSpy closed(&link, &DeviceLink::closed);
            link.endAwaitingReturn();
            QCOMPARE(link.connection().phase, ConnectionPhase::Closed);
            runFor(100);
            QCOMPARE(closed.size(), 0);
        }
        {
            // Ended while the port opened to resume it is closing, to be tried again later:
            // the waiting ends with that closing.
            WaitingLink waiting;
            DeviceLink &link = waiting.link;
            QVERIFY(resumed(link));
            QList<bool> waitingWhenTold;
            connect(&link, &DeviceLink::closed, this, [&] { waitingWhenTold << link.connection().awaitingReturn(); });
            link.close();
            link.endAwaitingReturn();
            QVERIFY(runUntil([&] { return !waitingWhenTold.isEmpty(); }, 3000));
            QCOMPARE(waitingWhenTold, QList<bool>{true});
            QCOMPARE(link.connection().phase, ConnectionPhase::Closed);
        }
    }

    void observersHearTheSameInEitherOrder_data()
    {
        QTest::addColumn<QString>("story");
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("lost and back") << "back"
                                       << QStringList{"Lost", "WaitingForReturn", "closed (lost): waited out",
                                                      "Resuming", "Connected"}
                                       << QStringList{"lost", "resumed"};
        QTest::newRow("lost, not waited for")
            << "not waited for" << QStringList{"Lost", "closed (lost): Zamknieto port", "Closed"} << QStringList{};
        QTest::newRow("closed by hand while resuming")
            << "closed while resuming" << QStringList{"Lost",     "WaitingForReturn", "closed (lost): waited out",
                                                      "Resuming", "WaitingForReturn", "closed: waited out",
                                                      "Closed"}
            << QStringList{"lost", "ended"};
    }
    // What the windows show follows from what happened, not from which of them was connected
    // first: the resumption and a window hear the same, before or after each other.
    void observersHearTheSameInEitherOrder()
    {
        QFETCH(QString, story);
        QFETCH(QStringList, heard);
        QFETCH(QStringList, told);
        for (const bool observerFirst : {true, false}) {
            ObservedLink observed(observerFirst);
            DeviceLink &link = observed.link;
            observed.reconnection->setEnabled(story != "not waited for");
            if (story == "closed while resuming")
                observed.instrument.setFaults({.silent = true});
            observed.instrument.disconnect();
            QVERIFY(runUntil([&] { return !link.connection().portOpen(); }, 3000));
            if (story != "not waited for") {
                QVERIFY(observed.instrument.reconnect());
                QVERIFY(runUntil([&] { return link.connection().phase == ConnectionPhase::Resuming; }, 3000));
            }
            if (story == "back")
                QVERIFY(runUntil([&] { return observed.told.endsWith("resumed"); }, 8000));
            if (story == "closed while resuming") {
                QVERIFY(runUntil([&] { return link.port().running(); }, 1000));
                link.close();
                QVERIFY(runUntil([&] { return link.connection().phase == ConnectionPhase::Closed; }, 3000));
            }
            runFor(100); // nothing more is heard
            QCOMPARE(observed.heard, heard);
            QCOMPARE(observed.told, told);
            QVERIFY(observed.dialogs.shown.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(ObserverOrderTest)
#include "tst_observerorder.moc"
