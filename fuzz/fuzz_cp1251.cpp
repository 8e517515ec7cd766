#include "FuzzSupport.h"
#include "util/Cp1251Codec.h"

// The Windows-1251 codec: one character per byte and back, and arbitrary UTF-16 text encoded to
// one byte per character that decodes to the text or to '?' where the code page has no character.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = Fuzz::input(data, size);

    const QString text = Cp1251::decode(bytes);
    FUZZ_CHECK(text.size() == bytes.size());
    const QByteArray again = Cp1251::encode(text);
    FUZZ_CHECK(again.size() == bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool unassigned = quint8(bytes[i]) == 0x98;
        FUZZ_CHECK(unassigned ? (text[i] == QChar(Cp1251::Replacement) && again[i] == '?')
                              : again[i] == bytes[i]);
    }

    // The same bytes read as UTF-16 code units.
    const QString wide(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QByteArray encoded = Cp1251::encode(wide);
    FUZZ_CHECK(encoded.size() == wide.size());
    const QString decoded = Cp1251::decode(encoded);
    for (qsizetype i = 0; i < wide.size(); ++i)
        FUZZ_CHECK(decoded[i] == wide[i] || encoded[i] == '?');
    return 0;
}
