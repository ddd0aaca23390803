// The security of file-system objects (owner, group, permission bits, POSIX ACLs) as
// FileSecurity reads and applies it, and everything a copy carries over from its source
// (CopyMetadata): that security and the extended attributes.
#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "file_ops.h"
#include "file_ops_posix.h"
#include "last_error.h"

namespace platform {

namespace {

constexpr DWORD kOwnerAndGroup = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;

struct AclFree {
    void operator()(std::remove_pointer_t<acl_t>* acl) const { acl_free(acl); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// The security parts of one object, as read.
struct Snapshot {
    DWORD parts = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    bool isDirectory = false;
    Acl access;    // null: the permission bits say it all
    Acl defaults;  // directories only
};

bool IsNoAclSupport(int err) {
    return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}

// An ACL of `type`, or null where the file system keeps none. 0 or errno.
int ReadAcl(const std::string& path, acl_type_t type, Acl* out) {
    out->reset(acl_get_file(path.c_str(), type));
    if (*out != nullptr || IsNoAclSupport(errno))
        return 0;
    return errno;
}

// The `parts` of the object with status `st` that `at` reaches. 0 or errno.
int ReadSnapshot(const std::string& at, const struct stat& st, DWORD parts, Snapshot* out) {
    out->owner = st.st_uid;
    out->group = st.st_gid;
    out->mode = st.st_mode & 07777;
    out->isDirectory = S_ISDIR(st.st_mode);
    if (parts & DACL_SECURITY_INFORMATION) {
        if (int err = ReadAcl(at, ACL_TYPE_ACCESS, &out->access); err != 0)
            return err;
        if (out->isDirectory) {
            if (int err = ReadAcl(at, ACL_TYPE_DEFAULT, &out->defaults); err != 0)
                return err;
        }
    }
    out->parts = parts & (kOwnerAndGroup | DACL_SECURITY_INFORMATION);
    return 0;
}

// Applies the `wanted` parts of `s` to the object behind `fd` (status `st`) that `at` reaches.
// 0 or errno.
int ApplySnapshot(const Snapshot& s, int fd, const std::string& at, const struct stat& st,
                  DWORD wanted) {
    // Owner first: changing it clears the set-user-ID and set-group-ID bits set below.
    const bool newOwner = (wanted & OWNER_SECURITY_INFORMATION) && s.owner != st.st_uid;
    const bool newGroup = (wanted & GROUP_SECURITY_INFORMATION) && s.group != st.st_gid;
    if ((newOwner || newGroup) &&
        fchownat(fd, "", newOwner ? s.owner : static_cast<uid_t>(-1),
                 newGroup ? s.group : static_cast<gid_t>(-1), AT_EMPTY_PATH) != 0)
        return errno;
    if (wanted & DACL_SECURITY_INFORMATION) {
        // The ACL sets the permission bits as well; chmod then adds the special bits.
        if (s.access && acl_set_file(at.c_str(), ACL_TYPE_ACCESS, s.access.get()) != 0 &&
            !IsNoAclSupport(errno))
            return errno;
        if (chmod(at.c_str(), s.mode) != 0)
            return errno;
        if (s.isDirectory && S_ISDIR(st.st_mode)) {
            int r = s.defaults && acl_entries(s.defaults.get()) > 0
                        ? acl_set_file(at.c_str(), ACL_TYPE_DEFAULT, s.defaults.get())
                        : acl_delete_def_file(at.c_str());
            if (r != 0 && !IsNoAclSupport(errno))
                return errno;
        }
    }
    return 0;
}

bool IsNoAttributeSupport(int err) {
    return err == ENOTSUP || err == EOPNOTSUPP;
}

// The extended attributes a copy keeps. System ones (the ACLs among them) have calls of their
// own; the security and trusted ones only a privileged process may write.
bool IsKeptAttribute(std::string_view name) {
    if (name.starts_with("user."))
        return true;
    return (name.starts_with("security.") || name.starts_with("trusted.")) && IsPrivileged();
}

// The NUL-separated names of the extended attributes of the object `at` reaches. 0 or errno.
int AttributeNames(const std::string& at, std::string* names) {
    for (;;) {
        ssize_t size = listxattr(at.c_str(), nullptr, 0);
        if (size < 0)
            return IsNoAttributeSupport(errno) ? 0 : errno;
        names->assign(static_cast<std::size_t>(size), '\0');
        if (size == 0)
            return 0;
        ssize_t n = listxattr(at.c_str(), names->data(), names->size());
        if (n >= 0) {
            names->resize(static_cast<std::size_t>(n));
            return 0;
        }
        if (errno != ERANGE)  // else one was added meanwhile
            return errno;
    }
}

// The value of the attribute `name`; ENODATA when it went meanwhile. 0 or errno.
int AttributeValue(const std::string& at, const char* name, std::vector<char>* value) {
    for (;;) {
        ssize_t size = getxattr(at.c_str(), name, nullptr, 0);
        if (size < 0)
            return errno;
        value->resize(static_cast<std::size_t>(size));
        ssize_t n = getxattr(at.c_str(), name, value->data(), value->size());
        if (n >= 0) {
            value->resize(static_cast<std::size_t>(n));
            return 0;
        }
        if (errno != ERANGE)  // else it grew meanwhile
            return errno;
    }
}

int CopyAttributes(const std::string& fromAt, const std::string& toAt) {
    std::string names;
    if (int err = AttributeNames(fromAt, &names); err != 0)
        return err;
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        at += std::string_view(name).size() + 1;
        if (!IsKeptAttribute(name))
            continue;
        if (int err = AttributeValue(fromAt, name, &value); err != 0) {
            if (err == ENODATA)
                continue;
            return err;
        }
        if (setxattr(toAt.c_str(), name, value.data(), value.size(), 0) != 0 &&
            !IsNoAttributeSupport(errno))
            return errno;
    }
    return 0;
}

// The object at `path` itself, opened only as a place: never read, written, or followed.
DWORD OpenObject(std::wstring_view path, Fd* out, std::string* osPath, struct stat* st) {
    Location at;
    if (DWORD r = Locate(path, &at); r != ERROR_SUCCESS)
        return r;
    *out = Fd(openat(at.dir.Get(), at.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!out->Valid())
        return LastComponentCode(errno);
    *osPath = std::move(at.path);
    if (fstat(out->Get(), st) != 0)
        return ErrnoToWindows(errno);
    return S_ISLNK(st->st_mode) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

}  // namespace

bool IsPrivileged() {
    return geteuid() == 0;
}

bool MayKeepGroup(gid_t group) {
    if (IsPrivileged() || group == getegid())
        return true;
    // The groups of a process stay as its start gave them.
    static const std::vector<gid_t> groups = [] {
        std::vector<gid_t> all(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
        int n = getgroups(static_cast<int>(all.size()), all.data());
        all.resize(static_cast<std::size_t>(std::max(n, 0)));
        return all;
    }();
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

DWORD CopyMetadata(int fromFd, const std::string& fromAt, int toFd, const std::string& toAt,
                   DWORD parts) {
    struct stat from {};
    struct stat to {};
    if (fstat(fromFd, &from) != 0 || fstat(toFd, &to) != 0)
        return ErrnoToWindows(errno);
    if (!IsPrivileged())
        parts &= ~OWNER_SECURITY_INFORMATION;
    if (!MayKeepGroup(from.st_gid))
        parts &= ~GROUP_SECURITY_INFORMATION;
    Snapshot security;
    if (int err = ReadSnapshot(fromAt, from, parts, &security); err != 0)
        return ErrnoToWindows(err);
    if (int err = ApplySnapshot(security, toFd, toAt, to, parts); err != 0)
        return ErrnoToWindows(err);
    if (int err = CopyAttributes(fromAt, toAt); err != 0)
        return ErrnoToWindows(err);
    return ERROR_SUCCESS;
}

struct FileSecurity::Impl {
    Snapshot snapshot;
};

FileSecurity::FileSecurity() : m_impl(std::make_unique<Impl>()) {}
FileSecurity::FileSecurity(FileSecurity&&) noexcept = default;
FileSecurity& FileSecurity::operator=(FileSecurity&&) noexcept = default;
FileSecurity::~FileSecurity() = default;

DWORD FileSecurity::Read(std::wstring_view path, DWORD parts) {
    Clear();
    Fd object;
    std::string p;
    struct stat st {};
    if (DWORD r = OpenObject(path, &object, &p, &st); r != ERROR_SUCCESS)
        return Report(r);
    auto read = std::make_unique<Impl>();
    if (int err = ReadSnapshot(ObjectPath(object.Get(), p), st, parts, &read->snapshot); err != 0)
        return SetLastErrorFromErrno(err);
    m_impl = std::move(read);
    return Report(ERROR_SUCCESS);
}

DWORD FileSecurity::Apply(std::wstring_view path, DWORD parts) const {
    const DWORD wanted = parts & Parts();
    Fd object;
    std::string p;
    struct stat st {};
    if (DWORD r = OpenObject(path, &object, &p, &st); r != ERROR_SUCCESS)
        return Report(r);
    if (wanted == 0)
        return Report(ERROR_SUCCESS);
    if (int err =
            ApplySnapshot(m_impl->snapshot, object.Get(), ObjectPath(object.Get(), p), st, wanted);
        err != 0)
        return SetLastErrorFromErrno(err);
    return Report(ERROR_SUCCESS);
}

void FileSecurity::Clear() {
    m_impl = std::make_unique<Impl>();
}

DWORD FileSecurity::Parts() const {
    return m_impl ? m_impl->snapshot.parts : 0;
}

}  // namespace platform
