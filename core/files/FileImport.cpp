#include "core/files/FileImport.h"

#include "core/files/FreeNamePlacement.h"
#include "core/foundation/AtomicFile.h"
#include "core/foundation/AtomicVar.h"
#include "core/foundation/Debug.h"
#include "core/foundation/FileHelpers.h"
#include "core/foundation/FileName.h"
#include "core/foundation/Localized.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Queue.h"
#include "core/foundation/TypeDatabase.h"
#include "core/services/ProgressOverlay.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>

namespace vorn {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Copies the regular file `source` into the new file `fd`, then gives it the source's
// permission bits; false (errno set) on any failure.
bool copyContents(int in, int out, const struct stat& info) {
    for (off_t left = info.st_size; left > 0;) {
        const auto done = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
        if (done < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            char buffer[1 << 16];
            const auto count = ::read(in, buffer, sizeof buffer);
            if (count <= 0 || ::write(out, buffer, static_cast<std::size_t>(count)) != count) {
                return false;
            }
            left -= count;
            continue;
        }
        if (done <= 0) {
            // A source that shrank meanwhile ends early: what was read is kept.
            return done == 0;
        }
        left -= done;
    }
    return ::fchmod(out, info.st_mode & 0777) == 0;
}

// Copies `source` (not a link) to the new path `destination`; folders with what is below
// them, links, devices, pipes and sockets inside skipped. `work` is the folder the import
// copies into: when the imported folder holds it (a folder imported into itself or below
// itself), it is not copied into itself again and again.
bool copyItem(const std::filesystem::path& source, const std::filesystem::path& destination, bool folderExists,
              const struct stat& work) {
    // Not blocking: a pipe put in the place of a file meanwhile would wait for a writer.
    const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    struct stat info {};
    bool copied = ::fstat(in, &info) == 0;
    if (copied && S_ISDIR(info.st_mode)) {
        ::close(in);
        if (!folderExists && ::mkdir(destination.c_str(), 0755) != 0) {
            return false;
        }
        std::error_code error;
        for (std::filesystem::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
            struct stat inside {};
            if (::lstat(it->path().c_str(), &inside) != 0) {
                return false;
            }
            const bool isWork = inside.st_dev == work.st_dev && inside.st_ino == work.st_ino;
            if ((!S_ISREG(inside.st_mode) && !S_ISDIR(inside.st_mode)) || isWork) {
                continue;
            }
            if (!copyItem(it->path(), destination / it->path().filename(), false, work)) {
                return false;
            }
        }
        return !error && ::chmod(destination.c_str(), info.st_mode & 0777) == 0;
    }
    if (copied && S_ISREG(info.st_mode)) {
        const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        copied = out >= 0 && copyContents(in, out, info);
        if (out >= 0) {
            copied = ::close(out) == 0 && copied;
        }
    } else {
        copied = true; // what turned into a device, pipe or socket meanwhile is left out
    }
    ::close(in);
    return copied;
}

// The photo import's count of finished copies and the condition its waiter sleeps on.
struct PhotoImportProgress {
    AtomicVar<FileImportCount> count;
    std::mutex mutex;
    std::condition_variable finished;

    void add(bool copied) {
        count.mutate([copied](FileImportCount& value) { ++(copied ? value.copied : value.failed); });
        // Taking the waiter's lock between the change and the signal means the waiter
        // either sees the new count or is already asleep when it is woken.
        { std::lock_guard lock(mutex); }
        finished.notify_all();
    }
};

} // namespace

tl::expected<std::string, std::error_code> FileImport::copyIn(const std::filesystem::path& item,
                                                              const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(item.c_str(), &info) != 0) {
        return tl::unexpected(lastError());
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return tl::unexpected(std::make_error_code(std::errc::operation_not_supported));
    }
    const auto name = item.filename().string();
    // A hidden work-file name in the folder: the listing leaves it out until it is claimed.
    const auto temporary = temporarySibling(folder / "import");
    const bool isFolder = S_ISDIR(info.st_mode);
    struct stat work {};
    if (isFolder && ::mkdir(temporary.c_str(), 0700) != 0) {
        return tl::unexpected(lastError());
    }
    if (isFolder && ::stat(temporary.c_str(), &work) != 0) {
        const auto error = lastError();
        ::rmdir(temporary.c_str());
        return tl::unexpected(error);
    }
    if (!copyItem(item, temporary, isFolder, work)) {
        const auto error = lastError();
        std::error_code ignored;
        std::filesystem::remove_all(temporary, ignored);
        return tl::unexpected(error);
    }
    auto claimed = isFolder ? moveFolderToFreeName(temporary, folder, name) : moveToFreeName(temporary, folder, name);
    if (!claimed) {
        std::error_code ignored;
        std::filesystem::remove_all(temporary, ignored);
    }
    return claimed;
}

void FileImport::importDocuments(std::vector<std::filesystem::path> items, std::filesystem::path folder,
                                 std::shared_ptr<Analytics> analytics, Completion done) {
    auto hold = std::make_shared<ProgressOverlayHold>();
    Queue::global()->async([items = std::move(items), folder = std::move(folder), analytics = std::move(analytics),
                            done = std::move(done), hold]() mutable {
        FileImportCount count;
        for (const auto& item : items) {
            if (auto name = copyIn(item, folder)) {
                ++count.copied;
                Paths::excludeFromBackup(folder / *name);
            } else {
                ++count.failed;
                Debug::log("Import of " + item.filename().string() + " failed: " + name.error().message());
            }
            analytics->track("File Imported",
                             {{"extension", std::string(FileName::extension(item.filename().string()))}});
        }
        Queue::main()->async([count, done = std::move(done), hold = std::move(hold)] {
            hold->end();
            if (done) {
                done(count);
            }
        });
    });
}

void FileImport::importPhotos(std::vector<std::filesystem::path> items, std::filesystem::path folder, Completion done,
                              std::chrono::milliseconds timeout) {
    auto hold = std::make_shared<ProgressOverlayHold>();
    auto progress = std::make_shared<PhotoImportProgress>();
    const auto total = items.size();
    for (auto& item : items) {
        Queue::global()->async([item = std::move(item), folder, progress] {
            auto name = copyIn(item, folder);
            if (!name) {
                Debug::log("Import of " + item.filename().string() + " failed: " + name.error().message());
            }
            progress->add(name.has_value());
        });
    }
    Queue::global()->async([total, timeout, progress, done = std::move(done), hold = std::move(hold)]() mutable {
        const auto finished = [&] {
            const auto count = progress->count.get();
            return count.copied + count.failed >= total;
        };
        {
            std::unique_lock lock(progress->mutex);
            if (!progress->finished.wait_for(lock, timeout, finished)) {
                Debug::log("Photo import gave up waiting for its copies");
            }
        }
        auto count = progress->count.get();
        count.failed = total - std::min(total, count.copied);
        Queue::main()->async([count, done = std::move(done), hold = std::move(hold)] {
            hold->end();
            if (done) {
                done(count);
            }
        });
    });
}

bool FileImport::canReadPictures(const std::filesystem::path& pictures) {
    DIR* listing = ::opendir(pictures.c_str());
    if (listing == nullptr) {
        return false;
    }
    ::closedir(listing);
    return true;
}

Alert FileImport::noPhotosPermissionAlert() {
    return makeNoticeAlert(Localized::noPhotosPermission(), Localized::enablePhotosAccess());
}

std::vector<std::string> FileImport::photoExtensions() {
    std::vector<std::string> extensions;
    for (const auto& type : TypeDatabase::allTypes()) {
        if (type.conformsTo(UniformType::image) || type.conformsTo(UniformType::movie)) {
            for (const auto extension : type.extensions()) {
                extensions.emplace_back(extension);
            }
        }
    }
    std::sort(extensions.begin(), extensions.end());
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    return extensions;
}

} // namespace vorn
