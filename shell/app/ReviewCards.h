#pragma once

#include "core/app/ReviewHelper.h"

#include <QUrl>

#include <functional>

class QWidget;

namespace vorn::shell {

/// Opens the application's rating page in the user's browser.
class BrowserReviewRequester final : public ReviewRequester {
public:
    explicit BrowserReviewRequester(QUrl page) : m_page(std::move(page)) {}
    void requestReview() override;

private:
    QUrl m_page;
};

/// Shows the review card over the main window: a title and a sentence above "Rate" and
/// "Not now", both in blue. Nothing without a window.
class AlertCardReviewPresenter final : public ReviewCardPresenter {
public:
    explicit AlertCardReviewPresenter(std::function<QWidget*()> window) : m_window(std::move(window)) {}
    void present(Card card) override;

private:
    std::function<QWidget*()> m_window;
};

} // namespace vorn::shell
