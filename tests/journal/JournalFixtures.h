/*
 * Builds journal files for tests and checks what comes back from them. Each builder starts with
 * the header from JournalFormat::encodeHeader, which carries the start time and the format
 * version, then appends encoded records or blocks. writeJournalFile puts those bytes on disk,
 * readAll reads them back through readJournal, and compareRecords checks the results field by
 * field. sampleRun supplies a fixed, repeatable mix of every record type to feed them.
 */
#pragma once

#include "JournalBlock.h"
#include "JournalReader.h"
#include "JournalRecord.h"

#include <QFile>
#include <QTest>

#include <vector>

/// A journal in the earlier format: fixed records one after another.
inline QByteArray recordsJournalBytes(qint64 start, const std::vector<JournalRecord> &records)
{
    const auto header = JournalFormat::encodeHeader(start, JournalFormat::RecordsVersion);
    QByteArray bytes(reinterpret_cast<const char *>(header.data()), qsizetype(header.size()));
    for (const JournalRecord &r : records) {
        const auto encoded = JournalFormat::encode(r);
        // Each record is appended as its encoded bytes, one after another, with nothing between
        // them.
        bytes.append(reinterpret_cast<const char *>(encoded.data()), qsizetype(encoded.size()));
    }
    return bytes;
}

/// A journal of blocks, one block (or more, past JournalBlock::MaxRecords) per group of records.
inline QByteArray blocksJournalBytes(qint64 start, const std::vector<std::vector<JournalRecord>> &groups)
{
    const auto header = JournalFormat::encodeHeader(start, JournalFormat::BlocksVersion);
    std::vector<unsigned char> bytes(header.begin(), header.end());
    // The same encoder and summary are handed every group in turn, so each block is encoded after
    // the ones before it into the one byte vector.
    JournalBlock::Encoder encoder;
    JournalSummary summary;
    for (const auto &group : groups)
        encoder.encode(group.data(), group.size(), summary, bytes);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

/// Every sound record of the journal at path, in order.
inline std::vector<JournalRecord> readAll(const QString &path, JournalScan *scan)
{
    std::vector<JournalRecord> got;
    *scan = readJournal(path, [&](const JournalRecord &r) { got.push_back(r); });
    return got;
}

inline void writeJournalFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too. qFatal stops the whole run because this helper
    // returns nothing a test could check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

/// A run's worth of varied records: chart points, register rows and clears, with values that
/// differ in every field so that a swapped or dropped field shows.
inline std::vector<JournalRecord> sampleRun(int count)
{
    using T = JournalRecord::Type;
    std::vector<JournalRecord> run;
    for (int i = 0; i < count; ++i) {
        // The tests are checked in order, so the first match wins. For example, i = 43 is a clear
        // (43 % 11 == 10) although 43 % 4 == 3. i = 10 gives ChartClear and i = 21 gives
        // RegisterClear.
        if (i % 11 == 10) {
            run.push_back(JournalRecord::cleared(i % 22 == 10 ? T::ChartClear : T::RegisterClear));
        } else if (i % 13 == 12) {
            run.push_back(JournalRecord::chartGap({quint16(i % 3), 0.005 * i + 0.003}));
        } else if (i % 17 == 16) {
            run.push_back(JournalRecord::chartClock({quint16(i % 3), 0.005 * i + 0.004, 1'800'000'000'000 + i * 11}));
        } else if (i % 4 == 3) {
            RegisterRow row;
            row.localMs = 1'800'000'000'000 + i * 7;
            row.measTime = 0.005 * i + 0.001;
            for (int k = 0; k < 3; ++k)
                row.value[k] = float(i * 3 + k) + 0.25f;
            row.flags = quint16(0x3FFF - i);
            run.push_back(JournalRecord::registerRow(row));
        } else {
            ChartSample p;
            // Every third point takes run 65535, the top of quint16, so the edge of the field's
            // range is encoded.
            p.run = quint16(i % 3 == 2 ? 65535 : i % 3);
            p.measTime = 0.005 * i + 0.002;
            for (int k = 0; k < 3; ++k) {
                p.channelValue[k] = float(i * 3 + k) - 0.5f;
                // The active flags follow the low three bits of i, so all eight patterns come
                // round in turn.
                p.active[k] = ((i >> k) & 1) != 0;
            }
            p.pk1State = i % 2 == 0;
            p.pk2State = i % 3 == 0;
            p.H1 = 100 + i;
            p.F1 = -200 - i;
            // H2 and F2 sit near the limits of a 32-bit int, so a narrowed or sign-swapped field
            // would show.
            p.H2 = 2'000'000'000 - i;
            p.F2 = -2'000'000'000 + i;
            run.push_back(JournalRecord::chartPoint(p));
        }
    }
    return run;
}

/// The same without its clears: one journal from start to end.
inline std::vector<JournalRecord> sampleRunWithoutClears(int count)
{
    std::vector<JournalRecord> run;
    // Only chart points and register rows are kept, so gaps and clock anchors are dropped along
    // with the clears.
    for (const JournalRecord &record : sampleRun(count))
        if (record.type == JournalRecord::Type::ChartPoint || record.type == JournalRecord::Type::RegisterRow)
            run.push_back(record);
    return run;
}

inline void compareRecords(const JournalRecord &got, const JournalRecord &want)
{
    QCOMPARE(int(got.type), int(want.type));
    // The point and the row are both compared whatever the type, so the fields a type leaves
    // unused must match as well.
    const ChartSample &p = got.point, &q = want.point;
    QCOMPARE(p.run, q.run);
    QCOMPARE(p.measTime, q.measTime);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(p.channelValue[k], q.channelValue[k]);
        QCOMPARE(p.active[k], q.active[k]);
    }
    QCOMPARE(p.pk1State, q.pk1State);
    QCOMPARE(p.pk2State, q.pk2State);
    QCOMPARE((std::array{p.H1, p.F1, p.H2, p.F2}), (std::array{q.H1, q.F1, q.H2, q.F2}));
    const RegisterRow &r = got.row, &s = want.row;
    QCOMPARE(r.localMs, s.localMs);
    QCOMPARE(r.measTime, s.measTime);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(r.value[k], s.value[k]);
    QCOMPARE(r.flags, s.flags);
    QVERIFY(got.clock == want.clock);
    QVERIFY(got.gap == want.gap);
}
