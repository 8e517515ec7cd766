#include "SignedLines.h"

#include "TextCrc16.h"
#include "util/Cp1251Codec.h"

QString NextSignature(const QByteArray &lineBytes, const QString &signature) {
    return Crc16Text(TextCrc16(lineBytes + signature.toLatin1()));
}

bool SignedLineWriter::WriteSignedLine(const QString &line) {
    const QByteArray bytes = Cp1251::encode(line);
    m_signature = NextSignature(bytes, m_signature);
    return m_device.write(bytes + "\r\n") == bytes.size() + 2;
}

QByteArray SignedLineReader::readRawLine() {
    QByteArray line = m_device.readLine();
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
