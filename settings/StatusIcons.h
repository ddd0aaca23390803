// The entry list's status icons, drawn once per process and named by their resource numbers:
// 184 no board row or stopped, 165 stopped elsewhere, 151 waiting, 164 running one way,
// 169 running both ways (or removing history), 182 disabled.
#pragma once

#include <QIcon>

enum STATUS_ICON {
    ICON_NONE = 184,
    ICON_STOPPED = 165,
    ICON_WAITING = 151,
    ICON_RUNNING_ONE_WAY = 164,
    ICON_RUNNING_BOTH = 169,
    ICON_DISABLED = 182,
};

// The icon for `resource`; a null icon for a number that is none of the above.
[[nodiscard]] QIcon StatusIcon(int resource);
// The icon a board status (0-5) shows for an entry of `direction`; `current` for an unknown one.
[[nodiscard]] int StatusIconFor(int status, bool bothWays, int current);
