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

// The lines of a data file as bytes, for a pass that only checks the signature: nothing is decoded
// and one buffer serves every line, so the pass costs little more than reading the file.
class RawSignedLineReader {
public:
    // Goes on from the device's position with the signature of the lines before (empty or four
    // digits).
    RawSignedLineReader(QIODevice &device, const QString &signature);

    // The next line without its line end, signature advanced; valid until the next read.
    QByteArrayView ReadSignedLine();
    // The next line without touching the signature.
    QByteArrayView ReadLine();
    bool atEnd() const { return m_device.atEnd(); }
    QByteArrayView RunningSignature() const { return QByteArrayView(m_signature, m_signatureSize); }

private:
    QByteArrayView readRawLine();

    QIODevice &m_device;
    QByteArray m_line;
    char m_signature[4] = {};
    qsizetype m_signatureSize = 0;
};

// The next signature after a line, from the line's bytes on disk.
QString NextSignature(const QByteArray &lineBytes, const QString &signature);
