/*
 * Renames one path over another, replacing whatever the target names, then syncs the directory
 * holding the target so that the new entry is durable; it returns a Windows code and also leaves
 * it as the last error.
 */
#include "file_rename.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "last_error.h"
#include "text.h"

namespace platform {

DWORD RenameReplacing(std::wstring_view from, std::wstring_view to) {
    const std::string source = ToUtf8(from);
    const std::string target = ToUtf8(to);
    if (std::rename(source.c_str(), target.c_str()) != 0)
        return SetLastErrorFromErrno();
    const std::string::size_type slash = target.rfind('/');
    // Examples: "a/b" gives "a", "/b" gives "/", and "b" gives ".".
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);  // best effort: the rename itself has happened
        close(fd);
    }
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

}  // namespace platform
