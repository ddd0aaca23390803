// CPropertyItemObject: a byte block key. Starts empty; DeleteItem frees the block.
// Ownership: holds its own copy of the bytes; Get hands out the stored block itself, valid until
// the next Set, DeleteItem or destruction. Threads: one at a time.
//   item.Set(bytes, 16);
//   int length = 0;  const char* block = item.Get(&length);
#pragma once

#include <vector>

#include "CPropertyItem.h"

class CPropertyItemObject : public CPropertyItem {
  public:
    CPropertyItemObject() = default;
    ~CPropertyItemObject() override;

    PROP_TYPE GetType() const override { return PROP_OBJECT; }
    int DeleteItem() override;

    // `*length` is the caller's capacity on entry (0: any) and the stored length on return. A
    // non-zero capacity below the stored length gives null and leaves *length alone. An empty
    // block gives null with *length 0.
    const char* Get(int* length) const;
    // Copies `length` bytes (a null `bytes` or a length of 0 or less stores an empty block).
    // Throws CMirroringException when the copy cannot be allocated.
    void Set(const char* bytes, int length);

  private:
    std::vector<char> m_block;
};
