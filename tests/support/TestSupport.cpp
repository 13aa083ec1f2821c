/*
 * Gives tests scratch folders, a redirected home, whole-file reads and writes, and a way to drive
 * the main run loop. `mainLoop` needs a RunLoop installed as the main queue first, and `runUntil`
 * goes through it.
 */
#include "tests/support/TestSupport.h"

#include "core/foundation/Queue.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vorn::test {

TemporaryDirectory::TemporaryDirectory() {
    std::random_device random;
    // Follows TMPDIR, so a folder made after that variable is set to another one's path nests
    // inside it.
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("vorn-test-" + std::to_string(random()));
        // False means the name is already taken, so another number is tried; other failures throw
        // at once.
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code error;
    // The `error_code` overload keeps a failed removal from throwing out of the destructor, which
    // would terminate the process.
    std::filesystem::remove_all(m_path, error);
}

void pointHomeAt(const std::filesystem::path& root) {
    std::filesystem::create_directories(root);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "Documents").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / ".cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
}

RunLoop& mainLoop() {
    // The cast also yields null when there is no main queue, so both cases end in the
    // `logic_error`.
    auto* loop = dynamic_cast<RunLoop*>(Queue::main().get());
    if (!loop) {
        throw std::logic_error("the main queue is not a RunLoop");
    }
    return *loop;
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return mainLoop().runUntil(done, timeout);
}

void writeFile(const std::filesystem::path& path, const std::string& contents) {
    // A bare file name has an empty parent, which `create_directories` cannot create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream output(path, std::ios::binary | std::ios::trunc);
    output << contents;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    // For an unopened file this inserts nothing, leaving the result empty.
    text << input.rdbuf();
    return text.str();
}

} // namespace vorn::test
