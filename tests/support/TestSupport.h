#pragma once

#include "core/foundation/RunLoop.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace vorn::test {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// Points HOME and the XDG variables at `root` (documents, caches, data, config below it).
void pointHomeAt(const std::filesystem::path& root);

/// The main run loop that the test main installed.
RunLoop& mainLoop();

/// Runs the main loop until `done()` or `timeout`; true when `done()` became true.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// Writes `contents` into `path`, creating folders on the way.
void writeFile(const std::filesystem::path& path, const std::string& contents);
/// The whole contents of `path` (empty when it cannot be read).
std::string readFile(const std::filesystem::path& path);

} // namespace vorn::test
