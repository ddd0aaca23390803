#include "CW2000.h"

#include "file_system.h"

void CW2000::AddBackslash(std::wstring& text) {
    if (text.empty() || text.back() != platform::kPathSeparator)
        text.push_back(platform::kPathSeparator);
}
