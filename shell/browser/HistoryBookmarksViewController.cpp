/*
 * Shows history and bookmarks as two searchable lists in one window-modal dialog and turns clicks,
 * keys and menu choices on their rows into loads, deletions and renames. The constructor builds
 * the widgets, fills both models once, applies the stored segment and then subscribes to the
 * database. From then on each list is recomputed from the latest records and the latest search
 * text. Edits go to the stores alone; the changed rows come back through the subscriptions and
 * reset the models. Visibility of list, empty label and search field is decided in one place, from
 * the selected segment's model and the search text.
 */
#include "shell/browser/HistoryBookmarksViewController.h"

#include "core/foundation/Localized.h"
#include "core/foundation/Settings.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/Icons.h"
#include "shell/app/Theme.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/HistoryCellView.h"
#include "shell/browser/PageListModel.h"
#include "shell/common/ActionTitle.h"
#include "shell/common/Bind.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace vorn::shell {
namespace {

constexpr int SEGMENT_ICON_SIZE = 22;
constexpr int CLOSE_ICON_SIZE = 20;
/// The bookmarks list keeps a little room above and below; the history list none.
constexpr int BOOKMARK_LIST_MARGIN = 10;
/// The screen's share of its window, and the least it takes.
constexpr double WINDOW_SHARE = 0.85;
const QSize MINIMUM_SIZE(480, 420);
const QSize PREFERRED_SIZE(720, 640);

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The stores are built from m_dependencies.database and not from the parameter, which has been
// moved from by then. This relies on m_dependencies being declared before them in the class.
HistoryBookmarksViewController::HistoryBookmarksViewController(Dependencies dependencies,
                                                               BrowserViewController* parentController, QWidget* parent)
    : QDialog(parent), m_dependencies(std::move(dependencies)), m_parentController(parentController),
      m_history(m_dependencies.database), m_bookmarks(m_dependencies.database), m_sections(HistorySections::forUser()) {
    setObjectName(QStringLiteral("historyVC"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(MINIMUM_SIZE);
    buildInterface();
    // The stored choice, and once through the change so that the labels, the lists and
    // the stored value agree from the start ("historyTabIndex" 7 is stored as 1).
    const int segment = HistorySections::segmentFor(m_dependencies.settings.integer(SettingsKey::historyTabIndex));
    // setChecked does not emit idClicked, so this only marks the button; the explicit
    // segmentChanged() below does the rest. segmentFor must yield the id of an existing button, as
    // the result is used without a null check.
    segmentButton(segment)->setChecked(true);
    // The lists as they stand, so that the screen opens whole (its search field ready for
    // the keys); the observed queries then deliver the same and change nothing.
    m_historyModel->setSections(m_sections->sections(m_history.allNewestFirst(), {}));
    m_bookmarkModel->setRows(HistorySections::bookmarkRows(m_bookmarks.allNewestFirst(), {}));
    // Runs after both models are filled, because applyVisibility() reads the page count of the
    // selected one.
    segmentChanged();
    bindLists();
}

HistoryBookmarksViewController::~HistoryBookmarksViewController() = default;

// The returned pointer is valid only until the dialog is dismissed, since WA_DeleteOnClose then
// destroys it. The call itself does not wait for the dismissal.
HistoryBookmarksViewController* HistoryBookmarksViewController::present(BrowserViewController& browser,
                                                                        Dependencies dependencies) {
    QWidget* window = browser.window();
    auto* screen = new HistoryBookmarksViewController(std::move(dependencies), &browser, window);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    // The share is capped at the preferred size first and raised to the minimum last, so the
    // minimum wins. A 1000x600 window gives 850x510, then 720x510; a 500x400 window gives 425x340,
    // then 480x420, which may be larger than the window allows for.
    const QSize room = window ? (window->size() * WINDOW_SHARE).boundedTo(PREFERRED_SIZE) : PREFERRED_SIZE;
    screen->resize(room.expandedTo(MINIMUM_SIZE));
    screen->open();
    screen->m_searchField->setFocus(Qt::OtherFocusReason);
    return screen;
}

// Creates and connects the widgets without reading any records. The models exist when this returns
// but are still empty.
void HistoryBookmarksViewController::buildInterface() {
    m_segmentControl = new QButtonGroup(this);
    m_segmentControl->setExclusive(true);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    const std::pair<int, const char*> kinds[] = {{HISTORY_SEGMENT, "clock"}, {BOOKMARKS_SEGMENT, "book"}};
    for (const auto& [segment, icon] : kinds) {
        auto* button = new QToolButton(this);
        button->setObjectName(segment == HISTORY_SEGMENT ? QStringLiteral("historySegment")
                                                         : QStringLiteral("bookmarksSegment"));
        button->setIcon(Icons::selectable(icon, Theme::systemOrange()));
        button->setIconSize(QSize(SEGMENT_ICON_SIZE, SEGMENT_ICON_SIZE));
        button->setToolTip(qt(segment == HISTORY_SEGMENT ? Localized::history() : Localized::bookmarks()));
        // The buttons carry an icon and no text, so the tooltip also serves as the name for
        // assistive technology.
        button->setAccessibleName(button->toolTip());
        button->setCheckable(true);
        button->setFixedWidth(SEGMENT_WIDTH);
        // Reachable by Tab but not focused by a click, so switching segments with the mouse leaves
        // the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        // The segment number doubles as the button's id, which lets checkedId() and button()
        // translate between the two without a table.
        m_segmentControl->addButton(button, segment);
        segments->addWidget(button);
    }
    // idClicked reports user clicks and click(), not setChecked(); selectSegment() depends on
    // that.
    connect(m_segmentControl, &QButtonGroup::idClicked, this, [this] { segmentChanged(); });

    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setIcon(Icons::tinted("xmark", Theme::systemOrange()));
    m_closeButton->setIconSize(QSize(CLOSE_ICON_SIZE, CLOSE_ICON_SIZE));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setFocusPolicy(Qt::TabFocus);
    connect(m_closeButton, &QToolButton::clicked, this, &QDialog::reject);

    // The segment in the middle of the bar, the close button at its end.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 10, 10, 4);
    // Balances the width of the close button on the other side, without which the two stretches
    // would centre the segments too far to the left.
    bar->addSpacing(m_closeButton->sizeHint().width());
    bar->addStretch(1);
    bar->addLayout(segments);
    bar->addStretch(1);
    bar->addWidget(m_closeButton);

    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(qt(Localized::search()));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->addAction(Icons::named("magnifyingglass"), QLineEdit::LeadingPosition);
    // Lets eventFilter() see the Down key before the field does.
    m_searchField->installEventFilter(this);
    // Typing changes no list directly: the text goes into the relay, and the subscriptions made in
    // bindLists() filter both lists from it.
    connect(m_searchField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_searchText.accept(text.toStdString()); });

    // Must exist before makeList() runs, which hands it to both lists. A view does not take
    // ownership of its delegate, so the dialog is the parent.
    m_cellView = new HistoryCellView(this);
    m_historyModel = new PageListModel(this);
    m_bookmarkModel = new PageListModel(this);
    m_historyTable = makeList("historyTable", m_historyModel);
    m_bookmarkTable = makeList("bookmarkTable", m_bookmarkModel);
    m_bookmarkTable->setContentsMargins(0, BOOKMARK_LIST_MARGIN, 0, BOOKMARK_LIST_MARGIN);

    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setTextFormat(Qt::PlainText);
    QPalette grey = m_emptyLabel->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
    m_emptyLabel->setPalette(grey);
    QFont larger = m_emptyLabel->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.3);
    m_emptyLabel->setFont(larger);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(bar);
    auto* search = new QHBoxLayout;
    search->setContentsMargins(12, 0, 12, 4);
    search->addWidget(m_searchField);
    layout->addLayout(search);
    // The two lists and the label share the same stretch. Hidden widgets take no room in the
    // layout, so the one left visible fills the area below the search field.
    layout->addWidget(m_historyTable, 1);
    layout->addWidget(m_bookmarkTable, 1);
    layout->addWidget(m_emptyLabel, 1);
}

// Builds one list with the behaviour common to both: the shared delegate, the mouse and key
// handling, and the upkeep of the current row across model resets. The handlers capture the list
// itself, so openRow() and showRowMenu() can tell from its model which kind of record they deal
// with.
QListView* HistoryBookmarksViewController::makeList(const char* objectName, PageListModel* model) {
    auto* list = new QListView(this);
    list->setObjectName(QString::fromLatin1(objectName));
    list->setModel(model);
    list->setItemDelegate(m_cellView);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    // Day headers and records have separate heights in HistoryCellView::sizeHint, so the view must
    // ask for each row.
    list->setUniformItemSizes(false);
    list->setMouseTracking(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses arrive at the list, which holds the focus, and not at its viewport; hence the
    // filter sits here.
    list->installEventFilter(this);
    connect(list, &QListView::clicked, this, [this, list](const QModelIndex& index) { openRow(*list, index.row()); });
    connect(list, &QListView::customContextMenuRequested, this,
            [this, list](const QPoint& position) { showRowMenu(*list, position); });

    // A change from the database resets the rows: the current row and the scroll
    // position stay with the record they were on (or the same place, when it went).
    auto kept = std::make_shared<std::tuple<QString, int, int>>();
    // The last moment at which the old rows can still be read. The values live in a shared tuple
    // because both handlers outlast this function.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, list, [list, kept] {
        const QModelIndex current = list->currentIndex();
        *kept = {current.data(PageListModel::idRole).toString(), current.isValid() ? current.row() : -1,
                 list->verticalScrollBar()->value()};
    });
    // Connected after setModel(), so the view's own reset, which clears the current index, has
    // already run when this restores it.
    connect(model, &QAbstractItemModel::modelReset, list, [list, model, kept] {
        const auto& [id, row, scroll] = *kept;
        int target = id.isEmpty() ? -1 : model->rowOf(id.toStdString());
        // The record is gone, so the same place is used, moving up past headers. With rows header,
        // A, B, header, C and B deleted, old row 2 now holds a header, and the loop steps back to
        // A at row 1. If there are only headers above, target ends at -1 and no row becomes
        // current.
        if (target < 0 && row >= 0) {
            target = std::min(row, model->rowCount() - 1);
            while (target >= 0 && !model->page(target)) {
                --target;
            }
        }
        if (target >= 0) {
            list->setCurrentIndex(model->index(target));
        }
        // Comes last because making a row current can scroll the list to it. The scroll bar clamps
        // the value when the list has become shorter.
        list->verticalScrollBar()->setValue(scroll);
    });
    return list;
}

// Each subscription pairs the newest records with the newest search text, so a change of either
// one recomputes the rows. Delivery is asked for on the main queue because the handlers touch
// widgets, and the bag ties the subscriptions to the dialog's lifetime.
void HistoryBookmarksViewController::bindLists() {
    const QueuePtr main = Queue::main();
    bindTo(combineLatest(m_history.observeAllNewestFirst(main), m_searchText.asObservable()), this,
           [](HistoryBookmarksViewController* screen, const std::tuple<std::vector<HistoryEntry>, std::string>& both) {
               screen->showHistory(screen->m_sections->sections(std::get<0>(both), std::get<1>(both)));
           })
        .disposed(m_disposeBag);
    bindTo(combineLatest(m_bookmarks.observeAllNewestFirst(main), m_searchText.asObservable()), this,
           [](HistoryBookmarksViewController* screen, const std::tuple<std::vector<BookmarkEntry>, std::string>& both) {
               screen->showBookmarks(HistorySections::bookmarkRows(std::get<0>(both), std::get<1>(both)));
           })
        .disposed(m_disposeBag);
}

// Null for a number that is no button's id; callers pass the number through segmentFor() first
// where it comes from outside.
QToolButton* HistoryBookmarksViewController::segmentButton(int segment) const {
    return qobject_cast<QToolButton*>(m_segmentControl->button(segment));
}

// Whatever is not the history id counts as bookmarks, including the -1 that checkedId() gives when
// no button is checked.
int HistoryBookmarksViewController::selectedSegment() const {
    return m_segmentControl->checkedId() == HISTORY_SEGMENT ? HISTORY_SEGMENT : BOOKMARKS_SEGMENT;
}

// Uses click() so that idClicked fires and segmentChanged() runs just as for the user.
void HistoryBookmarksViewController::selectSegment(int segment) {
    segmentButton(HistorySections::segmentFor(segment))->click();
}

// Brings everything that depends on the segment into line with the checked button. The other list
// is hidden here because applyVisibility() deals with the selected one alone.
void HistoryBookmarksViewController::segmentChanged() {
    const int segment = selectedSegment();
    m_emptyLabel->setText(qt(HistorySections::emptyText(segment)));
    setWindowTitle(qt(segment == HISTORY_SEGMENT ? Localized::history() : Localized::bookmarks()));
    (segment == HISTORY_SEGMENT ? m_bookmarkTable : m_historyTable)->setVisible(false);
    // The shown list's own rules for the current search, so that a search without
    // matches leaves the search field to change it.
    applyVisibility();
    m_dependencies.settings.set(SettingsKey::historyTabIndex, std::int64_t{segment});
}

// The model is refreshed even while bookmarks are shown, so switching back needs no new query.
// Visibility is left alone in that case, as it belongs to the other list; segmentChanged() catches
// up later.
void HistoryBookmarksViewController::showHistory(const std::vector<HistorySection>& sections) {
    m_historyModel->setSections(sections);
    if (selectedSegment() == HISTORY_SEGMENT) {
        applyVisibility();
    }
}

void HistoryBookmarksViewController::showBookmarks(const std::vector<PageRow>& rows) {
    m_bookmarkModel->setRows(rows);
    if (selectedSegment() == BOOKMARKS_SEGMENT) {
        applyVisibility();
    }
}

QListView* HistoryBookmarksViewController::shownTable() const {
    return selectedSegment() == HISTORY_SEGMENT ? m_historyTable : m_bookmarkTable;
}

// Counts pages and not rows, so headers do not make a list count as filled. List and empty label
// are exact opposites, which keeps one of them on screen.
void HistoryBookmarksViewController::applyVisibility() {
    const auto* model = selectedSegment() == HISTORY_SEGMENT ? m_historyModel : m_bookmarkModel;
    const auto shown = HistorySections::visibility(model->pageCount() > 0, m_searchText.value());
    shownTable()->setVisible(!shown.listHidden);
    m_emptyLabel->setVisible(shown.listHidden);
    // The focus moves before the field is hidden; otherwise Qt would pass it to the next widget in
    // the tab order by itself.
    if (shown.searchHidden && m_searchField->hasFocus()) {
        shownTable()->setFocus(Qt::OtherFocusReason);
    }
    m_searchField->setVisible(!shown.searchHidden);
}

// A header row leaves the dialog open, a record is loaded and dismisses it, and a row outside the
// model only dismisses it.
void HistoryBookmarksViewController::openRow(const QListView& list, int row) {
    const auto* model = qobject_cast<const PageListModel*>(list.model());
    const auto page = model ? model->page(row) : std::nullopt;
    if (!page && model && row >= 0 && row < model->rowCount()) {
        return; // a day's header: nothing to open, the screen stays
    }
    if (page) {
        // The stored URL, not the painted one (elided, flattened).
        const QUrl url(qt(page->url), QUrl::StrictMode);
        // The browser is held through a QPointer, so it reads as null once destroyed. It may also
        // have no current tab; the dialog is dismissed in both cases without a load.
        WebView* tab = m_parentController ? m_parentController->currentWebView() : nullptr;
        // A text without a scheme, such as "example.com/a", parses as a relative URL and is not
        // loaded.
        if (tab && url.isValid() && !url.isRelative()) {
            tab->load(url);
        }
    }
    accept();
}

// Leaves the model untouched: the removal reaches the list through the observed query, and the
// reset handlers in makeList() then pick the new current row. Headers and rows out of range give
// false.
bool HistoryBookmarksViewController::deleteRow(const QListView& list, int row) {
    const auto* model = qobject_cast<const PageListModel*>(list.model());
    const auto page = model ? model->page(row) : std::nullopt;
    if (!page) {
        return false;
    }
    // Both lists use the same model class, so the model's identity decides which store the id
    // belongs to.
    return model == m_historyModel ? m_history.remove(page->id) : m_bookmarks.remove(page->id);
}

// True means that the dialog was opened, not that the title was changed; the rename happens later
// in the action's handler.
bool HistoryBookmarksViewController::renameRow(int row) {
    const auto page = m_bookmarkModel->page(row);
    if (!page) {
        return false;
    }
    Alert alert;
    alert.title = Localized::renameBookmark();
    alert.message = Localized::insertBookmarkName();
    alert.style = AlertStyle::alert;
    alert.appearance = AlertAppearance::dark;
    alert.textFields = {{.placeholder = {}, .secure = false, .text = page->title}};
    alert.actions.push_back({.title = Localized::cancel(), .style = AlertActionStyle::cancel, .handler = {}});
    // The record is looked up again when the title comes: it may have gone meanwhile.
    alert.actions.push_back(
        {.title = Localized::renameItem(),
         .style = AlertActionStyle::normal,
         .handler = [database = m_dependencies.database, id = page->id](const std::vector<std::string>& texts) {
             (void)BookmarkEntryStore(database).rename(id, texts.empty() ? "" : texts.front());
         }});
    auto* dialog = new AlertDialog(std::move(alert), this);
    dialog->open();
    return true;
}

// The position is in the viewport's coordinates, as both the context menu signal and visualRect()
// supply it. Empty space and day headers get no menu.
void HistoryBookmarksViewController::showRowMenu(QListView& list, const QPoint& position) {
    const QModelIndex index = list.indexAt(position);
    const auto* model = qobject_cast<const PageListModel*>(list.model());
    if (!index.isValid() || !model || !model->page(index.row())) {
        return;
    }
    // Makes the row current first, so that the highlight shows which record the menu acts on.
    list.setCurrentIndex(index);
    const int row = index.row();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The action is connected to the screen and not to the list, so the list is checked again when
    // the action fires.
    QPointer<QListView> guard(&list);
    auto* remove =
        menu->addAction(Icons::tinted("trash", Theme::destructiveRed()), actionTitle(Localized::deleteItem()));
    remove->setShortcut(QKeySequence::Delete);
    connect(remove, &QAction::triggered, this, [this, guard, row] {
        if (guard) {
            deleteRow(*guard, row);
        }
    });
    if (&list == m_bookmarkTable) {
        auto* rename = menu->addAction(Icons::named("pencil"), actionTitle(Localized::renameItem()));
        rename->setShortcut(QKeySequence(Qt::Key_F2));
        connect(rename, &QAction::triggered, this, [this, row] { renameRow(row); });
    }
    // A QPointer, which returns to null when the menu deletes itself on closing.
    m_rowMenu = menu;
    // popup() returns at once, which is why the menu lives on the heap and is deleted on close.
    menu->popup(list.viewport()->mapToGlobal(position));
}

// Handles keys for the search field and the two lists ahead of the widgets themselves. Returning
// true consumes a key; those without a use here go on to the base class and then to the widget.
bool HistoryBookmarksViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    QListView* shown = shownTable();
    if (watched == m_searchField) {
        // Down leaves the search for the list's first row.
        if (key->key() == Qt::Key_Down && shown->isVisible()) {
            const auto* model = qobject_cast<const PageListModel*>(shown->model());
            // Skips leading headers: history that starts with a day's header at row 0 gives first
            // = 1, while bookmarks without headers give 0.
            int first = 0;
            while (first < model->rowCount() && !model->page(first)) {
                ++first;
            }
            if (first < model->rowCount()) {
                shown->setCurrentIndex(model->index(first));
                shown->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    auto* list = qobject_cast<QListView*>(watched);
    if (!list || (list != m_historyTable && list != m_bookmarkTable)) {
        return QDialog::eventFilter(watched, event);
    }
    const QModelIndex current = list->currentIndex();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid()) {
            openRow(*list, current.row());
            return true;
        }
        break;
    case Qt::Key_Delete:
        // The key is consumed even if deleteRow() finds nothing to delete.
        if (current.isValid()) {
            deleteRow(*list, current.row());
            return true;
        }
        break;
    case Qt::Key_Menu:
        // The row menu of the current row, beside it rather than in the list's middle.
        if (current.isValid()) {
            // The centre of the current row stands in for a mouse position, in the viewport
            // coordinates showRowMenu() expects.
            showRowMenu(*list, list->visualRect(current).center());
            return true;
        }
        break;
    case Qt::Key_F2:
        // Only bookmarks can be renamed; in the history list F2 takes the default path.
        if (list == m_bookmarkTable && current.isValid()) {
            renameRow(current.row());
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vorn::shell
