/*
 * Runs `mergePieces` on real files in a temporary folder and checks what is left on disk after
 * success, failure, cancellation and an interrupted earlier run. The fixture cuts 3000 known bytes
 * into four pieces of three parts, and tests then damage the pieces, the work file or the
 * destination before merging. Throughout, the destination must hold either its earlier content or
 * the complete result, and a merge that cannot finish must leave enough behind, or name enough
 * parts, for a later one. Tests with several rows rebuild the job for each row.
 */
#include "core/downloads/PieceMerger.h"

#include "EngineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// The members are public because the `damage` functions of a later test reach `job` through a
// `PieceMergerTest&`, which protected access would not allow from the classes that `TEST_F`
// derives.
class PieceMergerTest : public testing::Test {
public:
    // Also called by hand inside loops. `job` must be reset first, since `addPiece` appends to it:
    // without that, a second call would leave eight pieces.
    void SetUp() override {
        folder = dir.path() / "pieces";
        fs::create_directories(folder);
        destination = dir.path() / "Documents" / "sub" / "file.bin";
        whole = test::noise(3000, 7);
        // Part 0 in two pieces, parts 1 and 2 in one each.
        addPiece(0, whole.substr(0, 400));
        addPiece(0, whole.substr(400, 600));
        addPiece(1, whole.substr(1000, 1000));
        addPiece(2, whole.substr(2000, 1000));
        job.partExpected = {1000, 1000, 1000};
        job.contentLength = 3000;
        job.destination = destination;
        job.workFile = mergeWorkFile(destination, "token-5");
    }

    void addPiece(std::size_t part, const std::string& bytes) {
        // The running index keeps names apart within a part: the four files are "0.0", "0.1",
        // "1.2" and "2.3".
        const auto path = folder / (std::to_string(part) + "." + std::to_string(job.pieces.size()));
        writeFile(path, bytes);
        job.pieces.push_back(MergePiece{path, part});
    }

    MergeResult merge() {
        // Cleared so that the values of an earlier merge in the same test do not mix with the new
        // ones.
        progress.clear();
        return mergePieces(
            job, [this](float value) { progress.push_back(value); }, cancelled);
    }

    test::TemporaryDirectory dir;
    fs::path folder;
    fs::path destination;
    std::string whole;
    MergeJob job;
    std::vector<float> progress;
    std::atomic<bool> cancelled{false};
};

TEST_F(PieceMergerTest, ACancelDuringTheLastPieceLeavesTheDestinationAlone) {
    writeFile(destination, "the file of the download that follows");
    // Calls `mergePieces` directly because the callback has to raise the flag itself. The cancel
    // arrives when all bytes are joined but the result is not yet in place, so the flag must be
    // looked at once more after the last progress report.
    const auto result = mergePieces(
        job,
        [this](float value) {
            if (value >= 1.0F) {
                cancelled = true; // the last block of the last piece is in
            }
        },
        cancelled);
    EXPECT_EQ(result.outcome, MergeResult::Outcome::cancelled);
    EXPECT_EQ(readFile(destination), "the file of the download that follows");
    EXPECT_FALSE(fs::exists(job.workFile));
}

TEST_F(PieceMergerTest, JoinsThePiecesInOrderIntoAMissingFolder) {
    const auto result = merge();
    ASSERT_EQ(result.outcome, MergeResult::Outcome::completed) << result.message;
    EXPECT_EQ(readFile(destination), whole);
    for (const auto& piece : job.pieces) {
        EXPECT_FALSE(fs::exists(piece.path));
    }
    EXPECT_FALSE(fs::exists(job.workFile));
    ASSERT_FALSE(progress.empty());
    // Progress may repeat a value but must not go back, and it has to end at 1.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0F);
}

TEST_F(PieceMergerTest, AFailedRenameKeepsTheWorkFileAndTheNextMergeFinishes) {
    // A folder in the place of a destination that the merge would replace makes the rename fail.
    job.replacesDestination = true;
    // A folder that is not empty cannot be replaced by renaming a file onto it.
    // `replacesDestination` matters here: without it the merge would look for a free name instead
    // of failing.
    fs::create_directories(destination / "blocker");
    const auto failed = merge();
    ASSERT_EQ(failed.outcome, MergeResult::Outcome::failed);
    EXPECT_TRUE(fs::is_directory(destination));
    // The joined bytes survive the failed rename, so the second merge, with the same job, can
    // finish from them.
    EXPECT_EQ(readFile(job.workFile), whole);

    fs::remove_all(destination);
    const auto again = merge();
    ASSERT_EQ(again.outcome, MergeResult::Outcome::completed) << again.message;
    EXPECT_EQ(readFile(destination), whole);
}

TEST_F(PieceMergerTest, AFileThatAppearedAtTheDestinationIsKeptAndTheMergeTakesTheNextFreeName) {
    struct Case {
        const char* name;
        std::vector<std::string> taken;
        bool replacesDestination;
        std::string placedAt;
    };
    // With "file.bin" and "file(1).bin" taken, the result goes to "file(2).bin". The last row has
    // the same file in the way as the second, but it is the download's own, so it is replaced and
    // the name stays.
    const std::vector<Case> cases = {
        {.name = "free", .taken = {}, .replacesDestination = false, .placedAt = "file.bin"},
        {.name = "taken", .taken = {"file.bin"}, .replacesDestination = false, .placedAt = "file(1).bin"},
        {.name = "taken twice",
         .taken = {"file.bin", "file(1).bin"},
         .replacesDestination = false,
         .placedAt = "file(2).bin"},
        {.name = "own earlier result", .taken = {"file.bin"}, .replacesDestination = true, .placedAt = "file.bin"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        job = MergeJob{};
        SetUp();
        // Removes the results of the row before, which would otherwise count as taken names.
        fs::remove_all(destination.parent_path());
        for (const auto& name : each.taken) {
            writeFile(destination.parent_path() / name, "the user's own " + name);
        }
        job.replacesDestination = each.replacesDestination;
        const auto result = merge();
        ASSERT_EQ(result.outcome, MergeResult::Outcome::completed) << result.message;
        EXPECT_EQ(result.placedAt, destination.parent_path() / each.placedAt);
        EXPECT_EQ(readFile(result.placedAt), whole);
        for (const auto& name : each.taken) {
            // Skips the one name that the merge was allowed to replace; the other files must be
            // untouched.
            if (name != each.placedAt) {
                EXPECT_EQ(readFile(destination.parent_path() / name), "the user's own " + name);
            }
        }
    }
}

TEST_F(PieceMergerTest, AFailedAppendLeavesTheDestinationAndThePiecesAlone) {
    // The destination on another file system than the pieces: the first piece cannot be
    // renamed into the work file and is appended like the others.
    if (!fs::is_directory("/dev/shm")) {
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    }
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path shm = "/dev/shm/vorn-merge-test-" + std::to_string(::getpid());
    fs::create_directories(shm);
    // A destructor does the cleanup because the skip and the fatal assertions below return from
    // the middle of the test.
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{shm};
    struct stat piecesInfo {};
    struct stat shmInfo {};
    ::stat(folder.c_str(), &piecesInfo);
    ::stat(shm.c_str(), &shmInfo);
    // On one file system the first piece could be renamed over the link made below, and the write
    // error this test needs would not occur.
    if (piecesInfo.st_dev == shmInfo.st_dev) {
        GTEST_SKIP() << "the pieces already lie on tmpfs";
    }
    destination = shm / "file.bin";
    job.destination = destination;
    job.workFile = mergeWorkFile(destination, "token-5");
    // The download's own earlier result, which a merge that completes replaces.
    job.replacesDestination = true;
    writeFile(destination, "the previous file");
    // Every write to the work file fails as on a full disk.
    fs::create_symlink("/dev/full", job.workFile);
    const auto result = merge();
    ASSERT_EQ(result.outcome, MergeResult::Outcome::failed);
    EXPECT_EQ(readFile(destination), "the previous file");
    for (const auto& piece : job.pieces) {
        // A piece may go only once its bytes are in the work file. Nothing could be written here,
        // so all four must still exist.
        EXPECT_TRUE(fs::exists(piece.path));
    }
    // Removes the link, not the device, and the same job then completes from the pieces that were
    // kept.
    fs::remove(job.workFile);
    ASSERT_EQ(merge().outcome, MergeResult::Outcome::completed);
    EXPECT_EQ(readFile(destination), whole);
}

TEST_F(PieceMergerTest, AMergeCutOffInAPieceContinuesAfterTheLastWholePiece) {
    // As left by a process that stopped while appending piece 1: pieces 0 gone, half of
    // piece 1 in the work file, piece 1 still there.
    writeFile(job.workFile, whole.substr(0, 400) + whole.substr(400, 300));
    fs::remove(job.pieces[0].path);
    const auto result = merge();
    ASSERT_EQ(result.outcome, MergeResult::Outcome::completed) << result.message;
    EXPECT_EQ(readFile(destination), whole);
}

TEST_F(PieceMergerTest, MissingOrWrongPiecesNameThePartsToFetchAgain) {
    struct Row {
        const char* name;
        std::function<void(PieceMergerTest&)> damage;
        std::vector<std::size_t> parts;
    };
    // Expected are part numbers, not piece indexes: piece 2 is part 1, and piece 3 is part 2.
    // Piece 0 may be missing when a work file already holds its bytes, but here there is none, so
    // part 0 has to be fetched. In the last row part 2 has 5 bytes where 1000 are expected.
    const std::vector<Row> rows = {
        {"middle piece lost", [](PieceMergerTest& t) { fs::remove(t.job.pieces[2].path); }, {1}},
        {"front piece lost without work file", [](PieceMergerTest& t) { fs::remove(t.job.pieces[0].path); }, {0}},
        {"part too short", [](PieceMergerTest& t) { writeFile(t.job.pieces[3].path, "short"); }, {2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        job = MergeJob{};
        // Clears the destination of the row before, so each row starts without leftovers.
        fs::remove_all(dir.path() / "Documents");
        SetUp();
        writeFile(destination, "old");
        row.damage(*this);
        const auto result = merge();
        EXPECT_EQ(result.outcome, MergeResult::Outcome::broken);
        EXPECT_EQ(result.partsToFetchAgain, row.parts);
        EXPECT_EQ(readFile(destination), "old");
        // No work file may stay, or a later merge could take its bytes for pieces that are already
        // joined.
        EXPECT_FALSE(fs::exists(job.workFile));
    }
}

TEST_F(PieceMergerTest, WithoutALengthThePiecesAreJoinedAsTheyAre) {
    job.contentLength.reset();
    // With no expected sizes there is nothing to measure the parts against, so the pieces are
    // joined in their order and the merge still counts as completed.
    job.partExpected = {std::nullopt, std::nullopt, std::nullopt};
    ASSERT_EQ(merge().outcome, MergeResult::Outcome::completed);
    EXPECT_EQ(readFile(destination), whole);
}

TEST_F(PieceMergerTest, ACancelledMergeLeavesNoWorkFile) {
    // The flag is set before the merge begins, the opposite end from the cancel during the last
    // piece; here no destination existed, and none may appear.
    cancelled = true;
    EXPECT_EQ(merge().outcome, MergeResult::Outcome::cancelled);
    EXPECT_FALSE(fs::exists(job.workFile));
    EXPECT_FALSE(fs::exists(destination));
}

} // namespace
} // namespace vorn
