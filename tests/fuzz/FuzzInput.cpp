/*
 * Makes one temporary root per process on the first Root call, and writes input files below it,
 * truncating first and throwing if the flush fails.
 */
#include "FuzzInput.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "TempRoot.h"

namespace fuzz {

const std::string& Root() {
    static const TempRoot root;
    return root.Path();
}

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = Root() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
    return path;
}

void RemoveInput(const std::string& name) {
    std::error_code ec;
    // The error_code form quietly ignores a missing name or a failed removal.
    std::filesystem::remove_all(Root() + "/" + name, ec);
}

}  // namespace fuzz
