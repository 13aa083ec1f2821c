/*
 * Passes the page's navigation decisions to its tab and opens no windows itself.
 */
#include "shell/browser/WebViewPage.h"

#include "shell/browser/WebView.h"

namespace vorn::shell {

WebViewPage::WebViewPage(QWebEngineProfile* profile, WebView* tab) : QWebEnginePage(profile, tab), m_tab(tab) {}

bool WebViewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The pointer clears itself when the tab is destroyed; navigation is then refused.
    if (!m_tab) {
        return false;
    }
    return m_tab->acceptNavigation(url, static_cast<int>(type), isMainFrame);
}

QWebEnginePage* WebViewPage::createWindow(WebWindowType) {
    return nullptr;
}

} // namespace vorn::shell
