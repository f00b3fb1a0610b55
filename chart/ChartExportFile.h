#pragma once

#include "UserDialogs.h"

#include <QStringList>

#include <optional>

/// The file an export writes and which of its dialog's formats goes into it.
struct ExportTarget {
    QString path;
    int format = 0; ///< the description|pattern pair of the dialog's filter, from 0
};

/// The extensions of a filter's patterns, in order: "bmp" for "plik bmp | *.bmp".
QStringList filterSuffixes(const QString &filter);

/// The name says what the file holds: an extension of one of `suffixes` (in any case) picks
/// that format (the chosen one where several share the extension); a name without an extension, or with one of no format offered, gets the
/// extension of the format the user chose.
ExportTarget exportTarget(const QString &name, const QStringList &suffixes, int chosen);

/// The save dialog of an export. It offers the name written last, and asks before replacing
/// a file whose name it completed, since the dialog itself asked about the name as typed.
class ExportFileDialog {
public:
    explicit ExportFileDialog(FileDialogRequest request);

    std::optional<ExportTarget> execute(UserDialogs &dialogs);

private:
    FileDialogRequest request_;
    QStringList suffixes_;
};
