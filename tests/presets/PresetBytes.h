// Builds preset files byte by byte from the documented layout of JUCE's binary value tree stream, independently of
// the writer under test, plus a zlib stream made of stored deflate blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support
{
using Bytes = std::vector<std::uint8_t>;

class ByteWriter
{
public:
    ByteWriter& byte(std::uint8_t value);
    ByteWriter& raw(const Bytes& bytes);
    ByteWriter& text(const std::string& utf8); // the bytes and a terminating 0
    ByteWriter& count(std::int64_t value);     // CInt: byte count (bit 7 = negative), then little-endian magnitude
    ByteWriter& intValue(std::int32_t value);
    ByteWriter& stringValue(const std::string& utf8);
    ByteWriter& binaryValue(const Bytes& block);

    Bytes bytes;
};

struct HandPreset
{
    int formatVersion = 5;
    std::string artist;
    std::string dataProperty = "dataF32";
    std::optional<std::string> compression = std::string("zlib"); // nullopt: no "compression" property
    Bytes block;
};

// The whole file, in the writer's tree, property and child order.
Bytes buildPreset(const HandPreset& preset);

Bytes float32LittleEndian(const std::vector<double>& values);
Bytes float64LittleEndian(const std::vector<double>& values);

// A valid zlib stream (RFC 1950) holding the data in stored (uncompressed) deflate blocks.
Bytes zlibStored(const Bytes& data);

std::uint32_t adler32(const Bytes& data);

// The reader's resampling to 16384 points, written out literally as the oracle.
std::vector<double> resampleReference(const std::vector<double>& values);
} // namespace test_support
