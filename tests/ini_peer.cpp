// A second process for the settings-store tests.
//   ini_peer save N    saves N entries named "peer 0" … and the password "secret"
#include <cstdlib>
#include <memory>
#include <string>

#include "CIniControl.h"

int main(int argc, char** argv) {
    if (argc < 3 || std::string(argv[1]) != "save")
        return 2;
    CIniControl ini;
    for (int i = 0; i < std::atoi(argv[2]); ++i) {
        auto entry = std::make_unique<CEntry>();
        if (entry->AllocateUuid() != 0 ||
            entry->SetString(L"name", (L"peer " + std::to_wstring(i)).c_str()) != 0)
            return 3;
        ini.AddEntry(entry.release());
    }
    ini.SetPassword(L"secret");
    return ini.Save(CIniControl::SAVE_ENTRIES) == 0 ? 0 : 1;
}
