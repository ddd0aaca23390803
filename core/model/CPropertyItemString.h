// CPropertyItemString: a text key. DeleteItem empties the text.
// Ownership: holds its own copy. The pointer Get returns stays valid until the next Set,
// DeleteItem or destruction. Threads: one at a time.
//   CPropertyItemString direction(L"1to2");  direction.Set(L"Both");
#pragma once

#include <string>

#include "CPropertyItem.h"

class CPropertyItemString : public CPropertyItem {
  public:
    // A null text is taken as empty.
    explicit CPropertyItemString(const wchar_t* text);
    ~CPropertyItemString() override;

    PROP_TYPE GetType() const override { return PROP_STRING; }
    int DeleteItem() override;

    const wchar_t* Get() const { return m_text.c_str(); }
    const std::wstring& Text() const { return m_text; }
    // A null text is taken as empty.
    void Set(const wchar_t* text);

  private:
    std::wstring m_text;
};
