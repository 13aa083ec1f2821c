/*
 * Drives the tab grid over a live browser screen, with pages from a local scripted server, and
 * reads the outcome from the tab set, the grid's model, the database and the image files. A test
 * first stores tab rows and the remembered tab, then builds the screen on them, and only then
 * presents the grid. The server and the web profile serve the whole run, while settings, database
 * and folder are new for each test. Changes reach the grid through the event loop, so the tests
 * wait for a condition before they look at changed cards.
 */
#include "shell/browser/TabsViewController.h"

#include "core/browser/BrowserTabEntryStore.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Uuid.h"
#include "shell/app/Theme.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/TabCellView.h"
#include "shell/browser/TabGridListModel.h"
#include "tests/shell/browser/BrowserTestSupport.h"
#include "tests/support/ScriptedServer.h"

#include <QBuffer>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <fstream>

using namespace vorn;
using shell::TabCellView;
using shell::TabGridListModel;
using shell::TabsViewController;

namespace {

constexpr int LOAD_TIMEOUT_MS = 20'000;

// An ofstream creates no directories, so the parents are made first. The stream is a temporary and
// closes at the end of its statement, so the bytes are on file when this returns.
void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// A flat picture in one colour. The size matters only where a caller passes it, as writeImages
// does for the 32 × 32 site icons.
std::string jpeg(QColor colour, QSize size = QSize(120, 90)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, "JPEG");
}

} // namespace

class TabsViewControllerTest : public QObject {
    Q_OBJECT

public:
    explicit TabsViewControllerTest(const std::filesystem::path& home) : m_home(home) {}

private:
    // Holds only the web profile's directories; what a single test writes to settings and database
    // goes into `folder`.
    std::filesystem::path m_home;
    test::ScriptedServer server;
    std::unique_ptr<shell::BrowserProfile> profile;
    std::unique_ptr<test::TemporaryDirectory> folder;
    std::unique_ptr<Settings> settings;
    DatabasePtr database;
    std::unique_ptr<shell::BrowserViewController> screen;
    // A QPointer, because the grid may be deleted after its dismissal while the test still holds
    // it. It then reads as null, which waitForDismissal and cleanup both rely on.
    QPointer<TabsViewController> grid;

    // Stores `count` tabs (order numbers 1 … count, rows written in reverse) with pages
    // "/page<n>.html", `selected` the remembered one. Their ids in tab order.
    std::vector<std::string> storeTabs(int count, int selected) {
        std::vector<BrowserTabEntry> rows;
        std::vector<std::string> ids;
        for (int n = 1; n <= count; ++n) {
            ids.push_back(makeUuidString());
            // Inserting at the front stores the highest order number first, so the tabs come out
            // right only if the order number decides and not the row order.
            rows.insert(
                rows.begin(),
                {.id = ids.back(), .lastVisitedUrl = server.url("/page" + std::to_string(n) + ".html"), .orderNo = n});
        }
        BrowserTabEntryStore(database).replaceAll(rows);
        // `selected` is an index from 0 while order numbers start at 1: storeTabs(30, 24)
        // remembers the tab with order number 25, whose page is "/page25.html".
        settings->set(SettingsKey::lastViewedBrowserTab, ids[static_cast<std::size_t>(selected)]);
        return ids;
    }

    // Call it after storeTabs, so that the rows and the remembered tab are there when the screen
    // is built. The services carry plain pointers to the profile and the settings, so both have to
    // outlive the screen; cleanup keeps to that order.
    void makeScreen() {
        shell::BrowserScreenServices services;
        services.tab.profile = profile.get();
        services.tab.settings = settings.get();
        services.database = database;
        // Searches and suggestions point at the local server too, which keeps the tests off the
        // public search services.
        services.endpoints = SearchEndpoints{.google = server.url(""),
                                             .bing = server.url(""),
                                             .duckDuckGo = server.url(""),
                                             .suggestions = server.url("")};
        screen = std::make_unique<shell::BrowserViewController>(std::move(services));
        screen->resize(900, 700);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

    // Presents the grid and returns once it has one card per tab, since the tests take card
    // positions straight afterwards. It can be called again after a dismissal, and `grid` then
    // points at the newly presented one.
    void openGrid() {
        grid = TabsViewController::present(*screen);
        QVERIFY(QTest::qWaitForWindowExposed(grid.data()));
        const auto expected = static_cast<int>(screen->tabSet().count());
        QVERIFY(QTest::qWaitFor([&] { return grid->cards()->rowCount() == expected; }, 5000));
        QTest::qWait(50); // the queued scroll to the selected card
    }

    // The order the grid shows, read from its model. It can trail behind tabOrder, so after a
    // change the tests wait for this one.
    [[nodiscard]] std::vector<std::string> cardIds() const {
        std::vector<std::string> ids;
        for (int row = 0; row < grid->cards()->rowCount(); ++row) {
            ids.push_back(grid->cards()->idAt(row));
        }
        return ids;
    }

    // The order the browser itself holds, read from the tab set and independent of the grid, so it
    // can also be read after the grid is dismissed.
    [[nodiscard]] std::vector<std::string> tabOrder() const {
        std::vector<std::string> ids;
        for (const BrowserTab& tab : screen->tabSet().sortedByOrderNo()) {
            ids.push_back(tab.id);
        }
        return ids;
    }

    // In viewport coordinates, so the result shifts with scrolling and with cards closed before
    // it. Take it anew after either instead of keeping it.
    [[nodiscard]] QRect cardRect(int row) const {
        return grid->collectionView()->visualRect(grid->cards()->index(row));
    }

    // Sent to the viewport and not to the list, because an item view gets its mouse events there
    // and cardRect is in the viewport's coordinates.
    void click(QPoint position) { QTest::mouseClick(grid->collectionView()->viewport(), Qt::LeftButton, {}, position); }

    // Gives every tab in `ids` a thumbnail and a site icon file.
    void writeImages(const std::vector<std::string>& ids) {
        // Needs the screen, as the file paths come from the tabs' web views. Call it before
        // openGrid, so that the files exist when the cards look for them.
        for (const std::string& id : ids) {
            const shell::WebView* tab = screen->webView(id);
            QVERIFY(tab);
            writeFile(tab->thumbnailFileUrl(), jpeg(Qt::darkCyan));
            writeFile(tab->faviconFileUrl(), jpeg(Qt::yellow, QSize(32, 32)));
        }
    }

    // True if either file exists. A negated check therefore proves that both are gone, while a
    // plain one proves only that at least one is left.
    [[nodiscard]] static bool hasImages(const std::string& id) {
        return std::filesystem::exists(Paths::caches() / ("thumb_" + id + ".jpg")) ||
               std::filesystem::exists(Paths::caches() / ("fav_" + id + ".jpg"));
    }

    // A dismissed grid may be hidden first and deleted later, so either state counts.
    void waitForDismissal() {
        QVERIFY(QTest::qWaitFor([&] { return !grid || !grid->isVisible(); }, 5000));
    }

private slots:
    void initTestCase() {
        for (int n = 1; n <= 30; ++n) {
            const std::string title = "Page " + std::to_string(n);
            // Thirty pages match the largest set any test stores. The handler outlives this loop
            // pass and so captures the title by value.
            server.route(
                "/page" + std::to_string(n) + ".html", [title](const httplib::Request&, httplib::Response& response) {
                    response.set_content("<!doctype html><title>" + title + "</title><body>" + title, "text/html");
                });
        }
        profile = std::make_unique<shell::BrowserProfile>(m_home / "web", m_home / "web-cache");
    }

    // Runs before each test function and each data row, so no tab, setting or record carries over
    // from one to the next.
    void init() {
        folder = std::make_unique<test::TemporaryDirectory>();
        settings = std::make_unique<Settings>(folder->path() / "settings.json");
        // Keeps the homepage on the local server as well, with a page that has a route.
        settings->set(SettingsKey::homepageURL, server.url("/page1.html"));
        database = Database::open(folder->path() / "records.sqlite3");
    }

    // Runs after failed tests too, when the grid may still be open. The grid goes before the
    // screen it was presented on, and the screen before the settings and database it uses. The
    // folder goes last, once nothing holds the files in it.
    void cleanup() {
        if (grid) {
            delete grid.data();
        }
        screen.reset();
        QTest::qWait(50); // the closed tabs' deferred deletes
        database.reset();
        settings.reset();
        folder.reset();
    }

    void thirtyCardsStandInTabOrderCentredOnTheSelectedOne() {
        // Index 24 lies far down: with three cards a row it begins the ninth of ten rows (24 / 3 =
        // 8, counted from 0), so the grid has to scroll to show it.
        const auto ids = storeTabs(30, 24);
        makeScreen();
        // The card takes its text from the page title, so the page has to be loaded before the
        // grid is checked for "Page 25".
        QVERIFY(QTest::qWaitFor([&] { return screen->currentWebView()->title() == "Page 25"; }, LOAD_TIMEOUT_MS));
        openGrid();
        QCOMPARE(cardIds(), ids);
        QCOMPARE(grid->windowModality(), Qt::WindowModal);
        QCOMPARE(grid->collectionView()->viewMode(), QListView::IconMode);
        QCOMPARE(grid->collectionView()->movement(), QListView::Static);
        // The shown tab by its title; one that never loaded its stored page by the host.
        QCOMPARE(grid->cards()->index(24).data().toString(), QStringLiteral("Page 25"));
        QCOMPARE(grid->cards()->index(3).data().toString(), QStringLiteral("127.0.0.1"));

        QListView* list = grid->collectionView();
        // Halving whole pixels can be off by one, hence the tolerance.
        const auto centred = [&] { return std::abs(cardRect(24).center().y() - list->viewport()->height() / 2) <= 1; };
        QVERIFY2(QTest::qWaitFor(centred, 3000), qPrintable(QStringLiteral("card at %1 in a viewport %2 high")
                                                                .arg(cardRect(24).center().y())
                                                                .arg(list->viewport()->height())));
        // Three cards a row, as wide as the layout gives.
        QCOMPARE(cardRect(0).top(), cardRect(2).top());
        // The first and third card share a top edge and the fourth starts below them, which makes
        // exactly three a row.
        QVERIFY(cardRect(3).top() > cardRect(0).bottom());

        // The orange frame stands around the selected card only.
        const QImage shot = list->viewport()->grab().toImage();
        // Samples one pixel inside the left edge at half height, where the frame runs if the card
        // has one. Card 23 serves as the contrast: it is the direct neighbour before the selected
        // card.
        const auto frameColour = [&](int row) {
            const QRect card = cardRect(row);
            return shot.pixelColor(card.left() + 1, card.center().y());
        };
        QCOMPARE(frameColour(24), shell::Theme::systemOrange());
        QVERIFY(frameColour(23) != shell::Theme::systemOrange());
        QVERIFY(grid->cards()->index(24).data(TabGridListModel::selectedRole).toBool());

        // Later changes of the tabs do not scroll again; a new selection moves the frame.
        list->verticalScrollBar()->setValue(0);
        // Closing the first tab shifts the others up by one row: ids[5] is then found at row 4,
        // and the formerly selected ids[24] at row 23.
        screen->closeTab(ids[0]);
        screen->selectTab(ids[5], false);
        QVERIFY(QTest::qWaitFor([&] { return grid->cards()->rowCount() == 29; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return grid->cards()->index(4).data(TabGridListModel::selectedRole).toBool(); }));
        // Leaves time for an unwanted queued scroll to happen before the position is checked.
        QTest::qWait(100);
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QVERIFY(!grid->cards()->index(23).data(TabGridListModel::selectedRole).toBool());
    }

    void aClickOnACardShowsItsTabAndDismisses() {
        const auto ids = storeTabs(3, 0);
        makeScreen();
        openGrid();
        click(cardRect(1).center());
        waitForDismissal();
        QCOMPARE(screen->currentWebView()->id(), ids[1]);
        // Picking a card only switches tabs; it neither closes one nor adds one.
        QCOMPARE(screen->tabSet().count(), std::size_t{3});
    }

    void theCloseButtonClosesItsTabAndTheLastOneDismisses() {
        const auto ids = storeTabs(2, 0);
        makeScreen();
        writeImages(ids);
        openGrid();
        // Shows that the files were read as pictures, so their removal further down concerns
        // images the cards really used.
        QVERIFY(!grid->cards()->index(0).data(TabGridListModel::thumbnailRole).value<QImage>().isNull());
        QVERIFY(!grid->cards()->index(0).data(TabGridListModel::faviconRole).value<QImage>().isNull());

        // The button is painted within the card and is no widget of its own, so its place is
        // worked out from the card's rectangle and clicked through the viewport.
        click(TabCellView::closeButtonRect(cardRect(0)).center());
        QVERIFY(QTest::qWaitFor([&] { return grid->cards()->rowCount() == 1; }, 3000));
        QVERIFY(grid->isVisible());
        QCOMPARE(tabOrder(), std::vector<std::string>{ids[1]});
        QVERIFY(!hasImages(ids[0]));
        QVERIFY(hasImages(ids[1]));

        // The remaining tab has moved up, so ids[1] is now the card at row 0.
        click(TabCellView::closeButtonRect(cardRect(0)).center());
        waitForDismissal();
        // The tab set does not stay empty: after the last stored tab is closed it holds one tab
        // again, with a different id.
        QCOMPARE(screen->tabSet().count(), std::size_t{1});
        QVERIFY(!screen->tabSet().contains(ids[1]));
        QVERIFY(!hasImages(ids[1]));
    }

    void theTrashMenuClosesAllOrAllButTheActiveTab_data() {
        // `choice` is the position of the action in the menu, so these rows depend on the order of
        // texts that the test checks before it triggers one.
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<bool>("activeKept");
        QTest::newRow("Close all") << 0 << false << false;
        QTest::newRow("Close all but active") << 1 << true << true;
    }
    void theTrashMenuClosesAllOrAllButTheActiveTab() {
        QFETCH(int, choice);
        QFETCH(bool, staysOpen);
        QFETCH(bool, activeKept);
        const auto ids = storeTabs(3, 1);
        makeScreen();
        writeImages(ids);
        openGrid();
        QCOMPARE(grid->closeAllButton()->menu(), grid->closeMenu());
        QStringList texts;
        for (QAction* action : grid->closeMenu()->actions()) {
            texts << action->text();
        }
        QCOMPARE(texts, (QStringList{"Close all", "Close all but active"}));

        // Triggers the action directly, without opening the menu as a popup.
        grid->closeMenu()->actions().at(choice)->trigger();
        if (staysOpen) {
            QVERIFY(QTest::qWaitFor([&] { return grid->cards()->rowCount() == 1; }, 3000));
            QVERIFY(grid->isVisible());
            QCOMPARE(cardIds(), std::vector<std::string>{ids[1]});
        } else {
            waitForDismissal();
        }
        // Both choices end with one tab. Only the id tells them apart: the active tab ids[1] after
        // "Close all but active", a new one after "Close all".
        QCOMPARE(screen->tabSet().count(), std::size_t{1});
        QCOMPARE(screen->tabSet().contains(ids[1]), activeKept);
        QCOMPARE(hasImages(ids[1]), activeKept);
        QVERIFY(!hasImages(ids[0]) && !hasImages(ids[2]));
        QVERIFY(!screen->tabSet().contains(ids[0]) && !screen->tabSet().contains(ids[2]));
    }

    void keysMoveOpenCloseAndDismissAndPlusMakesATab() {
        const auto ids = storeTabs(3, 0);
        makeScreen();
        openGrid();
        QListView* list = grid->collectionView();
        // The list has to have the focus by itself after opening, as a user would press keys
        // without clicking first.
        QVERIFY(QTest::qWaitFor([&] { return list->hasFocus(); }, 3000));
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Right);
        QCOMPARE(list->currentIndex().row(), 1);
        QTest::keyClick(list, Qt::Key_Return);
        waitForDismissal();
        QCOMPARE(screen->currentWebView()->id(), ids[1]);

        openGrid();
        // The reopened grid starts on the tab chosen before, not on the first card.
        QCOMPARE(grid->collectionView()->currentIndex().row(), 1);
        QTest::keyClick(grid->collectionView(), Qt::Key_Delete);
        QVERIFY(QTest::qWaitFor([&] { return grid->cards()->rowCount() == 2; }, 3000));
        QVERIFY(grid->isVisible());
        QCOMPARE(tabOrder(), (std::vector<std::string>{ids[0], ids[2]}));

        QTest::keyClick(grid->collectionView(), Qt::Key_Escape);
        waitForDismissal();
        QCOMPARE(screen->tabSet().count(), std::size_t{2});

        openGrid();
        // A window's shortcuts work only while it is active, so the grid is activated before the
        // key sequence is sent to it.
        QApplication::setActiveWindow(grid);
        QVERIFY(QTest::qWaitForWindowActive(grid.data()));
        QTest::keySequence(grid.data(), QKeySequence(QKeySequence::AddTab));
        waitForDismissal();
        QCOMPARE(screen->tabSet().count(), std::size_t{3});
        const std::string added = screen->currentWebView()->id();
        QVERIFY(added != ids[0] && added != ids[2]);
        // A new tab goes to the end of the order and becomes the shown one, here by the key and
        // below by the button.
        QCOMPARE(tabOrder().back(), added);

        openGrid();
        QTest::mouseClick(grid->newTabButton(), Qt::LeftButton);
        waitForDismissal();
        QCOMPARE(screen->tabSet().count(), std::size_t{4});
        QCOMPARE(tabOrder().back(), screen->currentWebView()->id());
    }

    void aCardDroppedOnAnotherMovesItsTabAndOtherDropsChangeNothing() {
        const auto ids = storeTabs(4, 0); // A B C D
        makeScreen();
        openGrid();
        QListView* list = grid->collectionView();
        // mimeData hands over a new object that the caller owns, hence the unique_ptr. The tests
        // below reuse it for refused and accepted drops alike.
        std::unique_ptr<QMimeData> dragged(grid->cards()->mimeData({grid->cards()->index(3)}));
        QVERIFY(dragged);
        QCOMPARE(dragged->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(dragged->data(TabGridListModel::TAB_ID_MIME_TYPE).toStdString(), ids[3]);
        const QPoint ontoB = cardRect(1).center();
        // Four cards fill one row of three and the first place of the next. The column of card 2
        // at the height of card 3 is thus an empty place.
        const QPoint pastTheEnd(cardRect(2).center().x(), cardRect(3).center().y());
        QVERIFY(!list->indexAt(pastTheEnd).isValid());

        // Carries the same text as the dragged card, so only the absent tab id can be the reason
        // for refusal.
        QMimeData textOnly;
        textOnly.setText(QStringLiteral("127.0.0.1"));
        QMimeData notOpen;
        // A well-formed id that belongs to no tab, which gets past a check of the format alone.
        notOpen.setData(TabGridListModel::TAB_ID_MIME_TYPE, QByteArray::fromStdString(makeUuidString()));
        QWidget elsewhere;
        struct Refused {
            const char* name;
            const QMimeData* payload;
            const QObject* source;
            QPoint position;
        };
        for (const Refused& drop : {
                 // Qt reports no source widget for a drag that began in another application, which
                 // the null source stands for. Each case departs from the accepted drop further
                 // down in a single respect: source, position or payload.
                 Refused{
                     .name = "from another program", .payload = dragged.get(), .source = nullptr, .position = ontoB},
                 Refused{
                     .name = "from another widget", .payload = dragged.get(), .source = &elsewhere, .position = ontoB},
                 Refused{
                     .name = "past the last card", .payload = dragged.get(), .source = list, .position = pastTheEnd},
                 Refused{.name = "without a tab id", .payload = &textOnly, .source = list, .position = ontoB},
                 Refused{.name = "of a tab not open", .payload = &notOpen, .source = list, .position = ontoB},
             }) {
            QVERIFY2(!grid->dropTab(*drop.payload, drop.source, drop.position), drop.name);
            QCOMPARE(tabOrder(), ids);
        }
        // A drag of a card that ends nowhere (the offscreen platform drops nothing).
        QWidget* viewport = list->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, cardRect(3).center());
        // 40 pixels each way is well beyond Qt's default drag distance, so the movement counts as
        // a drag and not as a click that would open the tab.
        QTest::mouseMove(viewport, cardRect(3).center() + QPoint(40, -40));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, cardRect(3).center() + QPoint(40, -40));
        QTest::qWait(50);
        QCOMPARE(tabOrder(), ids);
        QVERIFY(grid->isVisible());
        // A drop event from outside the application (no drag of ours under way).
        QDropEvent outside(QPointF(ontoB), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &outside);
        QVERIFY(!outside.isAccepted());
        QCOMPARE(tabOrder(), ids);

        // The dropped tab takes the place of the one it lands on, and the rest move back: D onto B
        // turns A B C D into A D B C.
        QVERIFY(grid->dropTab(*dragged, list, ontoB));
        const std::vector<std::string> moved{ids[0], ids[3], ids[1], ids[2]};
        QCOMPARE(tabOrder(), moved);
        QVERIFY(QTest::qWaitFor([&] { return cardIds() == moved; }, 3000));
        // The tab set changes at once but the database is written later, so the rows are read only
        // after the callback has come.
        bool written = false;
        screen->tabSet().whenWritten([&written] { written = true; });
        QVERIFY(QTest::qWaitFor([&] { return written; }, 5000));
        auto rows = BrowserTabEntryStore(database).all();
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.orderNo < b.orderNo; });
        QCOMPARE(rows.size(), std::size_t{4});
        for (std::size_t place = 0; place < rows.size(); ++place) {
            QCOMPARE(rows[place].id, moved[place]);
            // The stored numbers run from 1 without gaps after the move, so D now has 2, B has 3
            // and C has 4.
            QCOMPARE(rows[place].orderNo, static_cast<std::int64_t>(place + 1));
        }
    }

    void unusableImageFilesGiveNoImage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        const std::string good = jpeg(Qt::red);
        QTest::newRow("a JPEG") << QByteArray::fromStdString(good) << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not an image") << QByteArray("<html>not a picture</html>") << false;
        QTest::newRow("cut in the header") << QByteArray::fromStdString(good.substr(0, 40)) << false;
        // Noise compresses badly, so nearly all of the file is pixel data and a cut at three
        // quarters falls inside it, behind an intact header.
        QImage noise(200, 150, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x) {
                // The product is unsigned and wraps around, which gives the same picture on every
                // run.
                noise.setPixel(x, y, static_cast<QRgb>(x * 2654435761U ^ y * 40503U));
            }
        }
        const std::string picture = encoded(noise, "JPEG");
        QTest::newRow("cut in the pixels")
            << QByteArray::fromStdString(picture.substr(0, picture.size() * 3 / 4)) << false;
        // A header that promises 20,000 × 20,000 pixels: never decoded.
        QTest::newRow("20000 x 20000") << QByteArray("P6\n20000 20000\n255\n") + QByteArray(4096, '\x7f') << false;
    }
    void unusableImageFilesGiveNoImage() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        const auto file = folder->path() / "thumb.jpg";
        writeFile(file, bytes.toStdString());
        QCOMPARE(!TabCellView::readImage(file).isNull(), shown);
        // A file that does not exist is treated like a broken one: a null image.
        QVERIFY(TabCellView::readImage(folder->path() / "missing.jpg").isNull());
    }
};

VORN_BROWSER_TEST_MAIN(TabsViewControllerTest)
#include "TabsViewControllerTest.moc"
