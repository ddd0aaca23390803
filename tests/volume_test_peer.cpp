// Walks a tree with one of the folder trackers and prints what it delivered, so that a test
// can walk as another user: volume_test_peer threaded|single <report> <root> [probe ...]
// Prints each delivered relative path, then "END" (end record) or "NULL", then each recorded
// problem as "PROBLEM <error code> <path>", then for each probe "PASS <IsPass> <probe>" as the
// filter answers after the walk.
#include <iostream>
#include <memory>
#include <string>

#include "CNTFSFileTracking.h"
#include "CNTFSFileTrackingMT.h"
#include "CPassFiles.h"
#include "text.h"

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    const std::string kind = argv[1];
    const int report = std::stoi(argv[2]);
    CPassFiles filter;
    std::unique_ptr<CFileTracking> tracker;
    if (kind == "threaded")
        tracker = std::make_unique<CNTFSFileTrackingMT>(&filter, report, 0, 16);
    else
        tracker = std::make_unique<CNTFSFileTracking>(&filter, nullptr, report == 0, 0);
    tracker->SetPath(platform::FromUtf8(argv[3]));
    if (tracker->MoveFirst() != 0)
        return 3;
    for (;;) {
        CFileAttributes* record = tracker->GetNext();
        if (record == nullptr) {
            std::cout << "NULL\n";
            break;
        }
        if (record->GetEOF()) {
            std::cout << "END\n";
            break;
        }
        std::cout << platform::ToUtf8(record->GetRelPath()) << "\n";
    }
    tracker->Close();
    for (const STrackingProblem& problem : tracker->TakeProblems())
        std::cout << "PROBLEM " << problem.error << " " << platform::ToUtf8(problem.path) << "\n";
    for (int i = 4; i < argc; ++i) {
        std::wstring probe = platform::FromUtf8(argv[i]);
        std::size_t cut = probe.rfind(L'/');
        CFileAttributes record;
        record.SetNameBuff(L"/elsewhere",
                           cut == std::wstring::npos ? L"" : probe.substr(0, cut).c_str(),
                           cut == std::wstring::npos ? probe.c_str() : probe.c_str() + cut + 1);
        std::cout << "PASS " << filter.IsPass(&record) << " " << argv[i] << "\n";
    }
    return 0;
}
