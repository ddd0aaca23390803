// The control-panel protocol of SVPanel: the message numbers CPlApplet answers and the records
// it fills. The records keep their 32-bit form (a NEWCPLINFO is 468 bytes) so a caller's size
// check holds on every platform.
#pragma once

#include <cstdint>

#include "win_types.h"

enum CPL_MESSAGE {
    CPL_INIT = 1,
    CPL_GETCOUNT = 2,
    CPL_INQUIRE = 3,
    CPL_SELECT = 4,
    CPL_DBLCLK = 5,
    CPL_STOP = 6,
    CPL_EXIT = 7,
    CPL_NEWINQUIRE = 8,
    CPL_STARTWPARMS = 10,
};

struct CPLINFO {
    std::int32_t idIcon;
    std::int32_t idName;
    std::int32_t idInfo;
    std::int32_t lData;
};

struct NEWCPLINFO {
    std::uint32_t dwSize;
    std::uint32_t dwFlags;
    std::uint32_t dwHelpContext;
    std::int32_t lData;
    std::uint32_t hIcon;  // the icon's resource number
    char16_t szName[32];
    char16_t szInfo[64];
    char16_t szHelpFile[128];
};
