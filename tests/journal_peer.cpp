// A second process for the journal tests: appends lines to a shared log file.
//   journal_peer <log path> <encoding> <count> <tag>
// Exit code 0 when every line was written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CLogFile.h"
#include "text.h"

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    std::wstring path = platform::FromUtf8(argv[1]);
    std::wstring encoding = platform::FromUtf8(argv[2]);
    int count = std::atoi(argv[3]);
    std::wstring tag = platform::FromUtf8(argv[4]);
    CLogFile log(path.c_str(), encoding.c_str(), LOG_LVL_ALL);
    for (int i = 0; i < count; ++i) {
        if (log.WriteLog(LOG_LVL_INFO, L"%s %05d %s", tag.c_str(), i,
                         std::wstring(200, L'x').c_str()) != 0)
            return 1;
    }
    return 0;
}
