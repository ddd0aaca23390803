// SVPanel: one control-panel item that opens the settings application. All its work is in
// CPlApplet, which answers the control-panel messages (cpl.h); opening the item starts
// SVSettings from the installation folder (the value "SVBase" of the machine's Sorvane key)
// and never waits for it. On a desktop without a control panel, the freedesktop item
// sorvane-settings.desktop (category Settings) starts the same program.
//
//   if (CPlApplet(nullptr, CPL_INIT, 0, 0) == 1) CPlApplet(nullptr, CPL_DBLCLK, 0, 0);
#pragma once

#include <cstdint>
#include <string>

#include "cpl.h"

// The item's texts and icon.
inline constexpr int kAppletIcon = 1000;
inline constexpr int kAppletNameString = 1;
inline constexpr int kAppletInfoString = 2;

// `param2` points to a CPLINFO for CPL_INQUIRE and to a NEWCPLINFO for CPL_NEWINQUIRE.
extern "C" __attribute__((visibility("default"))) long CPlApplet(HWND window, unsigned message,
                                                                 std::intptr_t param1,
                                                                 std::intptr_t param2);

// The program CPL_DBLCLK starts for an installation folder `base` (empty when unreadable): the
// folder, a separator unless it ends in one, and "SVSettings".
[[nodiscard]] __attribute__((visibility("default"))) std::wstring SettingsProgramPath(
    const std::wstring& base);
