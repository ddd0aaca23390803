// The one exception of the system: thrown where an allocation fails while settings, a run or
// history folders are being built, and caught by the engine's run cycle. Carries no data.
#pragma once

class CMirroringException {
public:
    CMirroringException() = default;
    CMirroringException(const CMirroringException&) = default;
    CMirroringException& operator=(const CMirroringException&) = default;
    virtual ~CMirroringException();
};
