#include "CSLock.h"

#include "DebugTrace.h"
#include "thread.h"

namespace {

constexpr const wchar_t* kStillRecorded = L"スレッドＩＤがＮＵＬＬではありません";
constexpr const wchar_t* kNoThreadId = L"スレッドＩＤが取得できません";
constexpr const wchar_t* kOtherThread = L"取得スレッドと開放スレッドが異なります";

}  // namespace

int CSLock::Lock() {
    m_section.lock();
    long self = platform::CurrentThreadId();
    if (m_holder != 0 && m_holder != self)
        CPutDebugMessage(__FILE__, __LINE__)(kStillRecorded, "INFO");
    if (self == 0)
        CPutDebugMessage(__FILE__, __LINE__)(kNoThreadId, "INFO");
    m_holder = self;
    m_releaser = 0;
    ++m_depth;
    return 0;
}

int CSLock::UnLock() {
    long self = platform::CurrentThreadId();
    if (m_holder != self) {
        CPutDebugMessage(__FILE__, __LINE__)(kOtherThread, "INFO");
        return 0;
    }
    if (m_releaser != 0)
        CPutDebugMessage(__FILE__, __LINE__)(kStillRecorded, "INFO");
    // Only the outermost release gives the lock up, so a nested Lock/UnLock pair keeps it held.
    if (--m_depth == 0) {
        m_releaser = self;
        m_holder = 0;
    }
    m_section.unlock();
    return 0;
}

CSLock* CSingletonLock::getInstance() {
    static CSLock* instance = new CSLock();  // never destroyed: used until the process ends
    return instance;
}
