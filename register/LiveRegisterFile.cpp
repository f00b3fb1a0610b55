/*
 * Holds rows meant for the live file in memory, grouped by target path, and appends them to disk
 * on flush. add formats each row as CSV or as padded text-table cells, switches to the day's path
 * when files are daily, and trims the oldest waiting lines past the byte limit. flush writes the
 * groups in order and stops at the first failure. write keeps only whole lines in the file, so the
 * unwritten tail stays queued for the next attempt.
 */
#include "LiveRegisterFile.h"

#include "PadCell.h"
#include "RegisterCellText.h"
#include "Windows1250.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>

namespace {

// Widths of the text table's columns; the dash line under the title spans their sum, 12 + 4·15 +
// 2·8 = 88 characters.
constexpr int IndexWidth = 12;
constexpr int CellWidth = 15;
constexpr int PkWidth = 8;
// Written in CSV in place of a channel whose cell is filled but holds no reading.
const char *const Dashes = "-------------";

} // namespace

// The suffix check ignores case, so "Data.CSV" also gets CSV. With daily files the current path
// stays empty until the first row fixes its day.
LiveRegisterFile::LiveRegisterFile(const QString &path, bool newFileEachDay, const CsvFormat &csv)
    : path_(path), daily_(newFileEachDay), csv_(csv),
      isCsv_(QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0),
      currentPath_(newFileEachDay ? QString() : path)
{
}

QString LiveRegisterFile::pathFor(const QDate &day) const
{
    if (!daily_)
        return path_;
    const QFileInfo file(path_);
    // "log.csv" becomes "log-YYYY-MM-DD.csv" in the same folder; completeBaseName keeps inner
    // dots, so "a.b.csv" keeps "a.b" before the date.
    const QString dated = file.completeBaseName() + day.toString(QStringLiteral("-yyyy-MM-dd"));
    return file.dir().filePath(file.suffix().isEmpty() ? dated : dated + QLatin1Char('.') + file.suffix());
}

QByteArray LiveRegisterFile::titleLine() const
{
    if (isCsv_) {
        // The title uses the same locale separator as the rows, so its eight fields line up with
        // theirs.
        const char s = csv_.separator;
        return QByteArray("Index") + s + "Data i godzina" + s + "Czas [s]" + s + "Czujnik_0" + s + "Czujnik_1" + s +
               "Czujnik_2" + s + "PK1" + s + "PK2\r\n";
    }
    std::string line;
    appendPadCell(line, IndexWidth, "Index   ");
    line += "|    Czas [s] ||  Czujnik_0  ||  Czujnik_1  ||  Czujnik_2  ||  PK1 ||  PK2 |\r\n";
    line += std::string(std::size_t(IndexWidth + 4 * CellWidth + 2 * PkWidth), '-') + "\r\n";
    return QByteArray::fromStdString(line);
}

QByteArray LiveRegisterFile::rowLine(qint64 number, const RegisterRow &row) const
{
    std::string line;
    if (!isCsv_) {
        // The register's text table, all three channels: the same cells "Zapisz Jako..." writes.
        RegisterCellText cells;
        std::string cell;
        // Each cell is rendered by RegisterCellText into a scratch string, then padded to its
        // column's width.
        const auto append = [&](int width, int column) {
            cell.clear();
            cells.appendBytes(cell, number, row, column);
            appendPadCell(line, width, cell);
        };
        append(IndexWidth, IndexColumn);
        append(CellWidth, TimeColumn);
        for (int k = 0; k < 3; ++k)
            append(CellWidth, Channel0Column + k);
        append(PkWidth, Pk1Column);
        append(PkWidth, Pk2Column);
        return QByteArray::fromStdString(line) + "\r\n";
    }
    // Channel values are printed in float's shortest form, since they are floats; measTime keeps
    // double precision.
    const auto appendNumber = [&](double value, bool shortestFloat) {
        char buffer[32];
        line += shortestFloat ? csv_.digits(buffer, float(value)) : csv_.digits(buffer, value);
    };
    const char s = csv_.separator;
    if (row.has(RegisterRow::SampleNumber))
        line += std::to_string(number);
    line += s;
    // localMs is formatted as UTC, so no time-zone shift is applied to the stored value.
    if (row.has(RegisterRow::Date) || row.has(RegisterRow::Time))
        line += QDateTime::fromMSecsSinceEpoch(row.localMs, Qt::UTC)
                    .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                    .toStdString();
    line += s;
    if (row.has(RegisterRow::MeasTime))
        appendNumber(row.measTime, false);
    // A channel with no filled cell still gets its separator, leaving an empty field so later
    // columns stay in place.
    for (int k = 0; k < 3; ++k) {
        line += s;
        if (row.channelFilled(k)) {
            if (row.channelReading(k))
                appendNumber(row.value[k], true);
            else
                line += Dashes;
        }
    }
    line += s;
    if (row.has(RegisterRow::Pk1))
        line += row.has(RegisterRow::Pk1On) ? '1' : '0';
    line += s;
    if (row.has(RegisterRow::Pk2))
        line += row.has(RegisterRow::Pk2On) ? '1' : '0';
    return QByteArray::fromStdString(line) + "\r\n";
}

void LiveRegisterFile::add(qint64 number, const RegisterRow &row)
{
    // A row keeps its wall-clock time only when the date or time columns are on.
    const QDate day = row.has(RegisterRow::Date) || row.has(RegisterRow::Time)
                          ? QDateTime::fromMSecsSinceEpoch(row.localMs, Qt::UTC).date()
                          : QDate::currentDate();
    // The day is checked on every row. Crossing midnight switches currentPath_ before the row is
    // queued, so the row lands in its own day's file.
    if (daily_ && day != currentDay_) {
        currentDay_ = day;
        currentPath_ = pathFor(day);
    }
    // A row for the same file joins the last group; a new path opens a new group, which keeps the
    // order across files.
    if (waiting_.empty() || waiting_.back().first != currentPath_)
        waiting_.emplace_back(currentPath_, QByteArray());
    waiting_.back().second += rowLine(number, row);
    // The total is summed over all groups, since earlier groups may still be waiting after failed
    // flushes.
    qsizetype bytes = 0;
    for (const auto &[path, lines] : waiting_)
        bytes += lines.size();
    // A disk that stays full: the oldest waiting rows give way, counted.
    while (bytes > MaxWaitingBytes && !waiting_.empty()) {
        QByteArray &oldest = waiting_.front().second;
        // Cutting through the first newline drops exactly one row; a group with no newline left is
        // dropped whole. An emptied group is erased so the next loop works on the next file.
        const qsizetype lineEnd = oldest.indexOf('\n');
        const qsizetype cut = lineEnd < 0 ? oldest.size() : lineEnd + 1;
        oldest.remove(0, cut);
        bytes -= cut;
        ++droppedRows_;
        if (oldest.isEmpty())
            waiting_.erase(waiting_.begin());
    }
}

QString LiveRegisterFile::write(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    // A missing or empty file gets the title line first; one with contents is only appended to.
    const bool fresh = !file.exists() || file.size() == 0;
    // Unbuffered, so that a short write says how much reached the file and only the rest waits.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return QStringLiteral("nie można otworzyć pliku „%1”: %2").arg(path, file.errorString());
    const QByteArray title = fresh ? titleLine() : QByteArray();
    const QByteArray all = title + bytes;
    // A failed write returns -1, which counts here as nothing written.
    const qint64 written = std::max<qint64>(0, file.write(all));
    if (written == all.size())
        return {};
    const QString reason =
        QStringLiteral("nie można zapisać pliku „%1”: %2")
            .arg(path, file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("brak miejsca"));
    // Only whole lines stay in the file, and the title only whole: what was cut is taken back
    // and waits with the rest.
    qint64 kept = written > 0 ? all.lastIndexOf('\n', qsizetype(written) - 1) + 1 : 0;
    // Example: a 100-byte title, with bytes written up to 150 and the last newline at index 139.
    // kept = 140, the file is cut back by 10 bytes, and the first 40 row bytes leave the queue. A
    // newline only inside the title gives kept = 0.
    if (kept < title.size())
        kept = 0;
    // file.size() is the length after the partial write, so the resize removes just the trailing
    // partial part.
    if (kept < written)
        file.resize(file.size() - (written - kept));
    bytes.remove(0, qsizetype(std::max<qint64>(0, kept - title.size())));
    return reason;
}

QString LiveRegisterFile::flush()
{
    // Groups go out oldest first, and each is erased only after a full write, so a failure leaves
    // it and every later group for the next flush.
    while (!waiting_.empty()) {
        auto &[path, bytes] = waiting_.front();
        if (QString reason = write(path, bytes); !reason.isEmpty())
            return reason;
        waiting_.erase(waiting_.begin());
    }
    return {};
}

qint64 LiveRegisterFile::waitingRows() const
{
    // Each queued row ends with CRLF, so counting '\n' counts rows.
    qint64 rows = 0;
    for (const auto &[path, bytes] : waiting_)
        rows += bytes.count('\n');
    return rows;
}
