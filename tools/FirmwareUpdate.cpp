#include "FirmwareUpdate.h"

#include "BackgroundJob.h"
#include "ExternalLauncher.h"
#include "JobProgress.h"
#include "SavedFile.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {

FileDialogRequest hexFileRequest()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Wskaż plik HEX do wgrania");
    request.filter = QStringLiteral("EEPROM hex file | *.hex");
    request.defaultSuffix = QStringLiteral("hex");
    request.mustExist = true;
    return request;
}

constexpr qint64 kCopyBlock = 64 * 1024;

/// Streams `source` into `target`, asking `progress` after each block and once more at the end;
/// the old copy stays as it was until the new one is whole.
Outcome copyFile(const QString &source, const QString &target, const Progress &progress, bool &cancelled)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Outcome::failed(in.errorString());
    const qint64 total = in.size();
    const auto goOn = [&](qint64 done) {
        cancelled = !progress(done, std::max(total, done));
        return !cancelled;
    };
    return saveFile(target, [&](QIODevice &out, QString &reason) {
        qint64 done = 0;
        for (QByteArray block; !(block = in.read(kCopyBlock)).isEmpty();) {
            if (out.write(block) != block.size())
                return false;
            done += block.size();
            if (!goOn(done))
                return false;
        }
        if (in.error() != QFileDevice::NoError) {
            reason = in.errorString();
            return false;
        }
        return goOn(done);
    });
}

} // namespace

TerminalCommand systemTerminal()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty())
        return {QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e")}};
    return {QStringLiteral("xterm"), {QStringLiteral("-hold"), QStringLiteral("-e")}};
}

FirmwareUpdate::FirmwareUpdate(UserDialogs &dialogs, ExternalLauncher &launcher, PortControl &port,
                               ProgramFolders folders, TerminalCommand terminal,
                               std::chrono::milliseconds closeDeadline, QWidget *window)
    : dialogs(dialogs), launcher(launcher), port(port), folders(std::move(folders)), terminal(std::move(terminal)),
      closeDeadline(closeDeadline), OpenDialog3(RememberedFileDialog::Open, hexFileRequest()),
      closing(new QTimer(this)), copy(new BackgroundJob(this))
{
    new JobProgress(*copy, QStringLiteral("Kopiowanie pliku HEX..."), window);
    // The closed notification is a queued call: it is looked for as events go by.
    closing->setInterval(5);
    connect(closing, &QTimer::timeout, this, &FirmwareUpdate::portClosingTick);
    connect(copy, &BackgroundJob::finished, this, [this](const Outcome &result) {
        if (result.ok)
            startProgrammer();
        else if (!result.cancelled) // stopped by the user: the old copy stays, nothing is started
            this->dialogs.message(result.reason);
    });
}

bool FirmwareUpdate::busy() const
{
    return closing->isActive() || copy->running();
}

void FirmwareUpdate::Aktualizacja1Click()
{
    if (busy())
        return;
    const auto chosen = OpenDialog3.execute(dialogs);
    if (!chosen)
        return;
    chosenHex = chosen->path;
    const QString programmerFile = QStringLiteral("\\Bootloader\\AVROSP");
    programmer = folders.shippedFile(programmerFile);
    // The programmer is the user's to supply: when missing, the message names their own folder.
    if (!QFileInfo::exists(programmer))
        programmer = folders.workFile(programmerFile);
    wrapper = folders.shippedFile(QStringLiteral("\\bootloader\\run-programmer.sh"));
    hexCopy = folders.workFile(QStringLiteral("\\bootloader\\program.hex"));
    // Checked before the link is closed: without them the update cannot happen at all.
    if (!filesPresent({programmer, wrapper}))
        return;
    if (!port.portOpen()) {
        copyHexFile();
        return;
    }
    port.closePort();
    closingSince.start();
    closing->start();
}

void FirmwareUpdate::portClosingTick()
{
    if (port.portOpen() && closingSince.elapsed() < closeDeadline.count())
        return;
    closing->stop();
    copyHexFile();
}

bool FirmwareUpdate::filesPresent(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile()) {
            dialogs.message(
                QStringLiteral("Nie znaleziono pliku %1.\nAktualizacja firmware nie została rozpoczęta.").arg(path));
            return false;
        }
    }
    return true;
}

void FirmwareUpdate::copyHexFile()
{
    copy->start([source = chosenHex, target = hexCopy](const Progress &progress) {
        // A fresh per-user working folder has no bootloader folder yet.
        QDir().mkpath(QFileInfo(target).absolutePath());
        bool cancelled = false;
        const Outcome copied = copyFile(source, target, progress, cancelled);
        if (copied.ok)
            return Outcome::done();
        // A failed copy must never leave an older firmware to be programmed by hand; one the
        // user stopped leaves everything as it was.
        if (!cancelled)
            QFile::remove(target);
        if (cancelled)
            return Outcome::stopped();
        return Outcome::failed(
            QStringLiteral("Nie można skopiować pliku %1 do %2: %3\nProgramator nie został uruchomiony.")
                .arg(source, target, copied.reason));
    });
}

void FirmwareUpdate::startProgrammer()
{
    const QStringList command = {QStringLiteral("sh"),
                                 wrapper,
                                 programmer,
                                 QStringLiteral("-dATmega32"),
                                 QStringLiteral("-pf"),
                                 QStringLiteral("-vf"),
                                 QStringLiteral("-if") + hexCopy,
                                 QStringLiteral("-e")};
    if (!launcher.startDetached(terminal.program, terminal.leadingArguments + command))
        dialogs.message(
            QStringLiteral("Nie można uruchomić programatora w oknie terminala (%1).").arg(terminal.program));
}
