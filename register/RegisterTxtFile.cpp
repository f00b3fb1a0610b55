/*
 * Writes the register as a bordered text table in Windows-1250. It holds a head of labelled facts
 * about the run, blank lines, a title row under a dashed rule, and then one fixed-width line per
 * row. Each line is built cell by cell through RegisterCellText and streamed by writeRegisterRows.
 * Channel columns appear only for the channels writtenChannels picks.
 */
#include "CFormatText.h"
#include "LocalDateTimeText.h"
#include "PadCell.h"
#include "RegisterCellText.h"
#include "RegisterFiles.h"
#include "RegisterRowStream.h"
#include "RegisterStore.h"
#include "Windows1250.h"

namespace {

constexpr int kCellWidth = 15;
constexpr int kPkWidth = 8;

QByteArray txtHead(const RegisterFileInfo &info, const RegisterStore &store)
{
    // Matches what writeRegisterRows writes: an empty table still has its one empty row.
    const qint64 samples = std::max<qint64>(1, store.size());
    char duration[kCTextCapacity];
    char *const durationEnd = writeCGeneral(duration, registerDuration(store));
    QString head = QStringLiteral("typ urządzenia= \t") + info.deviceTypeName + "\r\n" +
                   QStringLiteral("data pomiaru= \t\t\"") + shortDateText(info.now.date()) + "\"\r\n" +
                   QStringLiteral("godzina pomiaru= \t\"") + longTimeText(info.now.time()) + "\"\r\n" +
                   QStringLiteral("czas trwania pomiaru= \t") + QString::fromLatin1(duration, durationEnd - duration) +
                   " [s]\r\n" + QStringLiteral("Ilosc próbek= \t\t") + QString::number(samples) + "\r\n";
    // Continuous sampling has no period, so only the real-time note is written. Otherwise the
    // period and the rate 1000/periodMs are written, the rate with six decimals: 200 ms gives
    // 5.000000.
    if (sampledContinuously(info, store)) {
        head += QStringLiteral("Częstotliwość próbkowania= [real time]\r\n");
    } else {
        char rate[kCTextCapacity];
        char *const rateEnd = writeCFixed(rate, 1000.0 / info.periodMs, 6);
        head += QStringLiteral("Okres próbkowania= \t") + QString::number(info.periodMs) + " [ms]\r\n" +
                QStringLiteral("Częstotliwość próbkowania= \t") + QString::fromLatin1(rate, rateEnd - rate) +
                QStringLiteral("\t [próbek / sek]\r\n");
    }
    for (const auto &[label, text] : info.details.filled())
        head += label + QStringLiteral("= \t") + text + "\r\n";
    head += QStringLiteral("\r\n\r\n\r\n\r\n");
    return toWindows1250(head);
}

} // namespace

Outcome writeRegisterTxt(QIODevice &out, const RegisterStore &store, const RegisterFileInfo &info,
                         const Progress &progress)
{
    const std::array<bool, 3> channels = writtenChannels(info, store);
    RegisterCellText cells;

    // The index column is as wide as the first row's index text needs.
    std::string cell;
    if (store.size() > 0)
        cells.appendBytes(cell, 0, store.at(0), IndexColumn);
    // Five more than that text, and at least 12. With an empty store the text stays empty and the
    // width is 12.
    const int w0 = std::max<int>(12, int(cell.size()) + 5);

    std::string titles;
    appendPadCell(titles, w0, "Index   ");
    titles += "|    Czas [s] |";
    // The rule covers the index, time and both PK columns, plus 15 for each shown channel. With w0
    // of 12 and two channels: 12 + 15 + 16 + 30 = 73 dashes.
    int dashes = w0 + kCellWidth + 2 * kPkWidth;
    for (int k = 0; k < 3; ++k) {
        if (channels[size_t(k)]) {
            titles += "|  Czujnik_" + std::to_string(k) + "  |";
            dashes += kCellWidth;
        }
    }
    titles += "|  PK1 ||  PK2 |\r\n" + std::string(size_t(dashes), '-') + "\r\n";
    const QByteArray head = txtHead(info, store) + QByteArray::fromStdString(titles);

    // One cell buffer is reused for every cell of every row, and appendPadCell pads it to the
    // column's width.
    auto appendCell = [&](std::string &line, int width, qint64 number, const RegisterRow &row, int column) {
        cell.clear();
        cells.appendBytes(cell, number, row, column);
        appendPadCell(line, width, cell);
    };
    return writeRegisterRows(
        out, head, store,
        [&](std::string &line, qint64 number, const RegisterRow &row) {
            appendCell(line, w0, number, row, IndexColumn);
            appendCell(line, kCellWidth, number, row, TimeColumn);
            for (int k = 0; k < 3; ++k)
                if (channels[size_t(k)])
                    appendCell(line, kCellWidth, number, row, Channel0Column + k);
            appendCell(line, kPkWidth, number, row, Pk1Column);
            appendCell(line, kPkWidth, number, row, Pk2Column);
            line += "\r\n";
        },
        progress);
}
