#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: an application object for the Qt classes that need one, a
// scratch folder of the process (files the code under test reads are written there), and the
// check that turns a broken invariant into a crash libFuzzer keeps.
namespace Fuzz {

inline QCoreApplication &app() {
    static int argc = 1;
    static char name[] = "orvex2-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *instance = QCoreApplication::instance()
                                            ? static_cast<QCoreApplication *>(QCoreApplication::instance())
                                            : new QCoreApplication(argc, argv);
    return *instance;
}

inline QTemporaryDir &scratch() {
    static QTemporaryDir dir;
    return dir;
}

inline QString scratchFile(const QString &name) {
    return scratch().filePath(name);
}

inline void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

inline QByteArray input(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace Fuzz

// A broken invariant: the message, then abort() so libFuzzer saves the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
