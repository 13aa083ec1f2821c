#include "core/foundation/Uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vorn {
namespace {

TEST(UuidTest, NewUuidsAreUpperCaseVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int index = 0; index < 1000; ++index) {
        const std::string uuid = makeUuidString();
        ASSERT_TRUE(isUuidString(uuid)) << uuid;
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << uuid;
        EXPECT_EQ(uuid.find_first_of("abcdef"), std::string::npos) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 1000U);
}

TEST(UuidTest, OnlyTheStandardTextFormIsAUuid) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},
        {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", true},
        {"", false},
        {"E621E1F8C36C495A93FC0C247A3E6E5F", false},
        {"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", false},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5", false},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5G", false},
        {"E621E1F8-C36C+495A-93FC-0C247A3E6E5F", false},
        {" E621E1F8-C36C-495A-93FC-0C247A3E6E5F", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(isUuidString(text), expected) << text;
    }
}

} // namespace
} // namespace vorn
