// The byte layout of the older list file: 4096-byte blocks, block 0 the header, every other
// block 64 items of 64 bytes that chain the stored names' pieces (21 UTF-16 code units each)
// and the free items. All integers little-endian. No state; thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace listfile {

inline constexpr std::size_t kBlockBytes = 4096;
inline constexpr std::size_t kItemBytes = 64;
inline constexpr std::int32_t kItemsPerBlock = 64;
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kUnitsPerItem = 21;
// A name's length is a 16-bit count of code units: it never takes more items than this.
inline constexpr std::size_t kMostPieces = (0xFFFF + kUnitsPerItem - 1) / kUnitsPerItem;

inline constexpr std::uint16_t ITEM_FREE = 0;
inline constexpr std::uint16_t ITEM_PIECE = 1;
inline constexpr std::uint16_t ITEM_LAST_PIECE = 2;

// (block, index); block 0 is no position.
struct SListPosition {
    std::int32_t Block = 0;
    std::int32_t Index = 0;

    [[nodiscard]] bool IsNull() const { return Block == 0; }
    friend bool operator==(const SListPosition&, const SListPosition&) = default;
};

struct SListItem {
    SListPosition Prev;
    SListPosition Next;
    std::uint16_t Kind = ITEM_FREE;
    std::uint16_t Length = 0;  // of the whole name, in UTF-16 code units
    std::array<std::uint16_t, kUnitsPerItem> Units{};
};

struct SListHeader {
    std::uint8_t Magic[2] = {'S', 'V'};
    std::uint32_t Version = kVersion;
    SListPosition Top;
    SListPosition Free;
    std::int32_t BlockCount = 0;  // the number of the last item block
};

[[nodiscard]] SListItem ReadItem(const std::uint8_t* block, std::int32_t index);
void WriteItem(std::uint8_t* block, std::int32_t index, const SListItem& item);
[[nodiscard]] SListHeader ReadHeader(const std::uint8_t* block);
// The whole header block: fields, then zeros.
void WriteHeader(std::uint8_t* block, const SListHeader& header);
// A fresh item block `n`: its items chained in order, all free and empty.
void FormatItemBlock(std::uint8_t* block, std::int32_t n);
// How many items a name of `length` code units takes.
[[nodiscard]] std::size_t GetItemCount(std::size_t length);

}  // namespace listfile
