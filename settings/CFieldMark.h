// CFieldMark: shows why a value on a page is refused: the field gets a red frame and the message
// appears in a label of the page, until the next Mark. Pages use it for stored values their
// checks refuse, so a damaged settings file opens with the fault in view.
// Ownership: the label is a child of `parent`; the page puts it into its layout. The marked field
// is not owned. Threads: the user-interface thread.
//
//   CFieldMark mark(this);   layout->addWidget(mark.Label());
//   mark.Mark(L"２４時以上は入力出来ません。…", m_time);   mark.Mark({}, nullptr);   // clears
#pragma once

#include <string>

class QLabel;
class QWidget;

class CFieldMark {
  public:
    explicit CFieldMark(QWidget* parent);

    [[nodiscard]] QLabel* Label() const { return m_label; }
    // Marks `field` (may be null) with `message`; an empty message clears the mark.
    void Mark(const std::wstring& message, QWidget* field);

  private:
    QLabel* m_label;
    QWidget* m_marked = nullptr;
};
