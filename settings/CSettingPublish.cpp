/*
 * Wraps one shared-memory row. Open maps the section named by the object id, takes its lock with a
 * short wait and keeps a CPubEntry view on the locked bytes; Close drops the view, unlocks and
 * closes. Every read goes through Row(), which falls back to a default-constructed CPubEntry while
 * nothing is mapped, so the getters answer whether or not Open succeeded.
 */
#include "CSettingPublish.h"

#include "CSharedMemory.h"
#include "win_types.h"

CSettingPublish::CSettingPublish(const wchar_t* objectId)
    : m_objectId(objectId != nullptr ? objectId : L"") {}

CSettingPublish::~CSettingPublish() {
    Close();
}

int CSettingPublish::Open() {
    // Reopening first lets go of any row already held, so this object locks at most one section at
    // a time.
    Close();
    if (m_objectId.empty())
        return ERROR_FILE_NOT_FOUND;
    auto section =
        std::make_unique<CSharedMemory>(m_objectId.c_str(), static_cast<long>(CPubEntry::kSize));
    if (const int r = section->Open(); r != 0)
        return r;
    // The window's thread refreshes every row 30 times a second: a row whose lock stays taken
    // reads as one that cannot be opened rather than halting the window.
    void* bytes = section->Lock(kLockWait);
    if (bytes == nullptr)
        return ERROR_TIMEOUT;
    // The members are set only after both Open and Lock succeed; on an earlier return they stay
    // empty.
    m_section = std::move(section);
    m_mapped = std::make_unique<CPubEntry>(bytes);
    return 0;
}

void CSettingPublish::Close() {
    if (!m_section)
        return;
    // The view goes before the unlock so it never outlives the locked memory.
    m_mapped.reset();
    (void)m_section->UnLock();  // the row is being let go either way
    m_section->Close();
    m_section.reset();
}

const CPubEntry& CSettingPublish::Row() const {
    return m_mapped ? *m_mapped : m_default;
}

std::wstring CSettingPublish::Read(int (CPubEntry::*field)(wchar_t*, unsigned) const) const {
    // Zero-filled so that a field which writes nothing reads as an empty string.
    wchar_t buffer[kBufferCapacity] = {};
    (Row().*field)(buffer, kBufferCapacity);
    return buffer;
}

std::wstring CSettingPublish::GetScheduleTime() const {
    return Read(&CPubEntry::GetScheduleTime);
}

std::wstring CSettingPublish::GetStartTime() const {
    return Read(&CPubEntry::GetStartTime);
}

std::wstring CSettingPublish::GetEndTime() const {
    return Read(&CPubEntry::GetEndTime);
}

std::wstring CSettingPublish::GetAction() const {
    return Read(&CPubEntry::GetAction);
}

int CSettingPublish::GetEntryStatus() const {
    return Row().GetEntryStatus();
}

int CSettingPublish::SetEntryControl(int control) {
    if (!m_mapped)
        return -1;
    m_mapped->SetEntryControl(control);
    return 0;
}
