// A machine root of its own for one test: a temporary folder set as SORVANE_ROOT, removed at
// the end. Tests that use the registry or named objects hold one, so they never touch a real
// installation and can run in parallel.
#pragma once

#include <string>

class TempRoot {
  public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::string& Path() const { return m_path; }
    // A path below the root, for files a test makes.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};
