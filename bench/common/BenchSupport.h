#pragma once

// What the benchmarks share: the process's CPU time and peak memory, and the BENCH line.

#include <QFile>
#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace Bench {

// CPU seconds of the whole process so far (every thread).
inline double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Peak resident set size of the process in MB (VmHWM).
inline double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Starts a new peak, so a figure does not include the work measured before it: what that work
// freed goes back to the system first (the allocator keeps it otherwise, and a new start of the
// program would not have it), then the peak is set to what the process holds now.
inline void resetPeakRss() {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// "BENCH <name> <value> <unit> target <op> <limit>", which `make bench` checks.
inline void report(const char *name, double value, const char *unit, const char *op, double limit) {
    std::printf("BENCH %s %.3f %s target %s %g\n", name, value, unit, op, limit);
    std::fflush(stdout);
}

} // namespace Bench
