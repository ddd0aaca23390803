/*
 * Gives CTest's virtual destructor its single out-of-line definition.
 */
#include "CTest.h"

CTest::~CTest() = default;
