#include "PointSeries.h"
#include "RegisterSave.h"
#include "RegisterStore.h"
#include "SpillFile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <bit>
#include <csignal>
#include <future>

namespace {

// Rows of any bits: NaN payloads, negative zeros and every flag must come back as they went.
RegisterRow randomRow(QRandomGenerator &random)
{
    RegisterRow row;
    row.localMs = qint64(random.generate64());
    row.measTime = std::bit_cast<double>(random.generate64());
    for (float &v : row.value)
        v = std::bit_cast<float>(random.generate());
    row.flags = quint16(random.generate());
    return row;
}

// Appends `count` random rows to the store and to `rows`, which tells what the store must hold.
void appendRandom(RegisterStore &store, std::vector<RegisterRow> &rows, QRandomGenerator &random, qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        rows.push_back(randomRow(random));
        store.append(rows.back());
    }
}

bool sameBits(const RegisterRow &a, const RegisterRow &b)
{
    return a.localMs == b.localMs && std::bit_cast<quint64>(a.measTime) == std::bit_cast<quint64>(b.measTime) &&
           std::bit_cast<quint32>(a.value[0]) == std::bit_cast<quint32>(b.value[0]) &&
           std::bit_cast<quint32>(a.value[1]) == std::bit_cast<quint32>(b.value[1]) &&
           std::bit_cast<quint32>(a.value[2]) == std::bit_cast<quint32>(b.value[2]) && a.flags == b.flags;
}

// The first row at which the store differs from `rows`, or -1.
qint64 firstDifference(const RegisterStore &store, const std::vector<RegisterRow> &rows)
{
    if (store.size() != qint64(rows.size()))
        return 0;
    for (qint64 i = 0; i < store.size(); ++i)
        if (!sameBits(store.at(i), rows[std::size_t(i)]))
            return i;
    return -1;
}

// Stands for a file whose rows no longer read back.
class UnreadableArchive final : public RowArchive {
public:
    class Unreadable final : public ArchivedRows {
    public:
        bool load(RegisterRow *, std::size_t) const override { return false; }
    };
    std::shared_ptr<const ArchivedRows> put(const RegisterRow *, std::size_t) override
    {
        return std::make_shared<Unreadable>();
    }
};

// Passes chunks on to the file while open, refuses them while shut, as a disk full for a while.
class Gate final : public RowArchive {
public:
    explicit Gate(std::shared_ptr<RowArchive> file) : file_(std::move(file)) {}
    bool shut = false;
    int passed = 0;
    std::shared_ptr<const ArchivedRows> put(const RegisterRow *rows, std::size_t count) override
    {
        if (shut)
            return nullptr;
        ++passed;
        return file_->put(rows, count);
    }

private:
    std::shared_ptr<RowArchive> file_;
};

// Keeps every thread of the global pool busy while it stands: work queued meanwhile runs after.
class PoolHeld {
public:
    PoolHeld()
    {
        for (int i = 0; i < QThreadPool::globalInstance()->maxThreadCount(); ++i)
            QThreadPool::globalInstance()->start([released = released_] { released.wait(); });
    }
    ~PoolHeld() { release_.set_value(); }

private:
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
};

// Files of this process grow no further than `bytes` while it stands, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before_); }

private:
    rlimit before_{};
};

// The descriptor of the file without a name the archive made in `folder`, or -1.
int unnamedFileIn(const QString &folder)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(folder + QLatin1Char('/')))
            return fd.toInt();
    return -1;
}

} // namespace

class TestSpillFile : public QObject {
    Q_OBJECT

private slots:
    void rowsComeBackBitForBit();
    void snapshotKeepsItsRowsUntilLetGo();
    void whatTheArchiveCannotKeepStaysSafe();
    void chartPointsComeBackBitForBit();
    void damagedFrameReadsAsLost();
};

void TestSpillFile::rowsComeBackBitForBit()
{
    QTemporaryDir folder;
    const auto file = SpillFile::create(folder.path());
    QVERIFY(file);
    RegisterStore store(file);
    QRandomGenerator random(34);
    std::vector<RegisterRow> rows;
    const qint64 count = 3 * RegisterStore::ChunkRows + 1234; // three chunks put away, the last in memory
    appendRandom(store, rows, random, count);
    QCOMPARE(firstDifference(store, rows), -1);
    // Random reads jump between chunks more than any table does.
    for (int n = 0; n < 300; ++n) {
        const qint64 i = qint64(random.bounded(quint64(count)));
        QVERIFY2(sameBits(store.at(i), rows[std::size_t(i)]), qPrintable(QString::number(i)));
    }
    // Random bits compress little; readings of a real run take a few bytes a row.
    QVERIFY(file->bytesOnDisk() > 3 * RegisterStore::ChunkRows * 8);
    QVERIFY(file->bytesOnDisk() < 3 * RegisterStore::ChunkRows * 40);

    RegisterStore calm(file);
    RegisterRow row;
    row.flags = RegisterRow::SampleNumber | RegisterRow::Channel0 | RegisterRow::Reading0 | RegisterRow::Continuous;
    const qint64 before = file->bytesOnDisk();
    for (qint64 i = 0; i < RegisterStore::ChunkRows; ++i) {
        row.localMs = 1'796'000'000'000 + 4 * i;
        row.measTime = 0.004 * double(i);
        row.value[0] = float(i % 3600) / 10.0f;
        calm.append(row);
    }
    QCOMPARE(calm.at(RegisterStore::ChunkRows - 1).measTime, row.measTime);
    QVERIFY2(file->bytesOnDisk() - before < RegisterStore::ChunkRows * 6,
             qPrintable(QString::number(file->bytesOnDisk() - before)));
}

void TestSpillFile::snapshotKeepsItsRowsUntilLetGo()
{
    QTemporaryDir folder;
    const auto file = SpillFile::create(folder.path());
    QVERIFY(file);
    QRandomGenerator random(7);
    std::vector<RegisterRow> rows;
    RegisterStore store(file);
    appendRandom(store, rows, random, 2 * RegisterStore::ChunkRows - 1);
    auto snapshot = std::make_unique<RegisterStore>(store);
    // The row that fills the second chunk puts it away while the snapshot shares it.
    appendRandom(store, rows, random, 1);
    QCOMPARE(firstDifference(store, rows), -1);
    store.clear();
    QCOMPARE(store.size(), 0);
    QCOMPARE(store.archive(), file);
    rows.pop_back();
    QCOMPARE(firstDifference(*snapshot, rows), -1);
    QVERIFY(file->bytesOnDisk() > 0);
    // The last holder of the chunks gone, the disk has their room back.
    snapshot.reset();
    QCOMPARE(file->bytesOnDisk(), 0);

    // Chunks of two stores side by side in the file: the room one gives back is its own only.
    RegisterStore left(file), right(file);
    std::vector<RegisterRow> leftRows, rightRows;
    for (int chunk = 0; chunk < 3; ++chunk) {
        appendRandom(left, leftRows, random, RegisterStore::ChunkRows);
        appendRandom(right, rightRows, random, RegisterStore::ChunkRows);
    }
    left.clear();
    QCOMPARE(firstDifference(right, rightRows), -1);
}

void TestSpillFile::whatTheArchiveCannotKeepStaysSafe()
{
    QTemporaryDir folder;
    const auto file = SpillFile::create(folder.path());
    QVERIFY(file);
    RegisterStore store(file);
    QRandomGenerator random(3);
    std::vector<RegisterRow> rows;
    {
        const FileSizeLimit full(4096); // less than a chunk takes
        appendRandom(store, rows, random, 2 * RegisterStore::ChunkRows + 10);
    }
    // Refused: kept in memory, and nothing of the torn writes left on the disk.
    QCOMPARE(file->bytesOnDisk(), 0);
    QCOMPARE(firstDifference(store, rows), -1);
    {
        // With the pool busy, room given back late must not take that of what is written next.
        const PoolHeld busy;
        {
            const FileSizeLimit full(4096);
            appendRandom(store, rows, random, RegisterStore::ChunkRows);
        }
        // Room again: the next chunk goes, where the torn writes were.
        appendRandom(store, rows, random, RegisterStore::ChunkRows);
    }
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(file->bytesOnDisk() > 0);
    QCOMPARE(firstDifference(store, rows), -1);
    QVERIFY(!store.rowsLost());

    // Chunks refused while the disk was full go with the next one once there is room.
    const auto gate = std::make_shared<Gate>(file);
    RegisterStore gated(gate);
    std::vector<RegisterRow> gatedRows;
    gate->shut = true;
    appendRandom(gated, gatedRows, random, 2 * RegisterStore::ChunkRows);
    QCOMPARE(gate->passed, 0);
    gate->shut = false;
    appendRandom(gated, gatedRows, random, RegisterStore::ChunkRows + 7);
    QCOMPARE(gate->passed, 3);
    QCOMPARE(firstDifference(gated, gatedRows), -1);

    RegisterStore unreadable(std::make_shared<UnreadableArchive>());
    for (qint64 i = 0; i < RegisterStore::ChunkRows + 1; ++i)
        unreadable.append(rows[std::size_t(i)]);
    QTest::ignoreMessage(QtWarningMsg, "register rows put away could not be read back");
    // Rows that cannot be read back show as rows with nothing registered, never as others' rows,
    QVERIFY(sameBits(unreadable.at(5), RegisterRow{}));
    QVERIFY(sameBits(unreadable.at(RegisterStore::ChunkRows), rows[std::size_t(RegisterStore::ChunkRows)]));
    QVERIFY(unreadable.rowsLost());
    // and are never saved as the table: the previous file stays.
    const QString saved = folder.filePath(QStringLiteral("rejestr.txt"));
    {
        QFile previous(saved);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("poprzedni");
    }
    QTest::ignoreMessage(QtWarningMsg, "register rows put away could not be read back");
    RegisterFileInfo info;
    info.now = QDateTime(QDate(2026, 12, 17), QTime(8, 0));
    const Outcome result = saveRegister(saved, {}, RegisterStore(unreadable), info);
    QVERIFY(!result.ok);
    QVERIFY2(result.reason.contains(QStringLiteral("części wierszy tabeli nie udało się odczytać")),
             qPrintable(result.reason));
    QFile previous(saved);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("poprzedni"));
}

// A chart line's chunk goes in frames, each read back on its own: every bit of x, of the value's
// slot (NaN payloads carry the side table's index) and of the runs; a series on the file reads as
// it was given, and its room goes when it is cleared.
void TestSpillFile::chartPointsComeBackBitForBit()
{
    QTemporaryDir folder;
    const auto file = SpillFile::create(folder.path());
    QVERIFY(file);
    QRandomGenerator random(8);
    constexpr std::size_t Count = 2 * ArchivedPoints::FrameSize + 100;
    std::vector<double> xs(Count);
    std::vector<float> ySlots(Count);
    std::vector<std::uint16_t> runs(Count);
    for (std::size_t i = 0; i < Count; ++i) {
        xs[i] = std::bit_cast<double>(random.generate64());
        ySlots[i] = std::bit_cast<float>(random.generate());
        runs[i] = std::uint16_t(random.generate());
    }
    PointFrame frame; // reused, as a reader does: what a frame holds replaces what it held
    for (const bool withRuns : {true, false}) {
        const auto archived =
            file->put(xs, ySlots, withRuns ? std::span<const std::uint16_t>(runs) : std::span<const std::uint16_t>());
        QVERIFY(archived);
        for (std::size_t f = 0; f < 3; ++f) {
            QVERIFY(archived->load(f, frame));
            const std::size_t first = f * ArchivedPoints::FrameSize;
            QCOMPARE(frame.xs.size(), std::min(ArchivedPoints::FrameSize, Count - first));
            QCOMPARE(frame.runs.size(), withRuns ? frame.xs.size() : 0);
            for (std::size_t i = 0; i < frame.xs.size(); ++i) {
                QCOMPARE(std::bit_cast<quint64>(frame.xs[i]), std::bit_cast<quint64>(xs[first + i]));
                QCOMPARE(std::bit_cast<quint32>(frame.ySlots[i]), std::bit_cast<quint32>(ySlots[first + i]));
                if (withRuns)
                    QCOMPARE(frame.runs[i], runs[first + i]);
            }
        }
        QVERIFY(!archived->load(3, frame));
    }
    QCOMPARE(file->bytesOnDisk(), 0); // both let go

    PointSeries series(PointSeries::DefaultChunkCapacity, file);
    constexpr int Points = 3 * int(PointSeries::DefaultChunkCapacity) + 77;
    for (int i = 0; i < Points; ++i)
        series.add(i * 0.004, i % 7 == 0 ? 0.1 * i : float(i % 3600) / 10.0f, std::uint16_t(i / 20000));
    QVERIFY(file->bytesOnDisk() > 0);
    // A calm run's points take a few bytes each on the disk.
    QVERIFY2(file->bytesOnDisk() < 3 * qint64(PointSeries::DefaultChunkCapacity) * 6,
             qPrintable(QString::number(file->bytesOnDisk())));
    for (int i = 0; i < Points; ++i) {
        QCOMPARE(series.x(std::size_t(i)), i * 0.004);
        QCOMPARE(series.y(std::size_t(i)), i % 7 == 0 ? 0.1 * i : double(float(i % 3600) / 10.0f));
        QCOMPARE(series.run(std::size_t(i)), std::uint16_t(i / 20000));
    }
    QVERIFY(!series.pointsLost());
    series.clear();
    QTRY_COMPARE(file->bytesOnDisk(), 0);
}

// A frame whose bytes changed on the disk reads as lost, never as other points; the frames
// around it still read.
void TestSpillFile::damagedFrameReadsAsLost()
{
    QTemporaryDir folder;
    const auto file = SpillFile::create(folder.path());
    QVERIFY(file);
    const int fd = unnamedFileIn(QFileInfo(folder.path()).canonicalFilePath());
    QVERIFY(fd >= 0);
    std::vector<double> xs(2 * ArchivedPoints::FrameSize);
    std::vector<float> ySlots(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = 0.005 * double(i);
        ySlots[i] = float(i % 50);
    }
    const auto archived = file->put(xs, ySlots, {});
    QVERIFY(archived);
    PointFrame frame;
    QVERIFY(archived->load(0, frame) && archived->load(1, frame));
    unsigned char byte = 0;
    QCOMPARE(::pread(fd, &byte, 1, 20), 1);
    byte ^= 0x10;
    QCOMPARE(::pwrite(fd, &byte, 1, 20), 1);
    QVERIFY(!archived->load(0, frame));
    frame = PointFrame{};
    QVERIFY(archived->load(1, frame));
    QCOMPARE(frame.xs.size(), ArchivedPoints::FrameSize);
    for (std::size_t i = 0; i < ArchivedPoints::FrameSize; ++i) {
        QCOMPARE(frame.xs[i], xs[ArchivedPoints::FrameSize + i]);
        QCOMPARE(frame.ySlots[i], ySlots[ArchivedPoints::FrameSize + i]);
    }
}

QTEST_GUILESS_MAIN(TestSpillFile)
#include "tst_spillfile.moc"
