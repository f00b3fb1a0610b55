#pragma once

class QCoreApplication;
class TForm1;

/// Catches the end of the user's session (SIGTERM, SIGHUP) and Ctrl+C (SIGINT) from the
/// start, so that one coming while the program is still being built is not fatal.
void catchTerminationSignals(QCoreApplication &application);

/// From now on such a signal closes the window as the menu's "zakończ" does, so that the
/// settings are saved and the journal ends cleanly, but without a question: nobody may be
/// there to answer it. One caught before closes it as soon as the program runs.
void closeOnTerminationSignals(TForm1 &window);
