/*
 * Rewrites, blocks or redirects the requests of one tab before they leave. Each request first gets
 * the tab's user agent and, for a main frame, a Referer stored earlier for its URL; then, if rules
 * are set, it is matched against them and may be blocked or moved to https.
 */
#include "shell/browser/WebViewInterceptor.h"

#include "core/browser/ContentRuleSet.h"

#include <QWebEngineUrlRequestInfo>

namespace vorn::shell {
namespace {

ContentResourceType resourceType(QWebEngineUrlRequestInfo::ResourceType type) {
    using Type = QWebEngineUrlRequestInfo;
    switch (type) {
    case Type::ResourceTypeMainFrame:
    case Type::ResourceTypeSubFrame:
    case Type::ResourceTypeNavigationPreloadMainFrame:
    case Type::ResourceTypeNavigationPreloadSubFrame:
        return ContentResourceType::document;
    case Type::ResourceTypeStylesheet:
        return ContentResourceType::styleSheet;
    case Type::ResourceTypeScript:
    case Type::ResourceTypeWorker:
    case Type::ResourceTypeSharedWorker:
    case Type::ResourceTypeServiceWorker:
        return ContentResourceType::script;
    case Type::ResourceTypeImage:
    case Type::ResourceTypeFavicon:
        return ContentResourceType::image;
    case Type::ResourceTypeFontResource:
        return ContentResourceType::font;
    case Type::ResourceTypeMedia:
        return ContentResourceType::media;
    // Whatever has no class of its own here, such as XMLHttpRequest and ping requests, is matched
    // as raw.
    default:
        return ContentResourceType::raw;
    }
}

} // namespace

WebViewInterceptor::WebViewInterceptor(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

void WebViewInterceptor::setRefererOnce(const QUrl& url, const QByteArray& referer) {
    // A second call for the same URL replaces the waiting referer.
    m_referers[url] = referer;
}

void WebViewInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const bool mainFrame = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    if (!m_userAgent.isEmpty()) {
        info.setHttpHeader(QByteArrayLiteral("User-Agent"), m_userAgent);
    }
    // Only a main-frame request uses up the entry; an image or subframe with the same URL leaves
    // it waiting.
    if (mainFrame) {
        if (const auto referer = m_referers.find(info.requestUrl()); referer != m_referers.end()) {
            info.setHttpHeader(QByteArrayLiteral("Referer"), referer->second);
            m_referers.erase(referer);
        }
    }
    if (!m_rules) {
        return;
    }
    const std::string url = info.requestUrl().toString(QUrl::FullyEncoded).toStdString();
    const std::string firstParty = info.firstPartyUrl().toString(QUrl::FullyEncoded).toStdString();
    // A main-frame request is matched with its own URL as the top document, not the stored one; so
    // is any request made before a top URL is set.
    const ContentRuleRequest request{.url = url,
                                     .firstPartyUrl = firstParty,
                                     .topUrl = mainFrame || m_topUrl.empty() ? url : m_topUrl,
                                     .resourceType = resourceType(info.resourceType())};
    const auto verdict = m_rules->match(request);
    // Blocking wins when a request matches both kinds of rule.
    if (verdict.block) {
        info.block(true);
        return;
    }
    if (verdict.makeHttps && info.requestUrl().scheme() == QLatin1String("http")) {
        QUrl secure = info.requestUrl();
        secure.setScheme(QStringLiteral("https"));
        // An explicit port 80 would send https to the plain http port, so it is dropped for the
        // default, 443; 8080 stays as it is.
        if (secure.port() == 80) {
            secure.setPort(-1);
        }
        info.redirect(secure);
    }
}

} // namespace vorn::shell
