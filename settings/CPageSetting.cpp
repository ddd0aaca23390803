// The entry list page: the list, its commands and the live board columns.
#include "CPageSetting.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "CDisplaySetting.h"
#include "CPubEntry.h"
#include "CSettingPublish.h"
#include "CSettingWizard.h"
#include "EntryNames.h"
#include "SettingsMessage.h"
#include "StatusIcons.h"
#include "Translate.h"
#include "UiText.h"

namespace {

// Fixed look of one column: a title marked for translation, a width in the reference font, and an
// alignment.
struct SColumnLook {
    const char* Title;
    int DefaultWidth;
    Qt::Alignment Alignment;
};

// Indexed by the store's column number; the constants below name each index.
constexpr SColumnLook kColumns[CIniControl::kColumnCount] = {
    {N_("名称"), 100, Qt::AlignLeft},
    {N_("ディレクトリ１"), 173, Qt::AlignLeft},
    {N_("ディレクトリ２"), 173, Qt::AlignLeft},
    {N_("次回予定日時"), 120, Qt::AlignHCenter},
    {N_("最終開始日時"), 120, Qt::AlignHCenter},
    {N_("最終終了日時"), 120, Qt::AlignHCenter},
    {N_("処理状況"), 300, Qt::AlignLeft},
};

constexpr int kColumnName = 0, kColumnSrc = 1, kColumnDst = 2, kColumnNext = 3, kColumnStart = 4,
              kColumnEnd = 5, kColumnAction = 6;

// Shown in the time columns when no time is known.
constexpr wchar_t kNoTime[] = L"----/--/-- --:--:--";

QString Text(const CEntry& entry, const wchar_t* key) {
    const wchar_t* text = entry.GetString(key);
    return QString::fromWCharArray(text != nullptr ? text : L"");
}

// Only the exact string "Both" counts; a missing direction counts as one-way.
bool IsBothWays(const CEntry& entry) {
    const wchar_t* direction = entry.GetString(L"direction");
    return direction != nullptr && std::wstring_view(direction) == L"Both";
}

// A time the worker has not written yet reads empty; it shows as no time at all.
QString TimeText(const std::wstring& time) {
    return QString::fromStdWString(time.empty() ? std::wstring(kNoTime) : time);
}

}  // namespace

// Widths scale up only: if the time text measures 135 pixels, the scale is 1.25 and a stored 120
// shows as 150, while a narrower font leaves stored widths as they are.
double CPageSetting::WidthScale() const {
    // The stored widths are those of the font the column widths were first made for, in which a
    // time of the time columns takes 108 pixels; a wider font widens every column alike, so
    // that the same stored width shows the same text.
    constexpr double kTimeWidth = 108.0;
    const int time = m_list->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00 00:00:00"));
    return std::max(1.0, time / kTimeWidth);
}

CPageSetting::CPageSetting(CIniControl& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setUniformRowHeights(true);
    m_list->setIconSize(QSize(16, 16));
    m_list->setAllColumnsShowFocus(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);

    m_add = new QPushButton(UiText("追加...(&D)"), this);
    m_edit = new QPushButton(UiText("編集...(&C)"), this);
    m_delete = new QPushButton(UiText("削除(&R)"), this);
    m_up = new QPushButton(QStringLiteral("▲"), this);
    m_down = new QPushButton(QStringLiteral("▼"), this);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_add, m_edit, m_delete})
        buttons->addWidget(button);
    buttons->addSpacing(16);
    buttons->addWidget(m_up);
    buttons->addWidget(m_down);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // Each command is paired with its menu text and slot; actions are kept by command so
    // UpdateButtons can enable them one by one.
    const struct {
        COMMAND Command;
        const char* Text;
        void (CPageSetting::*Slot)();
    } commands[] = {
        {CMD_ADD, N_("追加...(&D)"), &CPageSetting::AddEntry},
        {CMD_EDIT, N_("編集...(&C)"), &CPageSetting::EditEntry},
        {CMD_DELETE, N_("削除(&R)"), &CPageSetting::DeleteEntry},
        {CMD_COPY, N_("コピーを作成(&C)"), &CPageSetting::CopyEntry},
        {CMD_RUN, N_("今すぐ実行(&R)"), &CPageSetting::RunNow},
        {CMD_STOP, N_("今すぐ停止(&P)"), &CPageSetting::StopNow},
        {CMD_UP, N_("一つ上へ(&K)"), &CPageSetting::MoveUp},
        {CMD_DOWN, N_("一つ下へ(&J)"), &CPageSetting::MoveDown},
        {CMD_DISPLAY, N_("表示項目の設定(&S)"), &CPageSetting::DisplaySettings},
        {CMD_RESET_DISPLAY, N_("表示項目を初期値に(&I)"), &CPageSetting::ResetDisplay},
    };
    m_menu = new QMenu(this);
    for (const auto& command : commands) {
        QAction* action = new QAction(UiText(command.Text), this);
        connect(action, &QAction::triggered, this, command.Slot);
        m_actions[command.Command] = action;
    }
    // In this sequence, CMD_COUNT marks a separator and never stands for an action.
    for (COMMAND command :
         {CMD_ADD, CMD_EDIT, CMD_DELETE, CMD_COUNT, CMD_COPY, CMD_COUNT, CMD_RUN, CMD_STOP,
          CMD_COUNT, CMD_UP, CMD_DOWN, CMD_COUNT, CMD_DISPLAY, CMD_RESET_DISPLAY}) {
        if (command == CMD_COUNT)
            m_menu->addSeparator();
        else
            m_menu->addAction(m_actions[command]);
    }

    connect(m_add, &QPushButton::clicked, this, &CPageSetting::AddEntry);
    connect(m_edit, &QPushButton::clicked, this, &CPageSetting::EditEntry);
    connect(m_delete, &QPushButton::clicked, this, &CPageSetting::DeleteEntry);
    connect(m_up, &QPushButton::clicked, this, &CPageSetting::MoveUp);
    connect(m_down, &QPushButton::clicked, this, &CPageSetting::MoveDown);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CPageSetting::UpdateButtons);
    // Clicking the already selected row fires no selection change, so this re-reads the run state
    // of that row too.
    connect(m_list, &QTreeWidget::itemClicked, this, &CPageSetting::UpdateButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CPageSetting::EditEntry);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Refreshed before the popup so that Run and Stop match the entry's current status.
        UpdateButtons();
        m_menu->popup(m_list->viewport()->mapToGlobal(at));
    });

    // Every wizard run goes through this member, via RunWizard.
    m_runWizard = [this](CEntry& entry, int mode) {
        CSettingWizard wizard(m_settings, entry, this);
        wizard.SetMode(mode);
        return wizard.Run();
    };

    // Rebuilt before the timer starts, so Refresh finds m_icons sized to the rows.
    Rebuild(true);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CPageSetting::Refresh);
    m_timer->start(kRefreshMs);
}

CPageSetting::~CPageSetting() = default;

// The list ------------------------------------------------------------------------------------

void CPageSetting::BuildColumns() {
    // The name column is always shown and always first. The visible others follow, sorted by
    // stored position, with ties broken by column number: Next at 1, Src at 2 and Dst hidden give
    // [0, 3, 1].
    m_columns.clear();
    m_columns.push_back(kColumnName);
    std::vector<std::pair<int, int>> shown;  // position, column
    for (int c = 1; c < CIniControl::kColumnCount; ++c) {
        const CColumnSetting* column = m_settings.GetColumnAt(c);
        if (column != nullptr && column->visible)
            shown.emplace_back(column->position, c);
    }
    std::sort(shown.begin(), shown.end());
    for (const auto& [position, c] : shown)
        m_columns.push_back(c);

    // Cleared before the column count changes, so no row built for the old layout remains.
    m_list->clear();
    m_list->setColumnCount(static_cast<int>(m_columns.size()));
    QStringList titles;
    for (int c : m_columns)
        titles << UiText(kColumns[c].Title);
    m_list->setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        const int c = m_columns[static_cast<std::size_t>(i)];
        const CColumnSetting* column = m_settings.GetColumnAt(c);
        // A missing or non-positive stored width falls back to the default before scaling: 173 at
        // scale 1.25 becomes 216.
        const int width =
            column != nullptr && column->width > 0 ? column->width : kColumns[c].DefaultWidth;
        m_list->setColumnWidth(i, static_cast<int>(std::lround(width * WidthScale())));
        m_list->headerItem()->setTextAlignment(i, kColumns[c].Alignment | Qt::AlignVCenter);
    }
}

void CPageSetting::Rebuild(bool withColumns) {
    if (withColumns)
        BuildColumns();
    m_list->clear();
    // Cleared with the rows, keeping exactly one icon state per row.
    m_icons.clear();
    for (int i = 0; i < m_settings.GetEntryCount(); ++i) {
        const CEntry& entry = *m_settings.GetEntryAt(i);
        auto* item = new QTreeWidgetItem(m_list);
        for (int l = 0; l < static_cast<int>(m_columns.size()); ++l) {
            const int c = m_columns[static_cast<std::size_t>(l)];
            item->setTextAlignment(l, kColumns[c].Alignment | Qt::AlignVCenter);
            // Only name, source and destination are filled here; the time and status columns are
            // filled by Refresh.
            if (c == kColumnName)
                item->setText(l, Text(entry, L"name"));
            else if (c == kColumnSrc)
                item->setText(l, Text(entry, L"src"));
            else if (c == kColumnDst)
                item->setText(l, Text(entry, L"dst"));
        }
        item->setIcon(0, StatusIcon(ICON_NONE));
        m_icons.push_back(ICON_NONE);
    }
    // A rebuild selects the first row; Changed then moves the selection where it belongs.
    if (m_list->topLevelItemCount() > 0)
        Select(0);
    UpdateButtons();
}

int CPageSetting::Selected() const {
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    // Selection is single, so the first selected item is the only one; -1 when none is selected.
    return items.isEmpty() ? -1 : m_list->indexOfTopLevelItem(items.front());
}

void CPageSetting::Select(int index) {
    QTreeWidgetItem* item = m_list->topLevelItem(index);
    if (item == nullptr)
        return;
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
}

void CPageSetting::SetCell(int row, int column, const QString& text) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    // A cell is rewritten only when its text differs, so a timer tick leaves unchanged cells
    // alone.
    if (item != nullptr && item->text(column) != text)
        item->setText(column, text);
}

void CPageSetting::Refresh() {
    // While the page is hidden, icons are still tracked, since StatusIconFor is given the previous
    // icon; only the text columns are skipped.
    const bool shown = isVisible();
    // Bounded by both counts, so a store and list that differ in size are never read past their
    // ends.
    for (int i = 0; i < m_settings.GetEntryCount() && i < m_list->topLevelItemCount(); ++i) {
        const CEntry& entry = *m_settings.GetEntryAt(i);
        CSettingPublish row(entry.GetObjectID());
        // A row whose published state cannot be opened shows no icon and blank times.
        const bool open = row.Open() == 0;
        int& icon = m_icons[static_cast<std::size_t>(i)];
        const int next =
            open ? StatusIconFor(row.GetEntryStatus(), IsBothWays(entry), icon) : ICON_NONE;
        if (next != icon) {
            icon = next;
            m_list->topLevelItem(i)->setIcon(0, StatusIcon(icon));
        }
        if (!shown)
            continue;
        for (int l = 0; l < static_cast<int>(m_columns.size()); ++l) {
            switch (m_columns[static_cast<std::size_t>(l)]) {
                case kColumnNext:
                    SetCell(i, l, open ? TimeText(row.GetScheduleTime()) : TimeText({}));
                    break;
                case kColumnStart:
                    SetCell(i, l, open ? TimeText(row.GetStartTime()) : TimeText({}));
                    break;
                case kColumnEnd:
                    SetCell(i, l, open ? TimeText(row.GetEndTime()) : TimeText({}));
                    break;
                case kColumnAction:
                    SetCell(i, l, open ? QString::fromStdWString(row.GetAction()) : QString());
                    break;
                default:
                    break;
            }
        }
    }
}

void CPageSetting::UpdateButtons() {
    const int count = m_settings.GetEntryCount();
    const int selected = Selected();
    // A selection counts only when it is a valid index into the store.
    const bool any = selected >= 0 && selected < count;
    const bool full = count >= CIniControl::kMaxEntries;
    m_add->setEnabled(!full);
    m_actions[CMD_ADD]->setEnabled(!full);
    m_actions[CMD_COPY]->setEnabled(any && !full);
    m_edit->setEnabled(any && count > 0);
    m_delete->setEnabled(any && count > 0);
    m_actions[CMD_EDIT]->setEnabled(any);
    m_actions[CMD_DELETE]->setEnabled(any);
    const bool up = any && selected > 0;
    // With three entries and row 2 selected, Down is off and Up is on.
    const bool down = any && selected < count - 1;
    m_up->setEnabled(up);
    m_actions[CMD_UP]->setEnabled(up);
    m_down->setEnabled(down);
    m_actions[CMD_DOWN]->setEnabled(down);

    // Stays -1 without a selection or a readable row, and then neither Run nor Stop is offered.
    int status = -1;
    if (any) {
        CSettingPublish row(m_settings.GetEntryAt(selected)->GetObjectID());
        if (row.Open() == 0)
            status = row.GetEntryStatus();
    }
    m_actions[CMD_RUN]->setEnabled(status == CPubEntry::STATUS_WAITING);
    m_actions[CMD_STOP]->setEnabled(status == CPubEntry::STATUS_RUNNING);
}

// Commands ------------------------------------------------------------------------------------

void CPageSetting::SetModified() {
    m_modified = true;
    // Emitted on each change, so the main window re-evaluates its Apply button.
    emit ModifiedChanged(true);
}

void CPageSetting::Changed(int select) {
    // Adds the entries to the save mask that Apply uses.
    m_saveParts |= CIniControl::SAVE_ENTRIES;
    SetModified();
    // Keeps the columns and their widths. The index is then clamped: deleting the last of three
    // rows (index 2) leaves two rows and selects index 1.
    Rebuild(false);
    if (select >= m_list->topLevelItemCount())
        select = m_list->topLevelItemCount() - 1;
    if (select >= 0)
        Select(select);
    UpdateButtons();
}

int CPageSetting::RunWizard(CEntry& entry, int mode) {
    // A nonzero result means the wizard did not finish, and callers then leave the store
    // untouched.
    const int result = m_runWizard(entry, mode);
    UpdateButtons();
    return result;
}

void CPageSetting::AddEntry() {
    if (m_settings.GetEntryCount() >= CIniControl::kMaxEntries)
        return;
    // The entry is owned here until the store takes it by release after a finished wizard; a
    // cancelled wizard frees it.
    auto entry = std::make_unique<CEntry>();
    if (entry->AllocateUuid() != 0)
        return;
    // A new entry starts with one schedule in slot 0 and empty paths, plus the name and list-file
    // name that NewEntryNames gives.
    entry->SetTimerAt(0, L"スケジュール１", L"", L"", L"2");
    entry->SetString(L"src", L"");
    entry->SetString(L"dst", L"");
    const SNewEntryNames names = NewEntryNames(m_settings);
    entry->SetString(L"name", names.Name.c_str());
    entry->SetString(L"dic", names.List.c_str());
    if (RunWizard(*entry, CSettingWizard::MODE_NEW) != 0)
        return;
    // AddEntry's result is the new count, so minus one is the new entry's index.
    const int index = m_settings.AddEntry(entry.release()) - 1;
    Changed(index);
}

void CPageSetting::EditEntry() {
    const int selected = Selected();
    CEntry* stored = m_settings.GetEntryAt(selected);
    if (stored == nullptr)
        return;
    // The wizard edits a copy that keeps the object id, and the stored entry is overwritten only
    // when the wizard finishes.
    CEntry edited;
    edited.CopyWithObjID(stored);
    if (RunWizard(edited, CSettingWizard::MODE_EDIT) != 0)
        return;
    stored->CopyEntry(&edited);
    Changed(selected);
}

void CPageSetting::CopyEntry() {
    const CEntry* source = m_settings.GetEntryAt(Selected());
    if (source == nullptr || m_settings.GetEntryCount() >= CIniControl::kMaxEntries)
        return;
    auto copy = std::make_unique<CEntry>();
    // The copy gets a name from CopyName and a list-file name from FreeListName before the wizard
    // shows it.
    copy->CopyEntry(source);
    copy->SetString(L"name", CopyName(m_settings, Text(*source, L"name").toStdWString()).c_str());
    copy->SetString(L"dic", FreeListName(m_settings).c_str());
    if (RunWizard(*copy, CSettingWizard::MODE_EDIT) != 0)
        return;
    const int index = m_settings.AddEntry(copy.release()) - 1;
    Changed(index);
}

void CPageSetting::DeleteEntry() {
    const int selected = Selected();
    if (m_settings.GetEntryAt(selected) == nullptr)
        return;
    if (AskMessage(this, UiText("削除します。よろしいですか？"), QMessageBox::Warning,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Changed(selected) then selects the row that moved into that index, or the new last row.
    m_settings.RemoveEntry(selected);
    Changed(selected);
}

void CPageSetting::MoveUp() {
    const int selected = Selected();
    if (selected <= 0 || selected >= m_settings.GetEntryCount())
        return;
    // The selection follows the moved entry to its new index.
    m_settings.SwapEntry(selected, selected - 1);
    Changed(selected - 1);
}

void CPageSetting::MoveDown() {
    const int selected = Selected();
    if (selected < 0 || selected + 1 >= m_settings.GetEntryCount())
        return;
    m_settings.SwapEntry(selected, selected + 1);
    Changed(selected + 1);
}

void CPageSetting::SetControl(int control) {
    const CEntry* entry = m_settings.GetEntryAt(Selected());
    if (entry != nullptr) {
        CSettingPublish row(entry->GetObjectID());
        // Only a control request is published; a row that cannot be opened ignores the command.
        if (row.Open() == 0)
            (void)row.SetEntryControl(control);
    }
    UpdateButtons();
}

void CPageSetting::RunNow() {
    SetControl(CPubEntry::CONTROL_RUN);
}

void CPageSetting::StopNow() {
    SetControl(CPubEntry::CONTROL_STOP);
}

void CPageSetting::DisplaySettings() {
    // The current widths are stored first, so the dialog works from the widths on screen and a
    // rebuild does not lose resizes.
    ReadColumnWidths();
    CDisplaySetting dialog(m_settings, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Rebuild(true);
}

void CPageSetting::ResetDisplay() {
    if (AskMessage(this, UiText("表示設定を初期値に戻します。よろしいですか？"),
                   QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    for (int c = 0; c < CIniControl::kColumnCount; ++c) {
        // Every column but the status is shown, at a position equal to its index, with width 0,
        // which the next build reads as the default width.
        const bool shown = c != kColumnAction;
        (void)m_settings.SetColumnAt(c, shown ? 1 : 0, shown ? c : 0, 0);
    }
    Rebuild(true);
}

// Saving --------------------------------------------------------------------------------------

void CPageSetting::ReadColumnWidths() {
    for (int c = 0; c < CIniControl::kColumnCount; ++c) {
        const CColumnSetting* column = m_settings.GetColumnAt(c);
        if (column == nullptr)
            continue;
        // Hidden columns store width 0, which BuildColumns reads as the default. Shown widths are
        // divided by WidthScale to return to reference-font pixels: 216 at 1.25 becomes 173. The
        // name column is always stored as visible.
        const auto at = std::find(m_columns.begin(), m_columns.end(), c);
        const int width =
            at != m_columns.end()
                ? static_cast<int>(std::lround(
                      m_list->columnWidth(static_cast<int>(at - m_columns.begin())) / WidthScale()))
                : 0;
        (void)m_settings.SetColumnAt(c, column->visible || c == kColumnName ? 1 : 0,
                                     column->position, width);
    }
}

bool CPageSetting::SaveColumns() {
    ReadColumnWidths();
    if (const int r = m_settings.Save(CIniControl::SAVE_COLUMNS); r != 0) {
        // The store's error may come back negative; its absolute value is shown.
        ShowErrorCode(this, static_cast<unsigned long>(r > 0 ? r : -r));
        return false;
    }
    return true;
}

bool CPageSetting::Apply() {
    // Before any save, every two-way entry must pass CheckDicFile. The first failure shows a
    // message, brings the page forward, selects that entry and saves nothing.
    if ((m_saveParts & CIniControl::SAVE_ENTRIES) != 0) {
        for (int i = 0; i < m_settings.GetEntryCount(); ++i) {
            CEntry* entry = m_settings.GetEntryAt(i);
            if (!IsBothWays(*entry) || entry->CheckDicFile(nullptr) == 0)
                continue;
            ShowMessage(this, UiText("リストファイルが作成出来ません。設定を再確認して下さい。"),
                        QMessageBox::Critical);
            emit ShowMe();
            Select(i);
            return false;
        }
    }
    if (m_saveParts != 0) {
        if (const int r = m_settings.Save(m_saveParts); r != 0) {
            ShowErrorCode(this, static_cast<unsigned long>(r > 0 ? r : -r));
            return false;
        }
        // After a save, only the columns remain in the mask; the next change adds the entries
        // again.
        m_saveParts = CIniControl::SAVE_COLUMNS;
        m_modified = false;
        emit ModifiedChanged(false);
    }
    // The columns are saved even when nothing else changed, since their widths are read from the
    // list each time.
    return SaveColumns();
}
