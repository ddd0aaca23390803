/*
 * Makes random UUIDs with POCO's default generator, reads their text form and prints it, and every
 * GUID it returns passes through FromPoco, which moves POCO's big-endian bytes into the GUID
 * fields. UuidFromString checks the shape itself before POCO parses, so only the 36-character
 * form, braced or not, gets through.
 */
#include "uuid.h"

#include <Poco/UUID.h>
#include <Poco/UUIDGenerator.h>

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "text.h"

namespace {

// POCO keeps a UUID in network (big-endian) order; a GUID keeps its first three fields in
// machine order, as Windows lays it out in memory.
GUID FromPoco(const Poco::UUID& id) {
    unsigned char be[16];
    id.copyTo(reinterpret_cast<char*>(be));
    GUID g{};
    // Built by shifts, so bytes 12 34 56 78 give Data1 0x12345678 whatever the machine's byte
    // order; Data4 is copied as it stands.
    g.Data1 = (std::uint32_t{be[0]} << 24) | (std::uint32_t{be[1]} << 16) |
              (std::uint32_t{be[2]} << 8) | be[3];
    g.Data2 = static_cast<std::uint16_t>((be[4] << 8) | be[5]);
    g.Data3 = static_cast<std::uint16_t>((be[6] << 8) | be[7]);
    std::memcpy(g.Data4, be + 8, 8);
    return g;
}

}  // namespace

DWORD UuidCreate(GUID* out) {
    try {
        *out = FromPoco(Poco::UUIDGenerator::defaultGenerator().createRandom());
        return ERROR_SUCCESS;
    } catch (const std::exception&) {
        // Any std::exception from the generator becomes this code, and `out` is left as it was.
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

DWORD UuidFromString(const wchar_t* text, GUID* out) {
    if (text == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::wstring s(text);
    // Braces are stripped only when both are there at length 38; "{" plus 36 characters fails the
    // size check below.
    if (s.size() == 38 && s.front() == L'{' && s.back() == L'}')
        s = s.substr(1, 36);
    if (s.size() != 36)
        return ERROR_INVALID_PARAMETER;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Dashes at 8, 13, 18 and 23 give the 8-4-4-4-12 groups; every other place must be a hex
        // digit.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != L'-' : !std::iswxdigit(s[i]))
            return ERROR_INVALID_PARAMETER;
    }
    Poco::UUID id;
    if (!id.tryParse(platform::ToUtf8(s)))
        return ERROR_INVALID_PARAMETER;
    *out = FromPoco(id);
    return ERROR_SUCCESS;
}

std::wstring UuidToString(const GUID& g) {
    wchar_t buffer[40];
    // Lower-case hex; the 36 characters and the NUL fit the 40-character buffer.
    std::swprintf(buffer, 40, L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
    return buffer;
}
