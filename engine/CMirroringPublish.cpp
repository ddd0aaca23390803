/*
 * Implements the board row's operations over the shared section: each method hands a lambda to
 * Locked, which reads the row bytes through a CPubEntry view under the section's lock and returns
 * the lambda's result. The time setters put a placeholder in place of empty text, and SetStatus
 * rewrites the action text from the status it stores.
 */
#include "CMirroringPublish.h"

#include <string>

#include "CPubEntry.h"

namespace {

// Null and empty text both become the dashed placeholder, so a cleared time keeps the time format
// on the board.
const wchar_t* TimeOrNone(const wchar_t* text) {
    return text != nullptr && *text != 0 ? text : L"----/--/-- --:--:--";
}

}  // namespace

CMirroringPublish::CMirroringPublish(const wchar_t* objectId)
    : CSharedMemory(objectId, static_cast<long>(CPubEntry::kSize)) {}

CMirroringPublish::~CMirroringPublish() = default;

template <class Change>
int CMirroringPublish::Locked(Change change) {
    // `change` is skipped and 0 returned when the section is not mapped or its lock cannot be
    // taken, so callers cannot tell that from a change that returned 0.
    if (GetAddress() == nullptr)
        return 0;
    void* bytes = Lock();
    if (bytes == nullptr)
        return 0;
    CPubEntry row(bytes);
    const int result = change(row);
    UnLock();
    return result;
}

int CMirroringPublish::SetIdentity(const wchar_t* name, const wchar_t* src, const wchar_t* dst,
                                   const wchar_t* objectId) {
    return Locked([&](CPubEntry& row) {
        row.SetName(name);
        row.SetSrc(src);
        row.SetDst(dst);
        row.SetObjectID(objectId);
        return 0;
    });
}

int CMirroringPublish::SetStartTime(const wchar_t* text) {
    return Locked([&](CPubEntry& row) { return row.SetStartTime(TimeOrNone(text)); });
}

int CMirroringPublish::SetEndTime(const wchar_t* text) {
    return Locked([&](CPubEntry& row) { return row.SetEndTime(TimeOrNone(text)); });
}

int CMirroringPublish::SetScheduleTime(const wchar_t* text) {
    return Locked([&](CPubEntry& row) { return row.SetScheduleTime(TimeOrNone(text)); });
}

int CMirroringPublish::GetEntryControl() {
    return Locked([](CPubEntry& row) { return row.GetEntryControl(); });
}

int CMirroringPublish::SetEntryControl(int control) {
    return Locked([&](CPubEntry& row) { return row.SetEntryControl(control); });
}

int CMirroringPublish::GetStatus() {
    return Locked([](CPubEntry& row) { return row.GetEntryStatus(); });
}

int CMirroringPublish::SetAction(const wchar_t* text) {
    return Locked([&](CPubEntry& row) {
        // A path is cut to kActionLength characters before the suffix is added: a 300-character
        // path keeps its first 240.
        if (text != nullptr && *text != 0) {
            std::wstring action(text);
            if (action.size() > kActionLength)
                action.resize(kActionLength);
            action += L"を処理中・・・";
            return row.SetAction(action.c_str());
        }
        // An empty text takes its action from the row's current status; every status but the two
        // named shares the default text.
        switch (row.GetEntryStatus()) {
            case CPubEntry::STATUS_DISABLED:
                return row.SetAction(L"設定は無効");
            case CPubEntry::STATUS_REMOVING_HISTORY:
                return row.SetAction(L"古い履歴を削除中・・・");
            default:
                return row.SetAction(L"次の実行を待機中");
        }
    });
}

std::wstring CMirroringPublish::GetAction() {
    wchar_t text[CPubEntry::kActionCapacity] = {};
    // Locked's result is ignored: on an unmapped row the zeroed buffer stays and an empty string
    // comes back.
    Locked([&](CPubEntry& row) { return row.GetAction(text, CPubEntry::kActionCapacity); });
    return text;
}

int CMirroringPublish::SetStatus(int status) {
    // The status setter's result is dropped; SetAction then locks again, reads the status just
    // stored and returns its own result.
    Locked([&](CPubEntry& row) { return row.SetEntryStatus(status); });
    return SetAction(nullptr);
}
