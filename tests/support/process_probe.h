#pragma once

// Looks at processes through /proc (Linux): whether one still runs and which
// processes a parent started, so tests can check that nothing is left, and how
// long the machine kept this thread waiting for a processor.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QtTest>

namespace testsupport {

// State letter and parent of a process ('\0' and -1 when there is none).
inline std::pair<char, qint64> processStat(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {'\0', -1};
    const QByteArray text = file.readAll();
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return {'\0', -1};
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty()) return {'\0', -1};
    return {fields[0][0], fields[1].toLongLong()};
}

// Running, not a zombie waiting for its parent.
inline bool processRuns(qint64 pid) {
    const char state = processStat(pid).first;
    return state != '\0' && state != 'Z' && state != 'X';
}

inline QList<qint64> childProcesses(qint64 parent) {
    QList<qint64> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && processStat(pid).second == parent && processRuns(pid)) out << pid;
    }
    return out;
}

// Milliseconds the calling thread has so far spent ready to run but without a
// processor (Linux schedstat; 0 where there is none): what a loaded machine
// adds to a gap, not the thread's own work or blocking.
inline qint64 runQueueWaitMs() {
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() / 1000000 : 0;
}

// Waits (spinning the event loop) until none of `pids` runs.
inline bool waitUntilGone(const QList<qint64>& pids, int timeoutMs) {
    return QTest::qWaitFor(
        [&] { return std::none_of(pids.begin(), pids.end(), [](qint64 pid) { return processRuns(pid); }); },
        timeoutMs);
}

// A child's children appear a moment after it starts.
inline QList<qint64> waitForChildren(qint64 parent, int timeoutMs) {
    QList<qint64> found;
    (void)QTest::qWaitFor([&] { return !(found = childProcesses(parent)).isEmpty(); }, timeoutMs);
    return found;
}

}  // namespace testsupport
