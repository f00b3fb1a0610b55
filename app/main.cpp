#include "Main.h"
#include "GuardedRun.h"
#include "MessageBoxDialogs.h"
#include "MqttPublisher.h"
#include "Program.h"
#include "QtTranslation.h"
#include "TerminationSignals.h"
#include "WorkingFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QTranslator>

namespace {

/// "--mqtt=mqtt://host:port/prefix": publishing for this run, for scripted stations.
QString mqttAddressArgument(const QStringList &arguments)
{
    const QString option = QStringLiteral("--mqtt=");
    for (const QString &argument : arguments)
        if (argument.startsWith(option))
            return argument.mid(option.size());
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("kx520s-pc"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kx520s-pc")));
    QTranslator qtTexts;
    installPolishQtTexts(qtTexts);
    return runGuarded(
        [] {
            MessageBoxDialogs dialogs;
            const ProgramFolders folders = chooseProgramFolders(runningFolderFacts());
            if (const QString failure = prepareWorkingFolder(folders); !failure.isEmpty()) {
                dialogs.message(failure);
                return 1;
            }
            WorkingFolderLock lock(folders.work);
            if (!lock.take(dialogs))
                return 1;
            Program program(dialogs, nullptr, folders);
            if (const QString address = mqttAddressArgument(QApplication::arguments()); !address.isEmpty()) {
                const MqttAddress parsed = parseMqttAddress(address, program.publisher().settings());
                if (parsed.settings)
                    program.publishTo(*parsed.settings);
                else
                    dialogs.message(parsed.problem);
            }
            closeOnTerminationSignals(program.main());
            program.main().show();
            return QApplication::exec();
        },
        [](const QString &message) { QMessageBox::critical(nullptr, QApplication::applicationName(), message); });
}
