#include "core/targets/MapEntries.h"

namespace palcut::core {

namespace {

std::uint32_t placed(const MapField& field, std::uint32_t value)
{
    const std::uint32_t mask = (std::uint32_t{1} << field.bits) - 1;
    return ((value >> field.from) & mask) << field.shift;
}

}  // namespace

void writeMapEntry(const MapLayout& layout, const MapEntry& entry, std::uint8_t* out)
{
    const std::uint32_t value = placed(layout.tile, std::uint32_t(entry.tile)) |
        placed(layout.palette, std::uint32_t(entry.palette)) | placed(layout.hflip, entry.hflip ? 1u : 0u) |
        placed(layout.vflip, entry.vflip ? 1u : 0u);
    for (int i = 0; i < layout.bytes; ++i) {
        const int byte = layout.bigEndian ? layout.bytes - 1 - i : i;
        out[i] = std::uint8_t(value >> (8 * byte));
    }
}

void appendMapEntry(const MapLayout& layout, const MapEntry& entry, std::vector<std::uint8_t>& out)
{
    out.resize(out.size() + std::size_t(layout.bytes));
    writeMapEntry(layout, entry, out.data() + out.size() - std::size_t(layout.bytes));
}

std::vector<std::uint8_t> nesAttributeTable(int columns, int rows, std::span<const int> palettes)
{
    const int blockColumns = (columns + 3) / 4;
    const int blockRows = (rows + 3) / 4;
    std::vector<std::uint8_t> table(std::size_t(blockColumns) * std::size_t(blockRows), 0);
    // Each 16 x 16 quarter is 2 x 2 tiles; quarter (qx, qy) of the grid lies in
    // byte (qx / 2, qy / 2) at bits 2 * (qx % 2 + 2 * (qy % 2)).
    for (int qy = 0; 2 * qy < rows; ++qy)
        for (int qx = 0; 2 * qx < columns; ++qx) {
            const unsigned palette =
                unsigned(palettes[std::size_t(2 * qy) * std::size_t(columns) + std::size_t(2 * qx)]);
            std::uint8_t& byte = table[std::size_t(qy / 2) * std::size_t(blockColumns) + std::size_t(qx / 2)];
            byte = std::uint8_t(byte | (palette & 3u) << (2 * (qx % 2 + 2 * (qy % 2))));
        }
    return table;
}

}  // namespace palcut::core
