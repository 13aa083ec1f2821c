/*
 * Shows the downloads list and carries out what is done to its rows. Changes of the stored records
 * reach the model, whose signals start the fades and the release of cells; painting then asks
 * cellFor() for a cell, which is found, reused or made at that moment. m_cells holds the bound
 * cells by download id and m_spareCells the unbound ones, to which a cell returns once its row is
 * well off screen. One timer drives the fades and the bars. Row taps, keys and the context menu
 * end in perform() or in the cell's toggleDownload().
 */
#include "shell/downloads/DownloadsViewController.h"

#include "core/services/Alert.h"
#include "core/downloads/DownloadEntryStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadSectionModel.h"
#include "core/downloads/DownloadTask.h"
#include "core/downloads/DownloadsListActions.h"
#include "core/downloads/DownloadsListPrompts.h"
#include "core/downloads/RefreshUrlTarget.h"
#include "core/foundation/Localized.h"
#include "core/foundation/Queue.h"
#include "shell/app/Icons.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/Theme.h"
#include "shell/common/ActionTitle.h"
#include "shell/downloads/DownloadCellView.h"
#include "shell/downloads/DownloadRowDelegate.h"
#include "shell/downloads/DownloadsListModel.h"
#include "shell/files/FilesTab.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorn::shell {
namespace {

using Clock = std::chrono::steady_clock;

// As long as a table's row fade takes.
constexpr auto FADE = std::chrono::milliseconds(250);
// The property animation takes its length as an int; with both made from FADE, rows coming and
// rows going take the same time.
constexpr int FADE_MS = static_cast<int>(FADE.count());
// About one frame: how often fading rows and sliding bars are painted again.
constexpr int FRAME_MS = 16;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

QIcon actionIcon(DownloadRowAction action) {
    const std::string image = downloadRowActionImage(action);
    return isDestructive(action) ? Icons::tinted(image, Theme::destructiveRed()) : Icons::named(image);
}

} // namespace

DownloadsViewController::DownloadsViewController(QWidget* parent)
    : QWidget(parent), m_tableView(new QListView), m_model(new DownloadsListModel(this)),
      m_delegate(new DownloadRowDelegate([this](const QModelIndex& index) { return cellFor(index); },
                                         [this](const QModelIndex& index) { return opacityFor(index); }, this)),
      m_addButton(new QToolButton), m_moreButton(new QToolButton), m_animation(new QTimer(this)) {
    setObjectName(QStringLiteral("downloadsViewController"));
    m_animation->setInterval(FRAME_MS);
    connect(m_animation, &QTimer::timeout, this, [this] { animate(); });
    bindList();
}

DownloadsViewController::~DownloadsViewController() = default;

void DownloadsViewController::bindList() {
    // The bar: the title, Add Download, and "More" with its menu (a tap opens it).
    auto* title = new QLabel(text(Localized::downloadsTitle()));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPointSize(15);
    titleFont.setBold(true);
    title->setFont(titleFont);

    m_addButton->setObjectName(QStringLiteral("addDownloadButton"));
    m_addButton->setIcon(Icons::tinted("plus", Theme::systemOrange()));
    m_addButton->setIconSize(QSize(24, 24));
    m_addButton->setAutoRaise(true);
    m_addButton->setToolTip(text(Localized::addDownload()));
    connect(m_addButton, &QToolButton::clicked, this, [this] { promptAddDownload(); });

    m_moreButton->setObjectName(QStringLiteral("moreButton"));
    m_moreButton->setIcon(Icons::tinted("More", Theme::systemOrange()));
    m_moreButton->setIconSize(QSize(24, 24));
    m_moreButton->setAutoRaise(true);
    m_moreButton->setPopupMode(QToolButton::InstantPopup);
    // Without this the style draws a small menu arrow on the button.
    m_moreButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* moreMenu = new QMenu(m_moreButton);
    QAction* clearAll = moreMenu->addAction(Icons::tinted("trash", Theme::destructiveRed()),
                                            actionTitle(Localized::clearAllCompleted()));
    clearAll->setObjectName(QStringLiteral("clearAllCompleted"));
    connect(clearAll, &QAction::triggered, this, [this] { clearAllCompleted(); });
    m_moreButton->setMenu(moreMenu);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 8, 8);
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(m_addButton);
    bar->addWidget(m_moreButton);

    // The table: no space above the first row or below the last.
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(m_delegate);
    // Lets the view measure one row for all, which is right only as long as the delegate gives
    // every row the same height.
    m_tableView->setUniformItemSizes(true);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes the scroll bar count pixels, which rowsOnScreen() relies on when it divides by the row
    // height.
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Base, Theme::darkPalette().color(QPalette::Window));
    palette.setColor(QPalette::Highlight, QColor(0x3a, 0x3a, 0x3c)); // the selected row: system gray 4
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x3a, 0x3a, 0x3c));
    m_tableView->setPalette(palette);
    // Keys go to the list itself, but mouse and resize events to its viewport, so both are
    // watched.
    m_tableView->installEventFilter(this);
    m_tableView->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding the bar and the list to the installed layout makes this widget the parent of their
    // widgets, which were made without one, and so their owner.
    layout->addLayout(bar);
    layout->addWidget(m_tableView);

    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    // This signal and the next come before the rows change, while the list still shows what is to
    // fade out.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { rowsAboutToGo(); });
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { rowsAboutToGo(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleCellRelease(); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { scheduleCellRelease(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { scheduleCellRelease(); });
    connect(m_model, &DownloadsListModel::taskReplaced, this, [this](int row) {
        // cellAt() may already bind the new download, but with the cell's signals blocked; this
        // call runs with them on, so the cell can ask for its row to be painted.
        if (auto* cell = cellAt(row)) {
            cell->configure(m_model->taskAt(row));
        }
    });
    connect(m_tableView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleCellRelease(); });
    connect(m_tableView, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Only the highlight goes; the current index stays, so the keys still act on the row that
        // was tapped.
        m_tableView->clearSelection();
        if (auto task = taskOfRow(index)) {
            showActions(task);
        }
    });
    connect(m_tableView, &QListView::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = m_tableView->indexAt(point);
        if (!index.isValid()) {
            return;
        }
        // exec() runs an event loop of its own, so rows may come and go before it returns; the
        // menu lives until then.
        auto menu = makeContextMenu(index);
        menu->exec(m_tableView->viewport()->mapToGlobal(point));
    });

    // The list follows the stored records, newest first, each shown through its live
    // download: all ids once, on the next turn of the main queue (the window shows first),
    // then only what each change of the records touched.
    DownloadEntryStore()
        .observeIdsByIdDescending(Queue::main())
        .subscribe([self = QPointer<DownloadsViewController>(this)](
                       const QueryChanges<std::vector<std::int64_t>>& change) {
            if (!self) {
                return;
            }
            const DownloadManager& manager = *DownloadManager::shared();
            // Without the full list, the changes are worked into the section shown now, so each
            // delivery builds on the one before.
            self->m_model->apply(change.all ? makeSectionsFromIds(*change.all, manager)
                                            : applyRecordChanges(self->m_model->section(), change.changes, manager));
        })
        .disposed(m_disposeBag);
}

DownloadCellView* DownloadsViewController::cellAt(int row) const {
    return cellFor(m_model->index(row));
}

// There are three cases. The id's cell already shows this very object and only gets its row; it
// shows another object with the same id and is bound again; or there is no cell, and a spare or
// new one is bound. An invalid index or a row outside the list gives none. Painting needs this to
// be const, yet it changes the tables of cells.
DownloadCellView* DownloadsViewController::cellFor(const QModelIndex& index) const {
    const auto task = index.isValid() ? m_model->taskAt(index.row()) : nullptr;
    if (!task) {
        return nullptr;
    }
    // A reference into the map: an id not yet known gets a null slot here, which the code below
    // fills.
    DownloadCellView*& cell = m_cells[task->id];
    if (cell && cell->task() == task) {
        // A model reset leaves the cell's persistent index invalid, and this gives the cell its
        // row again.
        cell->row = index;
        return cell;
    }
    if (!cell) {
        if (m_spareCells.empty()) {
            cell = new DownloadCellView(const_cast<DownloadsViewController*>(this));
            // Connected once per cell and kept while the cell is spare. The capture copies the
            // pointer out of the map slot, and the row is read when the signal comes, so the
            // connection stays right as the cell moves to other rows.
            connect(cell, &DownloadCellView::changed, this, [this, cell] {
                if (cell->row.isValid()) {
                    m_tableView->update(cell->row);
                }
                if (cell->progressBar().isAnimating()) {
                    const_cast<DownloadsViewController*>(this)->startAnimating();
                }
            });
        } else {
            cell = m_spareCells.back();
            m_spareCells.pop_back();
        }
    }
    cell->row = index;
    // Made while the row is painted: what it shows now is painted now, not asked for again.
    const QSignalBlocker quiet(cell);
    cell->configure(task);
    // A binding may be for a row off screen, as when a key acts on the current row after
    // scrolling, so each one asks for a clean-up.
    const_cast<DownloadsViewController*>(this)->scheduleCellRelease();
    return cell;
}

std::pair<int, int> DownloadsViewController::rowsOnScreen() const {
    // Every row has the same height, so the rows on screen follow from the scroll position.
    const int top = m_tableView->verticalScrollBar()->value();
    const int height = m_tableView->viewport()->height();
    // Both ends count, and so do rows shown in part: scrolled to 100 in a view 400 high, 100 / 83
    // = 1 and 500 / 83 = 6 give rows 1 to 6. An empty list gives -1 as the last row, so a loop
    // over the range does nothing.
    const int first = top / DownloadCellView::ROW_HEIGHT;
    const int last = (top + height) / DownloadCellView::ROW_HEIGHT;
    return {first, std::min(last, m_model->rowCount() - 1)};
}

// Asks for one release on a later turn of the event loop, however often it is called before then.
// The wait matters: cellFor() runs while a row is painted, and its caller goes on using the cell
// it got.
void DownloadsViewController::scheduleCellRelease() {
    if (m_releaseScheduled) {
        return;
    }
    m_releaseScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a call made during the release schedules another one.
        m_releaseScheduled = false;
        releaseHiddenCells();
    });
}

void DownloadsViewController::releaseHiddenCells() {
    // A row off screen keeps no cell and so no subscription: scrolling by reuses cells.
    // One screenful on either side stays, so a small scroll finds its cells ready.
    const auto [first, last] = rowsOnScreen();
    // With rows 1 to 6 on screen this is 6, so the cells of rows -5 to 12 stay.
    const int margin = last - first + 1;
    for (auto entry = m_cells.begin(); entry != m_cells.end();) {
        DownloadCellView* cell = entry->second;
        const int row = cell->row.isValid() ? cell->row.row() : -1;
        // A cell is also let go when its row was removed or now shows another download object.
        const bool current = row >= 0 && m_model->taskAt(row) == cell->task();
        if (current && row >= first - margin && row <= last + margin) {
            ++entry;
            continue;
        }
        // Taking the download away ends the cell's subscriptions, so a spare cell follows nothing.
        cell->configure(nullptr);
        cell->row = QPersistentModelIndex();
        m_spareCells.push_back(cell);
        // erase() gives the next entry; the erased one must not be stepped on from.
        entry = m_cells.erase(entry);
    }
    // Spare cells beyond a screenful go.
    while (m_spareCells.size() > static_cast<std::size_t>(std::max(margin, 1))) {
        // A spare cell has already left m_cells, so neither table keeps a pointer to the deleted
        // one.
        delete m_spareCells.back();
        m_spareCells.pop_back();
    }
}

// Goes through the cell, so a row without one gets it here, even off screen. An invalid index
// gives none.
std::shared_ptr<DownloadTask> DownloadsViewController::taskOfRow(const QModelIndex& index) const {
    const DownloadCellView* cell = index.isValid() ? cellFor(index) : nullptr;
    return cell ? cell->task() : nullptr;
}

double DownloadsViewController::opacityFor(const QModelIndex& index) const {
    // This runs for each row painted, so without fades it skips the clock and the search.
    if (m_fadingIn.empty()) {
        return 1.0;
    }
    const auto task = m_model->taskAt(index.row());
    const auto found = task ? m_fadingIn.find(task->id) : m_fadingIn.end();
    if (found == m_fadingIn.end()) {
        return 1.0;
    }
    // Dividing two durations gives a plain number: 100 ms after the start it is 0.1 s / 250 ms =
    // 0.4.
    const double done = std::chrono::duration<double>(Clock::now() - found->second) / FADE;
    // An entry stays until animate() drops it, so the share can pass 1 before that.
    return std::clamp(done, 0.0, 1.0);
}

// Rows that arrive through a change of the layout or a reset do not come here and so appear
// without a fade.
void DownloadsViewController::rowsInserted(int first, int last) {
    if (!isVisible()) {
        return;
    }
    // Only new rows on screen fade in: the first screenful, not a whole list of thousands.
    const auto [top, bottom] = rowsOnScreen();
    const auto now = Clock::now();
    // The overlap of the two ranges: with rows 0 to 999 inserted and 0 to 6 on screen, 0 to 6 are
    // marked. The mark is kept by id, so the fade stays with its download when later insertions
    // shift the row.
    for (int row = std::max(first, top); row <= std::min(last, bottom); ++row) {
        if (const auto task = m_model->taskAt(row)) {
            m_fadingIn[task->id] = now;
        }
    }
    if (!m_fadingIn.empty()) {
        startAnimating();
    }
}

void DownloadsViewController::rowsAboutToGo() {
    if (!isVisible() || m_fadeOutTaken) {
        return;
    }
    // One picture of the rows on screen fades over the list as it is after the change,
    // however many rows one change removes.
    m_fadeOutTaken = true;
    fadeOutShownRows();
    // The signals of one change all come in the same turn of the event loop. Clearing the flag on
    // a later turn gives the next change a picture of its own.
    QTimer::singleShot(0, this, [this] { m_fadeOutTaken = false; });
}

// Lays a picture of the list over the list and fades it from 1 to 0. The label owns its effect and
// animation and is deleted at the end, so nothing has to be remembered here and two pictures may
// overlap.
void DownloadsViewController::fadeOutShownRows() {
    QWidget* viewport = m_tableView->viewport();
    auto* ghost = new QLabel(viewport);
    // The label is still hidden at this point, so it is not in its own picture.
    ghost->setPixmap(viewport->grab());
    ghost->setGeometry(viewport->rect());
    // Clicks pass through to the list while the picture fades.
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new QGraphicsOpacityEffect(ghost);
    effect->setOpacity(1.0);
    ghost->setGraphicsEffect(effect);
    ghost->show();
    auto* animation = new QPropertyAnimation(effect, "opacity", ghost);
    animation->setDuration(FADE_MS);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    connect(animation, &QPropertyAnimation::finished, ghost, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DownloadsViewController::startAnimating() {
    // Starting a running timer begins its interval anew, so frequent calls could keep it from
    // firing.
    if (!m_animation->isActive()) {
        m_animation->start();
    }
}

// One tick: drops the fades that are over, asks for the rows with moving bars to be painted, and
// stops the timer once neither fades nor bars are left. One `now` serves the whole tick, so all of
// them are judged at the same moment.
void DownloadsViewController::animate() {
    const auto now = Clock::now();
    std::erase_if(m_fadingIn, [now](const auto& entry) { return now - entry.second >= FADE; });
    bool moving = !m_fadingIn.empty();
    for (const auto& [id, cell] : m_cells) {
        if (cell->progressBar().isAnimating(now)) {
            moving = true;
            if (cell->row.isValid()) {
                m_tableView->update(cell->row);
            }
        }
    }
    if (!m_fadingIn.empty()) {
        m_tableView->viewport()->update();
    }
    if (!moving) {
        m_animation->stop();
    }
}

void DownloadsViewController::showActions(const std::shared_ptr<DownloadTask>& task) {
    // The sheet may outlast both the download and the screen. It keeps neither alive, and a choice
    // made after either is gone does nothing. The actions offered are those for the status at the
    // time of opening.
    std::weak_ptr<DownloadTask> weakTask = task;
    QPointer<DownloadsViewController> self(this);
    presentAlert(
        makeRowActionSheet(downloadRowActions(task->status.value()), [self, weakTask](DownloadRowAction action) {
            auto chosen = weakTask.lock();
            if (self && chosen) {
                self->perform(action, chosen);
            }
        }));
}

std::unique_ptr<QMenu> DownloadsViewController::makeContextMenu(const QModelIndex& index) {
    auto menu = std::make_unique<QMenu>();
    const auto task = taskOfRow(index);
    const std::optional<DownloadStatus> status =
        task ? std::optional<DownloadStatus>(task->status.value()) : std::nullopt;
    // Follows its row while the menu is open and turns invalid if the row goes, for which
    // taskOfRow() gives none.
    const QPersistentModelIndex row(index);
    for (const DownloadRowAction action : downloadRowActions(status)) {
        QAction* entry = menu->addAction(actionIcon(action), actionTitle(downloadRowActionTitle(action)));
        // These three act on the download the menu was opened for and keep it alive as long as the
        // menu, even if its row goes meanwhile.
        const bool keepsTask = action == DownloadRowAction::showFile || action == DownloadRowAction::redownload ||
                               action == DownloadRowAction::refreshUrl;
        if (keepsTask) {
            connect(entry, &QAction::triggered, this, [this, task, action] { perform(action, task); });
        } else {
            // These look the row's download up again when chosen.
            connect(entry, &QAction::triggered, this, [this, row, action] {
                if (auto current = taskOfRow(row)) {
                    perform(action, current);
                }
            });
        }
    }
    return menu;
}

// Gives false when the index has no download and nothing was done. The Delete and Backspace keys
// come through here too.
bool DownloadsViewController::performSwipeAction(const QModelIndex& index) {
    auto task = taskOfRow(index);
    if (!task) {
        return false;
    }
    perform(DOWNLOAD_ROW_SWIPE_ACTION, task);
    return true;
}

bool DownloadsViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tableView && event->type() == QEvent::KeyPress) {
        // Returning true keeps the key from the list, whose own handling would otherwise run as
        // well.
        if (handleKey(*static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    if (watched == m_tableView->viewport() && handleButtonPress(event)) {
        return true;
    }
    if (watched == m_tableView->viewport() && event->type() == QEvent::Resize) {
        // A new height changes which rows are on screen; the event itself still goes on.
        scheduleCellRelease();
    }
    return QWidget::eventFilter(watched, event);
}

// The keys named here count as taken even without a current row, so the list does not see them;
// all others are left to it.
bool DownloadsViewController::handleKey(const QKeyEvent& key) {
    const QModelIndex current = m_tableView->currentIndex();
    switch (key.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        performSwipeAction(current);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As a tap on the row.
        if (auto task = taskOfRow(current)) {
            showActions(task);
        }
        return true;
    case Qt::Key_Space:
        // The row's button: pause or resume.
        if (auto* cell = current.isValid() ? cellFor(current) : nullptr) {
            cell->toggleDownload();
        }
        return true;
    default:
        return false;
    }
}

// Follows a left press on a row's button to its release. The press is remembered in
// m_pressedButton and kept from the list. The release toggles the download only over the button of
// the same row, but is kept from the list wherever it lands, so sliding off the button cancels the
// press.
bool DownloadsViewController::handleButtonPress(QEvent* event) {
    const auto type = event->type();
    // In a quick second click the double click event comes in place of the press, so it must count
    // as one or that click would be lost.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const QPoint point = mouse->position().toPoint();
    const QModelIndex index = m_tableView->indexAt(point);
    QStyleOptionViewItem option;
    // The button's place follows from the row's rectangle alone, so the hit test does not depend
    // on the fonts in this option.
    option.initFrom(m_tableView);
    const bool onButton =
        index.isValid() && m_delegate->hitsButton(option, index, m_tableView->visualRect(index), point);
    if (type == QEvent::MouseButtonRelease) {
        // Reading the press also forgets it. The persistent index follows its row if others come
        // or go before the release; if that row itself went, the release goes on to the list.
        const QPersistentModelIndex pressed = std::exchange(m_pressedButton, QPersistentModelIndex());
        if (!pressed.isValid()) {
            return false;
        }
        if (onButton && QModelIndex(pressed) == index) {
            if (auto* cell = cellFor(index)) {
                cell->toggleDownload();
            }
        }
        return true;
    }
    if (!onButton) {
        return false;
    }
    // The button takes the press: the row is neither selected nor tapped.
    m_pressedButton = index;
    return true;
}

// `task` must not be null, since it is used here without a check.
void DownloadsViewController::perform(DownloadRowAction action, const std::shared_ptr<DownloadTask>& task) {
    auto manager = DownloadManager::shared();
    switch (action) {
    case DownloadRowAction::showFile:
        showFileInFiles(task->fileURL());
        break;
    case DownloadRowAction::redownload:
        redownload(*task, *manager);
        break;
    case DownloadRowAction::copyUrl:
        QGuiApplication::clipboard()->setText(text(task->url));
        break;
    case DownloadRowAction::refreshUrl:
        promptRefreshUrl(task);
        break;
    case DownloadRowAction::clearDownload:
        clearDownload(*task, *manager);
        break;
    case DownloadRowAction::clearAndDeleteFile:
        clearAndDeleteFile(*task, *manager);
        break;
    }
}

void DownloadsViewController::promptAddDownload() {
    presentAlert(makeAddDownloadPrompt([](const std::string& urlText) {
        // Uses nothing of the screen, so an entry confirmed after the screen is gone is still
        // added.
        DownloadManager::shared()->addDownload(urlText, std::nullopt, std::nullopt, false, true, std::nullopt);
    }));
}

void DownloadsViewController::promptRefreshUrl(const std::shared_ptr<DownloadTask>& task) {
    // Neither the prompt nor the request made from it keeps the download or the screen alive.
    std::weak_ptr<DownloadTask> weakTask = task;
    QPointer<DownloadsViewController> self(this);
    presentAlert(makeRefreshUrlPrompt([self, weakTask](const std::string& typed) {
        auto target = weakTask.lock();
        if (!target) {
            return; // the download went away while the prompt was up
        }
        RefreshUrlTarget refresh;
        // Read when the prompt is answered, so a name that changed while it was up is the one
        // used.
        refresh.currentFileName = target->fileName.value();
        // Holds the weak pointer rather than `target`, and so looks the download up again when
        // called.
        refresh.changeUrl = [weakTask](const std::string& url) {
            if (auto current = weakTask.lock()) {
                current->changeUrl(url);
            }
        };
        // Answers for the moment it is called, not for the moment the request is made.
        refresh.screenExists = [self] { return !self.isNull(); };
        applyRefreshedUrl(typed, refresh);
    }));
}

void DownloadsViewController::showOtherActions() {
    // The sheet may be answered after the screen is gone, and then the choice does nothing.
    QPointer<DownloadsViewController> self(this);
    presentAlert(makeOtherActionsSheet([self] {
        if (self) {
            self->clearAllCompleted();
        }
    }));
}

void DownloadsViewController::clearAllCompleted() {
    // The qualifier is needed: without it the name would find this method, which takes no
    // argument.
    vorn::clearAllCompleted(*DownloadManager::shared());
}

void DownloadsViewController::showFileInFiles(const std::filesystem::path& file) {
    showFileInFilesTab(file);
}

} // namespace vorn::shell
