#include "CAccountInfo.h"

#include "win_types.h"

CAccountInfo::CAccountInfo()
    : m_uid(platform::CurrentUserId()), m_sidText(platform::SidTextOfUser(m_uid)) {}

CAccountInfo::CAccountInfo(const wchar_t* sidText) : m_uid(0) {
    if (sidText == nullptr)
        throw static_cast<int>(ERROR_INVALID_SID);
    std::optional<platform::UserId> uid = platform::UserOfSidText(sidText);
    if (!uid)
        throw static_cast<int>(ERROR_INVALID_SID);
    if (platform::UserName(*uid).empty())
        throw static_cast<int>(ERROR_NONE_MAPPED);
    m_uid = *uid;
    m_sidText = platform::SidTextOfUser(m_uid);
}
