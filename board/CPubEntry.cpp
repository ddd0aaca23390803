/*
 * Implements the board row of one entry over a byte block that is either the object's own array or
 * a mapped section. The offsets below fix each field's place. Byte fields use the atomic helpers,
 * text fields pass through Put and Get into the UTF-16 helpers, and the object identifier is
 * packed into 16 little-endian bytes. Default construction fills the three time fields with a
 * placeholder, so an unset row reads as having no time.
 */
#include "CPubEntry.h"

#include <algorithm>
#include <cstring>

#include "BoardField.h"
#include "uuid.h"

namespace {

constexpr std::size_t kEdition = 4;
constexpr std::size_t kStatus = 5;
constexpr std::size_t kControl = 6;
constexpr std::size_t kObjectId = 8;
// Each time field is 40 bytes, 19 UTF-16 units and the NUL, so 24 + 40 = 64 starts the next one.
constexpr std::size_t kScheduleTime = 24;
constexpr std::size_t kStartTime = 64;
constexpr std::size_t kEndTime = 104;
constexpr std::size_t kTimeBytes = 40;
constexpr std::size_t kSrc = 144;
// Paths take 522 bytes each (261 units with the NUL): 144 + 522 = 666, and 666 + 522 = 1188.
constexpr std::size_t kDst = 666;
constexpr std::size_t kPathBytes = 522;
constexpr std::size_t kName = 1188;
constexpr std::size_t kNameBytes = 258;
constexpr std::size_t kAction = 1446;
constexpr std::size_t kActionBytes = 522;
// The last field ends exactly at the row's end: 1446 + 522 = 1968.
static_assert(kAction + kActionBytes == CPubEntry::kSize);

constexpr const wchar_t* kNoTime = L"----/--/-- --:--:--";

}  // namespace

// Only the local array is written here; the view constructor leaves a section's bytes as they are.
CPubEntry::CPubEntry() : m_bytes(m_local.data()) {
    SetScheduleTime(kNoTime);
    SetStartTime(kNoTime);
    SetEndTime(kNoTime);
}

CPubEntry::CPubEntry(void* bytes) : m_bytes(static_cast<BYTE*>(bytes)) {}

CPubEntry::CPubEntry(const CPubEntry& other) : m_bytes(m_local.data()) {
    *this = other;
}

CPubEntry& CPubEntry::operator=(const CPubEntry& other) {
    if (this != &other)
        std::memmove(m_bytes + kEdition, other.m_bytes + kEdition, kSize - kEdition);
    return *this;
}

CPubEntry::~CPubEntry() = default;

int CPubEntry::SetEntryStatus(int status) {
    board::StoreByte(m_bytes + kStatus, status);
    return 0;
}

int CPubEntry::GetEntryStatus() const {
    return board::LoadByte(m_bytes + kStatus);
}

int CPubEntry::SetEntryControl(int control) {
    board::StoreByte(m_bytes + kControl, control);
    return 0;
}

int CPubEntry::GetEntryControl() const {
    return board::LoadByte(m_bytes + kControl);
}

int CPubEntry::SetEdition(int edition) {
    board::StoreByte(m_bytes + kEdition, edition);
    return 0;
}

int CPubEntry::GetEdition() const {
    return board::LoadByte(m_bytes + kEdition);
}

int CPubEntry::SetObjectID(const wchar_t* objectId) {
    GUID id{};
    // A failed parse returns before any byte is written, so the stored identifier stays as it was.
    if (objectId == nullptr || UuidFromString(objectId, &id) != 0)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    BYTE* p = m_bytes + kObjectId;
    // Data1, Data2 and Data3 are stored low byte first, whatever the machine's byte order; Data4
    // is copied as its eight bytes.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(id.Data1 >> (8 * i));
    p[4] = static_cast<BYTE>(id.Data2);
    p[5] = static_cast<BYTE>(id.Data2 >> 8);
    p[6] = static_cast<BYTE>(id.Data3);
    p[7] = static_cast<BYTE>(id.Data3 >> 8);
    std::memcpy(p + 8, id.Data4, 8);
    return 0;
}

int CPubEntry::GetObjectID(wchar_t* buffer, unsigned capacity) const {
    if (buffer == nullptr || capacity == 0)
        return 0;
    const BYTE* p = m_bytes + kObjectId;
    GUID id{};
    // Rebuilds the GUID in the same little-endian order SetObjectID wrote, OR-ing each byte into
    // the zeroed Data1.
    for (int i = 0; i < 4; ++i)
        id.Data1 |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    id.Data2 = static_cast<std::uint16_t>(p[4] | p[5] << 8);
    id.Data3 = static_cast<std::uint16_t>(p[6] | p[7] << 8);
    std::memcpy(id.Data4, p + 8, 8);
    const std::wstring text = UuidToString(id);
    // Cut to capacity-1 characters plus the NUL; for example, a capacity of 20 keeps the first 19
    // characters.
    const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return 0;
}

int CPubEntry::Put(std::size_t offset, std::size_t bytes, const wchar_t* text) {
    board::PutText(m_bytes + offset, bytes, text);
    return 0;
}

int CPubEntry::Get(std::size_t offset, std::size_t bytes, wchar_t* buffer,
                   unsigned capacity) const {
    board::CopyText(m_bytes + offset, bytes, buffer, capacity);
    return 0;
}

int CPubEntry::SetScheduleTime(const wchar_t* text) {
    return Put(kScheduleTime, kTimeBytes, text);
}
int CPubEntry::SetStartTime(const wchar_t* text) {
    return Put(kStartTime, kTimeBytes, text);
}
int CPubEntry::SetEndTime(const wchar_t* text) {
    return Put(kEndTime, kTimeBytes, text);
}
int CPubEntry::SetSrc(const wchar_t* text) {
    return Put(kSrc, kPathBytes, text);
}
int CPubEntry::SetDst(const wchar_t* text) {
    return Put(kDst, kPathBytes, text);
}
int CPubEntry::SetName(const wchar_t* text) {
    return Put(kName, kNameBytes, text);
}
int CPubEntry::SetAction(const wchar_t* text) {
    return Put(kAction, kActionBytes, text);
}
int CPubEntry::GetScheduleTime(wchar_t* buffer, unsigned capacity) const {
    return Get(kScheduleTime, kTimeBytes, buffer, capacity);
}
int CPubEntry::GetStartTime(wchar_t* buffer, unsigned capacity) const {
    return Get(kStartTime, kTimeBytes, buffer, capacity);
}
int CPubEntry::GetEndTime(wchar_t* buffer, unsigned capacity) const {
    return Get(kEndTime, kTimeBytes, buffer, capacity);
}
int CPubEntry::GetSrc(wchar_t* buffer, unsigned capacity) const {
    return Get(kSrc, kPathBytes, buffer, capacity);
}
int CPubEntry::GetDst(wchar_t* buffer, unsigned capacity) const {
    return Get(kDst, kPathBytes, buffer, capacity);
}
int CPubEntry::GetName(wchar_t* buffer, unsigned capacity) const {
    return Get(kName, kNameBytes, buffer, capacity);
}
int CPubEntry::GetAction(wchar_t* buffer, unsigned capacity) const {
    return Get(kAction, kActionBytes, buffer, capacity);
}
