/*
 * Gives each test a fresh mkdtemp folder as SORVANE_ROOT, then unsets the variable and removes the
 * folder when destroyed.
 */
#include "TempRoot.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "machine_root.h"

TempRoot::TempRoot() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sorvane-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
    setenv("SORVANE_ROOT", m_path.c_str(), 1);
    platform::ResetMachineRoot();
}

TempRoot::~TempRoot() {
    platform::ResetMachineRoot();
    unsetenv("SORVANE_ROOT");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}
