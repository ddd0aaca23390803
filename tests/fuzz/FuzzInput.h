// What every fuzz target shares: a machine root of its own for the whole run (so nothing touches
// a real installation) and a file in it that holds the input in hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The private machine root, made on first use and removed when the process ends.
const std::string& Root();
// Writes `data` to `name` below the root, replacing what was there; the file's path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);
// Removes `name` below the root (and all below it), if present.
void RemoveInput(const std::string& name);

}  // namespace fuzz
