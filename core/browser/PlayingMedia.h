#pragma once

#include "core/net/URLSession.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

/// What the browser does with the source that the playing-media script found.
enum class PlayingMediaAction {
    /// Nothing (no source, the same source again, a restricted site, no URL).
    ignore,
    /// A "blob:" source: only the analytics event "Blob Detected" with `blobHost`.
    reportBlob,
    /// A source with a path extension: offered at once, under its own name.
    offer,
    /// A source without an extension: a headers-only probe names it first.
    probe,
};

/// The decision on one answer of the script.
struct PlayingMediaDecision {
    PlayingMediaAction action = PlayingMediaAction::ignore;
    /// The source to offer or probe.
    std::string url;
    /// For `reportBlob`: the base domain of the blob's inner origin, "unknown" without one.
    std::string blobHost;
    /// The tab's new last media source; none leaves it as it was.
    std::optional<std::string> newLastMediaUrl;

    bool operator==(const PlayingMediaDecision&) const = default;
};

/// The media check of the browser screen: every two seconds the shown tab runs
/// `SCRIPT`, and a newly playing source is offered for download, at once or after a
/// probe that names it. Stateless; any thread.
struct PlayingMedia {
    PlayingMedia() = delete;

    /// The source of the first playing video that has one, else of the source element of
    /// the first playing audio that has one, else nothing. It assigns `video` and `audio`
    /// as globals, so it runs in a world of its own, never in the page's.
    static constexpr std::string_view SCRIPT =
        "function callback() { var videos = document.querySelectorAll(\"video\"); for(video of videos) {     if "
        "(!video.paused)     {        if(video.src)        {          return video.src;        }     } } \n"
        "var audios = document.querySelectorAll(\"audio\"); for(audio of audios) {     if (!audio.paused)     {        "
        "var eaudio = audio.querySelector(\"source\");        if (eaudio)        {           if (eaudio.src)           "
        "{           return eaudio.src;           }        }     } } \n"
        "} \n"
        "callback();";
    static constexpr std::string_view DEFAULT_EXTENSION = "mp4";
    /// The longest file name the file systems take, in bytes.
    static constexpr std::size_t MAX_NAME_BYTES = 255;

    /// Whether the tab whose committed page is `lastCommitedUrl` is polled at all: not
    /// when that page is on a restricted host. A tab without a committed page is.
    [[nodiscard]] static bool shouldPoll(const std::optional<std::string>& lastCommitedUrl);
    /// The decision on the script's `result` (none when it gave no string) for a tab whose
    /// last media source and committed page are given.
    [[nodiscard]] static PlayingMediaDecision decide(const std::optional<std::string>& result,
                                                     const std::optional<std::string>& lastMediaUrl,
                                                     const std::optional<std::string>& lastCommitedUrl);
    /// The extension of a probed source: the preferred one of the answer's Content-Type
    /// (found without regard to case, parameters ignored) when the probe answered 2xx,
    /// else "mp4".
    [[nodiscard]] static std::string probedExtension(const std::optional<net::HTTPURLResponse>& response,
                                                     const std::optional<net::URLError>& error);
    /// The offered file name: the page title made safe ("file" when empty), cut at a
    /// character boundary so that it fits `MAX_NAME_BYTES` with "." and `extension`.
    [[nodiscard]] static std::string fileName(std::string_view title, std::string_view extension);
};

} // namespace vorn
