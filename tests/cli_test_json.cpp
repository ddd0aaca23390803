// "entry list --json" and "status --json" are JSON a strict parser reads, for any name: quotes,
// backslashes, control characters and bytes that are not UTF-8 come back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_fixture.h"

namespace {

class Json : public SorvaneCommand {
  protected:
    // What python3's json module reads from `output`: per entry, the hex of each field's bytes
    // (os.fsencode, which undoes the \udcXX escapes) in `fields`, or the parser's complaint.
    std::string Parsed(const std::string& output, const std::string& fields) {
        const std::string file = root.File("document.json");
        test::WriteFile(file, output);
        const std::string script =
            "import json, os, sys\n"
            "text = open(sys.argv[1], encoding='utf-8', errors='strict').read()\n"
            "doc = json.loads(text)\n"
            "assert doc['version'] == 1\n"
            "for entry in doc['entries']:\n"
            "    print(' '.join(os.fsencode(entry[f]).hex() if isinstance(entry[f], str)\n"
            "                   else json.dumps(entry[f]) for f in sys.argv[2].split(',')))\n";
        const std::string parsed = root.File("parsed.txt");
        platform::ChildProcess python;
        EXPECT_EQ(python.Start("/usr/bin/python3", {"-c", script, file, fields}, parsed), 0u);
        EXPECT_EQ(python.Wait(std::chrono::seconds(60)).value_or(-1), 0) << Read(parsed);
        return Read(parsed);
    }

    static std::string Hex(const std::string& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned char c : bytes) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return hex;
    }
};

TEST_F(Json, OddNamesAndPathsSurviveByteForByte) {
    const std::vector<std::string> names = {
        "plain",
        "\"quoted\"",
        "back\\slash\\",
        "tab\there",
        "bell\x07"
        "and\x1f",
        "写真",
        "\xff\xfe raw",
        "mixed \xe5\x86\x99 \xc3",
        "slash/and:colon",
    };
    std::string expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string src = Dir("src" + std::to_string(i) + "\xff\"\\");
        const std::string dst = Dir("dst" + std::to_string(i));
        const SResult added = Run({"entry", "add", "--name", names[i], "--src", src, "--dst", dst});
        ASSERT_EQ(added.code, 0) << names[i] << ": " << added.output;
        expected += Hex(names[i]) + " " + Hex(src) + " " + Hex("one-way") + " true\n";
    }
    const SResult list = Run({"entry", "list", "--json"});
    ASSERT_EQ(list.code, 0) << list.output;
    EXPECT_EQ(Parsed(list.output, "name,src,direction,enabled"), expected);

    // No engine serves them: every row says so, in the same document form.
    const SResult status = Run({"status", "--json"});
    ASSERT_EQ(status.code, 0) << status.output;
    std::string unreachable;
    for (const std::string& name : names)
        unreachable += Hex(name) + " false " + Hex("unreachable") + " null\n";
    EXPECT_EQ(Parsed(status.output, "name,reachable,state,status"), unreachable);
}

TEST_F(Json, NoEntriesIsAnEmptyList) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"entry", "list", "--json"},
          std::vector<std::string>{"status", "--json"}}) {
        const SResult result = Run(args);
        ASSERT_EQ(result.code, 0) << result.output;
        EXPECT_EQ(result.output, "{\"version\": 1, \"entries\": []}\n");
    }
}

}  // namespace
