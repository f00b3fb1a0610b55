/*
 * Writes the register as a workbook with two sheets. "Rejestracja" has one row per registration.
 * "Informacje" holds the facts the text files put in their heads and is added after all the rows.
 * A cell is written only for the parts a row's flags mark as filled, so unfilled cells stay empty.
 * An empty table gets no data row. close ends the file and reports any failure.
 */
#include "RegisterFiles.h"

#include "RegisterRow.h"
#include "RegisterStore.h"
#include "XlsxWorkbook.h"

namespace {

/// The information the text files carry in their head lines, as label and value; false when
/// the sheet could not be added.
bool writeInformation(XlsxWorkbook &book, const RegisterFileInfo &info, const RegisterStore &store)
{
    if (!book.beginSheet(QStringLiteral("Informacje"), {QStringLiteral("Informacja"), QStringLiteral("Wartość")}))
        return false;
    const auto line = [&book](const QString &label) {
        book.nextRow(); // the sheet's first rows: no further sheet is begun
        book.text(0, label);
    };
    line(QStringLiteral("typ urządzenia"));
    book.text(1, info.deviceTypeName);
    line(QStringLiteral("zapisano"));
    // Turns the save time into local wall-clock milliseconds, like RegisterRow::localMs, by adding
    // the UTC offset: at UTC+2 it is two hours past the UTC instant.
    book.date(1, info.now.toMSecsSinceEpoch() + qint64(info.now.offsetFromUtc()) * 1000);
    line(QStringLiteral("czas trwania pomiaru [s]"));
    book.number(1, registerDuration(store));
    line(QStringLiteral("ilość próbek"));
    book.number(1, double(store.size()));
    // A continuous run has no period, so only the word for continuous sampling is written.
    if (sampledContinuously(info, store)) {
        line(QStringLiteral("próbkowanie"));
        book.text(1, QStringLiteral("ciągłe"));
    } else {
        line(QStringLiteral("okres próbkowania [ms]"));
        book.number(1, info.periodMs);
    }
    for (const auto &[label, text] : info.details.filled()) {
        line(label);
        book.text(1, text);
    }
    return true;
}

} // namespace

Outcome writeRegisterXlsx(const QString &path, const RegisterStore &store, const RegisterFileInfo &info,
                          const Progress &progress)
{
    XlsxWorkbook book(path);
    if (const QString failure = book.failure(); !failure.isEmpty())
        return Outcome::failed(failure);
    const std::array<bool, 3> channels = writtenChannels(info, store);
    QStringList titles{QStringLiteral("Index"), QStringLiteral("Data i godzina"), QStringLiteral("Czas [s]")};
    // Each written channel takes the next column after the three fixed ones. With channels 0 and 2
    // they land in columns 3 and 4, and PK1 in 5.
    std::array<int, 3> channelColumn{};
    for (int k = 0; k < 3; ++k)
        if (channels[std::size_t(k)]) {
            channelColumn[std::size_t(k)] = int(titles.size());
            titles << QStringLiteral("Czujnik_%1").arg(k);
        }
    const int pk1Column = int(titles.size());
    titles << QStringLiteral("PK1") << QStringLiteral("PK2");
    if (!book.beginSheet(QStringLiteral("Rejestracja"), titles)) {
        return Outcome::failed(QStringLiteral("nie można dodać arkusza"));
    }
    const qint64 rows = store.size();
    for (qint64 i = 0; i < rows; ++i) {
        // Progress is asked every 4096 rows, starting at row 0, so a cancel is seen before the
        // first row is written.
        if (progress && i % 4096 == 0 && !progress(i, rows))
            return Outcome::stopped();
        if (!book.nextRow()) {
            return Outcome::failed(QStringLiteral("nie można dodać arkusza"));
        }
        const RegisterRow &row = store.at(i);
        // Each part is written only when its flag is set. The Date flag or the Time flag alone
        // writes the full date-and-time cell.
        if (row.has(RegisterRow::SampleNumber))
            book.number(0, double(i));
        if (row.has(RegisterRow::Date) || row.has(RegisterRow::Time))
            book.date(1, row.localMs);
        if (row.has(RegisterRow::MeasTime))
            book.number(2, row.measTime);
        for (int k = 0; k < 3; ++k) {
            if (!channels[std::size_t(k)] || !row.channelFilled(k))
                continue;
            // A filled channel without a reading gets dashes as text instead of a number.
            if (row.channelReading(k))
                book.reading(channelColumn[std::size_t(k)], row.value[k]);
            else
                book.text(channelColumn[std::size_t(k)], QStringLiteral("-------------"));
        }
        if (row.has(RegisterRow::Pk1))
            book.number(pk1Column, row.has(RegisterRow::Pk1On) ? 1 : 0);
        if (row.has(RegisterRow::Pk2))
            book.number(pk1Column + 1, row.has(RegisterRow::Pk2On) ? 1 : 0);
    }
    if (progress && !progress(rows, rows))
        return Outcome::stopped();
    if (!writeInformation(book, info, store)) {
        return Outcome::failed(QStringLiteral("nie można dodać arkusza"));
    }
    const QString closing = book.close();
    return closing.isEmpty() ? Outcome::done() : Outcome::failed(closing);
}
