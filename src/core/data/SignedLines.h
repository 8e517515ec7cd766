#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Lines of a data file with their chained signature: after each line L, RunningSignature becomes
// the CRC text of L's Windows-1251 bytes followed by the previous RunningSignature. Lines end with
// CR LF on disk.
class SignedLineWriter {
public:
    explicit SignedLineWriter(QIODevice &device) : m_device(device) {}

    // Writes the line and advances the signature; false when the device refuses the bytes.
    bool WriteSignedLine(const QString &line);
    const QString &RunningSignature() const { return m_signature; }

private:
    QIODevice &m_device;
    QString m_signature;
};

class SignedLineReader {
public:
    explicit SignedLineReader(QIODevice &device) : m_device(device) {}

    // The next line without its line end (an empty text at the end), signature advanced.
    QString ReadSignedLine();
    // The next line without touching the signature.
    QString ReadLine();
    bool atEnd() const { return m_device.atEnd(); }
    const QString &RunningSignature() const { return m_signature; }

private:
    QByteArray readRawLine();

    QIODevice &m_device;
    QString m_signature;
};

// The next signature after a line, from the line's bytes on disk.
QString NextSignature(const QByteArray &lineBytes, const QString &signature);
