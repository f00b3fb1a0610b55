/*
 * Parses the program's arguments into a CommandLine and supplies the texts printed for help and
 * version. readCommandLine walks the arguments after the program name in order. Help, version and
 * refusals return at once through only(), so whatever earlier arguments had set is dropped.
 */
#include "CommandLine.h"

#include <QtGlobal>

namespace {

// Builds a result carrying only an action and its problem text, with every other field left at its
// default.
CommandLine only(CommandLine::Action action, const QString &problem = {})
{
    CommandLine line;
    line.action = action;
    line.problem = problem;
    return line;
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    CommandLine line;
    const QString mqtt = QStringLiteral("--mqtt=");
    // Starts at 1 to skip the program's own path.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // The first help or version flag ends the scan, so an unknown option after it is never
        // refused.
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))
            return only(CommandLine::Action::Help);
        if (argument == QStringLiteral("--version"))
            return only(CommandLine::Action::Version);
        if (argument == QStringLiteral("--export")) {
            // Two more values must follow: with {prog, --export, run} the size is 3 and i + 2 is
            // 3, so the line is refused; adding a CSV name makes the size 4 and lets both be
            // consumed.
            if (i + 2 >= arguments.size())
                return only(CommandLine::Action::Refuse,
                            QStringLiteral("--export wymaga dwóch argumentów: PRZEBIEG PLIK.csv"));
            line.action = CommandLine::Action::Export;
            // i moves past both values so that they are not read as options; a later --export
            // replaces them.
            line.exportRun = arguments[++i];
            line.exportTo = arguments[++i];
        } else if (argument.startsWith(mqtt))
            line.mqttAddress = argument.mid(mqtt.size());
        // Qt's own options (-platform xcb, -style …) and their values are the application's.
        else if (argument.startsWith(QStringLiteral("--")))
            return only(CommandLine::Action::Refuse, QStringLiteral("nieznana opcja „%1”").arg(argument));
    }
    // The action is Run, or Export when --export appeared; a repeated --mqtt= keeps the last
    // address, and single-dash or bare arguments are passed over.
    return line;
}

QString commandLineHelp()
{
    return QStringLiteral(
        "Użycie: kx520s-pc [OPCJA]\n"
        "Konsola przyrządu KX520S: odczyt czujników kąta, wykres i rejestracja pomiarów.\n"
        "\n"
        "  --mqtt=mqtt://HOST[:PORT]/PREFIKS  publikuj każdą próbkę do brokera MQTT w tym uruchomieniu\n"
        "  --mqtt=mqtts://HOST[:PORT]/PREFIKS to samo przez TLS\n"
        "  --export PRZEBIEG PLIK.csv         zapisz punkty wykresu zachowanego przebiegu (ścieżka lub\n"
        "                                     nazwa pliku z folderu pomiary/) jako CSV i zakończ\n"
        "  -h, --help                         pokaż tę pomoc i zakończ\n"
        "  --version                          pokaż wersję i zakończ\n"
        "\n"
        "Pliki: config.ini, journal.kxj i pomiary/ w ~/.local/share/KX520S-PC/ ($XDG_DATA_HOME),\n"
        "ustawienia użytkownika w ~/.config/KX520S-PC/KX520S-PC.conf ($XDG_CONFIG_HOME).\n"
        "Więcej: man kx520s-pc\n");
}

QString versionText()
{
    // KX_VERSION has to be defined as a string when this file is built; qVersion reports the Qt in
    // use at run time.
    return QStringLiteral("kx520s-pc %1 (Qt %2)\n").arg(QStringLiteral(KX_VERSION), QString::fromLatin1(qVersion()));
}
