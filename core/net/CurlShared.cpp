#include "core/net/CurlShared.h"

#include <mutex>

namespace vorn::net::CurlShared {
namespace {

// One lock per kind of shared data, as libcurl may hold two kinds at once.
std::mutex& shareMutex(curl_lock_data data) {
    static auto* mutexes = new std::mutex[CURL_LOCK_DATA_LAST];
    return mutexes[data < CURL_LOCK_DATA_LAST ? data : CURL_LOCK_DATA_NONE];
}

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void*) {
    shareMutex(data).lock();
}
void unlockShare(CURL*, curl_lock_data data, void*) {
    shareMutex(data).unlock();
}

} // namespace

void ensureInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLSH* cookieShare() {
    // Made once and never cleaned up: sessions may still use it while statics are torn down.
    static CURLSH* share = [] {
        ensureInitialised();
        CURLSH* handle = curl_share_init();
        curl_share_setopt(handle, CURLSHOPT_LOCKFUNC, lockShare);
        curl_share_setopt(handle, CURLSHOPT_UNLOCKFUNC, unlockShare);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return handle;
    }();
    return share;
}

void clearCookies() {
    CURL* easy = curl_easy_init();
    if (!easy) {
        return;
    }
    curl_easy_setopt(easy, CURLOPT_SHARE, cookieShare());
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(easy);
}

} // namespace vorn::net::CurlShared
