/*
 * Encodes and decodes the old list file's header and 64-byte items in little-endian order, field
 * by field at fixed offsets, so the layout does not depend on the host's struct packing or byte
 * order. ReadItem and WriteItem address one item inside a block buffer already in memory.
 * FormatItemBlock prepares a new item block as one chain of free items.
 */
#include "ListFileFormat.h"

#include <cstring>

namespace listfile {

namespace {

std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Get16(const std::uint8_t* p) {
    // The bytes are promoted to int before shifting, so the high byte keeps its bits.
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

SListPosition GetPosition(const std::uint8_t* p) {
    // Positions are stored as unsigned 32-bit words, and the casts back restore the signed values
    // unchanged.
    return {static_cast<std::int32_t>(Get32(p)), static_cast<std::int32_t>(Get32(p + 4))};
}

void PutPosition(std::uint8_t* p, const SListPosition& position) {
    Put32(p, static_cast<std::uint32_t>(position.Block));
    Put32(p + 4, static_cast<std::uint32_t>(position.Index));
}

}  // namespace

SListItem ReadItem(const std::uint8_t* block, std::int32_t index) {
    // The index is not checked here: the caller must keep it within 0..63, with a block buffer of
    // at least 4096 bytes.
    const std::uint8_t* p = block + static_cast<std::size_t>(index) * kItemBytes;
    SListItem item;
    item.Prev = GetPosition(p);
    item.Next = GetPosition(p + 8);
    item.Kind = Get16(p + 16);
    item.Length = Get16(p + 18);
    for (std::size_t i = 0; i < kUnitsPerItem; ++i)
        item.Units[i] = Get16(p + 20 + 2 * i);
    return item;
}

void WriteItem(std::uint8_t* block, std::int32_t index, const SListItem& item) {
    std::uint8_t* p = block + static_cast<std::size_t>(index) * kItemBytes;
    // Offsets: Prev at 0, Next at 8, Kind at 16, Length at 18, and the units at 20..61 (21 × 2
    // bytes). Bytes 62..63 are padding and are written as zero.
    PutPosition(p, item.Prev);
    PutPosition(p + 8, item.Next);
    Put16(p + 16, item.Kind);
    Put16(p + 18, item.Length);
    for (std::size_t i = 0; i < kUnitsPerItem; ++i)
        Put16(p + 20 + 2 * i, item.Units[i]);
    Put16(p + 62, 0);
}

SListHeader ReadHeader(const std::uint8_t* block) {
    SListHeader header;
    header.Magic[0] = block[0];
    header.Magic[1] = block[1];
    header.Version = Get32(block + 4);
    header.Top = GetPosition(block + 8);
    header.Free = GetPosition(block + 16);
    header.BlockCount = static_cast<std::int32_t>(Get32(block + 24));
    return header;
}

void WriteHeader(std::uint8_t* block, const SListHeader& header) {
    // Zeroing first also clears bytes 2..3 between the magic and the version, and everything after
    // byte 27.
    std::memset(block, 0, kBlockBytes);
    block[0] = header.Magic[0];
    block[1] = header.Magic[1];
    Put32(block + 4, header.Version);
    PutPosition(block + 8, header.Top);
    PutPosition(block + 16, header.Free);
    Put32(block + 24, static_cast<std::uint32_t>(header.BlockCount));
}

void FormatItemBlock(std::uint8_t* block, std::int32_t n) {
    std::memset(block, 0, kBlockBytes);
    for (std::int32_t i = 0; i < kItemsPerBlock; ++i) {
        SListItem item;
        // Item 0 keeps a null Prev and item 63 a null Next (block 0 marks no position). The block
        // is thus the chain {n,0}…{n,63} with open ends.
        if (i > 0)
            item.Prev = {n, i - 1};
        if (i + 1 < kItemsPerBlock)
            item.Next = {n, i + 1};
        WriteItem(block, i, item);
    }
}

std::size_t GetItemCount(std::size_t length) {
    // Rounds up: 21 units take 1 item, 22 take 2, and 0 take none.
    return (length + kUnitsPerItem - 1) / kUnitsPerItem;
}

}  // namespace listfile
