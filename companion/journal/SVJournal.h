// SVJournal: per-entry log files, error events, error texts and developer traces.
// One header for callers that want all of it.
#pragma once

#include "CLogFile.h"
#include "CSVJournal.h"
#include "CutEnterCode.h"
#include "DebugTrace.h"
#include "ErrorEvent.h"
#include "SVEventIds.h"
#include "WideFormat.h"
