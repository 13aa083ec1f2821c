#include "core/foundation/Hash.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

TEST(HashTest, FnvHash32FollowsThePublishedFnv1Values) {
    const std::pair<std::string_view, std::uint32_t> vectors[] = {
        {"", 0x811c9dc5u},    {"a", 0x050c5d7eu},    {"b", 0x050c5d7du},     {"c", 0x050c5d7cu},
        {"d", 0x050c5d7bu},   {"e", 0x050c5d7au},    {"f", 0x050c5d79u},     {"fo", 0x6b772514u},
        {"foo", 0x408f5e13u}, {"foob", 0xb4b1178bu}, {"fooba", 0xfdc80fb0u}, {"foobar", 0x31f0b262u},
    };
    for (const auto& [text, hash] : vectors) {
        EXPECT_EQ(fnvHash32(text), hash) << '"' << text << '"';
    }
}

TEST(HashTest, EveryByteCountsAsUnsignedIncludingNul) {
    // One step from the offset basis: 0x811c9dc5 * 16777619 mod 2^32 = 0x050c5d1f, then XOR the byte.
    EXPECT_EQ(fnvHash32(std::string_view("\0", 1)), 0x050c5d1fu);
    EXPECT_EQ(fnvHash32("\xff"), 0x050c5d1fu ^ 0xffu);
    EXPECT_NE(fnvHash32(std::string_view("a\0", 2)), fnvHash32("a"));
    // UTF-8 bytes in order: composed and decomposed forms are different rows.
    EXPECT_NE(fnvHash32("\xC3\xA9"), fnvHash32("e\xCC\x81"));
    static_assert(fnvHash32("a") == 0x050c5d7eu);
}

} // namespace
} // namespace vorn
