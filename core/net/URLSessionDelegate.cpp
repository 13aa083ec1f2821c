/*
 * Default answers to session events: a data task's response is allowed to proceed, while the other
 * notifications, including the error handed to didComplete, are dropped without effect.
 */
#include "core/net/URLSession.h"

namespace vorn::net {

void URLSessionDelegate::didReceiveResponse(URLSession&, URLSessionDataTask&, const HTTPURLResponse&,
                                            std::function<void(ResponseDisposition)> completion) {
    // The one callback that owes a reply: completion runs synchronously, once, before this
    // returns, so the task gets its decision.
    completion(ResponseDisposition::allow);
}

void URLSessionDelegate::didReceiveData(URLSession&, URLSessionDataTask&, std::string_view) {}

void URLSessionDelegate::didReceiveDownloadResponse(URLSession&, URLSessionDownloadTask&, const HTTPURLResponse&) {}

void URLSessionDelegate::didWriteData(URLSession&, URLSessionDownloadTask&, std::int64_t, std::int64_t,
                                      std::optional<std::int64_t>) {}

void URLSessionDelegate::didFinishDownloadingTo(URLSession&, URLSessionDownloadTask&, const std::filesystem::path&) {}

void URLSessionDelegate::didComplete(URLSession&, URLSessionTask&, const std::optional<URLError>&) {}

void URLSessionDelegate::didFinishEventsForBackgroundURLSession(URLSession&) {}

} // namespace vorn::net
