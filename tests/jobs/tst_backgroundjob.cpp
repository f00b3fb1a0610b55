#include "BackgroundJob.h"

#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace {

int threadNice()
{
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

} // namespace

class TestBackgroundJob : public QObject {
    Q_OBJECT

private slots:
    // A save, an export or a rebuild runs for minutes while sampling goes on: each job's thread
    // gives way to the thread that started it, which keeps its own weight.
    void eachJobGivesWay()
    {
        BackgroundJob job;
        QSignalSpy finished(&job, &BackgroundJob::finished);
        const int starter = threadNice();
        if (starter >= 19)
            QSKIP("the tests run at the lowest weight already");
        for (int run = 0; run < 2; ++run) {
            int worker = -100;
            QVERIFY(job.start([&worker](const Progress &) {
                worker = threadNice();
                return Outcome::done();
            }));
            QVERIFY(finished.wait());
            QCOMPARE(worker, std::min(19, starter + 10));
        }
        QCOMPARE(threadNice(), starter);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundJob)
#include "tst_backgroundjob.moc"
