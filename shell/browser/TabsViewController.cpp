/*
 * Runs the tab grid dialog: it binds the browser's tabs and selection to the card model and sends
 * the user's choices back to the browser. Tab changes arrive through makeSections, so the handlers
 * here call the browser and leave the model alone. Mouse, key and drag events of the list pass
 * through eventFilter first, which starts drags itself and judges drops, while plain clicks go on
 * to the delegate and return as queued signals. The handlers do nothing when m_browser is null.
 */
#include "shell/browser/TabsViewController.h"

#include "core/browser/TabGrid.h"
#include "core/foundation/Localized.h"
#include "shell/app/Icons.h"
#include "shell/app/Theme.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/TabCellView.h"
#include "shell/browser/TabGridListModel.h"
#include "shell/common/ActionTitle.h"
#include "shell/common/Bind.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace vorn::shell {
namespace {

constexpr int BUTTON_ICON_SIZE = 24;
/// The grid's share of its window, and the least it takes.
constexpr double WINDOW_SHARE = 0.9;
const QSize MINIMUM_SIZE(640, 480);

QToolButton* makeButton(QWidget* parent, const char* objectName, std::string_view icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(Icons::tinted(icon, Theme::systemOrange()));
    button->setIconSize(QSize(BUTTON_ICON_SIZE, BUTTON_ICON_SIZE));
    button->setAutoRaise(true);
    // Reached by the Tab key but not by a click, so clicking a button leaves the keyboard focus on
    // the cards.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

TabsViewController::TabsViewController(BrowserViewController& browser, QWidget* parent)
    : QDialog(parent), m_browser(&browser) {
    setObjectName(QStringLiteral("tabsVC"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(MINIMUM_SIZE);
    // Before the bindings, whose callbacks use m_model and m_collectionView.
    buildInterface();
    // The selection first, so that the first cards come with their frame.
    bindTo(browser.selectedView(), this, [](TabsViewController* grid, const std::string& id) {
        grid->m_model->setSelectedId(id);
    }).disposed(m_disposeBag);
    bindTo(browser.webViews(), this, &TabsViewController::makeSections).disposed(m_disposeBag);
}

TabsViewController::~TabsViewController() = default;

TabsViewController* TabsViewController::present(BrowserViewController& browser) {
    QWidget* window = browser.window();
    auto* grid = new TabsViewController(browser, window);
    // The dialog deletes itself once it is closed or accepted, so the returned pointer is good
    // only until then.
    grid->setAttribute(Qt::WA_DeleteOnClose);
    // Each side is bounded on its own: a 700×600 window gives 630×540, which grows to 640×540.
    const QSize room = window ? window->size() * WINDOW_SHARE : QSize(900, 640);
    grid->resize(room.expandedTo(MINIMUM_SIZE));
    // Window modal and not blocking: open() returns at once, so the focus can be set afterwards.
    grid->open();
    grid->m_collectionView->setFocus(Qt::OtherFocusReason);
    return grid;
}

void TabsViewController::buildInterface() {
    m_closeAllButton = makeButton(this, "closeAllButton", "trash");
    // A click opens the menu straight away; the button has no action of its own.
    m_closeAllButton->setPopupMode(QToolButton::InstantPopup);
    m_closeAllButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_closeMenu = new QMenu(this);
    m_closeMenu->setObjectName(QStringLiteral("closeMenu"));
    // Both choices close tabs for good: drawn in the destructive red.
    const QIcon trash = Icons::tinted("trash", Theme::destructiveRed());
    connect(m_closeMenu->addAction(trash, actionTitle(Localized::closeAll())), &QAction::triggered, this,
            &TabsViewController::closeAll);
    connect(m_closeMenu->addAction(trash, actionTitle(Localized::closeAllButActive())), &QAction::triggered, this,
            &TabsViewController::closeAllButActive);
    m_closeAllButton->setMenu(m_closeMenu);

    m_newTabButton = makeButton(this, "newTabButton", "plus");
    connect(m_newTabButton, &QToolButton::clicked, this, &TabsViewController::addNewTab);

    m_cellView = new TabCellView(this);
    m_model = new TabGridListModel(
        [this](const std::string& id) {
            // A null tab yields a card that has its id and nothing else.
            return TabCellView::configure(id, m_browser ? m_browser->webView(id) : nullptr);
        },
        this);
    m_collectionView = new QListView(this);
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_collectionView->setViewMode(QListView::IconMode);
    // The grid places its cards itself; a drop reorders the tabs, never the view.
    m_collectionView->setMovement(QListView::Static);
    m_collectionView->setFlow(QListView::LeftToRight);
    m_collectionView->setWrapping(true);
    m_collectionView->setResizeMode(QListView::Adjust);
    m_collectionView->setSpacing(static_cast<int>(TabGrid::SPACING));
    // The view may ask for one card's size and use it for the rest, which holds because sizeHint
    // ignores the index.
    m_collectionView->setUniformItemSizes(true);
    // The orange frame follows the browser's selected tab through the model's selectedRole. The
    // view's own selection would be a second, competing one; its current index serves the
    // keyboard.
    m_collectionView->setSelectionMode(QAbstractItemView::NoSelection);
    m_collectionView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Always there, so that the cards' width never depends on how many there are.
    m_collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_collectionView->setFrameShape(QFrame::NoFrame);
    // The view must not start drags itself; eventFilter does so through startDrag, with a preview
    // of its own. Drops are still accepted, as the drag events reach the viewport only then.
    m_collectionView->setDragEnabled(false);
    m_collectionView->setAcceptDrops(true);
    m_collectionView->viewport()->setAcceptDrops(true);
    m_collectionView->setModel(m_model);
    m_collectionView->setItemDelegate(m_cellView);
    // Two filters, because keys go to the list itself while mouse and drag events go to its
    // viewport.
    m_collectionView->installEventFilter(this);
    m_collectionView->viewport()->installEventFilter(this);
    // Queued: a card's click must not close its own row while the view still handles it.
    connect(
        m_cellView, &TabCellView::openRequested, this, [this](const QString& id) { openTab(id.toStdString()); },
        Qt::QueuedConnection);
    connect(
        m_cellView, &TabCellView::closeRequested, this, [this](const QString& id) { closeCard(id.toStdString()); },
        Qt::QueuedConnection);

    auto* newTabKeys = new QShortcut(QKeySequence::AddTab, this);
    connect(newTabKeys, &QShortcut::activated, this, &TabsViewController::addNewTab);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 0);
    bar->addWidget(m_closeAllButton);
    bar->addStretch(1);
    bar->addWidget(m_newTabButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_collectionView, 1);
}

void TabsViewController::makeSections(const std::vector<BrowserTab>& tabs) {
    // The model and the scroll target must use this same order, since the target is a position in
    // it.
    const auto ordered = TabGrid::cards(tabs);
    m_model->setTabs(ordered);
    const std::string selected = m_browser ? m_browser->selectedView().value() : std::string();
    // Only the first list scrolls to the selected tab; later ones leave the user's scroll position
    // alone.
    if (m_firstUpdate) {
        m_firstUpdate = false;
        if (const auto target = TabGrid::scrollTarget(ordered, selected)) {
            m_collectionView->setCurrentIndex(m_model->index(static_cast<int>(*target)));
            // After the cards are laid out.
            QTimer::singleShot(0, this, [this, position = *target] { scrollToTab(position); });
        }
    }
    // Keeps a card current for the keys whenever there are cards. rowOf gives −1 for a selected id
    // without a card, and the first row is taken instead.
    if (!m_collectionView->currentIndex().isValid() && m_model->rowCount() > 0) {
        m_collectionView->setCurrentIndex(m_model->index(std::max(0, m_model->rowOf(selected))));
    }
}

void TabsViewController::scrollToTab(std::size_t position) {
    if (position < static_cast<std::size_t>(m_model->rowCount())) {
        m_collectionView->scrollTo(m_model->index(static_cast<int>(position)), QAbstractItemView::PositionAtCenter);
    }
}

std::string TabsViewController::currentId() const {
    const QModelIndex current = m_collectionView->currentIndex();
    // The empty id of an empty grid is ignored by openTab and closeCard, so the keys then do
    // nothing.
    return current.isValid() ? m_model->idAt(current.row()) : std::string();
}

void TabsViewController::openTab(const std::string& id) {
    if (!m_browser || id.empty()) {
        return;
    }
    m_browser->selectTab(id, false);
    accept();
}

void TabsViewController::addNewTab() {
    if (!m_browser) {
        return;
    }
    m_browser->selectTab(m_browser->newTab(), false);
    accept();
}

void TabsViewController::closeCard(const std::string& id) {
    // Requests from the delegate are queued, so the tab may have been closed by the time one
    // arrives, as after two quick clicks on the button.
    if (!m_browser || id.empty() || !m_browser->tabSet().contains(id)) {
        return;
    }
    // Read before closing, to tell whether this was the last tab; the grid then closes too.
    const std::size_t before = m_browser->tabSet().count();
    m_browser->closeTab(id);
    if (before == 1) {
        accept();
    }
}

void TabsViewController::closeAll() {
    if (!m_browser) {
        return;
    }
    m_browser->closeAllTabs();
    accept();
}

void TabsViewController::closeAllButActive() {
    if (m_browser) {
        // Unlike closeAll, this leaves the grid open with the active tab's card.
        m_browser->closeOtherTabs();
    }
}

bool TabsViewController::dropTab(const QMimeData& payload, const QObject* source, const QPoint& position) {
    const QString type = QString::fromLatin1(TabGridListModel::TAB_ID_MIME_TYPE);
    // The source must be this very list: a drag from another grid or another program is refused
    // even if it carries the same data type.
    if (!m_browser || source != m_collectionView || !payload.hasFormat(type)) {
        return false;
    }
    const QModelIndex target = m_collectionView->indexAt(position);
    // A drop in the gaps between cards names no target and is refused.
    if (!target.isValid()) {
        return false;
    }
    return TabGrid::performTabDrop(m_browser->tabSet(), payload.data(type).toStdString(), m_model->idAt(target.row()));
}

void TabsViewController::startDrag(const QModelIndex& index) {
    // Owned here until the drag takes it over, so that no path leaks it.
    std::unique_ptr<QMimeData> payload(m_model->mimeData({index}));
    if (!payload) {
        return;
    }
    // The preview: the card itself, half size, on a clear background.
    const QRect rect = m_collectionView->visualRect(index);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels for a sharp picture: a 300×200 card at ratio 2 gets 600×400 pixels,
    // while the painter still works in 300×200 coordinates.
    QPixmap preview(rect.size() * ratio);
    preview.setDevicePixelRatio(ratio);
    preview.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is scaled and handed on.
        QPainter painter(&preview);
        QStyleOptionViewItem option;
        option.initFrom(m_collectionView);
        option.rect = QRect(QPoint(0, 0), rect.size());
        option.widget = m_collectionView;
        // Without this the dashed keyboard frame would be part of the dragged picture.
        option.state &= ~QStyle::State_HasFocus;
        m_cellView->paint(&painter, option, index);
    }
    auto* drag = new QDrag(m_collectionView);
    drag->setMimeData(payload.release());
    drag->setPixmap(preview.scaled(preview.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The press point within the card, halved like the picture: a press at (100, 60) gives (50,
    // 30), so the card hangs from the spot where it was gripped.
    drag->setHotSpot((m_pressPosition - rect.topLeft()) / 2);
    // Returns only when the drag ends. Events are handled meanwhile, and the drop itself reaches
    // handleDragEvent during this call.
    drag->exec(Qt::MoveAction);
}

bool TabsViewController::handleListKey(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openTab(currentId());
        return true;
    case Qt::Key_Delete:
        closeCard(currentId());
        return true;
    default:
        return false;
    }
}

bool TabsViewController::handleDragEvent(QEvent* event) {
    const QString type = QString::fromLatin1(TabGridListModel::TAB_ID_MIME_TYPE);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const bool own = move->source() == m_collectionView && move->mimeData()->hasFormat(type);
        const bool onCard = m_collectionView->indexAt(move->position().toPoint()).isValid();
        // The enter event is accepted even between cards, because Qt sends no move events to a
        // widget that refused it. The moves then allow a drop on cards only.
        if (own && (event->type() == QEvent::DragEnter || onCard)) {
            move->setDropAction(Qt::MoveAction);
            move->accept();
        } else {
            move->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        event->accept();
        // Returning true for drag events keeps the list view's own drop handling out of the way.
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (dropTab(*drop->mimeData(), drop->source(), drop->position().toPoint())) {
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

bool TabsViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_collectionView && event->type() == QEvent::KeyPress) {
        return handleListKey(*static_cast<QKeyEvent*>(event));
    }
    // Other events of the list go on to the dialog's default filter; below here it is the
    // viewport's.
    if (watched != m_collectionView->viewport()) {
        return QDialog::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressPosition = mouse->position().toPoint();
            m_pressedIndex = m_collectionView->indexAt(m_pressPosition);
            // Reset at each press too, since the release that ends a drag may never reach the
            // viewport.
            m_dragged = false;
        }
        // Lets the view see the press as well, so that it still sets its current card.
        return false;
    }
    case QEvent::MouseButtonRelease:
        // The end of a press that became a drag is no click on a card.
        return std::exchange(m_dragged, false);
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons().testFlag(Qt::LeftButton) && m_pressedIndex.isValid() &&
            (mouse->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            const QModelIndex index = m_pressedIndex;
            // Cleared before startDrag, which handles events while it runs: a further move must
            // not start a second drag. The persistent index follows its row as tabs change and
            // becomes invalid if the row goes, so no drag begins for a closed tab.
            m_pressedIndex = QPersistentModelIndex();
            m_dragged = true;
            startDrag(index);
            return true;
        }
        return false;
    }
    default:
        return handleDragEvent(event);
    }
}

} // namespace vorn::shell
