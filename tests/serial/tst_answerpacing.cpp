// The order and timing rules of the blocks for a line that answers each one, apart from any port.
#include "AnswerPacing.h"

#include <QtTest>

using namespace std::chrono_literals;
using Clock = AnswerPacing::Clock;

class AnswerPacingTest : public QObject {
    Q_OBJECT

private slots:
    // Only the offer that finds the line idle wakes the worker; the rest wait in their order,
    // and a line found empty is idle again for the next offer.
    void blocksLeaveInTheirOrderAndOnlyAnIdleLineIsWoken()
    {
        AnswerPacing pacing;
        QCOMPARE(pacing.offer("a"), AnswerPacing::Offer::LineIdle);
        QCOMPARE(pacing.offer("b"), AnswerPacing::Offer::Queued);
        QCOMPARE(pacing.take(), std::optional<std::string>("a"));
        QCOMPARE(pacing.offer("c"), AnswerPacing::Offer::Queued); // "a" is still on the line
        QCOMPARE(pacing.take(), std::optional<std::string>("b"));
        QCOMPARE(pacing.take(), std::optional<std::string>("c"));
        QCOMPARE(pacing.take(), std::nullopt);
        QCOMPARE(pacing.offer("d"), AnswerPacing::Offer::LineIdle);
    }

    void aFullQueueDropsWhatComesMore()
    {
        AnswerPacing pacing;
        for (int i = 0; i < AnswerPacing::kMaxBlocks; ++i)
            QVERIFY(pacing.offer(std::to_string(i)) != AnswerPacing::Offer::Dropped);
        QCOMPARE(pacing.offer("one too many"), AnswerPacing::Offer::Dropped);
        QCOMPARE(pacing.take(), std::optional<std::string>("0"));
        QCOMPARE(pacing.offer("room again"), AnswerPacing::Offer::Queued);
    }

    // What lets the next block go after one has left: at once without an answer wait; with
    // one, the first of its answer and its deadline, once.
    void theNextBlockWaitsForTheAnswerOrItsTime_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("nextGoes");
        QTest::newRow("no answer wait") << 0 << "nothing" << true;
        QTest::newRow("answer comes") << 25 << "answer" << true;
        QTest::newRow("deadline not yet") << 25 << "24 ms" << false;
        QTest::newRow("deadline reached") << 25 << "25 ms" << true;
    }
    void theNextBlockWaitsForTheAnswerOrItsTime()
    {
        QFETCH(int, waitMs);
        QFETCH(QString, then);
        QFETCH(bool, nextGoes);
        AnswerPacing pacing;
        const Clock::time_point t0{};
        bool goes = pacing.left(t0, std::chrono::milliseconds(waitMs));
        QCOMPARE(pacing.deadline().has_value(), waitMs > 0);
        if (then == "answer")
            goes = pacing.answered();
        else if (then.endsWith(" ms"))
            goes = pacing.expired(t0 + std::chrono::milliseconds(then.section(' ', 0, 0).toInt()));
        QCOMPARE(goes, nextGoes);
        QCOMPARE(pacing.deadline().has_value(), !nextGoes);
        if (nextGoes) { // what settled the wait settles nothing more: no second block goes
            QVERIFY(!pacing.answered());
            QVERIFY(!pacing.expired(t0 + 1h));
        }
    }

    // Data that no block asked for starts nothing.
    void dataWithoutAWaitIsNoAnswer()
    {
        AnswerPacing pacing;
        QVERIFY(!pacing.answered());
        QVERIFY(!pacing.expired(Clock::now()));
        QCOMPARE(pacing.deadline(), std::nullopt);
    }
};

QTEST_MAIN(AnswerPacingTest)
#include "tst_answerpacing.moc"
