// The identity of users: SID texts ("S-1-22-1-<uid>", "S-1-5-18" for root) and names.
#pragma once

#include <optional>
#include <string>

namespace platform {

using UserId = unsigned int;

[[nodiscard]] UserId CurrentUserId();
[[nodiscard]] std::wstring SidTextOfUser(UserId uid);
// The user a SID text stands for; empty for a text that is not a user SID of this machine.
[[nodiscard]] std::optional<UserId> UserOfSidText(std::wstring_view sid);
// Account name from the password database; empty when the user is unknown.
[[nodiscard]] std::wstring UserName(UserId uid);
[[nodiscard]] std::wstring HostName();

}  // namespace platform
