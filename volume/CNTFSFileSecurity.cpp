/*
 * Reads chosen security parts of one object and applies them to another; m_parts records only what
 * a successful GetInfo read, and SetInfo refuses when none of the requested parts are held.
 */
#include "CNTFSFileSecurity.h"

#include "last_error.h"

CNTFSFileSecurity::~CNTFSFileSecurity() {
    Clear();
}

DWORD CNTFSFileSecurity::GetInfo(const wchar_t* objectName, DWORD parts) {
    Clear();
    DWORD result = m_security.Read(objectName, parts);
    if (result == ERROR_SUCCESS)
        m_parts = parts;
    return result;
}

DWORD CNTFSFileSecurity::SetInfo(const wchar_t* objectName, DWORD parts) {
    if (parts != 0)
        m_parts = parts;
    if (m_parts == 0 || (m_security.Parts() & m_parts) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    return m_security.Apply(objectName, m_parts);
}

void CNTFSFileSecurity::Clear() {
    m_security.Clear();
    m_parts = 0;
}
