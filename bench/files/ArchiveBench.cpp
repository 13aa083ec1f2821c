// Measures the file manager's archive work against the tools people use, on the same
// archives in one run: extracting a zip of mixed files (against unzip and bsdtar), a
// tar.xz and a 7z (against bsdtar), and packing the tree into a zip (against zip -r at
// the same, default level). Our side runs with the entry checks and the space checks on,
// exactly as "Extract" and "Add to zip" run. Prints the best of three times of each and
// the ratios (ours / theirs; the goal is 1.2 or less).
//
//   ArchiveBench [--size BYTES] [--folder PATH]   (defaults: 1 GiB of files in /dev/shm)

#include "core/files/ArchiveExtraction.h"
#include "core/files/ZipWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int ROUNDS = 3;

// Random bytes for media-like files, repeated words for text-like ones.
void writeFile(const fs::path& path, std::uint64_t size, bool compressible, std::mt19937_64& random) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> block(1 << 15);
    const std::string words = "the quick brown fox jumps over the lazy dog 0123456789\n";
    std::string text;
    while (text.size() < block.size() * 8) {
        text += words;
    }
    for (std::uint64_t written = 0; written < size;) {
        const auto count = std::min<std::uint64_t>(size - written, block.size() * 8);
        if (compressible) {
            out.write(text.data() + (written % words.size()), static_cast<std::streamsize>(count));
        } else {
            for (auto& word : block) {
                word = random();
            }
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(count));
        }
        written += count;
    }
}

// A tree of `total` bytes: a third in large incompressible files, the rest in many text
// and small binary files over nested folders.
void makeTree(const fs::path& root, std::uint64_t total) {
    std::mt19937_64 random(42);
    std::uint64_t made = 0;
    for (int i = 0; made < total / 3; ++i) {
        const std::uint64_t size = std::min<std::uint64_t>(32ULL << 20, total / 3 - made);
        writeFile(root / "media" / ("clip" + std::to_string(i) + ".bin"), size, false, random);
        made += size;
    }
    for (int i = 0; made < total; ++i) {
        const std::uint64_t size = std::min<std::uint64_t>((4ULL << 10) << (i % 9), total - made);
        const auto folder = root / ("docs" + std::to_string(i % 7)) / ("part" + std::to_string(i % 13));
        writeFile(folder / ("file" + std::to_string(i) + (i % 3 == 0 ? ".dat" : ".txt")), size, i % 3 != 0, random);
        made += size;
    }
}

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The best of ROUNDS runs of `work`, each after `prepare`.
double best(const std::function<void()>& prepare, const std::function<void()>& work) {
    double fastest = 1e9;
    for (int round = 0; round < ROUNDS; ++round) {
        prepare();
        const auto start = Clock::now();
        work();
        fastest = std::min(fastest, seconds(Clock::now() - start));
    }
    return fastest;
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

struct Row {
    std::string what;
    double ours;
    std::string tool;
    double theirs;
};

} // namespace

int main(int argc, char** argv) {
    std::uint64_t size = 1ULL << 30;
    fs::path folder = "/dev/shm/vorn-archive-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--size") {
            size = std::stoull(argv[i + 1]);
        } else if (option == "--folder") {
            folder = argv[i + 1];
        }
    }
    fs::remove_all(folder);
    const auto tree = folder / "tree";
    const auto out = folder / "out";
    std::printf("making %llu bytes of files under %s\n", static_cast<unsigned long long>(size), folder.c_str());
    makeTree(tree, size);
    run("cd " + quoted(folder) + " && zip -qr mixed.zip tree");
    run("cd " + quoted(folder) + " && tar -cf - tree | xz -T0 -3 > mixed.tar.xz");
    run("cd " + quoted(folder) + " && 7zz a -bd -bso0 -mx=3 mixed.7z tree");

    const auto fresh = [&] {
        fs::remove_all(out);
        fs::create_directories(out);
    };
    const auto ours = [&](const char* archive, vorn::ArchiveKind kind) {
        return best(fresh, [&] {
            const auto result = vorn::ArchiveExtraction::extract(folder / archive, kind, out);
            if (result.status != vorn::ArchiveExtractionResult::Status::ok) {
                std::fprintf(stderr, "extraction of %s did not succeed\n", archive);
                std::exit(1);
            }
        });
    };
    const auto tool = [&](const std::string& command) {
        return best(fresh, [&] { run("cd " + quoted(out) + " && " + command); });
    };

    std::vector<Row> rows;
    const double zipOurs = ours("mixed.zip", vorn::ArchiveKind::zip);
    rows.push_back({"extract zip", zipOurs, "unzip -q", tool("unzip -q " + quoted(folder / "mixed.zip"))});
    rows.push_back({"extract zip", zipOurs, "bsdtar -xf", tool("bsdtar -xf " + quoted(folder / "mixed.zip"))});
    rows.push_back({"extract tar.xz", ours("mixed.tar.xz", vorn::ArchiveKind::lzma), "bsdtar -xf",
                    tool("bsdtar -xf " + quoted(folder / "mixed.tar.xz"))});
    rows.push_back({"extract 7z", ours("mixed.7z", vorn::ArchiveKind::lzma), "bsdtar -xf",
                    tool("bsdtar -xf " + quoted(folder / "mixed.7z"))});

    const auto noZips = [&] {
        fs::remove(folder / "ours.zip");
        fs::remove(folder / "theirs.zip");
    };
    const double packOurs = best(noZips, [&] {
        if (!vorn::ZipWriter().write(folder, "ours.zip", {tree})) {
            std::fprintf(stderr, "Add to zip failed\n");
            std::exit(1);
        }
    });
    const double packTheirs = best(noZips, [&] { run("cd " + quoted(folder) + " && zip -qr theirs.zip tree"); });
    rows.push_back({"add to zip", packOurs, "zip -qr", packTheirs});

    std::printf("%-16s %10s  %-12s %10s  %6s\n", "work", "ours (s)", "tool", "tool (s)", "ratio");
    for (const auto& row : rows) {
        std::printf("%-16s %10.2f  %-12s %10.2f  %6.2f%s\n", row.what.c_str(), row.ours, row.tool.c_str(), row.theirs,
                    row.ours / row.theirs, row.ours / row.theirs <= 1.2 ? "" : "  (above 1.2)");
    }
    fs::remove_all(folder);
    return 0;
}
