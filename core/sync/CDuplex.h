// CDuplex: keeps a window application to one instance per name. The first instance leaves its
// window handle in a small named section; a later one finds the section, hands the stored handle
// to its activator (which brings the first instance's window to the front) and is told to quit.
// The section lives as long as the first instance holds it.
// Ownership: holds the section and the mutex. Threads: one.
//
//   CDuplex duplex([](DWORD first) { RaiseWindowOf(first); });
//   if (duplex.Create(&window, sectionName, mutexName) != 0) return 0;   // another one runs
//   ...
//   duplex.Release();
#pragma once

#include <functional>

#include "named_mutex.h"
#include "win_types.h"

class CDuplex {
  public:
    // Called by a later instance with the window handle the first one stored (its low 32 bits:
    // the section holds 4 bytes).
    using Activator = std::function<void(DWORD window)>;

    explicit CDuplex(Activator activate = {});
    // Closes both objects without waiting.
    virtual ~CDuplex();
    CDuplex(const CDuplex&) = delete;
    CDuplex& operator=(const CDuplex&) = delete;

    // 0 for the first instance (its `*window` is stored); -1 when another instance runs (its
    // window is activated) or the objects cannot be made.
    int Create(HWND* window, const wchar_t* sectionName, const wchar_t* mutexName);
    // Waits for the mutex, closes the section, then releases and closes the mutex. 0.
    int Release();

  private:
    Activator m_activate;
    platform::SharedSection m_section;
    platform::NamedMutex m_mutex;
};
