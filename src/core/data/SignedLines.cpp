/*
 * Reads and writes text lines with a chained CRC signature, converting between QString and
 * Windows-1251 bytes. Each signed line feeds its bytes, then the previous signature's digits, into
 * a Crc16Register, and the resulting text becomes the new running signature. Unsigned ReadLine
 * calls leave the signature as it is, so a reader must sign exactly the lines the writer signed.
 * RawSignedLineReader repeats the computation over one reused byte buffer without decoding any
 * text.
 */
#include "SignedLines.h"

#include "TextCrc16.h"
#include "util/Cp1251Codec.h"

#include <algorithm>

QString NextSignature(const QByteArray &lineBytes, const QString &signature) {
    // The signature is four hex digits (or empty): its Latin-1 bytes without a copy of the line.
    char digits[4];
    // At most four characters are used, each cut to its low byte. An empty signature adds nothing
    // to the CRC, which is what happens for the first line.
    const qsizetype size = std::min<qsizetype>(signature.size(), sizeof digits);
    for (qsizetype i = 0; i < size; ++i)
        digits[i] = char(signature[i].unicode());
    Crc16Register crc;
    crc.add(lineBytes);
    crc.add(QByteArrayView(digits, size));
    return Crc16Text(crc.value());
}

bool SignedLineWriter::WriteSignedLine(const QString &line) {
    const QByteArray bytes = Cp1251::encode(line);
    m_signature = NextSignature(bytes, m_signature);
    // Succeeds only when the whole line plus CR LF was written. The signature has already advanced
    // even when the write fails.
    return m_device.write(bytes + "\r\n") == bytes.size() + 2;
}

QByteArray SignedLineReader::readRawLine() {
    QByteArray line = m_device.readLine();
    // LF and then CR are stripped, so "abc\r\n" and "abc\n" both give "abc"; a last line without a
    // line end comes back whole.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QString SignedLineReader::ReadSignedLine() {
    const QByteArray bytes = readRawLine();
    m_signature = NextSignature(bytes, m_signature);
    return Cp1251::decode(bytes);
}

QString SignedLineReader::ReadLine() {
    return Cp1251::decode(readRawLine());
}

RawSignedLineReader::RawSignedLineReader(QIODevice &device, const QString &signature)
    : m_device(device), m_line(4096, Qt::Uninitialized) {
    const QByteArray digits = signature.toLatin1();
    m_signatureSize = std::min<qsizetype>(digits.size(), sizeof m_signature);
    std::copy_n(digits.constData(), m_signatureSize, m_signature);
}

QByteArrayView RawSignedLineReader::readRawLine() {
    qsizetype size = 0;
    for (;;) {
        // QIODevice::readLine with a size reads at most size-1 bytes and adds a terminating zero,
        // so at least 2 free bytes are kept for any progress.
        if (m_line.size() - size < 2)
            m_line.resize(m_line.size() * 2);
        const qint64 got = m_device.readLine(m_line.data() + size, m_line.size() - size);
        if (got <= 0)
            break;
        size += got;
        // A line longer than the free space comes back without its LF, so the loop continues,
        // doubling the buffer when needed, until it reaches LF or the device end.
        if (m_line[size - 1] == '\n' || m_device.atEnd())
            break;
    }
    if (size > 0 && m_line[size - 1] == '\n')
        --size;
    if (size > 0 && m_line[size - 1] == '\r')
        --size;
    return QByteArrayView(m_line.constData(), size);
}

QByteArrayView RawSignedLineReader::ReadSignedLine() {
    static constexpr char Hex[] = "0123456789ABCDEF";
    const QByteArrayView line = readRawLine();
    Crc16Register crc;
    crc.add(line);
    crc.add(RunningSignature());
    const quint16 value = crc.value();
    // The CRC becomes four uppercase hex digits, most significant nibble first: 0x1A2F gives
    // "1A2F".
    for (int i = 0; i < 4; ++i)
        m_signature[i] = Hex[(value >> (12 - 4 * i)) & 0xF];
    m_signatureSize = 4;
    return line;
}

QByteArrayView RawSignedLineReader::ReadLine() {
    return readRawLine();
}
