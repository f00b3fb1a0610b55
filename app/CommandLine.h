#pragma once

#include <QString>
#include <QStringList>

/// What the command line asks of the program. Read before any window exists, so that "--help"
/// and "--version" answer without a display.
struct CommandLine {
    enum class Action { Run, Help, Version, Export, Refuse };
    Action action = Action::Run;
    QString mqttAddress; ///< "--mqtt=": publishing for this run, for scripted stations
    QString problem;     ///< why the line was refused
    QString exportRun;   ///< "--export RUN OUT.csv": the kept run, as a path or a name in the kept runs' folder
    QString exportTo;    ///< and the CSV file it is written to
};

CommandLine readCommandLine(const QStringList &arguments);

/// What "--help" prints.
QString commandLineHelp();
/// What "--version" prints: the program's name and version, and the Qt it runs on.
QString versionText();
