#pragma once

#include <functional>
#include <string>

namespace vorn {

/// The download that "Refresh URL" gives a new URL, and the screen that asked. Main queue.
struct RefreshUrlTarget {
    /// The download's file name now.
    std::string currentFileName;
    /// Gives the download the new URL (`DownloadTask::changeUrl`).
    std::function<void(const std::string& url)> changeUrl;
    /// Whether the screen that asked still exists; the invalid-URL and restricted-site
    /// alerts are skipped once it is gone.
    std::function<bool()> screenExists;
};

/// Checks `text`, typed into the Refresh URL prompt, and gives it to the download:
/// nothing for empty text; text that is no openable URL, also with "http://" in front,
/// sends "URL Refreshed" with host "invalid" and shows the invalid-URL alert; otherwise
/// "URL Refreshed" is sent with the URL's domain ("unknown" without a host), and a URL
/// without a file name in its path shows the invalid-URL alert, a restricted host sends
/// "Added Restricted Content" and shows the restricted-site alert. A URL whose last path
/// component differs from the download's file name is used only after the question
/// "File name does not match..." is answered with "Refresh"; an equal name is used at
/// once. The URL given is the text as typed, or with "http://" in front. Main queue.
void applyRefreshedUrl(const std::string& text, const RefreshUrlTarget& target);

} // namespace vorn
