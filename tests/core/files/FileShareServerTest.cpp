/*
 * Runs a real FileShareServer on the loopback address and checks both what it answers and what it
 * leaves on disk. Ordinary requests go through curl processes; raw connections are used where a
 * request has to be cut short, stalled, flooded or malformed. The fixture starts a server on a
 * free port before each test and keeps its address in m_host, from which URLs and the Origin
 * header are built. A test that changes limits therefore stops the server, sets them, starts it
 * again and copies the new address into m_host.
 */
#include "core/files/FileShareServer.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Resources.h"
#include "tests/core/files/ShareTestClient.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/NoiseFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>

namespace vorn {
namespace {

using nlohmann::json;
using test::Curl;
using test::CurlAnswer;
using test::percentEncoded;
namespace fs = std::filesystem;

// Tells an upload still being written from a finished file. A saved file cannot be mistaken for
// one, since a leading dot in a sent name is replaced: ".bashrc" is stored as "_bashrc".
bool isUploadWorkFile(const std::string& name) {
    return name.starts_with(".vorn-upload-");
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"): this process holds the server.
long long memoryKiB(std::string_view field) {
    std::istringstream status(test::readFile("/proc/self/status"));
    for (std::string line; std::getline(status, line);) {
        // The colon has to follow the field name directly, so a longer name with the same
        // beginning does not match. From "VmRSS:   1234 kB" the text after the colon goes to
        // stoll, which skips the blanks and stops before the unit, giving 1234.
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
            return std::stoll(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// Sends `head`, then `block` again and again until `total` bytes went or the server cut
// the connection.
void flood(test::RawConnection& connection, const std::string& head, const std::string& block, std::size_t total) {
    if (!connection.send(head)) {
        return;
    }
    // Whole blocks are sent, so the last one may go past `total`: with 192 MiB and blocks of 65536
    // bytes that is exactly 3072 sends, with 57344-byte blocks it is 3511. A failed send means the
    // server has closed, which ends the flood quietly and is not an error here.
    for (std::size_t sent = 0; sent < total; sent += block.size()) {
        if (!connection.send(block)) {
            return;
        }
    }
}

// How many answers `received` holds.
std::size_t answersIn(const std::string& received) {
    // A status line counts at the very start of the bytes or right after a line break, and the
    // search goes on one byte past the last match. Empty input gives 0.
    std::size_t count = received.starts_with("HTTP/1.1 ") ? 1 : 0;
    for (auto at = received.find("\r\nHTTP/1.1 "); at != std::string::npos;
         at = received.find("\r\nHTTP/1.1 ", at + 1)) {
        ++count;
    }
    return count;
}

// Fixture with a running server and two temporary directories. The shared root lies one level
// below m_base, so a test can place files just outside the share and can see whether anything was
// written there. Request bodies and upload sources live in m_work, which keeps them out of those
// checks. The members are initialized from one another, so their order matters: directories first,
// then the root, the server and curl. Destruction runs in reverse, so the server goes before its
// folder does.
class FileShareServerTest : public testing::Test {
protected:
    // The root has to exist before start(), which returns false for a missing folder. Port 0 lets
    // the system pick a free port, so test runs side by side do not collide. A failed assertion
    // here keeps the test body from running.
    void SetUp() override {
        fs::create_directories(m_root);
        m_server.setPorts({0});
        ASSERT_TRUE(m_server.start("127.0.0.1"));
        m_host = m_server.servedHost();
    }

    // The target is appended as it stands, so callers write escapes such as %2F themselves.
    [[nodiscard]] std::string url(std::string_view target) const { return "http://" + m_host + std::string(target); }
    [[nodiscard]] std::string origin() const { return "Origin: http://" + m_host; }
    // Valid only while the server runs: after stop() the optional is empty and must not be
    // dereferenced.
    [[nodiscard]] int port() const { return *m_server.port(); }

    // Takes `extra` by value because the URL is added to it as the last argument.
    CurlAnswer get(std::string_view target, std::vector<std::string> extra = {}) {
        extra.push_back(url(target));
        return m_curl.run(extra);
    }

    /// Uploads each (file on disk, name sent) as a part "file" into `folder` (a query value).
    CurlAnswer upload(std::string_view folder, const std::vector<std::pair<fs::path, std::string>>& files,
                      std::vector<std::string> extra = {}) {
        // The matching Origin is sent by default, because a change without it is answered with 403
        // before the behaviour under test is reached.
        std::vector<std::string> arguments{"-H", origin()};
        for (const auto& [file, name] : files) {
            // In curl's form syntax "@" reads the contents from disk while "filename=" sets the
            // name that is sent, so a file can arrive under another name. Several pairs become
            // several parts of a single request.
            arguments.insert(arguments.end(), {"-F", "file=@" + file.string() + ";filename=" + name});
        }
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(url("/api/upload?path=" + percentEncoded(folder)));
        return m_curl.run(arguments);
    }

    /// POSTs `body` as it stands.
    CurlAnswer post(std::string_view target, const std::string& body, const std::string& contentType,
                    std::vector<std::string> extra = {}) {
        // The counter gives each body a file of its own (body1, body2 and so on). Passing the body
        // in a file allows NUL bytes, which a command-line argument cannot hold, and --data-binary
        // keeps line breaks that --data would strip from a file; multipart bodies depend on those.
        const auto file = m_work.path() / ("body" + std::to_string(++m_bodies));
        test::writeFile(file, body);
        extra.insert(extra.end(),
                     {"-H", "Content-Type: " + contentType, "--data-binary", "@" + file.string(), url(target)});
        return m_curl.run(extra);
    }

    // Builds the multipart body here instead of leaving it to curl's -F, so part names reach the
    // server byte for byte, quotes and control characters included. The boundary in the body and
    // the one in the header must be the same text.
    CurlAnswer postForm(std::string_view folder, const std::vector<test::FormPart>& parts) {
        return post("/api/upload?path=" + percentEncoded(folder), test::multipartBody(parts, "XyZzy0123"),
                    "multipart/form-data; boundary=XyZzy0123", {"-H", origin()});
    }

    /// The head of an upload of one file into `folder` whose body is `length` bytes long,
    /// and the start of that body, up to the file's bytes.
    [[nodiscard]] std::string uploadHead(std::string_view folder, std::size_t length) const {
        // Content-Length covers the part header as well as the file's bytes. Callers announce far
        // more than they send, for example 1000000 with 10000 bytes of file data, so the server
        // goes on waiting and the upload stays open.
        return "POST /api/upload?path=" + percentEncoded(folder) + " HTTP/1.1\r\nHost: " + m_host + "\r\n" + origin() +
               "\r\nContent-Type: multipart/form-data; boundary=B\r\nContent-Length: " + std::to_string(length) +
               "\r\n\r\n--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"stalled.bin\"\r\n\r\n";
    }

    // The body is passed on unparsed, so tests can also send broken JSON or a name of the wrong
    // type.
    CurlAnswer makeFolder(std::string_view parent, const std::string& body) {
        return post("/api/folder?path=" + percentEncoded(parent), body, "application/json", {"-H", origin()});
    }

    // Writes a file to upload under m_work, away from m_base, whose contents the tests compare
    // with an exact list of names.
    fs::path source(const std::string& name, const std::string& contents) {
        const auto path = m_work.path() / "sources" / name;
        test::writeFile(path, contents);
        return path;
    }

    /// True once `folder` holds no upload work file.
    bool noWorkFilesIn(const fs::path& folder) {
        const auto names = test::namesIn(folder);
        return std::none_of(names.begin(), names.end(), isUploadWorkFile);
    }

    /// Waits until an upload's work file in `folder` has received bytes.
    bool uploadIsUnderway(const fs::path& folder) {
        // Waiting for bytes, and not just for the file to exist, means that a test which then cuts
        // the connection or stops the server does so in the middle of a write.
        return test::runUntil(
            [&] {
                for (const auto& name : test::namesIn(folder)) {
                    std::error_code error;
                    // The file may be gone between listing and measuring. file_size() then reports
                    // the largest value of its type, which is greater than 0, so the error has to
                    // be checked too; it is checked last because the call sets it.
                    if (isUploadWorkFile(name) && fs::file_size(folder / name, error) > 0 && !error) {
                        return true;
                    }
                }
                return false;
            },
            std::chrono::seconds(30));
    }

    // Parent of the shared root. A name that turns up here beside "root" was written outside the
    // share.
    test::TemporaryDirectory m_base;
    test::TemporaryDirectory m_work;
    fs::path m_root = m_base.path() / "root";
    FileShareServer m_server{m_root};
    // Address and port of the running server, copied after a start. It goes stale on a restart,
    // since port 0 may yield a different port.
    std::string m_host;
    Curl m_curl{m_work.path() / "curl"};
    int m_bodies = 0;
};

// One listing covers order and omission together. Folders come first, case does not matter, and
// digits compare as numbers, so file2 precedes file10. Left out are the dot file, the name that is
// not UTF-8, both links that lead outside, the dangling link and the pipe; a link to a file inside
// the root stays.
TEST_F(FileShareServerTest, ListsFoldersFirstThenNamesInNumericOrderLeavingOutWhatIsNotShared) {
    test::writeFile(m_root / "file10.txt", "ten");
    test::writeFile(m_root / "file2.txt", "two!");
    test::writeFile(m_root / "Alpha.txt", "a");
    test::writeFile(m_root / "Zulu.txt", "z");
    fs::create_directories(m_root / "b folder");
    fs::create_directories(m_root / "A folder");
    test::writeFile(m_root / ".hidden", "secret");
    test::writeFile(m_root / "bad\xff.bin", "not UTF-8");
    test::writeFile(m_base.path() / "outside.txt", "outside");
    fs::create_symlink(m_base.path() / "outside.txt", m_root / "escape.txt");
    fs::create_symlink(m_base.path(), m_root / "escape folder");
    fs::create_symlink(m_root / "file2.txt", m_root / "link to two.txt");
    fs::create_symlink(m_root / "missing", m_root / "dangling");
    // A FIFO is neither a file nor a folder, and opening one for reading without a writer would
    // block.
    ASSERT_EQ(::mkfifo((m_root / "pipe").c_str(), 0600), 0);
    // The file clock and the system clock may count from different epochs. Subtracting the
    // difference between their current readings turns the file time into milliseconds since the
    // Unix epoch. The two readings are taken a moment apart, which is one reason the comparison
    // below allows 1000 ms.
    const auto modified =
        std::chrono::duration_cast<std::chrono::milliseconds>(
            fs::last_write_time(m_root / "file2.txt").time_since_epoch() -
            (fs::file_time_type::clock::now().time_since_epoch() - std::chrono::system_clock::now().time_since_epoch()))
            .count();

    const auto answer = get("/api/list");

    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(answer.header("Cache-Control"), "no-store");
    const auto listing = json::parse(answer.body);
    EXPECT_EQ(listing["path"], "");
    std::vector<std::string> names;
    for (const auto& entry : listing["entries"]) {
        names.push_back(entry["name"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A folder", "b folder", "Alpha.txt", "file2.txt", "file10.txt",
                                               "link to two.txt", "Zulu.txt"}));
    // Entry 0 is "A folder", whose size is given as 0; entry 3 is file2.txt, whose "two!" is 4
    // bytes long.
    EXPECT_EQ(listing["entries"][0]["folder"], true);
    EXPECT_EQ(listing["entries"][0]["size"], 0);
    EXPECT_EQ(listing["entries"][3]["folder"], false);
    EXPECT_EQ(listing["entries"][3]["size"], 4);
    EXPECT_NEAR(listing["entries"][3]["modified"].get<double>(), static_cast<double>(modified), 1000.0);
}

// Two of the three targets fail, so the headers are checked on error answers as well as on a
// successful one.
TEST_F(FileShareServerTest, EveryAnswerCarriesTheSecurityHeaders) {
    for (const auto& target : {"/api/list", "/api/nothing", "/api/download?path=none"}) {
        const auto answer = get(target);
        SCOPED_TRACE(target);
        EXPECT_EQ(answer.header("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(answer.header("Referrer-Policy"), "no-referrer");
        EXPECT_EQ(answer.header("X-Frame-Options"), "DENY");
        EXPECT_EQ(answer.header("Content-Security-Policy"),
                  "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
                  "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    }
    const auto missing = get("/api/nothing");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_TRUE(json::parse(missing.body)["error"].is_string());
}

// A refused path gets the same 404 as a missing one. Requests cover dots, escaped dots, absolute
// paths, links that lead out, embedded NULs and items of the wrong kind, such as listing a file or
// downloading a folder.
TEST_F(FileShareServerTest, PathsThatLeadOutOrNameNothingAreNotFound) {
    test::writeFile(m_root / "a.txt", "inside");
    test::writeFile(m_base.path() / "secret.txt", "outside");
    fs::create_directories(m_root / "sub");
    fs::create_symlink(m_base.path(), m_root / "out");
    fs::create_symlink(m_base.path() / "secret.txt", m_root / "sub" / "secret link");
    // Query values as they go on the wire.
    const std::vector<std::string> listed{"..",         "../",    "%2e%2e",    "%2E%2E%2Froot", "sub%2F..%2F..",
                                          "%2Fetc",     "out",    "sub/../..", "a.txt",         "none",
                                          "%252e%252e", "sub%00", "%2e%2e%5c"};
    for (const auto& query : listed) {
        const auto answer = get("/api/list?path=" + query);
        EXPECT_EQ(answer.status, 404) << query;
        EXPECT_EQ(json::parse(answer.body).contains("error"), true) << query;
    }
    const std::vector<std::string> downloaded{"..%2Fsecret.txt",
                                              "%2e%2e%2fsecret.txt",
                                              "%2F" + percentEncoded((m_base.path() / "secret.txt").string().substr(1)),
                                              "out%2Fsecret.txt",
                                              "sub%2Fsecret%20link",
                                              "sub",
                                              "a.txt%00.png",
                                              "%252e%252e%252fsecret.txt"};
    for (const auto& query : downloaded) {
        const auto answer = get("/api/download?path=" + query);
        EXPECT_EQ(answer.status, 404) << query;
        // "outside" is the content of secret.txt, so its absence shows that the refusal does not
        // carry the file along.
        EXPECT_EQ(answer.body.find("outside"), std::string::npos) << query;
    }
    EXPECT_EQ(get("/api/download?path=a.txt").body, "inside");
    // A link that stays inside serves its target under the link's own name.
    fs::create_symlink(m_root / "a.txt", m_root / "sub" / "inner link.txt");
    const auto linked = get("/api/download?path=sub%2Finner%20link.txt");
    EXPECT_EQ(linked.body, "inside");
    EXPECT_EQ(linked.header("Content-Disposition"),
              "attachment; filename=\"inner link.txt\"; filename*=UTF-8''inner%20link.txt");
}

// Both kinds of change are aimed at the same folders. "missing" is among them because a parent
// that does not exist is refused, not created on the way.
TEST_F(FileShareServerTest, UploadsAndFoldersAimedOutsideWriteNothingAnywhere) {
    fs::create_symlink(m_base.path(), m_root / "out");
    const auto file = source("payload.txt", "payload");
    for (const std::string folder : {"..", "../", "out", "/tmp", "%2e%2e", "missing"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(upload(folder, {{file, "payload.txt"}}).status, 404);
        EXPECT_EQ(makeFolder(folder, R"({"name": "made"})").status, 404);
    }
    // The base directory is listed too, since that is where "..", and "out" through its link,
    // would have put something.
    EXPECT_EQ(test::namesIn(m_base.path()), (std::vector<std::string>{"root"}));
    EXPECT_EQ(test::namesIn(m_root), (std::vector<std::string>{"out"}));
}

// A dot at the start of any path component is enough for a refusal, at the top or deeper down.
// This covers "." as a component as well, so "sub/." gives 404 although "sub" itself can be
// listed.
TEST_F(FileShareServerTest, HiddenItemsCannotBeReachedByName) {
    fs::create_directories(m_root / ".private");
    test::writeFile(m_root / ".private" / "key", "secret");
    fs::create_directories(m_root / "sub" / ".git");
    test::writeFile(m_root / "sub" / ".env", "secret");
    const auto file = source("payload.txt", "payload");
    for (const std::string path : {".private", "./.private", "sub/.git", "sub/./.git", "sub/.", "."}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(get("/api/list?path=" + percentEncoded(path)).status, 404);
        EXPECT_EQ(upload(path, {{file, "payload.txt"}}).status, 404);
        EXPECT_EQ(makeFolder(path, R"({"name": "made"})").status, 404);
    }
    for (const std::string path : {".private/key", "sub/.env", "%2Eprivate/key"}) {
        SCOPED_TRACE(path);
        // A value that begins with "%" is already in wire form and goes out unchanged:
        // "%2Eprivate/key" has to reach the server as an escaped dot. Encoding it again would ask
        // for a different name.
        const auto answer = get("/api/download?path=" + (path.starts_with('%') ? path : percentEncoded(path)));
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.body.find("secret"), std::string::npos);
    }
    // namesIn() reports dot files too, so these lists show both that the hidden items are intact
    // and that nothing was added next to them.
    EXPECT_EQ(test::namesIn(m_root / ".private"), (std::vector<std::string>{"key"}));
    EXPECT_EQ(test::namesIn(m_root / "sub"), (std::vector<std::string>{".env", ".git"}));
    EXPECT_EQ(get("/api/list?path=sub").status, 200);
}

TEST_F(FileShareServerTest, ALiteralOddNameIsJustAName) {
    fs::create_directories(m_root / "%2e%2e");
    test::writeFile(m_root / "%2e%2e" / "in.txt", "odd");
    // Decoded once, the value is "%2e%2e", the folder's real name. This is the counterpart of the
    // refusals above: a name that merely looks like an escape is served.
    const auto answer = get("/api/list?path=%252e%252e");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(json::parse(answer.body)["path"], "%2e%2e");
    EXPECT_EQ(get("/api/download?path=%252e%252e%2Fin.txt").body, "odd");
}

// The Host header has to equal the served address and port exactly. The cases miss it in different
// ways: a foreign name, the right address without its port, localhost with the right port, a wrong
// port, and the right value as the mere beginning of a longer name.
TEST_F(FileShareServerTest, RequestsNamingAnotherHostAreMisdirected) {
    const auto file = source("a.txt", "a");
    for (const auto& host :
         {std::string("evil.example"), std::string("127.0.0.1"), std::string("localhost:") + std::to_string(port()),
          std::string("127.0.0.1:1"), m_host + ".evil.example"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(get("/api/list", {"-H", "Host: " + host}).status, 421);
        EXPECT_EQ(get("/", {"-H", "Host: " + host}).status, 421);
        const auto refused = upload("", {{file, "a.txt"}}, {"-H", "Host: " + host});
        EXPECT_EQ(refused.status, 421);
        // Its body is left unread: the connection closes, and the answer says only that.
        EXPECT_EQ(refused.header("Connection"), "close");
        EXPECT_EQ(refused.header("Keep-Alive"), std::nullopt);
    }
    EXPECT_TRUE(test::namesIn(m_root).empty());
}

TEST_F(FileShareServerTest, ChangesFromAnotherOriginOrWithoutOneAreForbidden) {
    const auto file = source("a.txt", "a");
    const std::vector<std::vector<std::string>> origins{
        {"-H", "Origin:"},
        {"-H", "Origin: http://evil.example"},
        {"-H", "Origin: null"},
        {"-H", "Origin: https://" + m_host},
        {"-H", "Origin: http://" + m_host + ".evil.example"},
    };
    for (const auto& headers : origins) {
        SCOPED_TRACE(headers[1]);
        // A copy, because the same header pair is used again for the folder request below.
        auto arguments = headers;
        arguments.insert(arguments.end(), {"-F", "file=@" + file.string(), url("/api/upload")});
        const auto uploaded = m_curl.run(arguments);
        EXPECT_EQ(uploaded.status, 403);
        EXPECT_TRUE(json::parse(uploaded.body).contains("error"));
        auto folderArguments = headers;
        folderArguments.insert(folderArguments.end(), {"-H", "Content-Type: application/json", "--data",
                                                       R"({"name": "x"})", url("/api/folder")});
        EXPECT_EQ(m_curl.run(folderArguments).status, 403);
    }
    EXPECT_TRUE(test::namesIn(m_root).empty());
}

// Sends 64 MiB up and fetches it back, and compares both directions. The comparison runs in cmp,
// so neither copy has to be read into this process.
TEST_F(FileShareServerTest, ALargeUploadArrivesByteForByteAndDownloadsBack) {
    const auto big = m_work.path() / "big.bin";
    test::writeNoiseFile(big, 64LL * 1024 * 1024, 7);
    fs::create_directories(m_root / "sub");

    const auto answer = upload("sub", {{big, "big.bin"}});

    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(json::parse(answer.body)["saved"], json::array({"big.bin"}));
    EXPECT_EQ(test::namesIn(m_root / "sub"), (std::vector<std::string>{"big.bin"}));
    EXPECT_EQ(test::waitForExit(test::spawn({"cmp", big.string(), (m_root / "sub" / "big.bin").string()})), 0);

    const auto back = m_work.path() / "back.bin";
    const auto downloaded = m_curl.run({"--output", back.string(), url("/api/download?path=sub%2Fbig.bin")});
    EXPECT_EQ(downloaded.exitCode, 0);
    EXPECT_EQ(test::waitForExit(test::spawn({"cmp", big.string(), back.string()})), 0);
}

// The uploads are started without waiting for one another, so they compete for the name
// "same.txt", which is already taken. Whoever comes first, the outcome has to be one file per
// upload plus the old one, 9 in all.
TEST_F(FileShareServerTest, ParallelUploadsOfOneNameEndAsDistinctFiles) {
    test::writeFile(m_root / "same.txt", "already there");
    constexpr int UPLOADS = 8;
    std::vector<pid_t> uploads;
    for (int i = 0; i < UPLOADS; ++i) {
        const auto file = source("part" + std::to_string(i), "upload " + std::to_string(i));
        // With --fail curl exits with an error for a status of 400 or more, so the exit code alone
        // tells whether the upload was accepted.
        uploads.push_back(m_curl.start(
            {"--fail", "-H", origin(), "-F", "file=@" + file.string() + ";filename=same.txt", url("/api/upload")}));
    }
    for (const auto process : uploads) {
        EXPECT_EQ(test::waitForExit(process), 0);
    }

    std::set<std::string> contents;
    const auto names = test::namesIn(m_root);
    EXPECT_EQ(names.size(), UPLOADS + 1U);
    for (const auto& name : names) {
        EXPECT_TRUE(name == "same.txt" || (name.starts_with("same(") && name.ends_with(").txt"))) << name;
        contents.insert(test::readFile(m_root / name));
    }
    // Each source has its own text, so 9 distinct contents mean that no upload replaced another or
    // was mixed with it.
    EXPECT_EQ(contents.size(), UPLOADS + 1U);
    EXPECT_EQ(contents.count("already there"), 1U);
}

// The file holds 1000 bytes, so valid positions run from 0 to 999 and each expected body is a
// slice of `data`.
TEST_F(FileShareServerTest, RangesAreServedAsPartsAndImpossibleOnesRefused) {
    std::string data;
    for (int i = 0; i < 1000; ++i) {
        data.push_back(static_cast<char>('a' + i % 26));
    }
    test::writeFile(m_root / "data.bin", data);
    // An empty `range` sends no Range header, and an empty `contentRange` expects none in the
    // answer.
    struct Case {
        std::string range;
        int status;
        std::string contentRange;
        std::string body;
    };
    // An end past the file is clipped (500-5000 becomes 500-999) and "-5" means the last five
    // bytes, 995-999. A start at 1000 is one past the end and gives 416, as does a suffix of zero
    // bytes. A request for several ranges is answered with the whole file and status 200.
    const std::vector<Case> cases{
        {"", 200, "", data},
        {"bytes=0-9", 206, "bytes 0-9/1000", data.substr(0, 10)},
        {"bytes=990-", 206, "bytes 990-999/1000", data.substr(990)},
        {"bytes=-5", 206, "bytes 995-999/1000", data.substr(995)},
        {"bytes=500-5000", 206, "bytes 500-999/1000", data.substr(500)},
        {"bytes=1000-", 416, "bytes */1000", ""},
        {"bytes=5000-6000", 416, "bytes */1000", ""},
        {"bytes=-0", 416, "bytes */1000", ""},
        {"bytes=0-1,5-6", 200, "", data},
    };
    for (const auto& [range, status, contentRange, body] : cases) {
        SCOPED_TRACE(range);
        std::vector<std::string> extra;
        if (!range.empty()) {
            extra = {"-H", "Range: " + range};
        }
        const auto answer = get("/api/download?path=data.bin", extra);
        EXPECT_EQ(answer.status, status);
        EXPECT_EQ(answer.header("Content-Range").value_or(""), contentRange);
        // For 416 just the status and Content-Range are compared; the headers below belong to
        // answers that deliver file data.
        if (status != 416) {
            EXPECT_EQ(answer.body, body);
            EXPECT_EQ(answer.header("Accept-Ranges"), "bytes");
            EXPECT_EQ(answer.header("Content-Type"), "application/octet-stream");
            EXPECT_EQ(answer.header("Content-Disposition"),
                      "attachment; filename=\"data.bin\"; filename*=UTF-8''data.bin");
            EXPECT_EQ(answer.header("Content-Length"), std::to_string(body.size()));
        }
    }
}

// Follows each sent name through all the places where it shows up: the upload's answer, the
// listing, the download path and the Content-Disposition header.
TEST_F(FileShareServerTest, HostileNamesBecomeSafeNamesThatListAndDownload) {
    const std::string longName = std::string(300, 'n') + ".txt";
    struct Case {
        std::string sent;
        std::string saved;
    };
    // The order counts, since all parts travel in one request and later names give way to earlier
    // ones. Both slashes separate folders and the last piece is kept; if nothing usable is left
    // the name is "file", and the next such one is "file(1)". Long names are cut to 255 bytes with
    // the extension kept: 251 + 4, and for the second copy 248 + 3 + 4. The NUL case passes its
    // length, 12, because the literal would otherwise end at the NUL.
    const std::vector<Case> cases{
        {"<script>alert(1)<\\script>.html", "script>.html"},
        {"<img src=x onerror=alert(1)>.html", "<img src=x onerror=alert(1)>.html"},
        {"it's \"quoted\".txt", "it's \"quoted\".txt"},
        {longName, std::string(251, 'n') + ".txt"},
        {longName, std::string(248, 'n') + "(1).txt"},
        {std::string("nul\0byte.txt", 12), "nul_byte.txt"},
        {"tab\there\x01.txt", "tab_here_.txt"},
        // Browsers send these three escaped in a form's file name, and nothing else.
        {"browser%22quote.txt", "browser\"quote.txt"},
        {"line%0Dbreak%0a.txt", "line_break_.txt"},
        {"literal%2522%41.txt", "literal%2522%41.txt"},
        {"../../../escape.txt", "escape.txt"},
        {"..\\..\\windows.txt", "windows.txt"},
        {"folder/", "file"},
        {"..", "file(1)"},
        {".bashrc", "_bashrc"},
        {"caf\xc3\xa9 \xe2\x82\xac.txt", "caf\xc3\xa9 \xe2\x82\xac.txt"},
        {"bad\xff.txt", "bad_.txt"},
    };
    std::vector<test::FormPart> parts;
    // The content carries the part's index, so a later download proves that the saved name belongs
    // to this very part.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        parts.push_back({"file", cases[i].sent, "content " + std::to_string(i)});
    }

    const auto answer = postForm("", parts);

    ASSERT_EQ(answer.status, 200) << answer.body;
    const auto saved = json::parse(answer.body)["saved"];
    // The loop below reads saved[i] as the name given to part i, so the sizes must match before it
    // runs.
    ASSERT_EQ(saved.size(), cases.size()) << saved.dump();
    const auto listing = json::parse(get("/api/list").body)["entries"];
    std::set<std::string> listed;
    for (const auto& entry : listing) {
        listed.insert(entry["name"].get<std::string>());
    }
    // Names such as "../../../escape.txt" must not have placed anything beside the root.
    EXPECT_EQ(test::namesIn(m_base.path()), (std::vector<std::string>{"root"}));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].saved);
        EXPECT_EQ(saved[i], cases[i].saved);
        EXPECT_EQ(listed.count(cases[i].saved), 1U);
        const auto downloaded = get("/api/download?path=" + percentEncoded(cases[i].saved));
        EXPECT_EQ(downloaded.body, "content " + std::to_string(i));
        EXPECT_EQ(
            downloaded.header("Content-Disposition"), "attachment; filename=\"" + [&] {
                std::string fallback;
                for (const char c : cases[i].saved) {
                    const auto byte = static_cast<unsigned char>(c);
                    // The plain filename is an ASCII fallback made byte by byte: quotes,
                    // backslashes and whatever is not printable ASCII become "_". An "é" is two
                    // bytes and a "€" three, so they turn into two and three underscores. The
                    // exact name travels in the filename* parameter, percent-encoded.
                    fallback.push_back(byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' ? c : '_');
                }
                return fallback;
            }() + "\"; filename*=UTF-8''" + percentEncoded(cases[i].saved));
    }
}

// Each body is refused as a whole with 400. The root is looked at after every case, so a leftover
// file is reported under the case that caused it.
TEST_F(FileShareServerTest, MalformedOrEmptyUploadsAreBadRequestsAndLeaveNothing) {
    const std::string boundary = "XyZzy0123";
    const std::string good = test::multipartBody({{"file", "a.txt", "hello"}}, boundary);
    struct Case {
        std::string name;
        std::string body;
        std::string contentType;
    };
    // "--XyZzy0123--" with one line break is 2 + 9 + 2 + 2 = 15 bytes, so taking 15 off the end
    // removes the closing boundary. In "other boundary" the body is well formed but the header
    // announces a different separator. An empty file name is what a browser form sends when no
    // file was picked.
    const std::vector<Case> cases{
        {"no boundary", good, "multipart/form-data"},
        {"not multipart", "hello", "application/octet-stream"},
        {"no closing boundary", good.substr(0, good.size() - 15), "multipart/form-data; boundary=" + boundary},
        {"garbage", std::string(5000, 'x'), "multipart/form-data; boundary=" + boundary},
        {"other boundary", good, "multipart/form-data; boundary=Other"},
        {"no file part", test::multipartBody({{"note", std::nullopt, "text"}}, boundary),
         "multipart/form-data; boundary=" + boundary},
        {"empty file name", test::multipartBody({{"file", "", ""}}, boundary),
         "multipart/form-data; boundary=" + boundary},
    };
    for (const auto& [name, body, contentType] : cases) {
        SCOPED_TRACE(name);
        const auto answer = post("/api/upload", body, contentType, {"-H", origin()});
        EXPECT_EQ(answer.status, 400);
        EXPECT_TRUE(json::parse(answer.body).contains("error"));
        EXPECT_TRUE(test::namesIn(m_root).empty());
    }
    EXPECT_EQ(get("/api/list").status, 200);
}

TEST_F(FileShareServerTest, AFullDiskAnswersInsufficientStorageRemovesThePartAndServesOn) {
    const auto big = m_work.path() / "big.bin";
    // Both sources are written before the limit is set; the 4 MiB one could not be written under
    // it.
    test::writeNoiseFile(big, 4LL * 1024 * 1024, 3);
    const auto small = source("small.txt", "small");
    // Writes beyond 1 MiB fail with EFBIG, as on a full disk.
    const test::FileSizeLimit limit(1024 * 1024);
    ASSERT_TRUE(limit.active());

    const auto answer = upload("", {{big, "big.bin"}});

    EXPECT_EQ(answer.status, 507);
    EXPECT_TRUE(json::parse(answer.body).contains("error"));
    EXPECT_TRUE(test::namesIn(m_root).empty());
    EXPECT_EQ(get("/api/list").status, 200);
    // The limit is still in force here. A file below it is saved, so the earlier failure concerned
    // that one upload and not the server.
    EXPECT_EQ(upload("", {{small, "small.txt"}}).status, 200);
    EXPECT_EQ(test::namesIn(m_root), (std::vector<std::string>{"small.txt"}));
}

// Replaces the server's view of the free space with a figure the test controls, with a reserve of
// 8 MiB. Three amounts are tried against a 30 MiB upload: too little from the start, enough at
// first but not to the end, and plenty.
TEST_F(FileShareServerTest, UploadsLeaveTheDisksReserveFreeForEveryoneElse) {
    constexpr std::uint64_t MiB = 1024 * 1024;
    // The disk as the server sees it: `free` bytes, less twice what uploads have written
    // so far (another writer filling the disk as fast).
    auto free = std::make_shared<std::atomic<std::uint64_t>>(0);
    const auto root = m_root;
    m_server.stop();
    // The callback holds its own copy of the shared pointer and of the root path. The figure is
    // atomic because the test stores new values while the server may be reading it.
    m_server.setLimits({.reserveBytes = 8 * MiB, .freeBytes = [free, root](const fs::path&) {
                            std::uint64_t written = 0;
                            for (const auto& name : test::namesIn(root)) {
                                std::error_code error;
                                const auto size = fs::file_size(root / name, error);
                                // Work files alone count as written, and a file that vanished
                                // meanwhile adds 0 instead of the huge value file_size() returns
                                // on error.
                                written += isUploadWorkFile(name) && !error ? size : 0;
                            }
                            // Stops at 0, since the unsigned subtraction would otherwise wrap
                            // round to an enormous amount of free space.
                            return std::optional(free->load() > 2 * written ? free->load() - 2 * written : 0);
                        }});
    ASSERT_TRUE(m_server.start("127.0.0.1"));
    m_host = m_server.servedHost();
    const auto big = m_work.path() / "big.bin";
    test::writeNoiseFile(big, 30 * MiB, 5);

    // Longer than the room beyond the reserve: refused before a byte is written, whether
    // or not the client waits to be told it may send.
    free->store(36 * MiB);
    // With 36 MiB free and 8 reserved there is room for 28, less than the 30 to be sent. "Expect:"
    // without a value makes curl drop the header and send at once; with "100-continue" it first
    // waits for the server's go-ahead.
    for (const auto* expect : {"Expect:", "Expect: 100-continue"}) {
        const auto refused = upload("", {{big, "big.bin"}}, {"-H", expect});
        EXPECT_EQ(refused.status, 507) << expect;
        EXPECT_EQ(json::parse(refused.body, nullptr, false).value("error", ""),
                  "There is not enough free space on the disk.")
            << expect;
        EXPECT_TRUE(test::namesIn(m_root).empty()) << expect;
    }

    // It fits when it starts, but the disk fills while it is written: it stops at the
    // reserve and leaves nothing.
    free->store(44 * MiB);
    // 44 - 8 = 36 MiB is room enough to begin. The reported space then shrinks by 2 MiB for each
    // one written and reaches the reserve after 18 MiB (44 - 36 = 8), well before the 30 are
    // through.
    EXPECT_EQ(upload("", {{big, "big.bin"}}).status, 507);
    EXPECT_TRUE(test::runUntil([&] { return test::namesIn(m_root).empty(); }));

    free->store(UINT64_MAX / 4);
    EXPECT_EQ(upload("", {{big, "big.bin"}}).status, 200);
    EXPECT_EQ(test::namesIn(m_root), (std::vector<std::string>{"big.bin"}));
}

// Covers an upload that ends because the client process dies and one whose connection is closed
// halfway. Both wait for the work file first, since an empty folder would otherwise prove nothing.
TEST_F(FileShareServerTest, ADroppedUploadLeavesNoFile) {
    const auto big = m_work.path() / "big.bin";
    test::writeNoiseFile(big, 32LL * 1024 * 1024, 5);
    {
        SCOPED_TRACE("client killed");
        // At 2 MiB per second the 32 MiB take about 16 seconds, so the client is still sending
        // when it is killed.
        const auto client =
            m_curl.start({"--limit-rate", "2M", "-H", origin(), "-F", "file=@" + big.string(), url("/api/upload")});
        ASSERT_TRUE(uploadIsUnderway(m_root));
        ::kill(client, SIGKILL);
        test::waitForExit(client);
        EXPECT_TRUE(test::runUntil([&] { return test::namesIn(m_root).empty(); }, std::chrono::seconds(30)));
    }
    {
        SCOPED_TRACE("connection cut mid-body");
        test::RawConnection connection(port());
        // Announces 10000000 bytes but sends about 100000, so the body is incomplete when the
        // connection closes.
        connection.send(uploadHead("", 10000000) + std::string(100000, 'c'));
        ASSERT_TRUE(uploadIsUnderway(m_root));
        connection.close();
        EXPECT_TRUE(test::runUntil([&] { return test::namesIn(m_root).empty(); }, std::chrono::seconds(30)));
    }
    EXPECT_EQ(get("/api/list").status, 200);
}

TEST_F(FileShareServerTest, SlowClientsDoNotHoldUpOthers) {
    test::writeNoiseFile(m_root / "big.bin", 32LL * 1024 * 1024, 9);
    const auto file = source("quick.txt", "quick");
    // Half a request head; an upload that stalls after its first bytes; a download
    // nobody reads.
    test::RawConnection halfHead(port());
    halfHead.send("GET /api/list HTTP/1.1\r\nHost: " + m_host + "\r\n");
    test::RawConnection stalledUpload(port());
    stalledUpload.send(uploadHead("", 1000000) + std::string(10000, 's'));
    test::RawConnection unreadDownload(port());
    unreadDownload.send("GET /api/download?path=big.bin HTTP/1.1\r\nHost: " + m_host + "\r\n\r\n");
    // Makes sure the stalled upload has really reached the server before the quick requests are
    // timed against it. The three raw connections stay open until the end of the test.
    ASSERT_TRUE(uploadIsUnderway(m_root));

    EXPECT_EQ(get("/api/list").status, 200);
    EXPECT_EQ(upload("", {{file, "quick.txt"}}).status, 200);
    EXPECT_EQ(test::readFile(m_root / "quick.txt"), "quick");
}

// Opens three connections more than allowed and expects exactly those three to be closed without
// an answer, while the others can still be used.
TEST_F(FileShareServerTest, ConnectionsBeyondTheCapsAreClosedAtOnceAndTheHeldOnesServe) {
    struct Case {
        std::string name;
        std::size_t connections;
        std::size_t perAddress;
    };
    // In each case one cap is the tighter one: min(4, 16) and min(64, 4) both leave 4 places. The
    // connections all come from the loopback address and so count towards the same per-address
    // cap. Seven are opened, four are held.
    const std::vector<Case> cases{{"in all", 4, 16}, {"per address", 64, 4}};
    for (const auto& [name, connections, perAddress] : cases) {
        SCOPED_TRACE(name);
        m_server.stop();
        // Idle connections would be held far longer than the test runs.
        m_server.setLimits(
            {.firstByte = std::chrono::seconds(120), .connections = connections, .connectionsPerAddress = perAddress});
        ASSERT_TRUE(m_server.start("127.0.0.1"));
        m_host = m_server.servedHost();
        const std::size_t held = std::min(connections, perAddress);
        constexpr std::size_t EXTRA = 3;
        std::vector<std::unique_ptr<test::RawConnection>> idle;
        for (std::size_t i = 0; i < held + EXTRA; ++i) {
            idle.push_back(std::make_unique<test::RawConnection>(port()));
        }
        // Probes each connection for a millisecond and counts those the server has closed. It is
        // polled because a connection may be accepted by the system before the server gets round
        // to closing it.
        const auto closedByServer = [&] {
            return std::count_if(idle.begin(), idle.end(), [](const auto& connection) {
                return connection->waitForClose(std::chrono::milliseconds(1));
            });
        };
        ASSERT_TRUE(test::runUntil([&] { return closedByServer() == EXTRA; }, std::chrono::seconds(10)));
        std::size_t answered = 0;
        for (auto& connection : idle) {
            if (connection->waitForClose(std::chrono::milliseconds(1))) {
                EXPECT_EQ(connection->received(), "");
                continue;
            }
            // "Connection: close" makes the server end the connection after its answer, so waiting
            // for the close is enough to have received it completely.
            connection->send("GET /api/list HTTP/1.1\r\nHost: " + m_host + "\r\nConnection: close\r\n\r\n");
            EXPECT_TRUE(connection->waitForClose(std::chrono::seconds(10)));
            answered += connection->received().starts_with("HTTP/1.1 200 ") ? 1 : 0;
        }
        EXPECT_EQ(answered, held);
        // Their places free again once their threads are done with them.
        EXPECT_TRUE(test::runUntil([&] { return get("/api/list").status == 200; }, std::chrono::seconds(10)));
    }
}

TEST_F(FileShareServerTest, SilentConnectionsAndTricklingHeadsAreCutAtTheirDeadlines) {
    m_server.stop();
    // Far below the wait for each byte (30 s), which a trickle never reaches.
    m_server.setLimits({.firstByte = std::chrono::seconds(1), .head = std::chrono::seconds(1)});
    ASSERT_TRUE(m_server.start("127.0.0.1"));
    m_host = m_server.servedHost();

    // Sends nothing at all, so the limit on the first byte has to end it.
    test::RawConnection silent(port());
    EXPECT_TRUE(silent.waitForClose(std::chrono::seconds(20)));

    test::RawConnection trickle(port());
    // The blank line that would end the head is left out. The loop then adds a header line about
    // every 100 ms, so the wait for the next byte keeps starting over and the deadline for the
    // whole head has to end the connection.
    trickle.send("GET /api/list HTTP/1.1\r\nHost: " + m_host + "\r\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool cut = false;
    while (!cut && std::chrono::steady_clock::now() < deadline) {
        // The cut shows up either as a failed send or as a close seen while waiting, depending on
        // timing.
        cut = !trickle.send("X-Slow: a\r\n") || trickle.waitForClose(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(cut);
    EXPECT_EQ(trickle.received().find("HTTP/1.1 200"), std::string::npos);
    EXPECT_EQ(get("/api/list").status, 200);
}

// Holds four kinds of connection open at once: a slow upload, a stalled one, a download nobody
// reads and a kept-alive connection between requests. stop() has to end them without waiting for
// any of their timeouts and has to remove both work files.
TEST_F(FileShareServerTest, StopEndsEveryConnectionAtOnceAndLeavesNoPartialFile) {
    const auto big = m_work.path() / "big.bin";
    test::writeNoiseFile(big, 16LL * 1024 * 1024, 11);
    test::writeNoiseFile(m_root / "download.bin", 32LL * 1024 * 1024, 12);
    const auto client = m_curl.start(
        {"--fail", "--limit-rate", "1M", "-H", origin(), "-F", "file=@" + big.string(), url("/api/upload")});
    // The second upload goes into a folder of its own, so that uploadIsUnderway() can confirm the
    // two separately.
    fs::create_directories(m_root / "sub");
    test::RawConnection stalledUpload(port());
    stalledUpload.send(uploadHead("sub", 1000000) + std::string(10000, 's'));
    test::RawConnection unreadDownload(port());
    unreadDownload.send("GET /api/download?path=download.bin HTTP/1.1\r\nHost: " + m_host + "\r\n\r\n");
    test::RawConnection idle(port());
    // A complete request without "Connection: close", so the connection remains open after the
    // answer.
    idle.send("GET /api/list HTTP/1.1\r\nHost: " + m_host + "\r\n\r\n");
    ASSERT_TRUE(uploadIsUnderway(m_root));
    ASSERT_TRUE(uploadIsUnderway(m_root / "sub"));

    const auto before = std::chrono::steady_clock::now();
    m_server.stop();
    const auto took = std::chrono::steady_clock::now() - before;

    // Far below any timeout of the server (its shortest, the idle wait, is 5 s).
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_FALSE(m_server.isRunning());
    EXPECT_EQ(test::namesIn(m_root), (std::vector<std::string>{"download.bin", "sub"}));
    EXPECT_TRUE(test::namesIn(m_root / "sub").empty());
    EXPECT_TRUE(stalledUpload.waitForClose(std::chrono::seconds(10)));
    EXPECT_TRUE(idle.waitForClose(std::chrono::seconds(10)));
    // Cut off, or told that the server stops.
    EXPECT_NE(test::waitForExit(client), 0);
}

// Also covers repeated calls: start() on a running server returns true and keeps the address, and
// a second stop() does nothing.
TEST_F(FileShareServerTest, StartsStopsAndStartsAgainSayingSoInTheLog) {
    EXPECT_TRUE(m_server.isRunning());
    EXPECT_EQ(m_host, "127.0.0.1:" + std::to_string(port()));
    EXPECT_TRUE(m_server.start("127.0.0.1"));
    EXPECT_EQ(m_server.servedHost(), m_host);

    // The capture begins before the first stop(), so the log lines of the stop and of the restart
    // are both in it.
    DebugCapture log;
    m_server.stop();
    EXPECT_FALSE(m_server.isRunning());
    EXPECT_EQ(m_server.servedHost(), "");
    EXPECT_EQ(m_server.port(), std::nullopt);
    // m_host still holds the old address, where nothing listens now, so curl itself fails and
    // there is no HTTP status to compare.
    EXPECT_NE(get("/api/list").exitCode, 0);
    m_server.stop();

    ASSERT_TRUE(m_server.start("127.0.0.1"));
    m_host = m_server.servedHost();
    EXPECT_EQ(get("/api/list").status, 200);
    // stop() was called twice, yet the line appears once: stopping a stopped server is not logged.
    EXPECT_EQ(log.count("File sharing server stopped"), 1U);
    EXPECT_TRUE(log.contains("File sharing server started on http://" + m_host));
    EXPECT_EQ(get("/api/list", {"-H", "Host: evil.example"}).status, 421);
    // The line is written once the answer is sent.
    EXPECT_TRUE(test::runUntil([&] { return log.contains("File sharing refused GET /api/list from 127.0.0.1: 421"); }));
}

// A plain listening socket occupies one port and the fixture's server another, so the list offered
// to a second server holds two taken ports before one that works.
TEST_F(FileShareServerTest, ThePortListIsTriedInOrderAndTakenPortsSkipped) {
    const int taker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the zeroed address is 0, so the system chooses one; getsockname() then reads
    // back which it was.
    ASSERT_EQ(::bind(taker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taker, 1), 0);
    ASSERT_EQ(::getsockname(taker, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const auto taken = ntohs(address.sin_port);

    FileShareServer second(m_root);
    // With a single, taken port there is nothing to fall back on and start() returns false. The
    // same object can be given a new list and started afterwards.
    second.setPorts({taken});
    EXPECT_FALSE(second.start("127.0.0.1"));
    second.setPorts({taken, static_cast<std::uint16_t>(port()), 0});
    ASSERT_TRUE(second.start("127.0.0.1"));
    EXPECT_NE(second.port(), taken);
    EXPECT_NE(second.port(), port());
    EXPECT_EQ(m_curl.run({"http://" + second.servedHost() + "/api/list"}).status, 200);
    ::close(taker);

    // The port would be available here, so it is the missing folder that makes start() fail.
    FileShareServer missing(m_base.path() / "no such folder");
    missing.setPorts({0});
    EXPECT_FALSE(missing.start("127.0.0.1"));
}

// Folder names go through the same kind of cleaning as file names, and a taken name gets a number.
TEST_F(FileShareServerTest, FoldersAreMadeWithSafeFreeNames) {
    fs::create_directories(m_root / "sub");
    struct Case {
        std::string parent;
        std::string body;
        int status;
        std::string made;
    };
    // The cases build on one another: the second "Music" becomes "Music(1)" because the first
    // exists by then. In "<b>bold</b>" the slash counts as a separator, which leaves "b>". A name
    // that is empty, absent or not a string gives 400, and a missing parent gives 404.
    const std::vector<Case> cases{
        {"", R"({"name": "Music"})", 201, "Music"},
        {"", R"({"name": "Music"})", 201, "Music(1)"},
        {"sub", R"({"name": "../../up"})", 201, "up"},
        {"sub", R"({"name": "<b>bold</b>"})", 201, "b>"},
        {"sub", R"({"name": ".git"})", 201, "_git"},
        {"", R"({"name": ""})", 400, ""},
        {"", R"({"title": "x"})", 400, ""},
        {"", R"({"name": 5})", 400, ""},
        {"", "not json", 400, ""},
        {"missing", R"({"name": "x"})", 404, ""},
    };
    for (const auto& [parent, body, status, made] : cases) {
        SCOPED_TRACE(body);
        const auto answer = makeFolder(parent, body);
        EXPECT_EQ(answer.status, status);
        if (status == 201) {
            EXPECT_EQ(json::parse(answer.body)["name"], made);
            EXPECT_TRUE(fs::is_directory(m_root / parent / made));
        }
    }
    EXPECT_EQ(test::namesIn(m_root), (std::vector<std::string>{"Music", "Music(1)", "sub"}));
    EXPECT_EQ(test::namesIn(m_root / "sub"), (std::vector<std::string>{"_git", "b>", "up"}));
    EXPECT_EQ(test::namesIn(m_base.path()), (std::vector<std::string>{"root"}));
}

// The page's files are served from the "share" folder of the resource directory, under "/" for the
// page itself and "/page/" for the rest.
TEST_F(FileShareServerTest, ServesThePageAndOnlyTheFilesOfItsFolder) {
    const test::TemporaryDirectory resources;
    test::writeFile(resources.path() / "share" / "index.html", "<!doctype html><title>page</title>");
    test::writeFile(resources.path() / "share" / "app.js", "app();");
    test::writeFile(resources.path() / "share" / "style.css", "body {}");
    test::writeFile(resources.path() / "share" / ".secret", "secret");
    test::writeFile(resources.path() / "other.txt", "other");
    Resources::setDirectory(resources.path());

    const auto page = get("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<!doctype html><title>page</title>");
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(page.header("Content-Security-Policy"));
    const auto script = get("/page/app.js");
    EXPECT_EQ(script.body, "app();");
    EXPECT_EQ(script.header("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(get("/page/style.css").header("Content-Type"), "text/css; charset=utf-8");
    // index.html is reached through "/" and not by its own name. The escaped slash in the two
    // paths with dots keeps them in one piece, so curl does not shorten them before sending.
    for (const auto& target : {"/page/index.html", "/page/.secret", "/page/missing.js", "/page/..%2Fother.txt",
                               "/page/%2E%2E%2Fother.txt", "/page/", "/index.html", "/other.txt"}) {
        EXPECT_EQ(get(target).status, 404) << target;
    }
    // The directory is set through a static call and would outlast this test, while the temporary
    // folder is deleted when it ends.
    Resources::setDirectory({});
}

// Sends 192 MiB of a request part that does not end and allows the process to grow by 64 MiB. A
// server that kept what it received would go over that limit about three times.
TEST_F(FileShareServerTest, EndlessRequestPartsAreCutBeforeTheyFillMemory) {
    constexpr std::size_t FLOOD_BYTES = 192 * 1024 * 1024;
    const std::string host = "Host: " + m_host + "\r\n";
    // Ends after a complete header line but without the blank line, so the cases can add headers
    // of their own before closing the head.
    const std::string upload =
        "POST /api/upload HTTP/1.1\r\n" + host + origin() + "\r\nContent-Type: multipart/form-data; boundary=B\r\n";
    struct Case {
        std::string name;
        std::string head;
        std::string block;
    };
    const std::vector<Case> cases{
        {"request line without an end", "GET /", std::string(65536, 'x')},
        {"header line without an end", "GET /api/list HTTP/1.1\r\n" + host + "X-Long: ", std::string(65536, 'x')},
        {"headers without an end", "GET /api/list HTTP/1.1\r\n" + host, test::repeated("X-Many: more\r\n", 4096)},
        {"unrouted method with a huge body",
         "PRI /api/list HTTP/1.1\r\n" + host + "Content-Length: 100000000000\r\n\r\n", std::string(65536, 'x')},
        {"chunk size line without an end", upload + "Transfer-Encoding: chunked\r\n\r\n", std::string(65536, 'f')},
        // Paths that decode to a line break slip past a catch-all route's pattern.
        {"POST to a path with a line feed",
         "POST /%0A HTTP/1.1\r\n" + host + origin() + "\r\nContent-Length: 100000000000\r\n\r\n",
         std::string(65536, 'x')},
        {"POST to a path with a carriage return",
         "POST /a%0Db HTTP/1.1\r\n" + host + origin() + "\r\nContent-Length: 100000000000\r\n\r\n",
         std::string(65536, 'x')},
        {"part header without an end",
         upload +
             "Content-Length: 100000000000\r\n\r\n--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"",
         std::string(65536, 'x')},
    };
    for (const auto& [name, head, block] : cases) {
        SCOPED_TRACE(name);
        // Resets the peak of resident memory to what is resident now.
        std::ofstream clearRefs("/proc/self/clear_refs");
        clearRefs << "5";
        // Closing flushes the buffered text, so a refused write shows in the stream's state and
        // the check below can skip the test.
        clearRefs.close();
        if (!clearRefs) {
            GTEST_SKIP() << "the peak of resident memory cannot be reset here";
        }
        const auto before = memoryKiB("VmRSS");
        {
            test::RawConnection connection(port());
            flood(connection, head, block, FLOOD_BYTES);
        }
        // Both figures are in KiB, so 64 * 1024 stands for 64 MiB. The peak is compared and not
        // the present size, because memory taken during the flood may have been given back by now.
        EXPECT_LT(memoryKiB("VmHWM") - before, 64 * 1024);
        EXPECT_EQ(get("/api/list").status, 200);
    }
}

TEST_F(FileShareServerTest, ABodyNoRouteReadsEndsTheConnectionAndCannotPassForARequest) {
    const std::string host = "Host: " + m_host + "\r\n";
    // A complete request, sent as the body of another. If the server answered the outer request
    // and then read on in the same connection, it would take these bytes for the next request and
    // answer twice.
    const std::string smuggled = "GET /api/list HTTP/1.1\r\n" + host + "\r\n";
    for (const auto& method : {"GET", "HEAD", "OPTIONS", "TRACE", "CONNECT", "PRI", "PUT", "DELETE", "FOO"}) {
        SCOPED_TRACE(method);
        test::RawConnection connection(port());
        connection.send(std::string(method) + " /api/list HTTP/1.1\r\n" + host + origin() +
                        "\r\nContent-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled);
        // Three seconds is less than the 5 s idle wait, so the close has to follow from the answer
        // and not from that timeout.
        EXPECT_TRUE(connection.waitForClose(std::chrono::seconds(3)));
        EXPECT_EQ(answersIn(connection.received()), 1U) << connection.received();
    }
    // A change must say its length, once: the page always does. Chunked bodies are refused,
    // and so is a POST without a length, whose bytes would otherwise be read as its body up to
    // the end of the connection (a request without a length has no body).
    const std::string folderHead =
        "POST /api/folder HTTP/1.1\r\n" + host + origin() + "\r\nContent-Type: application/json\r\n";
    const std::string uploadHead =
        "POST /api/upload HTTP/1.1\r\n" + host + origin() + "\r\nContent-Type: multipart/form-data; boundary=B\r\n";
    const std::string part =
        "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"new.txt\"\r\n\r\nnew\r\n--B--\r\n";
    // The cases have a chunked body, no length at all, two lengths that disagree, a length that is
    // not a number and a negative one. The upload route is tried without a length as well, once
    // while the client waits for permission to send. Each has to be answered with 411, Length
    // Required.
    for (const auto& request : {
             folderHead + "Transfer-Encoding: chunked\r\n\r\ne\r\n{\"name\": \"new\"}\r\n0\r\n\r\n",
             folderHead + "\r\n{\"name\": \"new\"}",
             folderHead + "Content-Length: 15\r\nContent-Length: 0\r\n\r\n{\"name\": \"new\"}",
             folderHead + "Content-Length: fifteen\r\n\r\n{\"name\": \"new\"}",
             folderHead + "Content-Length: -15\r\n\r\n{\"name\": \"new\"}",
             uploadHead + "\r\n" + part,
             uploadHead + "Expect: 100-continue\r\n\r\n",
         }) {
        SCOPED_TRACE(request);
        test::RawConnection connection(port());
        connection.send(request);
        // Ends the client's side while its answer can still be read. A server that took the body
        // to run up to the end of the connection would now regard the request as complete and
        // carry it out.
        connection.shutdownWriting();
        EXPECT_TRUE(connection.waitForClose(std::chrono::seconds(3)));
        EXPECT_TRUE(connection.received().starts_with("HTTP/1.1 411 ")) << connection.received();
        EXPECT_EQ(answersIn(connection.received()), 1U) << connection.received();
    }
    // Neither a folder "new" nor a file "new.txt" may have come out of the refused requests.
    EXPECT_TRUE(test::namesIn(m_root).empty());
    EXPECT_EQ(get("/api/list").status, 200);
}

TEST_F(FileShareServerTest, OtherMethodsAndPathsAreNotFound) {
    test::writeFile(m_root / "a.txt", "a");
    for (const auto& method : {"PUT", "DELETE", "PATCH"}) {
        // The Origin is the right one, so the 404 comes from the method and not from the origin
        // check, which would give 403.
        EXPECT_EQ(m_curl.run({"-X", method, "-H", origin(), "--data", "x", url("/api/upload")}).status, 404) << method;
    }
    EXPECT_EQ(post("/api/list", std::string(100000, 'x'), "text/plain", {"-H", origin()}).status, 404);
    EXPECT_EQ(get("/api/upload").status, 404);
    EXPECT_EQ(test::namesIn(m_root), (std::vector<std::string>{"a.txt"}));
}

} // namespace
} // namespace vorn
