// Measures the content blocker on the path every page request takes: the bundled ad
// rules, compiled once, matched against 100,000 URLs shaped like a recorded browsing
// session (pages, their own assets, CDNs, analytics and ad servers, long query strings),
// each with its first party and resource type. Prints the time per request on one core.
#include "core/browser/ContentRuleSet.h"
#include "core/foundation/FileContents.h"
#include "core/foundation/Resources.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using vorn::ContentResourceType;

// Owns its strings, so the whole list can be built before the clock starts and the timed loop only
// reads it.
struct Recorded {
    std::string url;
    std::string firstParty;
    ContentResourceType type;
};

// Builds the request list from a fixed seed, so each run of the same build matches the same URLs
// and its timings and blocked counts can be compared. Changing the number or order of the random
// draws changes every request after that point.
std::vector<Recorded> recordedRequests(std::size_t count) {
    const char* sites[] = {"news.example.com", "shop.example.org", "video.example.net",  "blog.example.io",
                           "forum.example.de", "docs.example.dev", "mail.example.co.uk", "maps.example.fr"};
    const char* thirdParties[] = {
        "cdn.jsdelivr.net",      "fonts.gstatic.com",    "securepubads.g.doubleclick.net", "www.google-analytics.com",
        "static.criteo.net",     "cdn.taboola.com",      "images.example-cdn.com",         "connect.facebook.net",
        "c.amazon-adsystem.com", "widgets.outbrain.com", "api.example-payments.com",       "s.yimg.com"};
    const char* paths[] = {"/",
                           "/static/js/app.",
                           "/assets/css/site.",
                           "/img/hero-",
                           "/api/v2/items?page=",
                           "/tag/js/gpt.js?network=",
                           "/collect?v=1&tid=UA-",
                           "/pixel.gif?event=view&id=",
                           "/fonts/inter-",
                           "/watch?v=",
                           "/ads/banner_",
                           "/article/2026/12/31/story-"};
    const ContentResourceType types[] = {ContentResourceType::document,   ContentResourceType::script,
                                         ContentResourceType::styleSheet, ContentResourceType::image,
                                         ContentResourceType::raw,        ContentResourceType::font,
                                         ContentResourceType::media};
    std::mt19937 random(20261231);
    std::vector<Recorded> requests;
    requests.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string site = sites[random() % std::size(sites)];
        // About one request in three goes to a third-party host. The site drawn above stays its
        // first party either way, so the rules see both same-site and cross-site loads.
        const bool thirdParty = random() % 3 == 0;
        const std::string host = thirdParty ? thirdParties[random() % std::size(thirdParties)] : site;
        // A remainder of 0 out of 5 picks http, so about four URLs in five are https. The number
        // up to 999999 goes onto every path, even the bare "/", which keeps repeated URLs rare.
        std::string url = (random() % 5 ? "https://" : "http://") + host + paths[random() % std::size(paths)] +
                          std::to_string(random() % 1000000);
        // A quarter carries the long tracking queries real pages have.
        if (random() % 4 == 0) {
            url += "&utm_source=newsletter&utm_medium=email&utm_campaign=winter_sale_2026&gclid=";
            // Forty random letters make the end of a long URL differ from one request to the next,
            // so the matcher has to scan text that does not repeat.
            for (int k = 0; k < 40; ++k) {
                url.push_back(static_cast<char>('a' + random() % 26));
            }
        }
        // The type is drawn independently of the path, so a font path may come as a script. The
        // first party is an https page root even when the request itself is http.
        requests.push_back(Recorded{url, "https://" + site + "/", types[random() % std::size(types)]});
    }
    return requests;
}

} // namespace

int main() {
    const auto file = vorn::Resources::path("adrules.json");
    const auto text = file ? vorn::readFileContents(*file) : std::nullopt;
    // A bundled file that isn't found and one that can't be read both leave the text empty and end
    // here.
    if (!text) {
        std::fprintf(stderr, "adrules.json not found\n");
        return 1;
    }
    // Compilation is timed on its own and happens once, so none of its cost reaches the
    // per-request figure.
    const auto compileStart = std::chrono::steady_clock::now();
    const auto rules = vorn::ContentRuleSet::compile(*text);
    const auto compileTime = std::chrono::steady_clock::now() - compileStart;
    if (!rules) {
        std::fprintf(stderr, "%s\n", rules.error().message.c_str());
        return 1;
    }
    const auto requests = recordedRequests(100000);

    std::vector<double> rounds;
    std::size_t blocked = 0;
    for (int round = 0; round < 5; ++round) {
        // Every round matches the same list, so the count starts again each time and the printed
        // number is for one round, not the sum of five.
        blocked = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& request : requests) {
            // First party and top URL are the same, as for a request made directly by the top page
            // and not by a frame inside it.
            const auto verdict = (*rules)->match({.url = request.url,
                                                  .firstPartyUrl = request.firstParty,
                                                  .topUrl = request.firstParty,
                                                  .resourceType = request.type});
            // Counting the verdicts also uses their result, so the compiler can't drop the
            // matching as dead work.
            blocked += verdict.block ? 1 : 0;
        }
        // Mean microseconds per request in this round: 50,000 us for 100,000 requests gives 0.5
        // us.
        const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        rounds.push_back(elapsed.count() / static_cast<double>(requests.size()));
    }
    // After sorting, the front is the fastest round, the back the slowest and index 2 the median.
    // That index holds only for five rounds and must change with their number.
    std::sort(rounds.begin(), rounds.end());
    std::printf("rules: %zu, compiled in %.1f ms\n", (*rules)->ruleCount(),
                std::chrono::duration<double, std::milli>(compileTime).count());
    std::printf("requests: %zu per round, %zu blocked\n", requests.size(), blocked);
    std::printf("per request: median %.3f us, best %.3f us, worst %.3f us (5 rounds, one core)\n", rounds[2],
                rounds.front(), rounds.back());
    return 0;
}
