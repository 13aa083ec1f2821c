// How fast a large folder opens in the file manager and how fast a search keystroke
// refilters it. Not a test: prints the medians of several rounds and whether they meet
// the goals (list, sort and show the first screen of 10,000 files in under 150 ms; a
// keystroke in under 30 ms).
//
//   FileListBench [--files N] [--rounds R]   (runs offscreen unless QT_QPA_PLATFORM says otherwise)
#include "core/files/DocumentsScreenModel.h"
#include "core/files/FileListing.h"
#include "core/files/FileOrder.h"
#include "core/foundation/Settings.h"
#include "core/services/Analytics.h"
#include "shell/app/QtMainQueue.h"
#include "shell/files/DocumentsViewController.h"
#include "shell/files/FileListModel.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vorn;
using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Names with numbers and mixed case, as downloads and photos come: "IMG_0042.JPG",
// "Track 7 - live.mp3", "report-2024-v3.PDF".
void fill(const std::filesystem::path& folder, int count) {
    const char* stems[] = {"IMG_", "Track ", "report-", "Screenshot ", "invoice_", "Mix ", "scan"};
    const char* extensions[] = {".JPG", ".mp3", ".PDF", ".png", ".txt", ".mp4", ".zip"};
    std::mt19937 random(42);
    for (int i = 0; i < count; ++i) {
        const auto kind = static_cast<std::size_t>(i) % 7;
        auto name = std::string(stems[kind]) + std::to_string(random() % 100000) + "-" + std::to_string(i) +
                    (i % 3 == 0 ? " Final" : "") + extensions[(kind + static_cast<std::size_t>(i / 7)) % 7];
        std::ofstream(folder / name) << std::string(static_cast<std::size_t>(i % 97), 'x');
    }
    for (int i = 0; i < 40; ++i) {
        std::filesystem::create_directory(folder / ("Folder " + std::to_string(i)));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    int files = 10000;
    int rounds = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--files") {
            files = std::atoi(argv[i + 1]);
        } else if (option == "--rounds") {
            rounds = std::atoi(argv[i + 1]);
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    Queue::installMain(std::make_shared<shell::QtMainQueue>());
    test::TemporaryDirectory home;
    const auto documents = home.path() / "Documents";
    std::filesystem::create_directories(documents);
    fill(documents, files);
    Settings settings(home.path() / "settings.json");
    auto context = std::make_shared<shell::DocumentsContext>();
    context->documents = documents;
    context->settings = &settings;
    context->analytics = Analytics::shared();

    std::vector<double> listing;
    std::vector<double> sorting;
    std::vector<double> screens;
    std::vector<double> keystrokes;
    for (int round = 0; round < rounds; ++round) {
        // The parts, in core: list (the kind, size and date of every item), then sort.
        auto start = Clock::now();
        auto rows = listFolderRows(documents, ListingContent::everything);
        listing.push_back(milliseconds(Clock::now() - start));
        start = Clock::now();
        const auto sorted = sortRows(rows, OrderType::byName, true);
        sorting.push_back(milliseconds(Clock::now() - start));

        // The whole way, as the user waits for it: the screen made, the folder listed and
        // sorted, the table filled and its first screen of rows painted.
        start = Clock::now();
        shell::DocumentsViewController screen(context, documents, {}, {}, nullptr);
        screen.resize(900, 700);
        screen.show();
        (void)screen.grab();
        screens.push_back(milliseconds(Clock::now() - start));
        if (screen.listModel()->rowCount() != files + 40) {
            std::fprintf(stderr, "listed %d rows\n", screen.listModel()->rowCount());
            return 1;
        }

        // Typing "T", then "Tr": each keystroke filters the sorted rows and updates the table.
        for (const char* typed : {"T", "Tr", "Tra"}) {
            start = Clock::now();
            screen.searchField()->setText(QString::fromLatin1(typed));
            (void)screen.grab();
            keystrokes.push_back(milliseconds(Clock::now() - start));
        }
        screen.searchField()->clear();
    }
    const double opened = median(screens);
    const double keystroke = median(keystrokes);
    std::printf("%d files and 40 folders, median of %d rounds\n", files, rounds);
    std::printf("  list (kind, size, date)   %7.1f ms\n", median(listing));
    std::printf("  sort by name              %7.1f ms\n", median(sorting));
    std::printf("  open: list + sort + first screen painted  %7.1f ms  (goal < 150 ms: %s)\n", opened,
                opened < 150 ? "met" : "NOT met");
    std::printf("  search keystroke, filter + table + paint  %7.1f ms  (goal < 30 ms: %s)\n", keystroke,
                keystroke < 30 ? "met" : "NOT met");
    return 0;
}
