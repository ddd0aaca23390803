// CNTFSFileSecurity: copies the security of one file-system object to another. The engine gives
// a directory it creates the DACL of its source directory: GetInfo(source, DACL), then
// SetInfo(new directory, 0). Here a DACL is the permission bits with the POSIX access ACL (and a
// directory's default ACL); owner and group are the file's; there is no SACL (platform::
// FileSecurity).
// Ownership: owns what it read; not copyable. Threads: one thread at a time.
//
//   CNTFSFileSecurity security;
//   if (security.GetInfo(source, platform::DACL_SECURITY_INFORMATION) == 0)
//       security.SetInfo(target, 0);   // the parts read
#pragma once

#include "file_ops.h"
#include "win_types.h"

class CNTFSFileSecurity {
  public:
    CNTFSFileSecurity() = default;
    CNTFSFileSecurity(const CNTFSFileSecurity&) = delete;
    CNTFSFileSecurity& operator=(const CNTFSFileSecurity&) = delete;
    virtual ~CNTFSFileSecurity();

    // Forgets what was held, then reads `parts` of `objectName`. 0 or a Windows code; the parts
    // are remembered only when the read succeeded.
    DWORD GetInfo(const wchar_t* objectName, DWORD parts);
    // Applies the remembered parts (replaced by `parts` when that is non-zero) to `objectName`.
    // 0 or a Windows code; ERROR_INVALID_PARAMETER when nothing of those parts was read, so a
    // failed GetInfo never turns into an empty security on the target.
    DWORD SetInfo(const wchar_t* objectName, DWORD parts);
    // Forgets what was read and the parts.
    void Clear();

  private:
    platform::FileSecurity m_security;
    DWORD m_parts = 0;
};
