// CDryRun: where a run that must change nothing reports what it would do. The worker decides
// every item exactly as in a real run; at each point where it would act (copy, make a
// directory, remove, keep a conflict copy) it reports the act here instead, and where a real run
// would pass an item over (changed since its deletion on the other side, the deletion limit, a
// type conflict, a file that cannot be made anew) it reports the skip. Also holds the
// directories the run would have made before its merge (directory 2 of a one-off mirror, a
// dated directory, a history generation): their trees count as empty.
// Ownership: the caller's; it outlives the run. Threads: Report from the worker's thread.
//
//   class CPrinter : public CDryRun { void Report(const SDryRunItem& item) override; };
//   CPrinter printer;
//   worker.SetDryRun(&printer);          // before ReSetting
//   std::string line = CDryRun::Line(item);   // "copy\tF\t/a/x\t/b/x"
#pragma once

#include <set>
#include <string>

enum class EDryRunAction { COPY, MKDIR, DELETE, CONFLICT, SKIP };

struct SDryRunItem {
    EDryRunAction Action = EDryRunAction::COPY;
    wchar_t Kind = L'F';  // 'F' a file (or link, special file), 'D' a directory
    std::wstring Path;    // the item: COPY its source, CONFLICT the version kept aside
    std::wstring Other;   // COPY the target, CONFLICT the name it is kept under, SKIP the reason
};

class CDryRun {
  public:
    CDryRun() = default;
    CDryRun(const CDryRun&) = delete;
    CDryRun& operator=(const CDryRun&) = delete;
    virtual ~CDryRun();

    virtual void Report(const SDryRunItem& item) = 0;

    // A directory the run would have made before its merge; the path as the run names it.
    void AddPlannedDirectory(const std::wstring& path);
    [[nodiscard]] bool IsPlannedDirectory(const std::wstring& path) const;

    // The stable line of an item, without the line break: the action word ("copy", "mkdir",
    // "delete", "conflict", "skip"), the kind, the path and, where the action has one, the
    // other path or the reason, separated by tabs. Paths keep their bytes, except that a
    // backslash, a tab, a line break, any other control byte and any byte that is no part of
    // valid UTF-8 are written as "\\", "\t", "\n", "\r" or "\xHH".
    [[nodiscard]] static std::string Line(const SDryRunItem& item);
    // A path's bytes escaped as Line writes them.
    [[nodiscard]] static std::string Escape(const std::wstring& path);

  private:
    std::set<std::wstring> m_planned;
};
