/*
 * Finds the process's resident memory by scanning /proc/self/status for the VmRSS line, which the
 * kernel gives in kB.
 */
#include "ProcessMemory.h"

#include <QFile>

qint64 ResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}
