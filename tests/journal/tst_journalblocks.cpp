#include "JournalBlock.h"
#include "JournalFixtures.h"
#include "JournalReader.h"
#include "JournalText.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

namespace {

constexpr qint64 Start = 1'796'000'000'000;

// Records of every type with random fields, as bits: NaNs, infinities and denormals included,
// runs and flags anywhere in their range.
std::vector<JournalRecord> randomRecords(QRandomGenerator &random, int count)
{
    using T = JournalRecord::Type;
    const auto anyFloat = [&] {
        const quint32 bits = random.generate();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    const auto anyDouble = [&] {
        const quint64 bits = random.generate64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    };
    std::vector<JournalRecord> records;
    double time = 0;
    for (int i = 0; i < count; ++i) {
        // Mostly samples a little apart, as taken, with now and then anything at all.
        const bool wild = random.bounded(50) == 0;
        time = wild ? anyDouble() : time + 0.001 * random.bounded(1, 20);
        switch (random.bounded(13)) {
        case 12: {
            // A note or a detail, in Polish letters and signs of up to four bytes.
            const QString letters = QStringLiteral("aż ŁĘ€x\U0001F600ó");
            QString text;
            for (int n = int(random.bounded(90)); n > 0; --n)
                text += letters.mid(int(random.bounded(letters.size())), 1);
            const auto kind = TextChunk::Kind(random.bounded(1, 5));
            // A text stands at a place on the chart, never at a time that is no number: a block
            // holding one does not read.
            const double x = std::isfinite(time) ? time : 0.0;
            const std::vector<JournalRecord> pieces = textRecords(kind, text, quint16(random.generate()), x);
            records.insert(records.end(), pieces.begin(), pieces.end());
            break;
        }
        case 0:
            records.push_back(JournalRecord::cleared(random.bounded(2) ? T::ChartClear : T::RegisterClear));
            break;
        case 1:
            records.push_back(JournalRecord::chartGap({quint16(random.generate()), time}));
            break;
        case 2:
            records.push_back(
                JournalRecord::chartClock({quint16(random.generate()), time, qint64(random.generate64())}));
            break;
        case 3:
        case 4:
        case 5:
        case 6: {
            RegisterRow row;
            // Not from `time`, which after a wild value may lie past any qint64.
            row.localMs = wild ? qint64(random.generate64()) : Start + 10 * qint64(i);
            row.measTime = time;
            for (float &v : row.value)
                v = wild ? anyFloat() : float(random.bounded(36000)) / 100;
            row.flags = quint16(random.generate());
            records.push_back(JournalRecord::registerRow(row));
            break;
        }
        default: {
            ChartSample p;
            p.run = quint16(wild ? random.generate() : 3);
            p.measTime = time;
            for (int k = 0; k < 3; ++k) {
                p.channelValue[k] = wild ? anyFloat() : float(random.bounded(36000)) / 100;
                p.active[k] = random.bounded(2);
            }
            p.pk1State = random.bounded(2);
            p.pk2State = random.bounded(2);
            p.H1 = qint32(random.generate());
            p.F1 = wild ? qint32(random.generate()) : 0;
            p.H2 = 50;
            p.F2 = qint32(random.generate());
            records.push_back(JournalRecord::chartPoint(p));
        }
        }
    }
    return records;
}

// Bit for bit: the fields as a journal writes them.
void compareBits(const std::vector<JournalRecord> &got, const std::vector<JournalRecord> &want)
{
    QCOMPARE(got.size(), want.size());
    unsigned char a[JournalFormat::FieldsSize], b[JournalFormat::FieldsSize];
    for (std::size_t i = 0; i < want.size(); ++i) {
        JournalFormat::encodeFields(got[i], a);
        JournalFormat::encodeFields(want[i], b);
        if (std::memcmp(a, b, sizeof a) != 0)
            QFAIL(qPrintable(QStringLiteral("record %1 differs").arg(i)));
    }
}

std::vector<JournalRecord> joined(const std::vector<std::vector<JournalRecord>> &groups, int skip = -1)
{
    std::vector<JournalRecord> all;
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (int(g) != skip)
            all.insert(all.end(), groups[g].begin(), groups[g].end());
    return all;
}

} // namespace

class TestJournalBlocks : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("journal.kxj")); }
    // Three blocks: the middle one is the one damaged or cut in the cases below.
    std::vector<std::vector<JournalRecord>> threeBlocks()
    {
        QRandomGenerator random(7);
        return {randomRecords(random, 300), randomRecords(random, 40), randomRecords(random, 200)};
    }
    qint64 blockStart(const std::vector<std::vector<JournalRecord>> &groups, int block)
    {
        std::vector<std::vector<JournalRecord>> before(groups.begin(), groups.begin() + block);
        return blocksJournalBytes(Start, before).size();
    }

private slots:
    // Random runs come back bit for bit, in blocks of any size, across the block limit, and the
    // last block's header carries the summary a whole reading finds.
    void roundTrip_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("one record") << QList<int>{1};
        QTest::newRow("a flush a second") << QList<int>{250, 251, 3, 249};
        QTest::newRow("past the block limit") << QList<int>{int(JournalBlock::MaxRecords) + 17};
    }
    void roundTrip()
    {
        QFETCH(QList<int>, sizes);
        QRandomGenerator random(quint32(sizes.size() * 1000 + sizes.first()));
        std::vector<std::vector<JournalRecord>> groups;
        for (int size : sizes)
            groups.push_back(randomRecords(random, size));
        writeJournalFile(path(), blocksJournalBytes(Start, groups));

        JournalScan scan;
        compareBits(readAll(path(), &scan), joined(groups));
        QVERIFY(scan.valid);
        QCOMPARE(scan.version, JournalFormat::BlocksVersion);
        QCOMPARE(scan.goodLength, scan.fileLength);
        QCOMPARE(scan.damagedBlocks, 0);

        const std::optional<JournalScan> end = readJournalEnd(path());
        QVERIFY(end);
        QCOMPARE(end->summary.startLocalMs, Start);
        QCOMPARE(end->summary.chartPoints, scan.summary.chartPoints);
        QCOMPARE(end->summary.registerRows, scan.summary.registerRows);
        QCOMPARE(std::memcmp(&end->summary.lastTime, &scan.summary.lastTime, sizeof(double)), 0);
        QCOMPARE(end->details, scan.details);
    }

    // A text comes back whole from its pieces, however its characters fall on their borders.
    void textsComeBackWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("one piece full") << QString(int(TextChunk::Capacity), QLatin1Char('a'));
        QTest::newRow("one byte over") << QString(int(TextChunk::Capacity) + 1, QLatin1Char('a'));
        QTest::newRow("two-byte letters") << QString(200, QChar(0x17C));
        QTest::newRow("a letter on the border")
            << QStringLiteral("a").repeated(27) + QStringLiteral("ż") + QStringLiteral("b");
        QTest::newRow("four-byte signs") << QStringLiteral("\U0001F600x").repeated(30);
    }
    void textsComeBackWhole()
    {
        QFETCH(QString, text);
        const std::vector<JournalRecord> pieces = textRecords(TextChunk::Kind::Note, text, 7, 1.5);
        TextAssembler assembler;
        std::optional<QString> got;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            QVERIFY(!got);
            QCOMPARE(pieces[i].text.last, i + 1 == pieces.size());
            const char *bytes = pieces[i].text.bytes.data();
            QVERIFY(QByteArray(bytes, qsizetype(strnlen(bytes, TextChunk::Capacity))).isValidUtf8());
            got = assembler.add(pieces[i].text);
        }
        QCOMPARE(got, std::optional(text));
    }

    // The run's details are found from the end: the last block, walking back to one that begins
    // with copies of them; a damaged block that held them costs nothing of them once copied, and
    // a reading's visitor sees each detail once.
    void detailsFoundFromTheEnd_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::newRow("fewer blocks than between copies") << 3;
        QTest::newRow("copies further on") << JournalBlock::CopiesEvery + 3;
    }
    void detailsFoundFromTheEnd()
    {
        QFETCH(int, blocks);
        const RunDetails set{QStringLiteral("Jan Nowak"), QStringLiteral("czujnik 17"),
                             QStringLiteral("osiadanie filaru — pomiar po zalaniu, ").repeated(4)};
        std::vector<JournalRecord> first = detailRecords(set);
        QVERIFY(first.size() > 3); // the comment takes several pieces
        const std::vector<JournalRecord> samples = sampleRunWithoutClears(100);
        first.insert(first.end(), samples.begin(), samples.end());
        std::vector<std::vector<JournalRecord>> groups{first};
        for (int b = 2; b < blocks; ++b)
            groups.push_back(sampleRunWithoutClears(20));
        std::vector<JournalRecord> last = sampleRunWithoutClears(50);
        const std::vector<JournalRecord> objectEmptied = textRecords(TextChunk::Kind::Object, QString());
        last.insert(last.end(), objectEmptied.begin(), objectEmptied.end());
        groups.push_back(last);
        const QByteArray whole = blocksJournalBytes(Start, groups);
        writeJournalFile(path(), whole);
        RunDetails want = set;
        want.object.clear();

        const std::optional<JournalScan> end = readJournalEnd(path());
        QVERIFY(end);
        QCOMPARE(end->details, want);
        JournalScan scan;
        compareBits(readAll(path(), &scan), joined(groups));
        QCOMPARE(scan.details, want);

        QByteArray damaged = whole;
        const qint64 firstPayload = JournalFormat::HeaderSize + JournalBlock::HeaderSize;
        damaged[firstPayload + 5] = char(damaged[firstPayload + 5] ^ 0x10);
        writeJournalFile(path(), damaged);
        readAll(path(), &scan);
        QCOMPARE(scan.damagedBlocks, 1);
        QCOMPARE(scan.details, blocks > JournalBlock::CopiesEvery ? want : RunDetails{});

        // Without details the last block says so, and nothing further is read.
        writeJournalFile(path(), blocksJournalBytes(Start, {sampleRunWithoutClears(10)}));
        QCOMPARE(readJournalEnd(path())->details, RunDetails{});
    }

    // A text whose end was lost (a crash between its pieces) is dropped, not joined to the next.
    void textWithoutItsEndDropped()
    {
        std::vector<JournalRecord> records = textRecords(TextChunk::Kind::Note, QString(60, QLatin1Char('a')), 0, 1);
        records.pop_back();
        const std::vector<JournalRecord> next = textRecords(TextChunk::Kind::Note, QStringLiteral("druga"), 0, 2);
        records.insert(records.end(), next.begin(), next.end());
        TextAssembler assembler;
        QStringList texts;
        for (const JournalRecord &record : records)
            if (const std::optional<QString> text = assembler.add(record.text))
                texts << *text;
        QCOMPARE(texts, QStringList{QStringLiteral("druga")});
    }

    // Cut anywhere in its last block, the journal gives back the blocks before it; cut back,
    // it takes further blocks as a writer that goes on appends them.
    void tornLastBlock()
    {
        const auto groups = threeBlocks();
        const QByteArray whole = blocksJournalBytes(Start, groups);
        const qint64 lastStart = blockStart(groups, 2);
        for (qint64 length = lastStart; length < whole.size(); length += 7) {
            writeJournalFile(path(), whole.left(length));
            JournalScan scan;
            compareBits(readAll(path(), &scan), joined({groups[0], groups[1]}));
            QCOMPARE(scan.goodLength, lastStart);
            QCOMPARE(scan.damagedBlocks, 0);
            QVERIFY(!readJournalEnd(path()) || length == lastStart);
        }
        JournalScan scan;
        readAll(path(), &scan);
        const Outcome cut = cutJournalTail(path(), scan);
        QVERIFY2(cut.ok, qPrintable(cut.reason));
        QFile file(path());
        QVERIFY(file.open(QIODevice::Append));
        file.write(whole.mid(lastStart));
        file.close();
        compareBits(readAll(path(), &scan), joined(groups));
    }

    // A byte flipped anywhere in a block (header, payload or trailer) costs that block alone:
    // the blocks around it are read, and the damage is counted.
    void damagedBlockCostsItself()
    {
        const auto groups = threeBlocks();
        const QByteArray whole = blocksJournalBytes(Start, groups);
        const qint64 from = blockStart(groups, 1), to = blockStart(groups, 2);
        for (qint64 at = from; at < to; ++at) {
            QByteArray damaged = whole;
            damaged[at] = char(damaged[at] ^ 0x20);
            writeJournalFile(path(), damaged);
            JournalScan scan;
            const auto got = readAll(path(), &scan);
            if (QTest::currentTestFailed())
                return;
            compareBits(got, joined(groups, 1));
            QCOMPARE(scan.damagedBlocks, 1);
            QCOMPARE(scan.damagedBytes, to - from);
            QCOMPARE(scan.goodLength, scan.fileLength);
        }
    }

    // A long run is read in batches of blocks, ahead or in turn: damage anywhere in it, a batch's
    // border included, still costs its own block, and a torn tail ends the reading where it begins.
    void damageFarIntoALongRun_data()
    {
        QTest::addColumn<int>("block");
        QTest::newRow("in the first batch") << 3;
        QTest::newRow("last of a batch") << 255;
        QTest::newRow("first of the next") << 256;
        QTest::newRow("far on") << 700;
    }
    void damageFarIntoALongRun()
    {
        QFETCH(int, block);
        QRandomGenerator random{quint32(block)};
        std::vector<std::vector<JournalRecord>> groups;
        for (int g = 0; g < 800; ++g)
            groups.push_back(randomRecords(random, 20));
        const auto header = JournalFormat::encodeHeader(Start, JournalFormat::BlocksVersion);
        std::vector<unsigned char> bytes(header.begin(), header.end());
        std::vector<qint64> starts;
        JournalBlock::Encoder encoder;
        JournalSummary summary;
        for (const auto &group : groups) {
            starts.push_back(qint64(bytes.size()));
            encoder.encode(group.data(), group.size(), summary, bytes);
        }
        const qint64 damagedFrom = starts[std::size_t(block)], damagedTo = starts[std::size_t(block) + 1];
        bytes[std::size_t(damagedFrom + qint64(JournalBlock::HeaderSize) + 1)] ^= 0x10;
        bytes.resize(std::size_t(starts.back() + 30));
        writeJournalFile(path(), QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));

        groups.pop_back();
        // Read ahead on a second thread, and in turn on the reading's own as beside sampling.
        for (const ReadingBeside beside : {ReadingBeside::Nothing, ReadingBeside::Sampling}) {
            std::vector<JournalRecord> got;
            const JournalScan scan = readJournal(
                path(), [&](const JournalRecord &r) { got.push_back(r); }, {}, beside);
            compareBits(got, joined(groups, block));
            QCOMPARE(scan.damagedBlocks, 1);
            QCOMPARE(scan.damagedBytes, damagedTo - damagedFrom);
            QCOMPARE(scan.goodLength, starts.back());
        }
    }

    // Damage in the last block leaves the blocks before it; the tail is what a cut removes.
    void damagedLastBlock()
    {
        const auto groups = threeBlocks();
        QByteArray damaged = blocksJournalBytes(Start, groups);
        const qint64 lastStart = blockStart(groups, 2);
        damaged[lastStart + 60] = char(damaged[lastStart + 60] ^ 1);
        writeJournalFile(path(), damaged);
        JournalScan scan;
        compareBits(readAll(path(), &scan), joined({groups[0], groups[1]}));
        QCOMPARE(scan.goodLength, lastStart);
        QCOMPARE(scan.damagedBlocks, 1);
    }
};

QTEST_GUILESS_MAIN(TestJournalBlocks)
#include "tst_journalblocks.moc"
