/*
 * Makes a short red clip with ffmpeg, asks movieThumbnail for a frame within 84 by 100, and checks
 * its size, colour and failure results.
 */
#include "core/files/MovieThumbnail.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vorn {
namespace {

TEST(MovieThumbnailTest, OneFrameFitsTheBoxWithItsProportions) {
    if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TemporaryDirectory folder;
    const auto movie = folder.path() / "clip.mp4";
    const auto command = "ffmpeg -loglevel error -f lavfi -i color=c=red:size=320x180:duration=3:rate=10 "
                         "-pix_fmt yuv420p '" +
                         movie.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const auto image = movieThumbnail(movie, 84, 100);
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, 84);
    // Width is the limit: 84 * 180 / 320 = 47.25, so the height is 47, well under 100.
    EXPECT_EQ(image->height, 47);
    ASSERT_EQ(image->rgba.size(), 84u * 47u * 4u);
    // Row 23, column 42, four bytes a pixel: offset 7896 of 15792. The colour bounds are loose
    // because video encoding shifts values slightly.
    const auto* middle = &image->rgba[(23u * 84u + 42u) * 4u];
    EXPECT_GT(middle[0], 200);
    EXPECT_LT(middle[1], 60);
    EXPECT_EQ(middle[3], 255);

    test::writeFile(folder.path() / "fake.mp4", "not a movie");
    EXPECT_FALSE(movieThumbnail(folder.path() / "fake.mp4", 84, 100));
    EXPECT_EQ(movieThumbnail(folder.path() / "gone.mp4", 84, 100).error().code, MovieThumbnailError::Code::unreadable);
}

} // namespace
} // namespace vorn
