// SVPost: the report mail, sent over SMTP as ISO-2022-JP plain text. One header for callers
// that want all of it.
#pragma once

#include "CMailControl.h"
#include "CSendMail.h"
#include "SocketErrorText.h"
