#include "TerminationSignals.h"

#include "Main.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor: the notifier takes it from the other end.
int signalWriteEnd = -1;
int signalReadEnd = -1;
QPointer<TForm1> windowToClose;
bool endAsked = false;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalWriteEnd, &byte, 1);
}

void onSignalNoticed()
{
    char bytes[16];
    while (::read(signalReadEnd, bytes, sizeof bytes) > 0) {
    }
    if (windowToClose) {
        windowToClose->closeUnasked();
        return;
    }
    // Before the window exists only a question can be on screen: it is left unanswered.
    endAsked = true;
    QCoreApplication::exit(1);
}

} // namespace

void catchTerminationSignals(QCoreApplication &application)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    signalWriteEnd = ends[0];
    signalReadEnd = ends[1];
    auto *notifier = new QSocketNotifier(signalReadEnd, QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, onSignalNoticed);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void closeOnTerminationSignals(TForm1 &window)
{
    windowToClose = &window;
    if (endAsked)
        QMetaObject::invokeMethod(
            &window, [&window] { window.closeUnasked(); }, Qt::QueuedConnection);
}
