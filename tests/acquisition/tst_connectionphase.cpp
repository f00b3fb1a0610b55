// The connection's phases: every phase against every event.
#include "ConnectionState.h"

#include <QtTest>

namespace {

constexpr int kPhases = 9;
constexpr int kEvents = 14;

ConnectionPhase phaseOf(char letter)
{
    const QByteArray letters = "CGOIRKLWS";
    return ConnectionPhase(letters.indexOf(letter));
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
        for (int p = 0; p < kPhases; ++p) {
            for (int e = 0; e < kEvents; ++e) {
                const auto phase = ConnectionPhase(p);
                const auto event = ConnectionEvent(e);
                const char expected = grid[p][e];
                const std::optional<ConnectionPhase> next = nextPhase(phase, event);
                const QString got = next ? phaseName(*next) : QStringLiteral("unchanged");
                const QString wanted = expected == '.' ? QStringLiteral("unchanged") : phaseName(phaseOf(expected));
                QVERIFY2(
                    got == wanted,
                    qPrintable(
                        QStringLiteral("%1 + %2: %3, not %4").arg(phaseName(phase), eventName(event), got, wanted)));
            }
        }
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
        for (int p = 0; p < kPhases; ++p) {
            for (int e = 0; e < kEvents; ++e) {
                const auto phase = ConnectionPhase(p);
                const auto event = ConnectionEvent(e);
                const char letter = grid[p][e];
                const Announcement wanted{
                    .opened = letter == 'o', .instrumentLost = letter == 'l', .closed = letter == 'c' || letter == 'l'};
                QVERIFY2(announcement(phase, event) == wanted,
                         qPrintable(QStringLiteral("%1 + %2: not %3")
                                        .arg(phaseName(phase), eventName(event), QChar::fromLatin1(letter))));
            }
        }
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
