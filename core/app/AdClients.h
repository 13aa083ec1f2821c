#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

/// The callbacks of one slot's full-screen ads: the ad could not be presented, is about
/// to present, was dismissed. An empty closure does nothing. Main queue.
struct AdDelegate {
    std::function<void()> onFail;
    std::function<void()> onShow;
    std::function<void()> onDismiss;
};

/// A loaded full-screen ad of the ad client, ready to present once. Main queue.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    /// The callbacks this ad calls from now on; held weakly, so a replaced delegate is
    /// never called.
    virtual void setDelegate(std::weak_ptr<AdDelegate> delegate) = 0;
    /// Presents the ad over the application's window.
    virtual void present() = 0;
};

/// Whether ads may be requested, after asking the user where the rules want it. The
/// completions arrive on the main queue, an error as its description.
class ConsentClient {
public:
    using Completion = std::function<void(const std::optional<std::string>& error)>;
    virtual ~ConsentClient() = default;
    virtual void requestInfoUpdate(Completion completion) = 0;
    [[nodiscard]] virtual bool canRequestAds() const = 0;
    /// Shows the consent form when the rules require one; completes at once otherwise.
    virtual void loadAndPresentFormIfRequired(Completion completion) = 0;
};

/// The ad network's client. Completions arrive on the main queue.
class AdClient {
public:
    using LoadCompletion =
        std::function<void(std::shared_ptr<FullScreenAd> ad, const std::optional<std::string>& error)>;
    virtual ~AdClient() = default;
    virtual void start() = 0;
    /// Loads one full-screen ad for `adUnit`: an ad, or an error (no fill among them).
    virtual void load(const std::string& adUnit, LoadCompletion completion) = 0;
};

} // namespace vorn
