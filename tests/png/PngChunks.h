#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace palcut::png::test {

// A PNG file as its chunks, to be taken apart, altered and put together again.
struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

inline std::uint32_t readU32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The chunks of a well-formed file, after its 8-byte signature.
inline std::vector<Chunk> chunksOf(const std::vector<std::uint8_t>& file)
{
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = readU32(file.data() + at);
        Chunk chunk{std::string(file.begin() + at + 4, file.begin() + at + 8), {}};
        chunk.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

// The signature and the chunks, each with its correct checksum.
inline std::vector<std::uint8_t> fileOf(const std::vector<Chunk>& chunks)
{
    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Chunk& chunk : chunks) {
        appendU32(file, static_cast<std::uint32_t>(chunk.data.size()));
        const std::size_t typeAt = file.size();
        file.insert(file.end(), chunk.type.begin(), chunk.type.end());
        file.insert(file.end(), chunk.data.begin(), chunk.data.end());
        appendU32(file,
                  static_cast<std::uint32_t>(crc32(0, file.data() + typeAt, static_cast<uInt>(4 + chunk.data.size()))));
    }
    return file;
}

// The first chunk of a type; there is one.
inline Chunk& chunkOf(std::vector<Chunk>& chunks, const std::string& type)
{
    for (Chunk& chunk : chunks) {
        if (chunk.type == type) {
            return chunk;
        }
    }
    throw std::logic_error("no " + type + " chunk");
}

}  // namespace palcut::png::test
