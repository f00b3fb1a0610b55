#include "BackgroundPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

void giveWayToForeground()
{
    // On Linux a nice value belongs to the thread named by its id, not to the whole process.
    const auto self = id_t(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self);
    if (nice == -1 && errno != 0)
        return;
    ::setpriority(PRIO_PROCESS, self, std::min(19, nice + 10));
}

void runOnlyWhenIdle()
{
    const sched_param none{};
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &none);
}
