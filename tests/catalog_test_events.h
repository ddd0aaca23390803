// The catalog tests' count of written events (kept by catalog_test_db.cpp).
#pragma once

#include <cstddef>

#include "win_types.h"

namespace catalogtest {

// How many events of that id were written so far in this test program.
std::size_t CountEvents(DWORD eventId);

}  // namespace catalogtest
