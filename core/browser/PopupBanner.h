#pragma once

#include <chrono>

namespace vorn {

/// The "popup blocked" banner: it fades in, stays, and fades out; requests while it is
/// on screen are ignored (there is no queue). Main queue.
class PopupBanner {
public:
    static constexpr std::chrono::milliseconds FADE_IN{250};
    static constexpr std::chrono::milliseconds SHOWN{1000};
    static constexpr std::chrono::milliseconds FADE_OUT{250};

    /// A popup was blocked: true when the banner starts showing now.
    bool request();
    /// The fade-out ended.
    void finished() { m_showing = false; }
    [[nodiscard]] bool isShowing() const { return m_showing; }

private:
    bool m_showing = false;
};

} // namespace vorn
