#pragma once

#include <QObject>

class QSocketNotifier;

namespace vorn::shell {

/// Turns SIGTERM and SIGINT into a Qt signal on the GUI thread, so that a request to
/// stop from outside ends the process the same clean way as closing the window. The
/// handler only writes to a pipe; the event loop reads it. One instance per process;
/// the default handlers come back when it is destroyed. GUI thread.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    /// SIGTERM or SIGINT (`number`) arrived.
    void received(int number);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vorn::shell
