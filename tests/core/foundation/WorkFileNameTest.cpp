#include "core/foundation/WorkFileName.h"

#include "core/foundation/AtomicFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace vorn {
namespace {

TEST(WorkFileNameTest, KnowsTheApplicationsOwnWorkFilesOnly) {
    struct Case {
        std::string name;
        bool isWork;
    };
    const Case cases[] = {
        {.name = temporarySibling("/d/movie.mp4").filename().string(), .isWork = true},
        {.name = ".a.b-c.partial-12-3", .isWork = true},
        {.name = ".vorn-upload-0123456789abcdef.part", .isWork = true},
        {.name = ".vorn-upload-0123.part", .isWork = false},
        {.name = ".notes.partial-x", .isWork = false},
        {.name = "movie.partial-12-3", .isWork = false},
        {.name = ".bashrc", .isWork = false},
        {.name = ".partial-1-2", .isWork = false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(isWorkFileName(item.name), item.isWork) << item.name;
    }
}

TEST(WorkFileNameTest, APartialFileNamesTheProcessThatWritesIt) {
    EXPECT_EQ(workFileWriter(temporarySibling("/d/movie.mp4").filename().string()), static_cast<long>(::getpid()));
    EXPECT_EQ(workFileWriter(".a.b-c.partial-12-3"), 12L);
    EXPECT_EQ(workFileWriter(".x.partial-99999999999999999999999-3"), std::nullopt);
    EXPECT_EQ(workFileWriter(".vorn-upload-0123456789abcdef.part"), std::nullopt);
    EXPECT_EQ(workFileWriter("movie.partial-12-3"), std::nullopt);
}

} // namespace
} // namespace vorn
