// What the program refuses at the door, through the real binary: data nested past the builder's depth,
// data files that are not regular files, a build the start could not begin, option combinations that
// would be silently ignored, and repeated watches that would cost a walk of the scene each.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;
using testsupport::BinaryRun;
using testsupport::runBinary;
using testsupport::Streams;

const std::string kAssets = std::string(TA_SOURCE_DIR) + "/assets";

// A copy of the shipped assets to spoil.
struct AssetCopy {
    // The folder exists by the time this body runs, because members are constructed first, even
    // one declared further down. Without the recursive option the copy would stop at the top level
    // and leave out the scenes and templates.
    AssetCopy() { std::filesystem::copy(kAssets, dir.path(), std::filesystem::copy_options::recursive); }
    std::string path() const { return dir.path(); }
    TempDir dir;
};

TEST(Door, AnObjectTreeTenThousandDeepIsRefusedWithALineByValidateAndByAStart) {
    AssetCopy copy;
    const std::string scene = copy.dir.file("scenes/arena.json");
    std::string text = testing_support::readText(scene);
    // If the key is absent, the inner search gives npos and the outer one, starting there, gives
    // npos as well, so the single check below covers both failures.
    const size_t objects = text.find('[', text.find("\"objects\""));
    ASSERT_NE(objects, std::string::npos);
    std::string deep;
    constexpr int kLevels = 10000;
    // Each level opens an object and its children array, with ids running from 900000 to 909999.
    // The next loop closes them all, so the text stays well-formed JSON and only its depth can be
    // at fault.
    for (int i = 0; i < kLevels; ++i) deep += "{\"id\":" + std::to_string(900000 + i) + ",\"name\":\"n\",\"children\":[";
    for (int i = 0; i < kLevels; ++i) deep += "]}";
    // The chain becomes the first element of the array, and the comma joins it to the objects that
    // were already there.
    text.insert(objects + 1, deep + ",");
    std::ofstream(scene, std::ios::trunc) << text;

    TempDir data;
    for (const std::string& args : {"--validate --assets " + copy.path(),
                                    "--headless --frames 2 --assets " + copy.path() + " --data-dir " + data.path()}) {
        SCOPED_TRACE(args);
        const BinaryRun r = runBinary(args, Streams::ErrOnly);
        EXPECT_EQ(r.status, 2) << "a crash exits without a status";
        EXPECT_NE(r.out.find("arena.json"), std::string::npos) << r.out.substr(0, 300);
        EXPECT_NE(r.out.find("nested deeper than"), std::string::npos) << r.out.substr(0, 300);
        EXPECT_LT(r.out.size(), 1000u) << "one line, not the whole chain";
    }
}

TEST(Door, ADataFileThatIsAFifoIsRefusedInsteadOfWaitedOn) {
    for (const char* file : {"scenes/arena2.json", "templates/cube.json", "settings.json"}) {
        SCOPED_TRACE(file);
        // A new copy for each file keeps the earlier FIFOs out, so a refusal can only be about the
        // current one.
        AssetCopy spoilt;
        const std::string path = spoilt.dir.file(file);
        // mkfifo fails when the path already exists, so the regular file has to go first.
        std::filesystem::remove(path);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        // timeout only ends a program that waits on the FIFO for a writer that never comes.
        const BinaryRun r = runBinary("--validate --assets " + spoilt.path(), Streams::ErrOnly, "timeout 60");
        // timeout hands on the program's own status, but reports 124 when it had to end it, so a
        // hang cannot pass for a refusal.
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(std::string(file) + ": not a regular file"), std::string::npos) << r.out;
    }
}

TEST(Door, ValidateRefusesABuildListWithoutScenesAsTheStartDoes) {
    AssetCopy copy;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(copy.dir.file("scenes/build.json"), std::ios::trunc) << "{\"scenes\": []}";
    TempDir data;
    const BinaryRun start = runBinary("--headless --frames 2 --assets " + copy.path() + " --data-dir " + data.path(), Streams::ErrOnly);
    // The start sets the standard here: it is asked for no particular scene, looks for index 0 and
    // stops. Validation must then give the same status and the same reason.
    ASSERT_EQ(start.status, 2);
    const BinaryRun validate = runBinary("--validate --assets " + copy.path(), Streams::ErrOnly);
    EXPECT_EQ(validate.status, 2) << validate.out;
    EXPECT_NE(validate.out.find("no scene with build index 0"), std::string::npos) << validate.out;
    EXPECT_NE(start.out.find("no scene with build index 0"), std::string::npos) << start.out;
}

TEST(Door, OptionsThatWouldBeSilentlyIgnoredAreRefused) {
    TempDir d;
    const std::string shot = d.file("shot.png");
    const BinaryRun headlessShot = runBinary("--headless --frames 2 --screenshot " + shot + " --data-dir " + d.path(), Streams::ErrOnly);
    EXPECT_EQ(headlessShot.status, 2);
    EXPECT_NE(headlessShot.out.find("--screenshot"), std::string::npos) << headlessShot.out;
    EXPECT_FALSE(std::filesystem::exists(shot));

    // The empty folder name would have meant the default folder: the player's own saved progress.
    const std::string home = d.file("home");
    // The quotes pass through the shell as an empty argument; without them the option would have
    // no value at all. Both variables that lead to a default folder point at a path that does not
    // exist yet, so a stray write would show up as that folder.
    const BinaryRun emptyDir = runBinary("--headless --frames 2 --data-dir ''", Streams::ErrOnly,
                                         "HOME=" + home + " XDG_DATA_HOME=" + home + "/share");
    EXPECT_EQ(emptyDir.status, 2);
    EXPECT_NE(emptyDir.out.find("--data-dir"), std::string::npos) << emptyDir.out;
    EXPECT_FALSE(std::filesystem::exists(home)) << "nothing written to the default folder";
}

TEST(Door, RepeatedWatchesAreMergedAndPrintWhatOneWatchPrints) {
    TempDir d;
    // The text ends in an open --data-dir so that each run can add its own folder. With a shared
    // one, the second run would start from whatever the first had saved.
    const std::string base = "--headless --scene 0 --seconds 10 --seed 1 --autoplay --data-dir ";
    TempDir one;
    const BinaryRun single = runBinary(base + one.path() + " --watch DifficultyController.NextSpownTimer --watch-out " +
                                       d.file("one.jsonl"), Streams::ErrOnly);
    ASSERT_EQ(single.status, 0);
    std::string many;
    for (int i = 0; i < 2000; ++i) many += " --watch DifficultyController.NextSpownTimer";
    // The same field once more by its object's path.
    many += " --watch Game/Difficulty#DifficultyController.NextSpownTimer";
    TempDir two;
    const BinaryRun repeated = runBinary(base + two.path() + many + " --watch-out " + d.file("many.jsonl"), Streams::ErrOnly);
    ASSERT_EQ(repeated.status, 0);
    // 2000 repeats by component name and one by object path make 2001, and all of them resolve to
    // one field.
    EXPECT_NE(repeated.out.find("watch: 2001 selectors, 1 after merging repeats"), std::string::npos) << repeated.out.substr(0, 400);
    const std::string lines = testing_support::readText(d.file("one.jsonl"));
    // Without this, two empty watch files would count as equal.
    EXPECT_GT(std::count(lines.begin(), lines.end(), '\n'), 2);
    EXPECT_EQ(testing_support::readText(d.file("many.jsonl")), lines);
}

}  // namespace
