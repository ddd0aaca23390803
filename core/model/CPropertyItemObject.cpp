/*
 * Stores a byte block as a private vector copy; Set fills or empties it, and Get hands it out
 * after a capacity check.
 */
#include "CPropertyItemObject.h"

#include <new>

#include "CMirroringException.h"

CPropertyItemObject::~CPropertyItemObject() = default;

int CPropertyItemObject::DeleteItem() {
    // Swapping with an empty vector frees the storage, which clear alone would keep.
    std::vector<char>().swap(m_block);
    return 0;
}

const char* CPropertyItemObject::Get(int* length) const {
    const int stored = static_cast<int>(m_block.size());
    if (length == nullptr)
        return nullptr;
    // Example: with 16 bytes stored, a capacity of 8 gives null and leaves *length at 8; a
    // capacity of 0 or 16 returns the block.
    if (*length != 0 && *length < stored)
        return nullptr;
    *length = stored;
    return m_block.empty() ? nullptr : m_block.data();
}

void CPropertyItemObject::Set(const char* bytes, int length) {
    if (bytes == nullptr || length <= 0) {
        DeleteItem();
        return;
    }
    try {
        m_block.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        throw CMirroringException();
    }
}
