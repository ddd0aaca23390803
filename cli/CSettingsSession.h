// CSettingsSession: the user's settings for one command, loaded and saved through CIniControl
// exactly as the settings application does, and the entry an ENTRY argument names.
// Ownership: owns the CIniControl and through it the entries. Threads: one.
//
//   CSettingsSession session;
//   std::wstring message;
//   if (!session.Load(&message)) return Fail(EXIT_SETTINGS, message);
//   CEntry* entry = session.Find(L"写真", &message);     // identifier or name
//   ...; if (!session.Save(&message)) ...
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "CIniControl.h"

class CSettingsSession {
  public:
    CSettingsSession();
    ~CSettingsSession();
    CSettingsSession(const CSettingsSession&) = delete;
    CSettingsSession& operator=(const CSettingsSession&) = delete;

    // Nothing stored yet is no failure (no entries). False with the message when the settings
    // cannot be read.
    bool Load(std::wstring* message);
    // Writes the entries (and the stamp a running engine watches). False with the message.
    bool Save(std::wstring* message);
    [[nodiscard]] CIniControl& Settings() { return *m_settings; }

    // The entry `text` names: its object identifier (any case, braces optional) or its name
    // exactly. Null with the message when no entry or several answer to it.
    CEntry* Find(std::wstring_view text, std::wstring* message) const;
    // The file list a new two-way entry gets, as the settings application picks it: the first
    // "Mirror<n>.lst" in the user's "Ravendel/Sorvane/Dic" folder that no entry uses.
    [[nodiscard]] std::wstring FreeListName() const;
    // The message refusing `list` as the file list of `entry` when another stored entry uses
    // that file (by its path or, through links, by the file itself); empty when none does.
    [[nodiscard]] std::wstring CheckListUnused(const std::wstring& list, const CEntry& entry) const;

  private:
    std::unique_ptr<CIniControl> m_settings;
};

// An object identifier as the board and the settings name it: lower case, without braces.
[[nodiscard]] std::wstring NormalObjectId(std::wstring_view text);
