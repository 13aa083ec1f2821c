#include "core/app/QrCode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace vorn {
namespace {

/// Writes `code` as a binary PGM with the four-module light margin readers need.
void writePgm(const QrCode& code, const std::filesystem::path& path) {
    constexpr int SCALE = 4;
    constexpr int MARGIN = 4;
    const int side = (code.width() + 2 * MARGIN) * SCALE;
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << side << ' ' << side << "\n255\n";
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int row = y / SCALE - MARGIN;
            const int column = x / SCALE - MARGIN;
            const bool inside = row >= 0 && column >= 0 && row < code.width() && column < code.width();
            out.put(static_cast<char>(inside && code.isDark(row, column) ? 0 : 255));
        }
    }
}

/// What zbarimg reads from the picture at `path` (its raw text, without the line break).
std::string decode(const std::filesystem::path& path) {
    const std::string command = "zbarimg --quiet --raw '" + path.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 256> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get())) {
        text += buffer.data();
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

TEST(QrCodeTest, SharingAddressesReadBackAsWritten) {
    test::TemporaryDirectory folder;
    for (const std::string text : {"http://127.0.0.1:8080", "http://10.0.0.5", "http://192.168.178.23:8099"}) {
        const auto code = QrCode::make(text);
        ASSERT_TRUE(code) << text;
        // A square of at least version 1 (21 modules), growing by 4 per version.
        EXPECT_GE(code->width(), 21);
        EXPECT_EQ((code->width() - 17) % 4, 0);
        const auto picture = folder.path() / "code.pgm";
        writePgm(*code, picture);
        EXPECT_EQ(decode(picture), text) << "zbarimg must be installed (scripts/setup)";
    }
}

TEST(QrCodeTest, LowerCaseIsKept) {
    test::TemporaryDirectory folder;
    const auto code = QrCode::make("http://host.example/abc");
    ASSERT_TRUE(code);
    writePgm(*code, folder.path() / "code.pgm");
    EXPECT_EQ(decode(folder.path() / "code.pgm"), "http://host.example/abc");
}

TEST(QrCodeTest, TextsThatCannotBeEncodedGiveNone) {
    EXPECT_FALSE(QrCode::make("http://\xC3\xBC"));      // "ü": not ASCII
    EXPECT_FALSE(QrCode::make(""));                     // nothing to encode
    EXPECT_FALSE(QrCode::make(std::string("a\0b", 3))); // cut short by the encoder
    EXPECT_FALSE(QrCode::make(std::string(3000, 'a'))); // beyond the largest version at level M
}

} // namespace
} // namespace vorn
