// CNTFSUserAuth: which roots need a share, and that a tracker walks a network root through the
// place where its share is mounted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CNTFSFileTrackingMT.h"
#include "CNTFSUserAuth.h"
#include "CPassFiles.h"
#include "TempRoot.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

// The temporary root as a network path: "/tmp/x" is "//tmp/x", server "tmp", share "x".
std::wstring AsNetworkPath(const std::string& localPath) {
    return platform::FromUtf8("/" + localPath);
}

TEST(CNTFSUserAuth, OnlyNetworkPathsNeedTheirShare) {
    TempRoot root;
    ASSERT_EQ(fs::path(root.Path()).parent_path().parent_path(), fs::path("/"))
        << "the temporary root must lie two levels deep";
    struct Case {
        std::wstring path;
        int result;
        std::wstring remote;
    };
    const std::wstring share = AsNetworkPath(root.Path());
    const Case cases[] = {
        {L"/data/local", 0, L""},                        // local: nothing to connect
        {L"", 0, L""},                                   //
        {share + L"/dir/name", 0, share},                // the share is where it is mounted
        {share, 0, share},                               //
        {L"//no-such-server-sorvane/share/x", -1, L""},  // not mounted
        {L"//server-only", -1, L""},                     // no share can be named
        {L"//server-only/", -1, L""},                    //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.path));
        CNTFSUserAuth auth(c.path);
        EXPECT_EQ(auth.UserAuth(L"OFFICE", L"alice", L"secret"), c.result);
        EXPECT_EQ(auth.IsConnected(), c.result == 0 && !c.remote.empty() ? 1 : 0);
        EXPECT_EQ(auth.GetRemoteName(), c.remote);
    }
}

TEST(CNTFSUserAuth, NewPathForgetsTheConnection) {
    TempRoot root;
    CNTFSUserAuth auth(AsNetworkPath(root.Path()));
    ASSERT_EQ(auth.UserAuth(nullptr, L"alice", L"secret"), 0);
    EXPECT_EQ(auth.IsConnected(), 1);
    auth.SetAuthPath(L"/local");
    EXPECT_EQ(auth.IsConnected(), 0);
}

TEST(CNTFSUserAuth, TrackerWalksANetworkRoot) {
    TempRoot root;
    const fs::path tree = fs::path(root.Path()) / "tree";
    fs::create_directories(tree / "sub");
    std::ofstream(tree / "sub" / "f");
    CPassFiles filter;
    CNTFSFileTrackingMT tracker(&filter, 1, 0, 256);
    const std::wstring networkRoot = AsNetworkPath(tree.string());
    EXPECT_EQ(tracker.SetPath(networkRoot), 1);
    ASSERT_EQ(tracker.UserAuth(L"", L"alice", L"secret"), 0);
    ASSERT_EQ(tracker.MoveFirst(), 0);
    CFileAttributes* record = tracker.GetNext();
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetRelPath(), L"sub");
    EXPECT_EQ(std::wstring(record->GetLongPath()), networkRoot + L"/sub");
    record = tracker.GetNext();
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetRelPath(), L"sub/f");
    record = tracker.GetNext();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->GetEOF());
    tracker.Close();
}

}  // namespace
