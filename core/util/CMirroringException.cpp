#include "CMirroringException.h"

// Out of line so that the type has one home in SVCore.
CMirroringException::~CMirroringException() = default;
