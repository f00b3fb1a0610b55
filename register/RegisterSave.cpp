/*
 * Turns a chosen name into a save. The name's extension, or else the dialog filter's, picks the
 * text, spreadsheet or workbook writer, and saveRegister runs it through the file helpers, which
 * replace the target only once the write succeeds. Any failure comes back as one message naming
 * the file and its cause. The cause is worked out afterwards by looking at the folder and the
 * file.
 */
#include "RegisterSave.h"

#include "RegisterFiles.h"
#include "RegisterStore.h"
#include "SavedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// An empty path gives the message without a file name.
QString notWritten(const QString &path, const QString &reason)
{
    if (path.isEmpty())
        return QStringLiteral("Plik nie został zapisany: %1.").arg(reason);
    return QStringLiteral("Plik „%1” nie został zapisany: %2.").arg(QDir::toNativeSeparators(path), reason);
}

// Only these three extensions map to a kind, in any letter case: ".TXT" is Txt, while ".csv" gives
// no kind.
std::optional<RegisterFileKind> kindOf(const QString &extension)
{
    if (extension.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0)
        return RegisterFileKind::Txt;
    if (extension.compare(QLatin1String(".xls"), Qt::CaseInsensitive) == 0)
        return RegisterFileKind::Xls;
    if (extension.compare(QLatin1String(".xlsx"), Qt::CaseInsensitive) == 0)
        return RegisterFileKind::Xlsx;
    return std::nullopt;
}

bool readOnly(const QFileInfo &file)
{
    // The permission bits too: a user allowed to write anything would otherwise replace it.
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return file.exists() && (!file.isWritable() || !(file.permissions() & anyWrite));
}

// Why a file could not be created or written, in the user's words.
QString failureReason(const QString &path, const QString &systemReason)
{
    // The checks go from the most specific: a missing folder, then a read-only file, then a folder
    // without write permission, and only then the system's own text.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("folder „%1” nie istnieje").arg(QDir::toNativeSeparators(folder.filePath()));
    if (readOnly(file))
        return QStringLiteral("plik jest tylko do odczytu");
    if (!folder.isWritable())
        return QStringLiteral("brak prawa zapisu w folderze „%1”").arg(QDir::toNativeSeparators(folder.filePath()));
    return QStringLiteral("błąd zapisu (%1)").arg(systemReason);
}

} // namespace

RegisterSaveTarget registerSaveTarget(const QString &name, const QString &selectedFilter)
{
    const auto savedAs = [](const QString &path, RegisterFileKind kind) {
        return RegisterSaveTarget{Outcome::done(), path, kind};
    };
    const auto refused = [](const QString &path, const QString &reason) {
        return RegisterSaveTarget{Outcome::failed(reason), path};
    };
    if (name.isEmpty())
        return refused({}, QStringLiteral("nie wybrano jeszcze pliku, użyj „Zapisz Jako...”"));
    const QString fileName = QFileInfo(name).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        // The first "*.ext" pattern of the filter is used. For the filter "Excel (*.xls)" and the
        // name "pomiar", the path becomes "pomiar.xls" with kind Xls. A filter with no pattern, or
        // an unknown one, is refused.
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\*(\\.\\w+)")).match(selectedFilter);
        if (const auto kind = match.hasMatch() ? kindOf(match.captured(1)) : std::nullopt)
            return savedAs(name + match.captured(1), *kind);
        return refused(name, QStringLiteral("nazwa nie ma rozszerzenia, wybierz .txt, .xls lub .xlsx"));
    }
    // The extension starts at the last dot of the file name alone, so a dot in a folder name does
    // not count: "a.b.xlsx" gives ".xlsx".
    const QString extension = fileName.mid(dot);
    if (const auto kind = kindOf(extension))
        return savedAs(name, *kind);
    return refused(name, QStringLiteral("rozszerzenie „%1” nie jest obsługiwane, wybierz .txt (tabela tekstowa), "
                                        ".xls (arkusz kalkulacyjny) lub .xlsx (skoroszyt Excel 2007 i nowszych)")
                             .arg(extension));
}

Outcome saveRegister(const QString &name, const QString &selectedFilter, const RegisterStore &store,
                     const RegisterFileInfo &info, const Progress &progress)
{
    const RegisterSaveTarget target = registerSaveTarget(name, selectedFilter);
    if (!target.ok)
        return Outcome::failed(notWritten(target.path, target.reason));
    // Checked before any writing starts, so a read-only file is refused with that reason.
    if (readOnly(QFileInfo(target.path)))
        return Outcome::failed(notWritten(target.path, QStringLiteral("plik jest tylko do odczytu")));

    bool cancelled = false;
    // Keeps the writer's cancel state and reason. A complete write still counts as failed when
    // archived rows could not be read back, so a table with blanked rows never replaces the file.
    const auto ended = [&cancelled, &store](const Outcome &written, QString &reason) {
        cancelled = written.cancelled;
        reason = written.reason;
        if (written.ok && store.rowsLost()) {
            reason = QStringLiteral("części wierszy tabeli nie udało się odczytać z pliku roboczego");
            return false;
        }
        return written.ok;
    };
    // Xlsx is written through a path, the other kinds through an open device. Both helpers get the
    // writer's result through `ended`.
    const Outcome saved =
        target.kind == RegisterFileKind::Xlsx
            ? saveFileByName(target.path,
                             [&](const QString &partial, QString &reason) {
                                 return ended(writeRegisterXlsx(partial, store, info, progress), reason);
                             })
            : saveFile(target.path, [&](QIODevice &out, QString &reason) {
                  return ended(target.kind == RegisterFileKind::Txt ? writeRegisterTxt(out, store, info, progress)
                                                                    : writeRegisterXls(out, store, info, progress),
                               reason);
              });
    if (saved.ok)
        return Outcome::done();
    // A cancel is reported as a cancel, not as a write error, and says the old content remains.
    if (cancelled)
        return Outcome::failed(
            notWritten(target.path, QStringLiteral("zapis przerwano, poprzednia zawartość pliku pozostała")));
    return Outcome::failed(notWritten(target.path, failureReason(target.path, saved.reason)));
}
