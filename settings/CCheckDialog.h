// CCheckDialog: the base of every dialog and page that edits an entry. The entry wizard and the
// schedule editor drive their pages through it: give them the settings and the entry
// (SetEntry), choose a slot (SetIndex), check the controls (Validate), store the controls into
// the entry (Store), show help (ShowHelp). Its CDialogCheck shows messages owned by this dialog.
// A page inside another window calls EmbedAsPage() so it is a child widget, not a window.
// Ownership: the entry and the settings are not owned and must outlive the dialog.
// Threads: the user-interface thread.
//
//   class CMyPage : public CCheckDialog {
//       int Validate() override { return Check().CheckRequired(m_name->text(), L"名称") ? 0 : -1; }
//   };
//   page->SetEntry(&settings, &entry);  page->SetIndex(i);  if (page->Validate() == 0) ...
#pragma once

#include <QDialog>
#include <string>

#include "CDialogCheck.h"

class CEntry;
class CIniControl;

class CCheckDialog : public QDialog {
    Q_OBJECT

  public:
    explicit CCheckDialog(QWidget* parent = nullptr);
    ~CCheckDialog() override;

    // Writes the controls into the entry (for a schedule tab: slot `index`, named `name`).
    // 0; the default writes nothing.
    virtual int Store(int index, const std::wstring& name);
    // The slot the page works on; 0.
    virtual int SetIndex(int index);
    // 0 when every control holds an acceptable value; -1 after a message was shown.
    virtual int Validate();
    // Opens the help file; 1.
    virtual int ShowHelp();

    void SetEntry(CIniControl* settings, CEntry* entry);
    [[nodiscard]] CEntry* Entry() const { return m_entry; }
    [[nodiscard]] CIniControl* Settings() const { return m_settings; }
    [[nodiscard]] int Index() const { return m_index; }
    [[nodiscard]] const CDialogCheck& Check() const { return m_check; }

  protected:
    // Makes this dialog a plain child widget of its parent (a page or a tab).
    void EmbedAsPage();

  private:
    CDialogCheck m_check;
    CEntry* m_entry = nullptr;
    CIniControl* m_settings = nullptr;
    int m_index = 0;
};
