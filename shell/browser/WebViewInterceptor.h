#pragma once

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <map>
#include <memory>

namespace vorn {
class ContentRuleSet;
}

namespace vorn::shell {

/// The request interceptor of one tab's page: sends the tab's user agent, gives a re-load
/// of the tab its Referer once (a load started by code carries none), and applies the
/// tab's content rules (blocked requests never leave; "make-https" moves http to https).
/// GUI thread (the engine calls it there).
class WebViewInterceptor final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    explicit WebViewInterceptor(QObject* parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    /// Every request sends `userAgent` as "User-Agent"; empty sends the engine's own.
    void setUserAgent(const QByteArray& userAgent) { m_userAgent = userAgent; }
    /// The next main-frame request for `url` sends `referer`.
    void setRefererOnce(const QUrl& url, const QByteArray& referer);
    /// The rules to apply; none applies nothing.
    void setContentRules(std::shared_ptr<const ContentRuleSet> rules) { m_rules = std::move(rules); }
    /// The URL of the page the requests are made for (its top document).
    void setTopUrl(const QUrl& url) { m_topUrl = url.toString(QUrl::FullyEncoded).toStdString(); }

private:
    QByteArray m_userAgent;
    std::map<QUrl, QByteArray> m_referers;
    std::shared_ptr<const ContentRuleSet> m_rules;
    std::string m_topUrl;
};

} // namespace vorn::shell
