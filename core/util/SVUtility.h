// SVCore utilities: folders, time texts, the relative-path order, error texts,
// security descriptors and boundary memory. One header for callers that want all of them.
#pragma once

#include "ErrorText.h"
#include "FolderPaths.h"
#include "HexString.h"
#include "LocalMemory.h"
#include "PathNameComp.h"
#include "Security.h"
#include "TimeText.h"
