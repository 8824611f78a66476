// The file layer every asset goes through: whole files of any size and any bytes come back exactly
// (read in chunks through SDL's streams), the view of a file is its bytes, folders list their data
// files by stem, and what is not a readable data file is refused with a line naming it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/TextFile.h"
#include "support/TempDir.h"

namespace {

// Every byte value, NUL included, over several of the reader's chunks and a ragged end.
std::string awkwardBytes() {
    std::string bytes;
    for (size_t i = 0; i < 300000 + 17; ++i) bytes.push_back(static_cast<char>((i * 131 + i / 256) & 0xff));
    return bytes;
}

TEST(FileLayer, AFileComesBackByteForByteAsTextAndAsAView) {
    testing_support::TempDir dir;
    const std::string bytes = awkwardBytes();
    dir.write("scenes/big.json", bytes);
    dir.write("scenes/empty.json", "");
    std::string out, error = "untouched";
    ASSERT_TRUE(engine::readTextFile(dir.file("scenes/big.json"), out, error)) << error;
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(error, "untouched") << "no error on success";
    ASSERT_TRUE(engine::readTextFile(dir.file("scenes/empty.json"), out, error)) << error;
    EXPECT_TRUE(out.empty()) << "an empty file is empty, not the last file's bytes";

    engine::DataFileView view(dir.file("scenes/big.json"));
    ASSERT_EQ(view.size(), bytes.size());
    EXPECT_EQ(std::string(static_cast<const char*>(view.data()), view.size()), bytes);
    engine::DataFileView moved = std::move(view);
    EXPECT_EQ(moved.size(), bytes.size()) << "a moved view keeps the bytes";
    EXPECT_TRUE(engine::DataFileView(dir.file("scenes/none.json")).empty());
}

TEST(FileLayer, WhatIsNotAReadableDataFileIsRefusedWithItsName) {
    testing_support::TempDir dir;
    dir.write("scenes/a.json", "{}");
    std::filesystem::create_directories(dir.file("scenes/folder.json"));
    struct Case {
        const char* what;
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {"missing", dir.file("scenes/missing.json"), ": cannot open the file"},
        {"a folder", dir.file("scenes/folder.json"), ": not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out = "kept", error;
        EXPECT_FALSE(engine::readTextFile(c.path, out, error));
        EXPECT_EQ(error.rfind(c.path + c.why, 0), 0u) << error;
        EXPECT_TRUE(engine::DataFileView(c.path).empty());
    }
    EXPECT_TRUE(engine::dataFileExists(dir.file("scenes/a.json")));
    EXPECT_TRUE(engine::dataFileExists(dir.file("scenes/folder.json"))) << "there, though reading it is refused";
    EXPECT_FALSE(engine::dataFileExists(dir.file("scenes/missing.json")));
}

TEST(FileLayer, AFolderListsItsDataFilesByStemInOrder) {
    testing_support::TempDir dir;
    for (const char* name : {"zeta.json", "alpha.json", "mid.json", "notes.txt", "alpha.json.bak"}) dir.write(std::string("t/") + name, "{}");
    std::filesystem::create_directories(dir.file("t/sub.json"));
    EXPECT_EQ(engine::listDataFiles(dir.file("t"), ".json"), (std::vector<std::string>{"alpha", "mid", "zeta"}));
    EXPECT_TRUE(engine::listDataFiles(dir.file("nowhere"), ".json").empty());
}

}  // namespace
