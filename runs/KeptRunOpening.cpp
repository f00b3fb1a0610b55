/*
 * Drives opening a kept run: open() lists the kept-runs folder in a background job and shows the
 * list window, whose choice leads to openRun() and whose removal request leads to removeRuns().
 * openRun() replays the chosen journal into fresh chart and register stores off the user-interface
 * thread. When that finishes, the journal takes the run up and the session adopts the rebuilt
 * data. busy() keeps a second listing, removal or opening from starting while either job runs.
 */
#include "KeptRunOpening.h"

#include "BackgroundJob.h"
#include "JobProgress.h"
#include "JournalRecovery.h"
#include "KeptRuns.h"
#include "MeasurementSession.h"
#include "RunJournal.h"
#include "UserDialogs.h"
#include "WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <memory>

KeptRunOpening::KeptRunOpening(UserDialogs &dialogs, RunJournal &journal, MeasurementSession &session, QWidget *window)
    : dialogs_(dialogs), journal_(journal), session_(session), window_(window), listing_(new BackgroundJob(this)),
      rebuilding_(new BackgroundJob(this))
{
    // Each job gets its own progress window; the rebuilding one also shows a count, worded by
    // journalReadingText.
    new JobProgress(*listing_, QStringLiteral("Odczyt zapisanych przebiegów..."), window);
    auto *progress = new JobProgress(*rebuilding_, QStringLiteral("Odczyt zapisanego przebiegu..."), window);
    progress->showCount(journalReadingText);
}

bool KeptRunOpening::busy() const
{
    return listing_->running() || rebuilding_->running();
}

void KeptRunOpening::open()
{
    if (busy())
        return;
    const QString folder = keptRunsFolder(journal_.path());
    // Shared between the worker lambda, which fills it, and the finished handler, which reads it
    // once the job has ended.
    auto runs = std::make_shared<std::vector<KeptRun>>();
    // Drops the handler of any earlier listing, so each start runs only the lambda connected
    // below, with its own runs and folder.
    QObject::disconnect(listing_, &BackgroundJob::finished, this, nullptr);
    connect(listing_, &BackgroundJob::finished, this, [this, runs, folder](const Outcome &result) {
        // A listing that did not succeed shows no window here.
        if (!result.ok)
            return;
        if (runs->empty()) {
            dialogs_.message(
                QStringLiteral("Nie ma zapisanych przebiegów w folderze „%1”.").arg(QDir::toNativeSeparators(folder)));
            return;
        }
        // list_ is a QPointer, so once the dialog deletes itself on close it reads null and
        // removeRuns skips forget.
        list_ = new KeptRunsWindow(*runs, window_);
        list_->setAttribute(Qt::WA_DeleteOnClose);
        connect(list_, &KeptRunsWindow::chosen, this, &KeptRunOpening::openRun);
        connect(list_, &KeptRunsWindow::removalAsked, this, &KeptRunOpening::removeRuns);
        list_->adjustSize();
        centreOnScreen(*list_);
        list_->open();
    });
    listing_->start([runs, folder](const Progress &report) {
        OutcomeOf<std::vector<KeptRun>> read = readKeptRuns(folder, report);
        *runs = std::move(read.value);
        return Outcome(read);
    });
}

void KeptRunOpening::removeRuns(QStringList paths)
{
    if (paths.isEmpty() || busy())
        return;
    // A run that a staying one begins with would take that one's beginning with it.
    const QStringList needed =
        runsOthersNeed(keptRunFiles(keptRunsFolder(journal_.path())), paths, journal_.sharedParts());
    // Runs other staying runs depend on are taken out of the request and named to the user; if
    // nothing is left, the removal ends there.
    if (!needed.isEmpty()) {
        QStringList names;
        for (const QString &path : needed) {
            paths.removeAll(path);
            names << QDir::toNativeSeparators(path);
        }
        dialogs_.message(QStringLiteral("Od tych przebiegów zaczynają się inne zachowane przebiegi, więc pozostają "
                                        "(można je usunąć razem z nimi):\n%1")
                             .arg(names.join(QLatin1Char('\n'))));
        if (paths.isEmpty())
            return;
    }
    // The sizes only feed the total shown in the confirmation; a file that is already gone counts
    // 0.
    qint64 bytes = 0;
    for (const QString &path : paths)
        bytes += QFileInfo(path).size();
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    if (!dialogs_.confirm(QStringLiteral("Usunąć wybrane przebiegi (%1, razem %2)?\nZawartych w nich pomiarów nie "
                                         "zapisano w żadnym pliku: zostaną utracone.")
                              .arg(paths.size())
                              .arg(polish.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat))))
        return;
    QStringList removed, failed;
    for (const QString &path : paths)
        (QFile::remove(path) ? removed : failed) << path;
    if (list_)
        list_->forget(removed);
    if (!removed.isEmpty())
        emit runsRemoved(removed);
    if (!failed.isEmpty()) {
        QStringList names;
        for (const QString &path : failed)
            names << QDir::toNativeSeparators(path);
        dialogs_.message(QStringLiteral("Nie udało się usunąć:\n%1").arg(names.join(QLatin1Char('\n'))));
    }
}

void KeptRunOpening::openRun(const QString &path)
{
    if (busy())
        return;
    // The question is asked only when there is unsaved work and journaling is off; otherwise
    // opening goes ahead without asking.
    if (session_.unsavedWork() && !journal_.journaling() &&
        !dialogs_.confirm(QStringLiteral("Bieżące pomiary nie zostały zapisane, a zabezpieczanie pomiarów jest "
                                         "wyłączone: nie zostaną zachowane.\nOtworzyć zapisany przebieg mimo to?")))
        return;
    auto run = std::make_shared<RebuiltRun>();
    // The rebuilt chart and register use the session's current archives, so full chunks of the
    // replayed run are put away where the live ones are.
    run->chart = ChartData(session_.chart().archive());
    run->rows = RegisterStore(session_.rows().archive());
    // As in open(): only this opening's handler stays connected.
    QObject::disconnect(rebuilding_, &BackgroundJob::finished, this, nullptr);
    const auto notOpened = [this, path](const QString &reason) {
        dialogs_.message(QStringLiteral("Przebiegu z pliku „%1” nie udało się otworzyć: %2.")
                             .arg(QDir::toNativeSeparators(path), reason));
    };
    connect(rebuilding_, &BackgroundJob::finished, this, [this, run, path, notOpened](const Outcome &result) {
        if (result.cancelled) // "Przerwij": the kept run stays as it was
            return;
        if (!result.ok)
            return notOpened(result.reason);
        // A replay that ran but found the journal unusable reports its own error, not a job
        // failure.
        if (!run->scan.valid)
            return notOpened(run->scan.error);
        // The session adopts the data only after take-up succeeds, so a refused take-up leaves the
        // current run in place.
        if (const Outcome taken = journal_.takeUp(path, run->scan); !taken.ok)
            return notOpened(taken.reason);
        session_.adopt(std::move(run->chart), std::move(run->rows), run->scan.summary.lastTime, run->scan.details);
        emit runOpened(path);
        // Damage found in the journal is reported after the run is open, as a notice rather than a
        // failure.
        if (const QString damage = journalDamageText(run->scan); !damage.isEmpty())
            dialogs_.message(QStringLiteral("Przebieg z pliku „%1”: %2").arg(QDir::toNativeSeparators(path), damage));
    });
    // Readying the run may copy all of it: that too is done here, off the user-interface thread.
    const RunJournal *journal = &journal_;
    rebuilding_->start([run, path, journal](const Progress &report) {
        run->scan = replayJournal(path, run->chart, run->rows, report, ReadingBeside::Sampling);
        // A replay stopped part-way is reported as stopped rather than prepared for take-up.
        if (run->scan.stopped)
            return Outcome::stopped();
        // An invalid scan still ends as done, so the finished handler reports scan.error itself.
        return run->scan.valid ? journal->readyToTakeUp(path, run->scan, report) : Outcome::done();
    });
}
