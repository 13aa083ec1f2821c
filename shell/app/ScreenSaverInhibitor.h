#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace vorn::shell {

/// Keeps the desktop's screen saver and blanking away while Wi-Fi sharing is on and the
/// window is in view, through the session bus's org.freedesktop.ScreenSaver service
/// (Inhibit, then UnInhibit with its cookie). Without a session bus or the service it
/// logs one line and does nothing else. GUI thread.
class ScreenSaverInhibitor final : public QObject {
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void setSharingOn(bool on);
    void setWindowInView(bool inView);
    [[nodiscard]] bool isInhibiting() const { return m_cookie.has_value(); }

private:
    void apply();

    bool m_sharingOn = false;
    bool m_inView = false;
    bool m_reportedUnavailable = false;
    std::optional<quint32> m_cookie;
};

} // namespace vorn::shell
