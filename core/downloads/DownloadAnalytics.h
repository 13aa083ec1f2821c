#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

/// The product-analytics events of the download engine. Any thread.
namespace DownloadAnalytics {

/// "Download Started" with "host", "extension" (of the file name) and "embedded" ("yes"/"no").
void downloadStarted(std::string_view url, std::string_view fileName, bool embedded);
/// "Added Restricted Content" with "host".
void addedRestrictedContent(std::string_view url);
/// "Download Completed" with "host" and "size" (the content length, 0 without one).
void downloadCompleted(std::string_view url, std::int64_t size);
/// "Download Failed" with "host".
void downloadFailed(std::string_view url);

} // namespace DownloadAnalytics
} // namespace vorn
