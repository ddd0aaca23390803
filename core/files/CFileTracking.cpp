#include "CFileTracking.h"

CFileTracking::~CFileTracking() = default;
