#pragma once

#include <QFile>
#include <QtGlobal>

#include <unistd.h>

/// The process's resident memory now (VmRSS), in bytes.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}
