/*
 * Out-of-line virtual destructor of the boolean property item.
 */
#include "CPropertyItemBoolean.h"

CPropertyItemBoolean::~CPropertyItemBoolean() = default;
