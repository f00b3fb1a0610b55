/*
 * Shows the program's messages, questions, text entry and file dialogs as modal Qt boxes, each
 * call blocking until the user closes its box. Both file dialogs go through one runner. It turns
 * the "|"-separated filter into Qt name filters and opens in the folder of the last chosen file or
 * a fallback. It also keeps the dialog's size and that folder in the user settings for later runs.
 */
#include "MessageBoxDialogs.h"

#include "UserSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>

QStringList nameFilters(const QString &filter)
{
    // The parts are taken in pairs of description and pattern; an odd part left at the end is
    // dropped. Example: "Text|*.txt|Excel" gives only "Text (*.txt)", and an empty filter gives no
    // filters.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        // "JPEG files (*.jpg)" already names its pattern: shown once, not "... (*.jpg) (*.jpg)".
        const bool named = description.endsWith(QStringLiteral("(%1)").arg(pattern));
        filters << (named ? description : QStringLiteral("%1 (%2)").arg(description, pattern));
    }
    return filters;
}

void MessageBoxDialogs::message(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
}

void MessageBoxDialogs::information(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok);
    box.exec();
}

bool MessageBoxDialogs::confirm(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No);
    // Only Yes counts as agreement; any other way of closing the box gives false.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> MessageBoxDialogs::textLine(const QString &caption, const QString &label, int maxLength)
{
    QInputDialog dialog;
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    // The limit shows while typing: nothing typed is cut off afterwards.
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setMaxLength(maxLength);
    // Cancel gives no value, so an accepted empty line still returns an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString fileDialogFolder(const QString &lastFolder, const QString &documents)
{
    // The last folder is tried first, then the documents; an empty path or one that is no longer a
    // folder is skipped.
    for (const QString &folder : {lastFolder, documents}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

namespace {
const QString kFolderKey = QStringLiteral("FileDialogs/folder");
const QString kSizeKey = QStringLiteral("FileDialogs/size");
// Room for long names and dates in the list from the first time on.
constexpr QSize kLeastSize(800, 500);
} // namespace

// Starts from the folder remembered in an earlier run.
MessageBoxDialogs::MessageBoxDialogs() : lastFolder(UserSettings().value(kFolderKey).toString()) {}

std::optional<ChosenFile> MessageBoxDialogs::runFileDialog(const FileDialogRequest &request, bool save)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only an open dialog can demand an existing file; a save dialog always takes any name.
    dialog.setFileMode(!save && request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = nameFilters(request.filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDirectory(
        fileDialogFolder(lastFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A missing stored size reads as an invalid one, which expandedTo turns into 800 by 500; a
    // smaller stored size is raised to that.
    dialog.resize(UserSettings().value(kSizeKey).toSize().expandedTo(kLeastSize));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The size is kept even when the dialog is cancelled.
    UserSettings().setValue(kSizeKey, dialog.size());
    if (!accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    // The folder is remembered only for an accepted choice.
    lastFolder = QFileInfo(path).absolutePath();
    UserSettings().setValue(kFolderKey, lastFolder);
    // The index of the chosen filter in the built list; a filter not found in it (-1) becomes 0,
    // the first.
    return ChosenFile{path, int(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())))};
}

std::optional<ChosenFile> MessageBoxDialogs::saveFile(const FileDialogRequest &request)
{
    return runFileDialog(request, true);
}

std::optional<ChosenFile> MessageBoxDialogs::openFile(const FileDialogRequest &request)
{
    return runFileDialog(request, false);
}
