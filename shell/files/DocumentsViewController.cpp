/*
 * Shows the contents of one folder and lets the user open, search, sort, mark and change its
 * items, or, as a chooser, walk folders and pick one. Listings flow one way: the screen model
 * publishes sections, showRows hands them to the table's model, and an operation that changes the
 * disk ends by asking the screen model to reload. Each subfolder is a further screen pushed on the
 * navigation stack, sharing the context and keeping a link to the screen it came from. In
 * selection mode the table's marks are copied into the model's selection, which the toolbar, its
 * menu and the select-all button are then worked out from.
 */
#include "shell/files/DocumentsViewController.h"

#include "core/files/DocumentsScreenModel.h"
#include "core/files/FolderNavigation.h"
#include "core/foundation/FileHelpers.h"
#include "core/foundation/Localized.h"
#include "core/foundation/Queue.h"
#include "core/foundation/UrlHelpers.h"
#include "core/services/Analytics.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/Icons.h"
#include "shell/app/NavigationController.h"
#include "shell/app/Theme.h"
#include "shell/files/FileCellView.h"
#include "shell/files/FileClipboard.h"
#include "shell/files/FileListModel.h"
#include "shell/files/FileThumbnails.h"
#include "shell/files/FolderChooser.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileSystemWatcher>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace vorn::shell {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

QString pathText(const std::filesystem::path& path) {
    // Takes the native bytes as UTF-8 with their explicit length. The result is used for titles
    // and for the folder watcher.
    return QString::fromUtf8(path.native().data(), static_cast<qsizetype>(path.native().size()));
}

QToolButton* makeButton(const QString& title, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    // Reachable with Tab only: a click on the button leaves the keyboard focus where it was, so
    // the table's keys go on working.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QToolButton* makeIconButton(const char* icon, const QString& tip, const char* name, QWidget* parent) {
    // The tip doubles as the button's text, which the icon-only style set below keeps out of
    // sight.
    auto* button = makeButton(tip, name, parent);
    button->setIcon(Icons::tinted(icon, Theme::systemOrange()));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

// The archives a tap extracts: the zip test, "rar" in exact case, the 7z family.
bool opensAsArchive(const std::filesystem::path& item) {
    return isZip(item) || fileExtension(item) == "rar" || isSevenZipFamily(item);
}

// The key works only while `owner` or one of its children has the focus. Delete on the table
// therefore does not fire while the user edits the search field, which lies outside the table.
QAction* addShortcut(QWidget* owner, const QKeySequence& keys, const char* name) {
    auto* action = new QAction(owner);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    return action;
}

} // namespace

// An empty `folder` means the documents folder. The initialisers read m_context and not `context`,
// which has been moved from by then. The body builds the model first, then the widgets, then the
// subscriptions, and starts the first listing last; each stage uses what the earlier ones made.
DocumentsViewController::DocumentsViewController(std::shared_ptr<const DocumentsContext> context,
                                                 std::filesystem::path folder, Mode mode, ChooseAction chooseAction,
                                                 DocumentsViewController* parentScreen, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_folder(folder.empty() ? m_context->documents : folder),
      m_mode(std::move(mode)), m_chooseAction(std::move(chooseAction)), m_parentScreen(parentScreen),
      m_operations(*m_context->analytics) {
    setObjectName(QStringLiteral("documentsVC"));
    // The documents folder gets a localized title, any other folder its last path component:
    // /d/Music is titled "Music".
    const bool isDocuments = m_folder == m_context->documents;
    setWindowTitle(isDocuments ? text(Localized::documents()) : pathText(m_folder.filename()));

    // Weak, so a child's model does not keep its parent's model alive; it stays empty for a screen
    // without a parent.
    std::weak_ptr<DocumentsScreenModel> parentModel;
    if (m_parentScreen) {
        parentModel = m_parentScreen->m_model;
    }
    m_model = DocumentsScreenModel::make({*m_context->settings, *m_context->analytics, Queue::main()}, m_folder,
                                         m_mode.isChooser() ? ListingContent::foldersOnly : ListingContent::everything,
                                         parentModel);

    // The application's ratio is the highest among the screens, so thumbnails are made for the
    // sharpest one.
    const qreal ratio = qApp->devicePixelRatio();
    m_thumbnails = new FileThumbnails(QSize(FileRow::THUMBNAIL_WIDTH, FileRow::THUMBNAIL_HEIGHT), ratio, this);
    m_listModel = new FileListModel(this);
    m_cellView = new FileCellView(*m_thumbnails, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader(layout);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("fileTable"));
    m_table->setModel(m_listModel);
    m_table->setItemDelegate(m_cellView);
    m_table->horizontalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // A fixed height spares the table from measuring rows, which matters in folders with many
    // items.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(FileRow::HEIGHT);
    m_table->setShowGrid(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without this the table would start editing a name in place, on F2 for one; renaming goes
    // through showRenamePrompt instead.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setDragEnabled(true);
    // Rows can be dragged out of the table as copies, but nothing can be dropped into it.
    m_table->setDragDropMode(QAbstractItemView::DragOnly);
    m_table->setDefaultDropAction(Qt::CopyAction);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    layout->addWidget(m_table, 1);

    m_emptyLabel = new QLabel(m_mode.isChooser() ? text(Localized::noFolders()) : text(Localized::noFiles()), m_table);
    m_emptyLabel->setObjectName(QStringLiteral("folderEmptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setEnabled(false);
    // The layout sits on the viewport, so the label becomes its child and stays centred over the
    // row area when the table is resized.
    auto* emptyLayout = new QVBoxLayout(m_table->viewport());
    emptyLayout->addWidget(m_emptyLabel);

    buildToolbar(layout);

    // `activated` covers Enter as well as the click or double click the platform uses for opening.
    connect(m_table, &QTableView::activated, this, &DocumentsViewController::activate);
    // The point arrives in viewport coordinates, hence the mapping through the viewport.
    // makeRowMenu gives no menu when the point is below the last row or selection mode is on.
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint& point) {
        const auto index = m_table->indexAt(point);
        if (auto* menu = makeRowMenu(index)) {
            menu->popup(m_table->viewport()->mapToGlobal(point));
        }
    });
    // Connected after setModel, because setModel gives the table a new selection model and a
    // connection to the earlier one would be lost.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DocumentsViewController::syncSelection);
    // Thumbnails arrive after their rows were painted; the repaint lets the delegate pick them up.
    connect(m_thumbnails, &FileThumbnails::ready, m_table->viewport(), qOverload<>(&QWidget::update));

    // The desktop's keys for the phone's gestures.
    connect(addShortcut(m_table, QKeySequence::Delete, "deleteRow"), &QAction::triggered, this, [this] {
        if (isSelecting()) {
            performOnSelection(FileAction::remove);
        } else if (const auto item = currentItem()) {
            deleteFiles({*item});
        }
    });
    connect(addShortcut(m_table, QKeySequence(Qt::Key_F2), "renameRow"), &QAction::triggered, this, [this] {
        if (const auto item = currentItem(); item && !isSelecting()) {
            showRenamePrompt(*item);
        }
    });
    // Opens at the centre of the current row, since a key press has no pointer position to go by.
    connect(addShortcut(m_table, QKeySequence(Qt::SHIFT | Qt::Key_F10), "rowMenu"), &QAction::triggered, this, [this] {
        const auto index = m_table->currentIndex();
        if (auto* menu = makeRowMenu(index)) {
            menu->popup(m_table->viewport()->mapToGlobal(m_table->visualRect(index).center()));
        }
    });
    // This action and the select-all one below are enabled only in selection mode. Outside it
    // their keys are left to the focused widget, so select-all in the search field marks the typed
    // text.
    m_endAction = addShortcut(this, QKeySequence(Qt::Key_Escape), "endSelection");
    m_endAction->setEnabled(false);
    connect(m_endAction, &QAction::triggered, this, &DocumentsViewController::stopSelectingMultiple);
    m_allAction = addShortcut(this, QKeySequence::SelectAll, "selectAllButton");
    m_allAction->setEnabled(false);
    // Goes through the button so that key and button share one toggle: a second press, with all
    // rows marked, clears them again.
    connect(m_allAction, &QAction::triggered, this, [this] { m_allButton->click(); });
    // buildHeader makes the search field only when the screen is not a chooser.
    if (m_search) {
        connect(addShortcut(this, QKeySequence::Find, "search"), &QAction::triggered, this, [this] {
            m_search->setFocus(Qt::ShortcutFocusReason);
            m_search->selectAll();
        });
    }

    // The subscriptions touch the table, the empty label and the sort menu, so those must exist by
    // now; they are in place before reload so that the first listing is not missed.
    bindModel();
    watchFolder();
    updateHeader();
    m_model->reload();
}

DocumentsViewController::~DocumentsViewController() = default;

// Builds one of two headers: a chooser gets the confirm button, any other screen gets the search
// field, the sort button, the More menu and the end button. Members of the header that was not
// built must be tested before use, as updateHeader does with m_moreButton.
void DocumentsViewController::buildHeader(QVBoxLayout* layout) {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("documentsHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 6, 8, 6);
    // The parent's title is read once, here; a later change of it would not reach this button.
    const QString parentTitle = m_parentScreen ? m_parentScreen->windowTitle() : QString();
    m_backButton = makeButton(QStringLiteral("\u2039 ") + parentTitle, "backButton", header);
    m_backButton->setToolTip(parentTitle);
    connect(m_backButton, &QToolButton::clicked, this, [this] {
        if (auto* navigation = NavigationController::of(this)) {
            navigation->pop();
        }
    });
    row->addWidget(m_backButton);
    m_allButton = makeButton(text(Localized::selectAll()), "allButton", header);
    m_allButton->hide();
    connect(m_allButton, &QToolButton::clicked, this, [this] {
        auto& selection = m_model->selection();
        // The state is read once, before the table changes. Clearing or selecting rows emits
        // selectionChanged, and syncSelection then recalculates that state, so reading it again
        // further down could give the opposite answer.
        if (selection.allButtonState() == AllButtonState::deselectAll) {
            m_table->clearSelection();
            selection.deselectAll();
        } else {
            m_table->selectAll();
            // Set from the listed items as well as through syncSelection, so the model holds every
            // row even when the table had nothing left to change and sent no signal.
            selection.selectAll(m_model->sections.value().items);
        }
        updateAllButton();
        updateSelectionMenu();
    });
    row->addWidget(m_allButton);
    m_title = new QLabel(windowTitle(), header);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    m_title->setFont(titleFont);
    // Folder names are arbitrary text; as plain text a name such as <b>x</b> is shown letter by
    // letter instead of being taken as markup.
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(m_title, 1);

    if (!m_mode.isChooser()) {
        m_search = new QLineEdit(header);
        m_search->setObjectName(QStringLiteral("searchField"));
        m_search->setPlaceholderText(text(Localized::searchFiles()));
        m_search->setClearButtonEnabled(true);
        m_search->setMaximumWidth(260);
        connect(m_search, &QLineEdit::textChanged, this,
                [this](const QString& typed) { m_model->setSearchText(typed.toStdString()); });
        row->addWidget(m_search);
        m_sortSheetButton = makeIconButton("arrow.up.arrow.down", text(Localized::orderByName()), "sortButton", header);
        // Drops only the tool tip: the order can be by something other than name, while the text
        // behind the icon stays.
        m_sortSheetButton->setToolTip(QString());
        connect(m_sortSheetButton, &QToolButton::clicked, this, &DocumentsViewController::showSortSheet);
        row->addWidget(m_sortSheetButton);
    }
    m_createFolderButton = makeIconButton("folder.badge.plus", text(Localized::createFolder()), "createFolder", header);
    connect(m_createFolderButton, &QToolButton::clicked, this, &DocumentsViewController::promptCreateFolder);
    row->addWidget(m_createFolderButton);

    if (m_mode.isChooser()) {
        // The title is dereferenced without a test, so a mode that reports itself a chooser must
        // carry one.
        m_confirmButton = makeButton(text(*m_mode.chooseFolderTitle), "confirmButton", header);
        m_confirmButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QPalette palette = m_confirmButton->palette();
        palette.setColor(QPalette::ButtonText, Theme::systemOrange());
        m_confirmButton->setPalette(palette);
        connect(m_confirmButton, &QToolButton::clicked, this, &DocumentsViewController::confirmChoice);
        row->addWidget(m_confirmButton);
    } else {
        m_moreButton = makeIconButton("More", QString(), "moreButton", header);
        m_moreButton->setPopupMode(QToolButton::InstantPopup);
        auto* more = new QMenu(m_moreButton);
        for (const auto& entry : FileMenus::moreMenu()) {
            auto* action = more->addAction(Icons::named(entry.icon), text(entry.title));
            // The action is captured by value, because `entry` ends with the loop while the menu
            // lives on. An import entry whose hook is not set matches no branch and does nothing.
            connect(action, &QAction::triggered, this, [this, which = entry.action] {
                if (which == FileAction::selectMultiple) {
                    startSelectingMultiple();
                } else if (which == FileAction::importFile && m_context->hooks.importFiles) {
                    m_context->hooks.importFiles(*this);
                } else if (which == FileAction::importPhoto && m_context->hooks.importPhotos) {
                    m_context->hooks.importPhotos(*this);
                }
            });
        }
        m_moreButton->setMenu(more);
        row->addWidget(m_moreButton);
        m_endButton = makeButton(text(Localized::endSelection()), "endButton", header);
        m_endButton->hide();
        connect(m_endButton, &QToolButton::clicked, this, &DocumentsViewController::stopSelectingMultiple);
        row->addWidget(m_endButton);
    }
    layout->addWidget(header);
}

// Builds the bottom bar. Delete and the selection menu are always in the layout but start fully
// transparent, disabled and deaf to the mouse, so entering selection mode fades them in without
// moving anything; fadeToolbar relies on the opacity effect given to each here.
void DocumentsViewController::buildToolbar(QVBoxLayout* layout) {
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("documentsToolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(8, 4, 8, 4);
    m_toolbarDelete = makeIconButton("trash", text(Localized::deleteItem()), "toolbarDeleteButton", toolbar);
    connect(m_toolbarDelete, &QToolButton::clicked, this, [this] { performOnSelection(FileAction::remove); });
    m_toolbarMore = makeIconButton("ellipsis.circle", QString(), "toolbarMoreButton", toolbar);
    m_toolbarMore->setPopupMode(QToolButton::InstantPopup);
    m_selectionMenu = new QMenu(m_toolbarMore);
    m_toolbarMore->setMenu(m_selectionMenu);
    for (auto* button : {m_toolbarDelete, m_toolbarMore}) {
        auto* effect = new QGraphicsOpacityEffect(button);
        effect->setOpacity(0);
        button->setGraphicsEffect(effect);
        button->setEnabled(false);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(button);
    }
    row->addStretch();
    m_toolbarSort = makeIconButton("arrow.up.arrow.down", QString(), "toolbarSortButton", toolbar);
    m_toolbarSort->setPopupMode(QToolButton::InstantPopup);
    m_sortMenu = new QMenu(m_toolbarSort);
    m_toolbarSort->setMenu(m_sortMenu);
    row->addWidget(m_toolbarSort);
    layout->addWidget(toolbar);
    // Fills the menu for an empty selection; needs m_selectionMenu and the model, both made
    // earlier.
    updateSelectionMenu();
}

// Connects the model's observable values to the widgets. The handlers hold a QPointer and not
// `this`, so a value delivered once the screen is gone is dropped; the dispose bag ends the
// subscriptions.
void DocumentsViewController::bindModel() {
    QPointer<DocumentsViewController> self(this);
    m_model->sections
        .subscribe([self](const FileSectionModel&) {
            if (self) {
                self->showRows();
            }
        })
        .disposed(m_disposeBag);
    m_model->orderType
        .subscribe([self](OrderType order) {
            if (self) {
                // The delegate paints rows by the current order, so it is told first and the
                // visible rows are then repainted, whether or not a new listing follows.
                self->m_cellView->setOrder(order);
                self->m_table->viewport()->update();
                self->updateSortMenu();
            }
        })
        .disposed(m_disposeBag);
    m_model->isOrderAscending
        .subscribe([self](bool) {
            if (self) {
                self->updateSortMenu();
            }
        })
        .disposed(m_disposeBag);
    m_model->highlightedName
        .subscribe([self](const std::optional<std::string>& name) {
            if (self) {
                self->highlight(name);
            }
        })
        .disposed(m_disposeBag);
}

// Reloads the list when something else changes the folder. Each report from the watcher starts the
// single-shot timer again, so a burst, such as many files being unpacked, ends in one reload after
// WATCH_DEBOUNCE_MS without a further report.
void DocumentsViewController::watchFolder() {
    m_watcher = new QFileSystemWatcher(this);
    m_watchDebounce = new QTimer(this);
    m_watchDebounce->setSingleShot(true);
    m_watchDebounce->setInterval(WATCH_DEBOUNCE_MS);
    connect(m_watchDebounce, &QTimer::timeout, this, [this] {
        m_model->reload();
        // A folder made again after it was removed is watched again.
        if (m_watcher->directories().isEmpty()) {
            // QFileSystemWatcher forgets a directory once it is removed, which is why an empty
            // list means the watch was lost. While the folder is still missing, addPath adds
            // nothing.
            m_watcher->addPath(pathText(m_folder));
        }
    });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_watchDebounce, qOverload<>(&QTimer::start));
    m_watcher->addPath(pathText(m_folder));
}

// Puts the latest sections on screen. The rows go in first because updateAllButton compares the
// selection with the table model's row count, and `listed` is emitted last so that its receivers
// find the new rows in place.
void DocumentsViewController::showRows() {
    const auto& rows = m_model->sections.value().items;
    m_listModel->setRows(rows);
    m_emptyLabel->setVisible(rows.empty());
    if (isSelecting()) {
        updateAllButton();
        updateSelectionMenu();
    }
    emit listed();
}

// Selects the row with the given name, or clears the selection when there is none. Ignored in
// selection mode, where it would wipe the user's marks. A name that is not listed changes nothing.
void DocumentsViewController::highlight(const std::optional<std::string>& name) {
    if (isSelecting()) {
        return;
    }
    if (!name) {
        m_table->clearSelection();
        return;
    }
    const int row = m_listModel->rowOf(*name);
    if (row < 0) {
        return;
    }
    const auto index = m_listModel->index(row);
    // Makes the row current as well as selected, so Delete, F2 and the menu key act on it.
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // Scrolled to the middle only when it is not on screen already.
    if (!m_table->viewport()->rect().contains(m_table->visualRect(index))) {
        // `contains` asks for the whole row, so one cut off by the edge is centred too.
        m_table->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
}

void DocumentsViewController::notifyFolderChanged() {
    m_model->notifyFolderChanged();
}

void DocumentsViewController::setAutoSelectFile(std::string name) {
    m_model->setAutoSelectFile(std::move(name));
}

// Returns the deepest screen reached, the root screen when there is nothing to walk, or null when
// the root is not a documents screen. Whatever was pushed before is popped in any case.
DocumentsViewController* DocumentsViewController::navigateToFolder(NavigationController& navigation,
                                                                   const std::filesystem::path& folder) {
    navigation.popToRoot();
    auto* screen = qobject_cast<DocumentsViewController*>(navigation.rootScreen());
    if (!screen) {
        return nullptr;
    }
    auto path = screen->m_context->documents;
    // The walk is computed once, before `path` grows. For the names A and B below /d it pushes
    // /d/A with the root as its parent, then /d/A/B with the /d/A screen as its parent, so going
    // back passes through every level.
    for (const auto& name : folderWalk(path, folder)) {
        path /= name;
        auto* next =
            new DocumentsViewController(screen->m_context, path, screen->m_mode, screen->m_chooseAction, screen);
        navigation.push(next);
        screen = next;
    }
    return screen;
}

void DocumentsViewController::present(Alert alert) {
    auto* dialog = new AlertDialog(std::move(alert), this);
    // open() returns at once and the actions run later, which is why the handlers passed in here
    // hold a QPointer to the screen.
    dialog->open();
}

void DocumentsViewController::promptCreateFolder() {
    Alert alert;
    alert.title = Localized::createFolder();
    alert.message = Localized::insertFolderName();
    alert.textFields.push_back(AlertTextField{});
    alert.actions.push_back({Localized::cancel(), AlertActionStyle::cancel, {}});
    QPointer<DocumentsViewController> self(this);
    alert.actions.push_back(
        {Localized::createFolderConfirm(), AlertActionStyle::normal, [self](const std::vector<std::string>& texts) {
             if (!self || texts.empty()) {
                 return;
             }
             const auto made = self->m_operations.createFolder(self->m_folder, texts.front());
             // Only an invalid name is reported, and nothing is listed again then. Any other
             // outcome, a different failure included, reloads the list so that it shows what is on
             // disk.
             if (!made && made.error().code == FileOperationError::Code::invalidName) {
                 self->present(invalidNameAlert());
                 return;
             }
             self->m_model->reload();
         }});
    present(std::move(alert));
}

// The list is read again whatever became of each item, so it follows the disk and not the request.
void DocumentsViewController::deleteFiles(const std::vector<std::filesystem::path>& items) {
    m_operations.deleteFiles(items);
    m_model->reload();
}

void DocumentsViewController::duplicateFiles(const std::vector<std::filesystem::path>& items) {
    m_operations.duplicateFiles(items);
    m_model->reload();
}

// Asks for a destination, starting at this folder, and moves the items there once one is chosen.
// The items are copied into the callback, so a selection that has ended by then does not matter.
void DocumentsViewController::moveFiles(const std::vector<std::filesystem::path>& items) {
    QPointer<DocumentsViewController> self(this);
    // The callback shares ownership of its own FileOperations instead of using m_operations, which
    // would go with the screen. The moves thus still run after the screen has closed; only the
    // reload needs it.
    const auto operations = std::make_shared<FileOperations>(*m_context->analytics);
    presentFolderChooser(this, text(Localized::moveHere()), m_folder,
                         [self, items, operations](const std::filesystem::path& destination) {
                             // Each item is moved on its own: a failed one does not stop those
                             // after it, and the list is reloaded after every step.
                             for (const auto& item : items) {
                                 (void)operations->move(item, destination);
                                 if (self) {
                                     self->m_model->reload();
                                 }
                             }
                         });
}

void DocumentsViewController::showRenamePrompt(const std::filesystem::path& item) {
    Alert alert;
    alert.title = Localized::renameItem();
    alert.message = Localized::insertFileName();
    // The prompt starts with the present name, so confirming it untouched is the "unchanged" case
    // handled below.
    alert.textFields.push_back(AlertTextField{.placeholder = {}, .secure = false, .text = item.filename().string()});
    alert.actions.push_back({Localized::cancel(), AlertActionStyle::cancel, {}});
    QPointer<DocumentsViewController> self(this);
    alert.actions.push_back(
        {Localized::renameItem(), AlertActionStyle::normal, [self, item](const std::vector<std::string>& texts) {
             if (!self || texts.empty()) {
                 return;
             }
             // Three outcomes matter: an error, success with an empty optional when the name
             // stayed the same, and success with a value. An invalid name brings up an alert;
             // other errors fall through to the reload.
             const auto renamed = self->m_operations.rename(item, texts.front());
             if (!renamed && renamed.error().code == FileOperationError::Code::invalidName) {
                 self->present(invalidNameAlert());
                 return;
             }
             if (renamed && !renamed->has_value()) {
                 return; // unchanged: nothing to list
             }
             self->m_model->reload();
         }});
    present(std::move(alert));
}

void DocumentsViewController::shareFiles(const std::vector<std::filesystem::path>& items) {
    m_context->analytics->track("File Shared");
    // Sharing means copying the files to the clipboard, which owns the mime data from here on.
    QApplication::clipboard()->setMimeData(fileMimeData(items));
}

// Opens a row: a folder as a new screen, an archive or other file through its hook. Does nothing
// in selection mode, where a click marks the row instead.
void DocumentsViewController::activate(const QModelIndex& index) {
    if (isSelecting()) {
        return;
    }
    const auto* row = m_listModel->descriptor(index);
    if (!row) {
        return;
    }
    // Copied, because `row` points into the list model and a reload or a hook may replace the rows
    // while the path is still needed.
    const auto item = row->url;
    if (isDirectory(item)) {
        if (auto* navigation = NavigationController::of(this)) {
            // The child takes over mode and choose action, so every level of a chooser remains a
            // chooser and can confirm its own folder.
            navigation->push(new DocumentsViewController(m_context, item, m_mode, m_chooseAction, this));
        }
        return;
    }
    // symlink_status does not follow links: a link whose target is gone still counts as present
    // and is passed on, while a deleted entry is not.
    if (!std::filesystem::exists(std::filesystem::symlink_status(item))) {
        m_model->reload(); // gone before its action: the list catches up
        return;
    }
    // Archives are tested before other files and never fall back to openFile, not even when the
    // extraction hook is unset.
    if (opensAsArchive(item)) {
        if (m_context->hooks.confirmExtraction) {
            m_context->hooks.confirmExtraction(*this, item);
        }
    } else if (m_context->hooks.openFile) {
        m_context->hooks.openFile(*this, item);
    }
}

void DocumentsViewController::selectOrder(OrderType order) {
    // The sort menu, the cells and the list are not touched here; they follow through the
    // subscriptions made in bindModel.
    m_model->selectOrder(order);
}

bool DocumentsViewController::isSelecting() const {
    return m_model->selection().isSelecting();
}

// Enters selection mode unless the screen is a chooser or the model refuses to start for the
// present number of rows. The model is switched first, since every update further down asks
// isSelecting.
void DocumentsViewController::startSelectingMultiple() {
    if (m_mode.isChooser() || !m_model->selection().start(m_listModel->rowCount())) {
        return;
    }
    // Drops the highlighted row, so that selection mode begins with nothing marked.
    m_table->clearSelection();
    // In this mode a plain click toggles a row without a modifier key. Dragging is turned off with
    // it, so pressing on a marked row cannot start a drag.
    m_table->setSelectionMode(QAbstractItemView::MultiSelection);
    m_table->setDragEnabled(false);
    m_cellView->setSelecting(true);
    m_table->viewport()->update();
    m_endAction->setEnabled(true);
    m_allAction->setEnabled(true);
    updateHeader();
    updateAllButton();
    updateSelectionMenu();
    // Comes after updateAllButton and leaves both buttons disabled; the first marked row enables
    // them through syncSelection.
    fadeToolbar(true);
}

// Leaves selection mode. The test makes a second call harmless: without it, a late call, say from
// a finished zip prompt after Escape, would clear the highlighted row and fade the toolbar again.
void DocumentsViewController::stopSelectingMultiple() {
    if (!isSelecting()) {
        return;
    }
    // Stopped before the table is cleared: syncSelection then returns at once instead of
    // rebuilding a selection that is over.
    m_model->selection().stop();
    m_table->clearSelection();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setDragEnabled(true);
    m_cellView->setSelecting(false);
    m_table->viewport()->update();
    m_endAction->setEnabled(false);
    m_allAction->setEnabled(false);
    updateHeader();
    updateSelectionMenu();
    fadeToolbar(false);
}

void DocumentsViewController::fadeToolbar(bool in) {
    for (auto* button : {m_toolbarDelete, m_toolbarMore}) {
        // The cast needs the opacity effect that buildToolbar installed; putting another kind of
        // effect on these buttons would break it.
        auto* effect = static_cast<QGraphicsOpacityEffect*>(button->graphicsEffect());
        auto* fade = new QPropertyAnimation(effect, "opacity", button);
        fade->setDuration(250);
        fade->setStartValue(in ? 0.0 : 1.0);
        fade->setEndValue(in ? 1.0 : 0.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        // An opacity of 0 does not keep clicks or Tab away, so mouse and focus are switched along
        // with the fade. Fading out leaves the enabled state as it is.
        button->setAttribute(Qt::WA_TransparentForMouseEvents, !in);
        button->setFocusPolicy(in ? Qt::TabFocus : Qt::NoFocus);
        if (in) {
            button->setEnabled(false);
        }
    }
}

void DocumentsViewController::updateHeader() {
    const bool selecting = isSelecting();
    m_allButton->setVisible(selecting);
    // Hidden on a screen without a parent, where there is nothing to go back to, and during
    // selection, where the select-all button takes its place.
    m_backButton->setVisible(!selecting && m_parentScreen);
    // Null in a chooser; m_endButton is made together with it, so one test covers both.
    if (m_moreButton) {
        m_moreButton->setVisible(!selecting);
        m_endButton->setVisible(selecting);
    }
}

// Copies the table's marks into the model's selection. Outside selection mode it returns at once,
// because the row highlighted there is not a mark.
void DocumentsViewController::syncSelection() {
    if (!isSelecting()) {
        return;
    }
    auto& selection = m_model->selection();
    std::vector<std::filesystem::path> selected;
    for (const auto& index : m_table->selectionModel()->selectedRows()) {
        if (const auto* row = m_listModel->descriptor(index)) {
            selected.push_back(row->url);
        }
    }
    // Rebuilt from scratch, so rows that were unmarked drop out without comparing old and new
    // marks.
    selection.deselectAll();
    for (const auto& item : selected) {
        selection.select(item);
    }
    updateAllButton();
    updateSelectionMenu();
}

// Recalculates the select-all state against the number of rows, sets the button's label from it,
// and enables the toolbar buttons only in selection mode. Must run after each change of the marks
// or of the rows.
void DocumentsViewController::updateAllButton() {
    auto& selection = m_model->selection();
    selection.updateAllButton(static_cast<std::size_t>(m_listModel->rowCount()));
    m_allButton->setText(text(selection.allButtonState() == AllButtonState::deselectAll ? Localized::deselectAll()
                                                                                        : Localized::selectAll()));
    const bool enabled = isSelecting() && selection.toolbarEnabled();
    m_toolbarDelete->setEnabled(enabled);
    m_toolbarMore->setEnabled(enabled);
}

void DocumentsViewController::updateSelectionMenu() {
    // clear() deletes the old actions along with their connections. The menu is made anew each
    // time because its entries depend on which items are marked.
    m_selectionMenu->clear();
    for (const auto& entry : FileMenus::selectionMenu(m_model->selection().selectedList())) {
        auto* action = m_selectionMenu->addAction(Icons::named(entry.icon), text(entry.title));
        action->setData(static_cast<int>(entry.action));
        connect(action, &QAction::triggered, this, [this, which = entry.action] { performOnSelection(which); });
    }
}

// Rebuilt whenever the order or its direction changes, so the tick and the icon match the model's
// present values.
void DocumentsViewController::updateSortMenu() {
    m_sortMenu->clear();
    for (const auto& entry : FileMenus::sortMenu(m_model->orderType.value(), m_model->isOrderAscending.value())) {
        auto* action = m_sortMenu->addAction(text(entry.title));
        action->setCheckable(true);
        action->setChecked(entry.isOn);
        if (!entry.icon.empty()) {
            action->setIcon(Icons::named(entry.icon));
        }
        connect(action, &QAction::triggered, this, [this, order = entry.order] { selectOrder(order); });
    }
}

// Offers the entries of the toolbar's sort menu as an action sheet. They are read when the sheet
// opens, and cancel is added as the last one.
void DocumentsViewController::showSortSheet() {
    Alert sheet;
    sheet.style = AlertStyle::actionSheet;
    QPointer<DocumentsViewController> self(this);
    for (const auto& entry : FileMenus::sortMenu(m_model->orderType.value(), m_model->isOrderAscending.value())) {
        sheet.actions.push_back({entry.title, AlertActionStyle::normal, [self, order = entry.order](const auto&) {
                                     if (self) {
                                         self->selectOrder(order);
                                     }
                                 }});
    }
    sheet.actions.push_back({Localized::cancel(), AlertActionStyle::cancel, {}});
    present(std::move(sheet));
}

// Copies the callback and the folder first, since closing the dialog may take this screen with it;
// no member is used after accept(). The callback therefore runs once the chooser has been closed.
void DocumentsViewController::confirmChoice() {
    const auto action = m_chooseAction;
    const auto folder = m_folder;
    // The whole chooser goes, whichever of its screens is shown.
    if (auto* chooser = qobject_cast<QDialog*>(window())) {
        chooser->accept();
    }
    if (action) {
        action(folder);
    }
}

// Goes by the table's current row, not by the selection; clearing the selection leaves the current
// row in place. Empty when no row is current, as in an empty folder.
std::optional<std::filesystem::path> DocumentsViewController::currentItem() const {
    if (const auto* row = m_listModel->descriptor(m_table->currentIndex())) {
        return row->url;
    }
    return std::nullopt;
}

// Returns null when the index has no row or selection mode is on, so callers test the result. The
// menu deletes itself when it closes; a caller shows it and must not keep the pointer.
QMenu* DocumentsViewController::makeRowMenu(const QModelIndex& index) {
    const auto* row = m_listModel->descriptor(index);
    if (!row || isSelecting()) {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto item = row->url;
    for (const auto& entry : FileMenus::rowMenu(item, false)) {
        auto* action = menu->addAction(Icons::named(entry.icon), text(entry.title));
        action->setData(static_cast<int>(entry.action));
        if (entry.destructive) {
            QFont font = action->font();
            action->setFont(font);
            action->setIcon(Icons::tinted(entry.icon, Theme::destructiveRed()));
        }
        QPointer<DocumentsViewController> self(this);
        // The path is captured by value: the list may have been reloaded while the menu was open,
        // and the row it came from may be gone.
        connect(action, &QAction::triggered, this, [self, item, which = entry.action] {
            if (self) {
                self->perform(which, {item});
            }
        });
    }
    return menu;
}

// Carries out one action for both the row menu, which passes a single item, and the selection
// toolbar, which passes all marked ones. Rename and unzip use only the first item, and both skip
// an empty list.
void DocumentsViewController::perform(FileAction action, const std::vector<std::filesystem::path>& items) {
    const auto& hooks = m_context->hooks;
    switch (action) {
    case FileAction::move:
        moveFiles(items);
        break;
    case FileAction::duplicate:
        duplicateFiles(items);
        break;
    case FileAction::rename:
        if (!items.empty()) {
            showRenamePrompt(items.front());
        }
        break;
    case FileAction::addToZip:
        if (hooks.zipFiles) {
            // The empty callback fits a single row, where no selection mode has to end afterwards.
            hooks.zipFiles(*this, items, {});
        }
        break;
    case FileAction::unzip:
        if (hooks.extractZip && !items.empty()) {
            hooks.extractZip(*this, items.front());
        }
        break;
    case FileAction::exportAudioM4a:
        if (hooks.exportAudioM4aFiles) {
            hooks.exportAudioM4aFiles(*this, items);
        }
        break;
    case FileAction::exportAudioMp3:
        if (hooks.exportAudioMp3Files) {
            hooks.exportAudioMp3Files(*this, items);
        }
        break;
    case FileAction::share:
        shareFiles(items);
        break;
    case FileAction::remove:
        deleteFiles(items);
        break;
    // These three belong to the More menu, whose handler in buildHeader deals with them. They are
    // spelled out in place of a default, so a compiler that checks switches can point out a
    // FileAction added later.
    case FileAction::importFile:
    case FileAction::importPhoto:
    case FileAction::selectMultiple:
        break;
    }
}

// Runs an action on the marked items and then, as a rule, leaves selection mode. With nothing
// marked the action is skipped, but the mode still ends unless the action is share.
void DocumentsViewController::performOnSelection(FileAction action) {
    const auto items = m_model->selection().selectedList();
    if (action == FileAction::addToZip) {
        if (items.empty() || !m_context->hooks.zipFiles) {
            stopSelectingMultiple();
            return;
        }
        QPointer<DocumentsViewController> self(this);
        // Zipping asks first, so the marks stay until the hook reports back. The callback may come
        // after the screen has closed, hence the QPointer.
        m_context->hooks.zipFiles(*this, items, [self] {
            if (self) {
                self->stopSelectingMultiple();
            }
        });
        return;
    }
    if (!items.empty()) {
        perform(action, items);
    }
    // Sharing only copies to the clipboard and keeps the marks, so the same items can be used for
    // another action.
    if (action != FileAction::share) {
        stopSelectingMultiple();
    }
}

} // namespace vorn::shell
