#pragma once

#include "core/browser/TabSet.h"
#include "core/foundation/Disposable.h"

#include <QDialog>
#include <QPersistentModelIndex>
#include <QPointer>

#include <cstddef>
#include <string>
#include <vector>

class QListView;
class QMenu;
class QMimeData;
class QToolButton;

namespace vorn::shell {

class BrowserViewController;
class TabCellView;
class TabGridListModel;

/// The tab grid: a window-modal dialog over the main window with every tab of the
/// browser screen as a card, in tab order. A click on a card shows its tab, its close
/// button closes it, the trash button's menu closes all tabs or all but the selected
/// one, the plus button opens a new tab, and dragging a card onto another moves its tab
/// there. Arrows move between cards, Enter opens, Delete closes, the new-tab keys open a
/// tab, Escape dismisses. The grid owns no tabs: the browser screen does every change
/// and saves it. GUI thread.
class TabsViewController final : public QDialog {
    Q_OBJECT

public:
    explicit TabsViewController(BrowserViewController& browser, QWidget* parent = nullptr);
    ~TabsViewController() override;

    /// Opens a grid over the window of `browser`; it deletes itself when dismissed.
    static TabsViewController* present(BrowserViewController& browser);

    /// Shows the tab and dismisses.
    void openTab(const std::string& id);
    /// Opens a new tab, shows it and dismisses.
    void addNewTab();
    /// Closes the tab of a card; dismisses when it was the only one.
    void closeCard(const std::string& id);
    /// Closes every tab (a new one opens) and dismisses.
    void closeAll();
    /// Closes every tab but the selected one; the grid stays.
    void closeAllButActive();

    /// A drop of `payload` at `position` in the list's viewport, coming from `source`: it
    /// counts only when it comes from the grid's own list, carries a tab id and lands on
    /// a card; then that tab moves to the card's place. False when nothing changed.
    bool dropTab(const QMimeData& payload, const QObject* source, const QPoint& position);

    [[nodiscard]] QListView* collectionView() const { return m_collectionView; }
    [[nodiscard]] TabGridListModel* cards() const { return m_model; }
    [[nodiscard]] TabCellView* cellView() const { return m_cellView; }
    [[nodiscard]] QToolButton* closeAllButton() const { return m_closeAllButton; }
    [[nodiscard]] QToolButton* newTabButton() const { return m_newTabButton; }
    [[nodiscard]] QMenu* closeMenu() const { return m_closeMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInterface();
    void makeSections(const std::vector<BrowserTab>& tabs);
    void scrollToTab(std::size_t position);
    void startDrag(const QModelIndex& index);
    bool handleListKey(const QKeyEvent& event);
    bool handleDragEvent(QEvent* event);
    [[nodiscard]] std::string currentId() const;

    QPointer<BrowserViewController> m_browser;
    DisposeBag m_disposeBag;
    bool m_firstUpdate = true;
    QPoint m_pressPosition;
    QPersistentModelIndex m_pressedIndex;
    bool m_dragged = false;

    QListView* m_collectionView = nullptr;
    TabGridListModel* m_model = nullptr;
    TabCellView* m_cellView = nullptr;
    QToolButton* m_closeAllButton = nullptr;
    QToolButton* m_newTabButton = nullptr;
    QMenu* m_closeMenu = nullptr;
};

} // namespace vorn::shell
