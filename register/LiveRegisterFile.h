#pragma once

#include "CsvFormat.h"
#include "RegisterRow.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <utility>
#include <vector>

/// A file that grows with the register while the run goes on, so that another program can watch
/// it: each row is added as it is taken and written out by flush(), once a second. A ".csv" name
/// takes the CSV of the user's locale (as the chart's CSV export), any other the register's text
/// table. With a new file each day, a row goes to "name-YYYY-MM-DD.ext" of its own date.
/// A failed write keeps the rows for the next flush (up to a limit: past it the oldest are
/// dropped and counted) and tells why; the register itself keeps every row regardless.
class LiveRegisterFile {
public:
    LiveRegisterFile(const QString &path, bool newFileEachDay, const CsvFormat &csv = CsvFormat::of({}));

    /// The row numbered `number` in the register.
    void add(qint64 number, const RegisterRow &row);
    /// Writes the rows added since the last flush; the reason in Polish when that failed.
    QString flush();

    /// The file the last row went to.
    QString currentPath() const { return currentPath_; }
    /// Rows that could not be kept waiting for a full disk to make room.
    qint64 droppedRows() const { return droppedRows_; }
    /// Rows added and not yet written.
    qint64 waitingRows() const;

    /// Most bytes kept waiting for a file that cannot be written.
    static constexpr qsizetype MaxWaitingBytes = 16 << 20;

private:
    QString pathFor(const QDate &day) const;
    QByteArray titleLine() const;
    QByteArray rowLine(qint64 number, const RegisterRow &row) const;
    /// Writes the waiting bytes into `path`, with the title line first when the file is new.
    QString write(const QString &path, QByteArray &bytes);

    QString path_;
    bool daily_;
    CsvFormat csv_;
    bool isCsv_;
    QString currentPath_;
    QDate currentDay_;
    /// The bytes waiting per file, in the order their rows came; mostly one file.
    std::vector<std::pair<QString, QByteArray>> waiting_;
    qint64 droppedRows_ = 0;
};
