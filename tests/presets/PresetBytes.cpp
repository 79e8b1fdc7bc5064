/*
 * Encodes preset files by hand for the tests. ByteWriter appends to its public bytes vector, and
 * every method returns the writer, so a whole tree is written as one chain. count is the
 * variable-length integer that the value writers build on: a length byte, then the little-endian
 * magnitude. buildPreset uses the writer to lay out a fixed tree. The float, Adler-32 and
 * stored-zlib helpers produce the payload block it embeds, and resampleReference gives the table
 * the tests expect the reader to return.
 */
#include "PresetBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace test_support
{
ByteWriter& ByteWriter::byte(std::uint8_t value)
{
    bytes.push_back(value);
    return *this;
}

ByteWriter& ByteWriter::raw(const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

// Names and string payloads end with a single 0 byte, so "Preset" takes 7 bytes.
ByteWriter& ByteWriter::text(const std::string& utf8)
{
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    return byte(0);
}

// Leading zero bytes are dropped: 0 encodes as the single byte 0x00, 5 as 01 05, and -0x7fffffff
// as 84 ff ff ff 7f, with bit 7 of the length byte set for negatives.
ByteWriter& ByteWriter::count(std::int64_t value)
{
    std::uint64_t magnitude = value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
    Bytes digits;
    while (magnitude > 0)
    {
        digits.push_back(static_cast<std::uint8_t>(magnitude & 0xff));
        magnitude >>= 8;
    }
    byte(static_cast<std::uint8_t>(digits.size() | (value < 0 ? 0x80u : 0u)));
    return raw(digits);
}

// The declared size 5 covers the type byte 1 and four little-endian value bytes, so intValue(5)
// gives 01 05 01 05 00 00 00.
ByteWriter& ByteWriter::intValue(std::int32_t value)
{
    count(5).byte(1);
    const auto bits = static_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        byte(static_cast<std::uint8_t>(bits >> (8 * b)));
    return *this;
}

// The size counts the type byte 5, the text and its terminating 0, so an empty string is 01 02 05
// 00.
ByteWriter& ByteWriter::stringValue(const std::string& utf8)
{
    count(static_cast<std::int64_t>(utf8.size()) + 2).byte(5);
    return text(utf8);
}

// The size counts the type byte 8 plus the block, which gets no terminator.
ByteWriter& ByteWriter::binaryValue(const Bytes& block)
{
    count(static_cast<std::int64_t>(block.size()) + 1).byte(8);
    return raw(block);
}

// Each node is its name, its property count, name/value pairs, then its child count and children.
// "Preset" holds formatVersion and two children, metadata and transferFunction, and baseLayer is
// the single child of transferFunction.
Bytes buildPreset(const HandPreset& preset)
{
    ByteWriter w;
    w.text("Preset").count(1).text("formatVersion").intValue(preset.formatVersion).count(2);

    w.text("metadata").count(4);
    w.text("name").stringValue("");
    w.text("artist").stringValue(preset.artist);
    w.text("tags").stringValue("");
    w.text("description").stringValue("");
    w.count(0);

    w.text("transferFunction").count(1).text("tableSize").intValue(16384).count(1);

    // The compression property is counted and written only when set, ahead of the payload, so the
    // payload is the last property and only baseLayer's zero child count follows it.
    w.text("baseLayer").count(preset.compression ? 2 : 1);
    if (preset.compression)
        w.text("compression").stringValue(*preset.compression);
    w.text(preset.dataProperty).binaryValue(preset.block);
    w.count(0);
    return w.bytes;
}

Bytes float32LittleEndian(const std::vector<double>& values)
{
    Bytes out;
    for (const double value : values)
    {
        const float single = static_cast<float>(value);
        std::uint32_t bits = 0;
        // Narrowing to float and copying its bits gives the IEEE single layout, and the shifts
        // write it lowest byte first whatever the host order.
        std::memcpy(&bits, &single, 4);
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    return out;
}

Bytes float64LittleEndian(const std::vector<double>& values)
{
    Bytes out;
    for (const double value : values)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, 8);
        for (int b = 0; b < 8; ++b)
            out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    return out;
}

// Both sums are reduced modulo 65521 on every byte, so an empty input gives 1, and the single byte
// 1 gives a = 2, b = 2, so 0x00020002.
std::uint32_t adler32(const Bytes& data)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const auto d : data)
    {
        a = (a + d) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

Bytes zlibStored(const Bytes& data)
{
    constexpr size_t kMaxStoredBlock = 65535;

    // 0x7801 is 30721 = 31 × 991, which passes the zlib header check and sets no preset
    // dictionary.
    Bytes out { 0x78, 0x01 };
    size_t offset = 0;
    // A do/while, so empty data still yields one final stored block of length 0.
    do
    {
        // LEN is 16 bits, so 70000 bytes become a 65535-byte block and a final 4465-byte block.
        const size_t length = std::min(kMaxStoredBlock, data.size() - offset);
        const bool last = offset + length == data.size();
        out.push_back(last ? 1 : 0); // BFINAL, BTYPE 00 (stored), padded to the byte boundary
        const auto len = static_cast<std::uint16_t>(length);
        const auto nlen = static_cast<std::uint16_t>(~len);
        out.insert(out.end(), { static_cast<std::uint8_t>(len & 0xff), static_cast<std::uint8_t>(len >> 8),
                                static_cast<std::uint8_t>(nlen & 0xff), static_cast<std::uint8_t>(nlen >> 8) });
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                   data.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < data.size());

    // The trailer is the Adler-32 of the uncompressed data, most significant byte first.
    const auto checksum = adler32(data);
    for (int b = 3; b >= 0; --b)
        out.push_back(static_cast<std::uint8_t>(checksum >> (8 * b)));
    return out;
}

std::vector<double> resampleReference(const std::vector<double>& v)
{
    std::vector<double> table(16384);
    const size_t n = v.size();
    for (size_t i = 0; i < table.size(); ++i)
    {
        // A single value has no neighbour to interpolate with, so it fills every entry.
        if (n == 1)
        {
            table[i] = v[0];
            continue;
        }
        // Maps entry i onto source positions 0 to n - 1; with n = 8, i = 1170 gives p ≈ 0.4999, so
        // k = 0 and t ≈ 0.4999.
        const double p = (static_cast<double>(n - 1) / 16383.0) * static_cast<double>(i);
        const auto k = static_cast<size_t>(std::floor(p));
        const double t = p - static_cast<double>(k);
        // The clamp keeps the last entry, where k reaches n - 1 and t is 0, from reading past v[n
        // - 1].
        table[i] = (1.0 - t) * v[k] + t * v[std::min(n - 1, k + 1)];
    }
    return table;
}
} // namespace test_support
