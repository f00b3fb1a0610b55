/*
 * Works out where an export goes, and in which format, from a save dialog's answer. filterSuffixes
 * pulls the extensions out of the filter string, and exportTarget reconciles the typed name with
 * the chosen filter. ExportFileDialog runs the dialog, confirms overwriting a completed name and
 * remembers the last path.
 */
#include "ChartExportFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QStringList filterSuffixes(const QString &filter)
{
    // Odd parts are the patterns: "Excel | *.xls | CSV | *.csv" yields xls, csv; a pattern without
    // "*." is kept, trimmed, as it is.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList suffixes;
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        QString pattern = parts[i].trimmed();
        if (pattern.startsWith(QLatin1String("*.")))
            pattern.remove(0, 2);
        suffixes << pattern;
    }
    return suffixes;
}

ExportTarget exportTarget(const QString &name, const QStringList &suffixes, int chosen)
{
    if (suffixes.isEmpty())
        return {name, 0};
    // Only the file name is searched for a dot, so a dot in a directory name is not taken as an
    // extension.
    const QString fileName = QFileInfo(name).fileName();
    if (const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.')); dot >= 0) {
        const QString extension = fileName.mid(dot + 1);
        // Two formats may share an extension (two kinds of CSV): the chosen one, when it is one of them.
        if (chosen >= 0 && chosen < suffixes.size() && extension.compare(suffixes[chosen], Qt::CaseInsensitive) == 0)
            return {name, chosen};
        // Otherwise the first format with this extension wins: with suffixes xls, csv, csv, xlsx,
        // chosen 0 and the name a.csv, the result is format 1.
        for (qsizetype i = 0; i < suffixes.size(); ++i)
            if (extension.compare(suffixes[i], Qt::CaseInsensitive) == 0)
                return {name, int(i)};
    }
    // A choice out of range is clamped: chosen -1 uses format 0, so the name wykres with the
    // suffix bmp becomes wykres.bmp.
    const int format = int(std::clamp<qsizetype>(chosen, 0, suffixes.size() - 1));
    QString path = name;
    if (path.endsWith(QLatin1Char('.'))) // "wykres." means no extension, not an empty one
        path.chop(1);
    return {path + QLatin1Char('.') + suffixes[format], format};
}

ExportFileDialog::ExportFileDialog(FileDialogRequest request)
    : request_(std::move(request)), suffixes_(filterSuffixes(request_.filter))
{
    // With one format the dialog completes the name itself, and asks about the completed one.
    if (suffixes_.size() == 1 && request_.defaultSuffix.isEmpty())
        request_.defaultSuffix = suffixes_.constFirst();
}

std::optional<ExportTarget> ExportFileDialog::execute(UserDialogs &dialogs)
{
    const std::optional<ChosenFile> chosen = dialogs.saveFile(request_);
    if (!chosen)
        return std::nullopt;
    const ExportTarget target = exportTarget(chosen->path, suffixes_, chosen->filterIndex);
    // The dialog asked only about the name as typed; a completed name that already exists needs
    // its own confirmation, and a refusal cancels the export.
    if (request_.overwritePrompt && target.path != chosen->path && QFileInfo::exists(target.path) &&
        !dialogs.confirm(QStringLiteral("Plik „%1” już istnieje.\nCzy chcesz go zastąpić?")
                             .arg(QDir::toNativeSeparators(target.path))))
        return std::nullopt;
    // Remembered so that the next execute offers the path just written.
    request_.fileName = target.path;
    return target;
}
