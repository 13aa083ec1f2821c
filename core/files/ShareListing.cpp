#include "core/files/ShareListing.h"

#include "core/files/SharePath.h"
#include "core/files/Utf8Text.h"

#include <sys/stat.h>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <system_error>

namespace vorn {
namespace {

// The collator of the process's locale, made once; callers use clones of it, since one
// instance is not meant to be shared between threads.
const icu::Collator* prototypeCollator() {
    static const icu::Collator* collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The C locale's collation orders ASCII by code (every capital before "a"); without
        // a language of the user's, the common order of all languages fits a file list better.
        auto locale = icu::Locale::getDefault();
        if (std::string_view(locale.getName()) == "en_US_POSIX") {
            locale = icu::Locale::getRoot();
        }
        icu::Collator* made = icu::Collator::createInstance(locale, status);
        if (U_FAILURE(status) || made == nullptr) {
            delete made;
            return static_cast<icu::Collator*>(nullptr);
        }
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        return made;
    }();
    return collator;
}

std::int64_t milliseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

} // namespace

std::vector<ShareEntry> listShareFolder(const std::filesystem::path& canonicalRoot,
                                        const std::filesystem::path& folder) {
    std::vector<ShareEntry> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator item(folder, error), end; !error && item != end; item.increment(error)) {
        auto name = item->path().filename().string();
        if (name.starts_with('.') || !Utf8Text::isValid(name)) {
            continue;
        }
        std::error_code kindError;
        if (item->is_symlink(kindError) && !resolvesInside(canonicalRoot, item->path())) {
            continue;
        }
        struct stat info {};
        if (::stat(item->path().c_str(), &info) != 0) {
            continue;
        }
        const bool isFolder = S_ISDIR(info.st_mode);
        if (!isFolder && !S_ISREG(info.st_mode)) {
            continue;
        }
        entries.push_back(ShareEntry{std::move(name), isFolder, isFolder ? 0 : static_cast<std::uint64_t>(info.st_size),
                                     milliseconds(info.st_mtim)});
    }
    sortShareEntries(entries);
    return entries;
}

void sortShareEntries(std::vector<ShareEntry>& entries) {
    std::unique_ptr<icu::Collator> collator;
    if (const auto* prototype = prototypeCollator()) {
        collator.reset(prototype->clone());
    }
    std::sort(entries.begin(), entries.end(), [&](const ShareEntry& a, const ShareEntry& b) {
        if (a.isFolder != b.isFolder) {
            return a.isFolder;
        }
        if (collator) {
            UErrorCode status = U_ZERO_ERROR;
            const auto order = collator->compareUTF8(a.name, b.name, status);
            if (U_SUCCESS(status) && order != UCOL_EQUAL) {
                return order == UCOL_LESS;
            }
        }
        return a.name < b.name;
    });
}

} // namespace vorn
