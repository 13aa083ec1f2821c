#pragma once

#include <memory>
#include <string>

namespace vorn {

/// The modal progress overlay that long file operations show (extraction, packing,
/// imports, the audio export). The shell installs one at start-up; core tests install a
/// recording fake. Operations never talk to it directly: they hold a `ProgressOverlayHold`.
/// Main queue only.
class ProgressOverlay {
public:
    virtual ~ProgressOverlay() = default;
    /// Shows the overlay, or keeps it shown, with `status` under it ("" for none).
    virtual void show(const std::string& status) = 0;
    virtual void dismiss() = 0;

    /// The installed overlay, or none.
    [[nodiscard]] static std::shared_ptr<ProgressOverlay> current();
    static void install(std::shared_ptr<ProgressOverlay> overlay);
};

/// One operation's share of the one overlay: the overlay is shown while any share lives
/// and dismissed when the last one ends, so operations that run at once never hide it
/// under each other. The last status set by any share is shown. Main queue only.
class ProgressOverlayHold {
public:
    explicit ProgressOverlayHold(std::string status = {});
    ~ProgressOverlayHold();
    ProgressOverlayHold(const ProgressOverlayHold&) = delete;
    ProgressOverlayHold& operator=(const ProgressOverlayHold&) = delete;

    void setStatus(const std::string& status);
    /// Ends this share now (the destructor does it otherwise); later calls do nothing.
    void end();

private:
    bool m_active = true;
};

} // namespace vorn
