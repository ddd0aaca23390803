// CW2000: path and file helpers that put the platform's file operations into the form the
// system's callers expect. Stateless; every function may be called from any thread.
//
//   std::wstring dir = L"/data";
//   CW2000::AddBackslash(dir);   // "/data/"
#pragma once

#include <string>

class CW2000 {
  public:
    // Appends the path separator unless `text` already ends with one. An empty text gets one
    // too: it then names the root. Callers that join parts and have nothing before the
    // separator leave it out themselves.
    static void AddBackslash(std::wstring& text);
};
