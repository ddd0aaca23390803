/*
 * Merges `incoming` into `current` in two passes through virtual hooks. The first pass scans
 * `current`: it calls Same for keys both maps hold and collects, for Delete, the values whose keys
 * `incoming` lacks. The second pass calls Insert for keys that only `incoming` holds. After Same
 * or Insert, a zero result from Purge sets the incoming slot to null.
 */
#include "CMapCompare.h"

#include <string>
#include <thread>
#include <vector>

#include "COrderingMap.h"

CMapCompare::~CMapCompare() = default;

int CMapCompare::Same(void*, void*) {
    return 0;
}
int CMapCompare::Insert(void*) {
    return 0;
}
int CMapCompare::Delete(void*) {
    return 0;
}
int CMapCompare::Purge(void*) {
    return 0;
}

int CMapCompare::Merge(COrderingMap* current, COrderingMap* incoming) {
    int result = 0;
    auto note = [&result](int r) {
        if (r != 0)
            result = r;
    };

    // Hooks may change `current`, so the count is read anew each round.
    std::vector<void*> gone;
    for (int i = 0; i < current->GetCount(); ++i) {
        // A copy: a hook that changes `current` may move the map's own text.
        std::wstring key = current->GetKeyAt(i);
        void* value = current->GetAt(i);
        if (incoming->Contains(key.c_str())) {
            void* fresh = incoming->GetAt(key.c_str());
            note(Same(value, fresh));
            if (Purge(fresh) == 0)
                incoming->SetAt(key.c_str(), nullptr);
        } else {
            gone.push_back(value);
        }
        std::this_thread::yield();
    }

    // Deletes run after the scan, so hooks that remove items from `current` do not shift the
    // positions still being visited.
    for (void* value : gone)
        note(Delete(value));

    // Counted once; the null-key check below stops the loop early if a hook removed items.
    const int count = incoming->GetCount();
    for (int i = 0; i < count; ++i) {
        const wchar_t* text = incoming->GetKeyAt(i);
        if (text == nullptr)
            break;  // a hook shrank `incoming`
        std::wstring key = text;
        void* fresh = incoming->GetAt(i);
        if (!current->Contains(key.c_str())) {
            note(Insert(fresh));
            if (Purge(fresh) == 0)
                incoming->SetAt(key.c_str(), nullptr);
        }
        std::this_thread::yield();
    }
    return result;
}
