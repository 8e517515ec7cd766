// The floor of the command line's figures: every line of a data file read and chained through the
// CRC, as a signature check must at least do, in a plain program of its own (no Qt), so that it is
// run and measured as orvex2-cli is. It keeps its own one-table CRC, a byte a step, so that making
// the program faster never makes its floor faster too.
//
// Usage: read_crc_floor FILE. Prints the last signature.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The textbook CRC-16 (reflected 0xA001, start 0xFFFF) with one 256-entry table.
struct PlainCrc16 {
    std::uint16_t table[256];
    PlainCrc16() {
        for (int i = 0; i < 256; ++i) {
            std::uint16_t r = std::uint16_t(i);
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 1) ? std::uint16_t((r >> 1) ^ 0xA001) : std::uint16_t(r >> 1);
            table[i] = r;
        }
    }
    std::uint16_t add(std::uint16_t r, const char *p, std::size_t n) const {
        for (std::size_t i = 0; i < n; ++i)
            r = std::uint16_t((r >> 8) ^ table[(r ^ std::uint8_t(p[i])) & 0xFF]);
        return r;
    }
};

char line[1 << 16];

} // namespace

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    const PlainCrc16 crc16;
    std::FILE *f = std::fopen(argv[1], "rb");
    if (!f)
        return 1;
    char signature[5] = "";
    while (std::fgets(line, sizeof line, f)) {
        std::size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            --n;
        std::uint16_t r = crc16.add(0xFFFF, line, n);
        r = crc16.add(r, signature, std::strlen(signature));
        // The signature's four digits: the register's low byte first.
        std::snprintf(signature, sizeof signature, "%02X%02X", r & 0xFF, r >> 8);
    }
    std::fclose(f);
    std::puts(signature);
    return 0;
}
