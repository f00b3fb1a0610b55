#pragma once

// Workbooks read back by the programs users open them with: openpyxl (the Python library) and
// LibreOffice without a window.

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <tuple>

/// One cell as openpyxl reads it: "number" (its Python repr), "date" (ms since 1970 of its
/// wall-clock reading) or "text".
struct WorkbookCell {
    QString kind;
    QJsonValue value;
    double number() const { return kind == QLatin1String("number") ? value.toString().toDouble() : value.toDouble(); }
};

struct WorkbookSheet {
    QString name;
    QString frozen; ///< the top left cell below and right of the frozen panes, "A2" for a title row
};

/// A workbook read by openpyxl; `error` says why when it could not be.
struct ReadWorkbook {
    std::vector<WorkbookSheet> sheets;
    std::map<std::tuple<QString, int, int>, WorkbookCell> cells; ///< (sheet, row, column), from 0
    QString error;
    const WorkbookCell *at(const QString &sheet, int row, int column) const
    {
        const auto found = cells.find({sheet, row, column});
        return found == cells.end() ? nullptr : &found->second;
    }
};

inline ReadWorkbook readWithOpenpyxl(const QString &path)
{
    ReadWorkbook book;
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KX_SOURCE_DIR "/tests/support/read_workbook.py"), path});
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
        book.error = QString::fromUtf8(reader.readAllStandardError());
        return book;
    }
    for (const QByteArray &line : reader.readAllStandardOutput().trimmed().split('\n')) {
        const QJsonArray fields = QJsonDocument::fromJson(line).array();
        if (fields.size() == 4)
            book.sheets.push_back({fields[0].toString(), fields[1].toString()});
        else
            book.cells[{fields[0].toString(), fields[1].toInt(), fields[2].toInt()}] = {fields[3].toString(), fields[4]};
    }
    return book;
}

/// The first sheet of a workbook as LibreOffice converts it to CSV (comma separated, numbers as
/// its cells show them); empty with `error` set when it could not.
inline QStringList convertedByLibreOffice(const QString &path, const QString &workFolder, QString &error)
{
    QProcess office;
    office.setWorkingDirectory(workFolder);
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"),
                  QStringLiteral("-env:UserInstallation=file://%1/office-profile").arg(workFolder),
                  QStringLiteral("--convert-to"), QStringLiteral("csv"), QStringLiteral("--outdir"), workFolder, path});
    if (!office.waitForFinished(120000) || office.exitCode() != 0) {
        error = QStringLiteral("soffice: ") + QString::fromUtf8(office.readAllStandardError());
        return {};
    }
    QFile csv(QDir(workFolder).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv")));
    if (!csv.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no CSV from soffice");
        return {};
    }
    return QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
