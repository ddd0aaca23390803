/*
 * Out-of-line virtual destructor of the integer property item.
 */
#include "CPropertyItemInt.h"

CPropertyItemInt::~CPropertyItemInt() = default;
