// The connection's phases: every phase against every event.
#include "ConnectionState.h"

#include <QtTest>

#include <functional>

namespace {

constexpr int kPhases = 9;
constexpr int kEvents = 14;

ConnectionPhase phaseOf(char letter)
{
    const QByteArray letters = "CGOIRKLWS";
    return ConnectionPhase(letters.indexOf(letter));
}

// Each cell of a grid of phases (rows) by events (columns) against `check`, which says what is
// wrong with it, or nothing.
void checkEveryCell(const char *const (&grid)[kPhases],
                    const std::function<QString(ConnectionPhase, ConnectionEvent, char)> &check)
{
    for (int p = 0; p < kPhases; ++p) {
        for (int e = 0; e < kEvents; ++e) {
            const auto phase = ConnectionPhase(p);
            const auto event = ConnectionEvent(e);
            const QString wrong = check(phase, event, grid[p][e]);
            QVERIFY2(wrong.isEmpty(),
                     qPrintable(QStringLiteral("%1 + %2: %3").arg(phaseName(phase), eventName(event), wrong)));
        }
    }
}

} // namespace

class ConnectionPhaseTest : public QObject {
    Q_OBJECT

private slots:
    void everyPhaseAgainstEveryEvent()
    {
        // C Closed, G Opening, O Open, I Identifying, R ReadingParameters, K Connected, L Lost,
        // W WaitingForReturn, S Resuming; "." leaves the phase as it is. Columns are the events:
        //   OpenStarted PortOpened IdentifyAsked TypeKnown ParametersRead SequenceAborted
        //   InstrumentForgotten PortClosed LineLost WaitAsked LossTold ReturnTried WaitingEnded
        //   Disconnected
        const char *const grid[kPhases] = {
            "GO............", // Closed
            "GOI....CC....C", // Opening
            "G.I....CC....C", // Open
            "G..R.OOCC....C", // Identifying
            "G...KOOCC....C", // ReadingParameters
            "G.....OCL....C", // Connected
            "G........WC..C", // Lost
            "G..........SCC", // WaitingForReturn
            "G...K..WW....W", // Resuming
        };
        checkEveryCell(grid, [](ConnectionPhase phase, ConnectionEvent event, char expected) {
            const std::optional<ConnectionPhase> next = nextPhase(phase, event);
            const QString got = next ? phaseName(*next) : QStringLiteral("unchanged");
            const QString wanted = expected == '.' ? QStringLiteral("unchanged") : phaseName(phaseOf(expected));
            return got == wanted ? QString() : QStringLiteral("%1, not %2").arg(got, wanted);
        });
    }

    // What observers are told, besides the phase: o opened, c closed, l instrumentLost then
    // closed, "." nothing. Columns as above.
    void whatEachEventTells()
    {
        const char *const grid[kPhases] = {
            ".o.....cc.....", // Closed
            ".o.....cc.....", // Opening
            ".o.....cc.....", // Open
            ".o.....cc.....", // Identifying
            ".o.....cc.....", // ReadingParameters
            ".o.....cl.....", // Connected
            ".o.....cc.....", // Lost
            ".o.....cc.....", // WaitingForReturn
            ".o.....cc.....", // Resuming
        };
        checkEveryCell(grid, [](ConnectionPhase phase, ConnectionEvent event, char letter) {
            const Announcement wanted{
                .opened = letter == 'o', .instrumentLost = letter == 'l', .closed = letter == 'c' || letter == 'l'};
            return announcement(phase, event) == wanted ? QString()
                                                        : QStringLiteral("not %1").arg(QChar::fromLatin1(letter));
        });
    }

    // What the rest of the program reads of each phase.
    void whatEachPhaseMeans()
    {
        //                        port open, instrument found, lost one awaited
        const bool facts[kPhases][3] = {
            {false, false, false}, // Closed
            {true, false, false},  // Opening
            {true, false, false},  // Open
            {true, false, false},  // Identifying
            {true, false, false},  // ReadingParameters
            {true, true, false},   // Connected
            {false, false, false}, // Lost
            {false, false, true},  // WaitingForReturn
            {true, false, true},   // Resuming
        };
        for (int p = 0; p < kPhases; ++p) {
            ConnectionState state;
            state.phase = ConnectionPhase(p);
            QVERIFY2(state.portOpen() == facts[p][0], qPrintable(phaseName(state.phase)));
            QVERIFY2(state.deviceFound() == facts[p][1], qPrintable(phaseName(state.phase)));
            QVERIFY2(state.awaitingReturn() == facts[p][2], qPrintable(phaseName(state.phase)));
        }
    }
};

QTEST_GUILESS_MAIN(ConnectionPhaseTest)
#include "tst_connectionphase.moc"
