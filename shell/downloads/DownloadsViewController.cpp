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
#include "shell/downloads/DownloadCellView.h"
#include "shell/downloads/DownloadsListModel.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn::shell {
namespace {

// As long as a table's row fade takes.
constexpr int FADE_MS = 250;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// `widget` goes from transparent to opaque (or back); `done` runs at the end.
void fade(QWidget* widget, bool in, std::function<void()> done = {}) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(in ? 0.0 : 1.0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(FADE_MS);
    animation->setStartValue(in ? 0.0 : 1.0);
    animation->setEndValue(in ? 1.0 : 0.0);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget, in, done = std::move(done)] {
        if (in) {
            widget->setGraphicsEffect(nullptr); // a row at rest paints without an effect
        }
        if (done) {
            done();
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QIcon actionIcon(DownloadRowAction action) {
    const std::string image = downloadRowActionImage(action);
    return isDestructive(action) ? Icons::tinted(image, Theme::destructiveRed()) : Icons::named(image);
}

} // namespace

DownloadsViewController::DownloadsViewController(QWidget* parent)
    : QWidget(parent), m_tableView(new QListView), m_model(new DownloadsListModel(this)), m_addButton(new QToolButton),
      m_moreButton(new QToolButton) {
    setObjectName(QStringLiteral("downloadsViewController"));
    bindList();
}

DownloadsViewController::~DownloadsViewController() = default;

void DownloadsViewController::bindList() {
    // The bar: the title, Add Download, and "More" with its menu (a tap opens it).
    auto* title = new QLabel(QStringLiteral("Downloads"));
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
    m_moreButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* moreMenu = new QMenu(m_moreButton);
    QAction* clearAll =
        moreMenu->addAction(Icons::tinted("trash", Theme::destructiveRed()), text(Localized::clearAllCompleted()));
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
    m_tableView->setUniformItemSizes(true);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Base, Theme::darkPalette().color(QPalette::Window));
    palette.setColor(QPalette::Highlight, QColor(0x3a, 0x3a, 0x3c)); // the selected row: system gray 4
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x3a, 0x3a, 0x3c));
    m_tableView->setPalette(palette);
    m_tableView->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_tableView);

    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsAboutToBeRemoved(first, last); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0) {
            rowsInserted(0, m_model->rowCount() - 1);
        }
    });
    connect(m_model, &DownloadsListModel::taskReplaced, this, [this](int row) {
        if (auto* cell = cellAt(row)) {
            cell->configure(m_model->taskAt(row));
        }
    });
    connect(m_tableView, &QListView::clicked, this, [this](const QModelIndex& index) {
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
        auto menu = makeContextMenu(index);
        menu->exec(m_tableView->viewport()->mapToGlobal(point));
    });

    // The list follows the stored records, newest first, each shown through its live download.
    DownloadEntryStore()
        .observeAllByIdDescending(Queue::main())
        .subscribe([self = QPointer<DownloadsViewController>(this)](const std::vector<DownloadEntry>& records) {
            if (self) {
                self->m_model->apply(makeSections(records, *DownloadManager::shared()));
            }
        })
        .disposed(m_disposeBag);
}

DownloadCellView* DownloadsViewController::cellAt(int row) const {
    return qobject_cast<DownloadCellView*>(m_tableView->indexWidget(m_model->index(row)));
}

std::shared_ptr<DownloadTask> DownloadsViewController::taskOfRow(const QModelIndex& index) const {
    const DownloadCellView* cell = index.isValid() ? cellAt(index.row()) : nullptr;
    return cell ? cell->task() : nullptr;
}

void DownloadsViewController::rowsInserted(int first, int last) {
    for (int row = first; row <= last; ++row) {
        auto* cell = new DownloadCellView;
        cell->configure(m_model->taskAt(row));
        m_tableView->setIndexWidget(m_model->index(row), cell);
        if (isVisible()) {
            fade(cell, true);
        }
    }
}

void DownloadsViewController::rowsAboutToBeRemoved(int first, int last) {
    if (!isVisible()) {
        return;
    }
    for (int row = first; row <= last; ++row) {
        if (auto* cell = cellAt(row)) {
            fadeOut(cell);
        }
    }
}

void DownloadsViewController::fadeOut(QWidget* cell) {
    // The row's widget goes with its row at once; a picture of it fades where it was.
    auto* ghost = new QLabel(m_tableView->viewport());
    ghost->setPixmap(cell->grab());
    ghost->setGeometry(cell->geometry());
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->show();
    fade(ghost, false, [ghost] { ghost->deleteLater(); });
}

void DownloadsViewController::showActions(const std::shared_ptr<DownloadTask>& task) {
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
    const QPersistentModelIndex row(index);
    for (const DownloadRowAction action : downloadRowActions(status)) {
        QAction* entry = menu->addAction(actionIcon(action), text(downloadRowActionTitle(action)));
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
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            performSwipeAction(m_tableView->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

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
        DownloadManager::shared()->addDownload(urlText, std::nullopt, std::nullopt, false, true, std::nullopt);
    }));
}

void DownloadsViewController::promptRefreshUrl(const std::shared_ptr<DownloadTask>& task) {
    std::weak_ptr<DownloadTask> weakTask = task;
    QPointer<DownloadsViewController> self(this);
    presentAlert(makeRefreshUrlPrompt([self, weakTask](const std::string& typed) {
        auto target = weakTask.lock();
        if (!target) {
            return; // the download went away while the prompt was up
        }
        RefreshUrlTarget refresh;
        refresh.currentFileName = target->fileName.value();
        refresh.changeUrl = [weakTask](const std::string& url) {
            if (auto current = weakTask.lock()) {
                current->changeUrl(url);
            }
        };
        refresh.screenExists = [self] { return !self.isNull(); };
        applyRefreshedUrl(typed, refresh);
    }));
}

void DownloadsViewController::showOtherActions() {
    QPointer<DownloadsViewController> self(this);
    presentAlert(makeOtherActionsSheet([self] {
        if (self) {
            self->clearAllCompleted();
        }
    }));
}

void DownloadsViewController::clearAllCompleted() {
    vorn::clearAllCompleted(*DownloadManager::shared());
}

void DownloadsViewController::showFileInFiles(const std::filesystem::path&) {
    // Until the file manager is built, showing a file selects its tab.
    if (auto* tabs = mainTabController()) {
        tabs->setSelectedIndex(MainTabViewController::filesTab);
    }
}

} // namespace vorn::shell
