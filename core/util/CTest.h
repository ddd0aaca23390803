// CTest: the self-check interface shared by the ordered map and the merge. test() runs a
// class's own check sequence and returns 0; it has no observable effect.
// Ownership: none. Threads: as the deriving class.
//   class CThing : public CTest { int test() override { ...; return 0; } };
#pragma once

class CTest {
  public:
    CTest() = default;
    CTest(const CTest&) = default;
    CTest& operator=(const CTest&) = default;
    virtual ~CTest();

    virtual int test() { return 0; }
};
