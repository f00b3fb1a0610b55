/*
 * Starts the program: the command line is read before any application object exists, so help,
 * version, refusals and exports are answered without a display. A plain run builds the
 * QApplication, then under runGuarded prepares the working folder, takes its lock, builds the
 * Program, applies an MQTT address and runs the event loop.
 */
#include "Main.h"
#include "CommandLine.h"
#include "GuardedRun.h"
#include "JournalRecovery.h"
#include "MessageBoxDialogs.h"
#include "MqttPublisher.h"
#include "Program.h"
#include "QtTranslation.h"
#include "RunExport.h"
#include "TerminationSignals.h"
#include "WorkingFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Answered before the application exists: no display is needed for them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = readCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(commandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "kx520s-pc: %s\n\n%s", line.problem.toLocal8Bit().constData(),
                     commandLineHelp().toLocal8Bit().constData());
        // Exit code 2 marks a refused command line; the export returns 0 or 1.
        return 2;
    case CommandLine::Action::Export: {
        // A QCoreApplication, not a QApplication: the export needs the program's folders but no
        // window.
        QCoreApplication application(argc, argv);
        const ProgramFolders folders = chooseProgramFolders(runningFolderFacts());
        const OutcomeOf<QString> exported =
            exportKeptRun(line.exportRun, line.exportTo, keptRunsFolder(journalPath(folders.work)));
        // The report is the export's own text on success and the reason on failure; either goes to
        // stderr, trimmed, only when not empty.
        if (const QString report = exported.ok ? exported.value : exported.reason; !report.isEmpty())
            std::fprintf(stderr, "kx520s-pc: %s\n", report.trimmed().toLocal8Bit().constData());
        return exported.ok ? 0 : 1;
    }
    case CommandLine::Action::Run:
        break;
    }
    QApplication application(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("kx520s-pc"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kx520s-pc")));
    QTranslator qtTexts;
    installPolishQtTexts(qtTexts);
    // Signals are caught before the Program is built and tied to the window only once it exists.
    catchTerminationSignals(application);
    return runGuarded(
        [&line] {
            MessageBoxDialogs dialogs;
            const ProgramFolders folders = chooseProgramFolders(runningFolderFacts());
            if (const Outcome prepared = prepareWorkingFolder(folders); !prepared.ok) {
                dialogs.message(prepared.reason);
                return 1;
            }
            // The lock lives until the lambda returns, so the folder stays held while the event
            // loop runs.
            WorkingFolderLock lock(folders.work);
            if (!lock.take(dialogs))
                return 1;
            Program program(dialogs, nullptr, folders);
            if (!line.mqttAddress.isEmpty()) {
                const OutcomeOf<MqttSettings> parsed =
                    parseMqttAddress(line.mqttAddress, program.publisher().settings());
                if (parsed.ok)
                    program.publishTo(parsed.value);
                else
                    dialogs.message(parsed.reason);
            }
            closeOnTerminationSignals(program.main());
            program.main().show();
            return QApplication::exec();
        },
        [](const QString &message) { QMessageBox::critical(nullptr, QApplication::applicationName(), message); });
}
