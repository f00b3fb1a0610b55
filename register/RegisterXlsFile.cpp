/*
 * Writes the register as tab-separated text in Windows-1250, so a spreadsheet opens it as columns.
 * The head lines hold label and value, with decimal commas in their numbers. A title row follows,
 * then one line per row, with a tab after each cell. Channels that are not written are left out of
 * both the titles and the rows, so the columns stay aligned.
 */
#include "CFormatText.h"
#include "LocalDateTimeText.h"
#include "NumberFormat.h"
#include "RegisterCellText.h"
#include "RegisterFiles.h"
#include "RegisterRowStream.h"
#include "RegisterStore.h"
#include "Windows1250.h"

namespace {

QByteArray xlsHead(const RegisterFileInfo &info, const RegisterStore &store)
{
    const qint64 samples = std::max<qint64>(1, store.size());
    QString head = QStringLiteral("typ urządzenia=\t") + info.deviceTypeName + "\r\n" +
                   QStringLiteral("data pomiaru=\t") + shortDateText(info.now.date()) + "\r\n" +
                   QStringLiteral("godzina pomiaru= \t") + longTimeText(info.now.time()) + "\r\n" +
                   QStringLiteral("czas trwania pomiaru=\t") + DecimalComma(FormatGeneral(registerDuration(store))) +
                   "\t [s]\r\n" + QStringLiteral("Ilosc próbek=\t") + DecimalComma(QString::number(samples)) + "\r\n";
    // The same choice as in the text file: either a real-time note, or the period and its rate
    // 1000/periodMs with a decimal comma.
    if (sampledContinuously(info, store)) {
        head += QStringLiteral("Częstotliwość próbkowania=[real time]\r\n");
    } else {
        char rate[kCTextCapacity];
        char *const rateEnd = writeCFixed(rate, 1000.0 / info.periodMs, 6);
        head += QStringLiteral("Okres próbkowania= \t") + QString::number(info.periodMs) + "\t [ms]\r\n" +
                QStringLiteral("Częstotliwość próbkowania=\t") +
                DecimalComma(QString::fromLatin1(rate, rateEnd - rate)) + QStringLiteral("\t[próbek/sek]\r\n");
    }
    for (const auto &[label, text] : info.details.filled())
        head += label + QStringLiteral("=\t") + text + "\r\n";
    head += QStringLiteral("\r\n\r\n");
    return toWindows1250(head);
}

} // namespace

Outcome writeRegisterXls(QIODevice &out, const RegisterStore &store, const RegisterFileInfo &info,
                         const Progress &progress)
{
    const std::array<bool, 3> channels = writtenChannels(info, store);
    QByteArray head = xlsHead(info, store);
    head += "Index\tCzas [s]\t";
    for (int k = 0; k < 3; ++k)
        if (channels[size_t(k)])
            head += "Czujnik_" + QByteArray::number(k) + '\t';
    head += "PK1\tPK2\t\r\n";

    RegisterCellText cells;
    return writeRegisterRows(
        out, head, store,
        [&](std::string &line, qint64 number, const RegisterRow &row) {
            // Walks the columns from the index to PK2 in order and skips only the channel columns
            // that are not written, matching the titles built above.
            for (int column = IndexColumn; column <= Pk2Column; ++column) {
                // When k is outside 0..2 the column is no channel and is always written.
                const int k = column - Channel0Column;
                if (k >= 0 && k < 3 && !channels[size_t(k)])
                    continue;
                cells.appendBytes(line, number, row, column);
                line += '\t';
            }
            line += "\r\n";
        },
        progress);
}
