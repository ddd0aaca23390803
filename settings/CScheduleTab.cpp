#include "CScheduleTab.h"

#include <QLabel>

#include "CEntry.h"
#include "ScheduleText.h"

namespace {

// Item `index` of one of the four parallel lists; a list cut short by a hand-edited file reads
// as empty (reading past its end would append an item to it).
std::wstring Stored(CEntry* entry, const wchar_t* key, int index) {
    if (index < 0 || index >= entry->GetCount(key))
        return {};
    const wchar_t* text = entry->GetString(key, index);
    return text != nullptr ? text : L"";
}

}  // namespace

CScheduleTab::CScheduleTab(SCHEDULE_KIND kind, QWidget* parent)
    : CCheckDialog(parent), m_kind(kind), m_mark(this) {
    EmbedAsPage();
}

void CScheduleTab::Load() {
    Mark({});
    m_showsOwnSlot = false;
    CEntry* entry = Entry();
    if (entry == nullptr || Index() >= entry->GetCount(L"schedulename")) {
        ShowDefaults();
        return;
    }
    const std::wstring interval = Stored(entry, L"interval", Index());
    if (ReadScheduleKind(interval) != m_kind) {
        ShowDefaults();
        return;
    }
    m_stored = {Stored(entry, L"timer", Index()), interval, Stored(entry, L"input", Index())};
    if (!ShowStored(m_stored.input, m_stored.timer)) {
        ShowDefaults();
        // Tabs shown as "\t": the message names the stored text exactly.
        std::wstring shown;
        for (wchar_t c : m_stored.input)
            shown += c == L'\t' ? std::wstring(L"\\t") : std::wstring(1, c);
        Mark({FormatMessage("保存されている設定[%s]が読めません。設定し直して下さい。",
                            shown.c_str()),
              nullptr});
    } else if (!m_stored.input.empty()) {
        // A new slot's empty state is no stored fault: the check says so when the user leaves.
        Mark(FindProblem());
    }
    m_asShown = MakeSlot();
    m_showsOwnSlot = true;
}

int CScheduleTab::Store(int index, const std::wstring& name) {
    if (Entry() == nullptr)
        return 0;
    SScheduleSlot slot = MakeSlot();
    if (m_showsOwnSlot && slot.timer == m_asShown.timer && slot.input == m_asShown.input)
        slot = m_stored;
    (void)Entry()->SetTimerAt(index, name.c_str(), slot.timer.c_str(), slot.input.c_str(),
                              slot.interval.c_str());  // null only for a full list: not a new slot
    return 0;
}

int CScheduleTab::Validate() {
    const SProblem problem = FindProblem();
    Mark(problem);
    if (problem.Message.empty())
        return 0;
    (void)Check().Accept(problem.Message);
    if (problem.Field != nullptr)
        problem.Field->setFocus();
    return -1;
}

void CScheduleTab::Mark(const SProblem& problem) {
    m_mark.Mark(problem.Message, problem.Field);
}
