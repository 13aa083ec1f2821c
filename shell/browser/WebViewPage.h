#pragma once

#include <QPointer>
#include <QWebEnginePage>

namespace vorn::shell {

class WebView;

/// The page of one browser tab: hands every navigation to its tab for a decision made
/// at once, and never opens a window of its own (pop-ups reach the tab as new-window
/// requests). GUI thread.
class WebViewPage final : public QWebEnginePage {
    Q_OBJECT

public:
    WebViewPage(QWebEngineProfile* profile, WebView* tab);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    QPointer<WebView> m_tab;
};

} // namespace vorn::shell
