/*
 * Connects the sharing page, its JSON interface and the file transfers to the HTTP server. install
 * registers the handlers; a request passes the framing check and then the origin check before a
 * route sees it. The list, download, upload and folder routes turn the path query into a real item
 * under m_root through resolveSharePath and answer errors as JSON. Connections are served on
 * several threads at once, so the handlers are const and keep a request's state in locals. Where a
 * body is left unread, the connection is marked to close, since the remaining bytes would be taken
 * for the next request.
 */
#include "core/files/ShareRoutes.h"

#include "core/files/ByteRange.h"
#include "core/files/FreeNamePlacement.h"
#include "core/files/ShareListing.h"
#include "core/files/SharePath.h"
#include "core/files/UploadFileName.h"
#include "core/files/UploadReceiver.h"
#include "core/foundation/Debug.h"
#include "core/foundation/FileContents.h"
#include "core/foundation/FileHelpers.h"
#include "core/foundation/FileName.h"
#include "core/foundation/Resources.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <memory>

namespace vorn {
namespace {

constexpr auto JSON_TYPE = "application/json; charset=utf-8";
// The most one call of the download's content provider reads and sends. The block lies on the
// stack of the connection's thread, so a larger value needs more stack there.
constexpr std::size_t DOWNLOAD_BLOCK_BYTES = 256 * 1024;
constexpr std::size_t MAX_FOLDER_REQUEST_BYTES = 16 * 1024;

// Sent with the answers as the server's default headers. The content policy lets the page load
// scripts, styles and images from this server only and forbids inline ones, so new script or style
// code has to go into a file under /page/.
const httplib::Headers& securityHeaders() {
    static const httplib::Headers headers{
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
         "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
    };
    return headers;
}

std::string dumped(const nlohmann::json& value) {
    // With its default error handler, dump throws on text that is not valid UTF-8. Here such bytes
    // become the replacement character, so an odd name or message cannot turn an answer into an
    // exception.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void answerJson(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    // Keeps the browser from showing a listing out of its cache after the folder has changed.
    response.set_header("Cache-Control", "no-store");
    response.set_content(dumped(body), JSON_TYPE);
}

void answerError(httplib::Response& response, int status, const std::string& message) {
    // The inner braces are one pair of key and value; a list made up of such pairs becomes a JSON
    // object.
    answerJson(response, status, {{"error", message}});
}

// Texts for answers that have a status but no body yet; the error handler in install asks for
// them. A route that can say more sets its own text through answerError.
std::string defaultMessage(int status) {
    switch (status) {
    case 400:
        return "The request is malformed.";
    case 403:
        return "The request does not come from the sharing page.";
    case 404:
        return "Not found.";
    case 413:
        return "The request is too large.";
    case 416:
        return "The range cannot be served.";
    case 421:
        return "The request names another host.";
    case 503:
        return "The server is stopping.";
    case 507:
        return "There is not enough free space on the disk.";
    default:
        return "The request failed.";
    }
}

// A request's path as it may go into a log line: no control characters (a decoded path
// may hold line breaks).
std::string loggable(std::string_view path) {
    std::string text;
    // A path can be as long as the request's head allows, so the log line takes its first 200
    // bytes only.
    for (const char character : path.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(character);
        text.push_back(byte < 0x20 || byte == 0x7f ? '?' : character);
    }
    return text;
}

// The length a request says its body has; none when it says none or no number.
std::optional<std::uint64_t> contentLength(const httplib::Request& request) {
    const auto text = request.get_header_value("Content-Length");
    std::uint64_t length = 0;
    // from_chars takes digits only, with no sign or leading space. "12a" stops before the end of
    // the text and a number beyond 64 bits reports an error, so both count as no length.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return length;
}

// The `path` query value: the first one, "" when absent.
std::string requestedPath(const httplib::Request& request) {
    return request.has_param("path") ? request.get_param_value("path") : std::string();
}

// A used-up quota and a file beyond the size limit are treated like a full disk: to the client,
// all three mean that the data does not fit.
bool isStorageFull(const std::error_code& error) {
    return error.value() == ENOSPC || error.value() == EDQUOT || error.value() == EFBIG;
}

// `Content-Disposition` for a download: an ASCII stand-in for old clients and the exact
// name in UTF-8 for the rest.
std::string attachmentHeader(std::string_view name) {
    std::string fallback;
    std::string encoded;
    for (const char character : name) {
        const auto byte = static_cast<unsigned char>(character);
        // A quote or backslash would end or alter the quoted file name, and a line break would end
        // the header, so these become "_". Each byte is replaced on its own: "é.txt" gives
        // "__.txt" here and "%C3%A9.txt" in the encoded form.
        fallback.push_back(byte >= 0x20 && byte < 0x7f && character != '"' && character != '\\' ? character : '_');
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            std::string_view("!#$&+-.^_`|~").find(character) != std::string_view::npos) {
            encoded.push_back(character);
        } else {
            constexpr std::string_view HEX = "0123456789ABCDEF";
            encoded.append({'%', HEX[byte >> 4], HEX[byte & 0x0f]});
        }
    }
    return "attachment; filename=\"" + fallback + "\"; filename*=UTF-8''" + encoded;
}

// The nosniff header makes browsers hold to the type given here, and they refuse a script or style
// sheet sent under the fallback type. A new kind of page file therefore needs its own case.
std::string pageAssetType(std::string_view name) {
    const auto extension = FileName::extension(name);
    if (extension == "js") {
        return "text/javascript; charset=utf-8";
    }
    if (extension == "css") {
        return "text/css; charset=utf-8";
    }
    if (extension == "svg") {
        return "image/svg+xml";
    }
    if (extension == "png") {
        return "image/png";
    }
    if (extension == "ico") {
        return "image/x-icon";
    }
    return "application/octet-stream";
}

// The folder of the page's files among the resources, found by its index.html:
// Resources::path answers files only, never a folder.
std::optional<std::filesystem::path> pageFolder() {
    const auto index = Resources::path("share/index.html");
    return index ? std::optional(index->parent_path()) : std::nullopt;
}

// The open file of a download, shared by the answer's content provider and closed when
// the answer is done.
struct OpenFile {
    // Owns the descriptor. Copying is forbidden because two owners would close the same number
    // twice, and the second close could hit a file that another thread has just opened.
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

} // namespace

ShareRoutes::ShareRoutes(std::filesystem::path canonicalRoot, const std::string& address, std::uint16_t port,
                         ShareServerLimits limits)
    : m_root(std::move(canonicalRoot)), m_limits(std::move(limits)),
      m_servedHost(port == 80 ? address : address + ":" + std::to_string(port)) {
    // The Host values that count as this server. Browsers leave out port 80, but a client may also
    // write it, so both forms are accepted there; for port 8080 only the form with ":8080"
    // matches.
    m_hosts.push_back(m_servedHost);
    if (port == 80) {
        m_hosts.push_back(address + ":80");
    }
}

// Judges by method, path and headers alone, so it can run before a byte of the body is read. None
// means that the request may go on to checkOrigin.
std::optional<ShareRoutes::Refusal> ShareRoutes::checkFraming(const httplib::Request& request) {
    // Only these reach a route. cpp-httplib would read the body of any other method whole
    // into memory, or take it for the next request.
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST") {
        return Refusal{404, "Not found."};
    }
    // Only the two routes that stream their bodies take a POST. (A catch-all route would
    // not do: its pattern misses paths that decode to a line break.)
    if (request.method == "POST" && request.path != "/api/upload" && request.path != "/api/folder") {
        return Refusal{404, "Not found."};
    }
    // The page always sends a length; a chunked body would be read by cpp-httplib's own
    // line reader, which has no limit; a POST without a length would have whatever the
    // client sends next, up to the end of the connection, read as its body, and one whose
    // length is no number would have its body read as the next request.
    if (request.has_header("Transfer-Encoding") ||
        (request.method == "POST" &&
         (request.get_header_value_count("Content-Length") != 1 || !contentLength(request)))) {
        // Two Content-Length headers are refused too, even if they agree, so there is never a
        // question which of them ends the body.
        return Refusal{411, "The request must say its length."};
    }
    return std::nullopt;
}

// Keeps pages of other sites from using this server through a visitor's browser. The comparison is
// by exact text against m_hosts.
std::optional<ShareRoutes::Refusal> ShareRoutes::checkOrigin(const httplib::Request& request) const {
    const auto host = request.get_header_value("Host");
    // A foreign host name that was made to point at this machine still appears in Host as that
    // foreign name, so the request fails here, whatever its method.
    if (request.get_header_value_count("Host") != 1 ||
        std::find(m_hosts.begin(), m_hosts.end(), host) == m_hosts.end()) {
        return Refusal{421, "The request names another host."};
    }
    if (request.method == "POST") {
        const auto origin = request.get_header_value("Origin");
        // Browsers put the origin of the sending page on a POST, and a page cannot forge it. A
        // request without an Origin header is refused as well, so a command-line client has to
        // send one.
        const bool ours = request.get_header_value_count("Origin") == 1 &&
                          std::any_of(m_hosts.begin(), m_hosts.end(),
                                      [&](const std::string& name) { return origin == "http://" + name; });
        if (!ours) {
            return Refusal{403, "Changes are only accepted from the sharing page."};
        }
    }
    return std::nullopt;
}

// Called by the 100-continue handler and again by upload, since many clients send the body without
// waiting. It reads headers only, so the second call costs no body bytes.
tl::expected<SharePath, ShareRoutes::Refusal> ShareRoutes::uploadTarget(const httplib::Request& request) const {
    auto folder = resolveSharePath(m_root, requestedPath(request), SharePathKind::folder);
    if (!folder) {
        return tl::make_unexpected(Refusal{404, "The folder does not exist."});
    }
    if (!request.is_multipart_form_data()) {
        return tl::make_unexpected(Refusal{400, "The upload is not a multipart form."});
    }
    // Refused before a byte is written: filling the disk up first would make the downloads
    // and everything else writing there fail meanwhile.
    const auto length = contentLength(request);
    // The length covers the whole form, so it is a little more than the files need. When the free
    // space cannot be found out, the upload is let through and a full disk shows up while writing.
    if (const auto room = roomIn(folder->absolute); room && length && *length > *room) {
        return tl::make_unexpected(Refusal{507, "There is not enough free space on the disk."});
    }
    return std::move(*folder);
}

// The bytes an upload may still use in this folder, with the reserve taken off; none when the free
// space is unknown. A freeBytes function in the limits takes the place of the real query.
std::optional<std::uint64_t> ShareRoutes::roomIn(const std::filesystem::path& folder) const {
    const auto free = m_limits.freeBytes ? m_limits.freeBytes(folder) : freeDiskBytes(folder);
    if (!free) {
        return std::nullopt;
    }
    // The values are unsigned, so a plain subtraction would wrap to a huge number. With a reserve
    // of 500, 800 free bytes leave 300, and 300 free bytes leave 0.
    return *free > m_limits.reserveBytes ? *free - m_limits.reserveBytes : 0;
}

// The handlers keep a pointer to this object, and the upload route a reference to the server, so
// both must live until the server has stopped serving.
void ShareRoutes::install(ShareHttpServer& server) const {
    server.set_default_headers(securityHeaders());
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        // A body that follows is not read, so nothing else can follow it.
        // (A POST without a length may have meant to send one.)
        const bool bodyFollows =
            request.has_header("Transfer-Encoding") ||
            (request.has_header("Content-Length") && request.get_header_value("Content-Length") != "0") ||
            (request.method == "POST" && !request.has_header("Content-Length"));
        auto refusal = checkFraming(request);
        if (!refusal) {
            refusal = checkOrigin(request);
        }
        // cpp-httplib calls this handler before it looks for a route. Handled sends the answer as
        // set here, and no route runs.
        if (refusal) {
            answerError(response, refusal->status, refusal->message);
            if (bodyFollows) {
                ShareHttpServer::closeConnectionAfterAnswer(response);
            }
            return httplib::Server::HandlerResponse::Handled;
        }
        // The page's GET requests carry no body; no GET route reads one.
        if (bodyFollows && request.method != "POST") {
            ShareHttpServer::closeConnectionAfterAnswer(response);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A client that waits for "100 Continue" before it sends an upload learns of a refusal
    // before it sends the body.
    server.set_expect_100_continue_handler([this](const httplib::Request& request, httplib::Response& response) {
        // cpp-httplib asks here before the pre-routing handler has run, so both checks are made
        // now and once more after the client was told to go on.
        auto refusal = checkFraming(request);
        if (!refusal) {
            refusal = checkOrigin(request);
        }
        if (!refusal && request.method == "POST" && request.path == "/api/upload") {
            // Missing folder, wrong form type and lack of space are found here, before the client
            // has sent what may be gigabytes.
            if (auto target = uploadTarget(request); !target) {
                refusal = target.error();
            }
        }
        if (!refusal) {
            return 100;
        }
        answerError(response, refusal->status, refusal->message);
        // This answer is written as it stands, without the length cpp-httplib adds elsewhere.
        response.set_header("Content-Length", std::to_string(response.body.size()));
        ShareHttpServer::closeConnectionAfterAnswer(response);
        return refusal->status;
    });
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            // cpp-httplib also calls this for errors that a route has answered itself. Those have
            // a body already, which must not be replaced by the general text.
            if (!response.body.empty() || response.content_provider_) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            answerError(response, response.status, defaultMessage(response.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        if (response.status >= 400) {
            Debug::log("File sharing refused " + loggable(request.method) + " " + loggable(request.path) + " from " +
                       request.remote_addr + ": " + std::to_string(response.status));
        }
    });

    auto get = [this](void (ShareRoutes::*handler)(const httplib::Request&, httplib::Response&) const) {
        // The returned lambda outlives this call, so it copies the member pointer rather than
        // referring to the local parameter.
        return [this, handler](const httplib::Request& request, httplib::Response& response) {
            (this->*handler)(request, response);
        };
    };
    // The Get routes serve HEAD requests too; cpp-httplib then sends the headers without the body.
    server.Get("/", get(&ShareRoutes::page));
    // The pattern admits a single name without a slash, which pageAsset reads as the first match.
    server.Get("/page/([^/]+)", get(&ShareRoutes::pageAsset));
    server.Get("/api/list", get(&ShareRoutes::list));
    server.Get("/api/download", get(&ShareRoutes::download));
    server.Post("/api/upload", [this, &server](const httplib::Request& request, httplib::Response& response,
                                               const httplib::ContentReader& reader) {
        // Passes the flag itself, not its present value, so that a running upload can notice
        // stopServing.
        upload(request, response, reader, server.stoppingFlag());
    });
    server.Post("/api/folder",
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader) { createFolder(request, response, reader); });
}

void ShareRoutes::page(const httplib::Request&, httplib::Response& response) const {
    const auto folder = pageFolder();
    // The file is read anew for each request, and a missing folder and an unreadable file both end
    // in the 404 below.
    const auto text = folder ? readFileContents(*folder / "index.html") : std::nullopt;
    if (!text) {
        answerError(response, 404, "The sharing page is missing.");
        return;
    }
    response.set_content(*text, "text/html; charset=utf-8");
}

void ShareRoutes::pageAsset(const httplib::Request& request, httplib::Response& response) const {
    const auto wanted = request.matches[1].str();
    const auto folder = pageFolder();
    std::error_code error;
    // index.html is served under "/" only, so the page has one address, which its relative links
    // can rely on.
    if (folder && wanted != "index.html" && !wanted.starts_with('.')) {
        // The name is looked up among the folder's files, never joined to the folder as sent.
        for (std::filesystem::directory_iterator item(*folder, error), end; !error && item != end;
             item.increment(error)) {
            // A name that matches no directory entry, whatever it contains, is never opened.
            if (item->path().filename() != wanted || !item->is_regular_file(error)) {
                continue;
            }
            if (const auto text = readFileContents(item->path())) {
                response.set_content(*text, pageAssetType(wanted));
                return;
            }
        }
    }
    answerError(response, 404, "Not found.");
}

void ShareRoutes::list(const httplib::Request& request, httplib::Response& response) const {
    const auto folder = resolveSharePath(m_root, requestedPath(request), SharePathKind::folder);
    if (!folder) {
        answerError(response, 404, "The folder does not exist.");
        return;
    }
    auto entries = nlohmann::json::array();
    for (const auto& entry : listShareFolder(m_root, folder->absolute)) {
        entries.push_back({{"name", entry.name},
                           {"folder", entry.isFolder},
                           {"size", entry.size},
                           {"modified", entry.modifiedMilliseconds}});
    }
    // The path goes back in normal form, so the page can build further paths from it: a request
    // for "a//b/" is answered with "a/b", the root with "".
    answerJson(response, 200, {{"path", folder->relative}, {"entries", std::move(entries)}});
}

void ShareRoutes::download(const httplib::Request& request, httplib::Response& response) const {
    const auto file = resolveSharePath(m_root, requestedPath(request), SharePathKind::file);
    // The path is already resolved, so its last name was no symlink a moment ago. Should one have
    // taken its place since, O_NOFOLLOW makes the open fail instead of following it.
    const int fd = file ? ::open(file->absolute.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1;
    if (fd < 0) {
        answerError(response, 404, "The file does not exist.");
        return;
    }
    // From here on the descriptor has an owner, so the early returns below close it.
    auto opened = std::make_shared<OpenFile>(fd);
    struct stat info {};
    // Asks the open descriptor rather than the path, so that kind and size belong to the very file
    // that will be sent, even if the name is given to another one meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        answerError(response, 404, "The file does not exist.");
        return;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const auto range = parseByteRange(request.get_header_value("Range"), size);
    if (range.kind == ByteRange::Kind::unsatisfiable) {
        // A 416 answer tells the real size this way, so the client can ask again with a range that
        // fits.
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        answerError(response, 416, "The range cannot be served.");
        return;
    }
    response.set_header("Cache-Control", "no-store");
    response.set_header("Accept-Ranges", "bytes");
    response.set_header("Content-Disposition",
                        attachmentHeader(std::filesystem::path(file->relative).filename().string()));
    // The part to send. For bytes 100 to 199 of a 1000-byte file, first is 100, length is 100 and
    // the header reads "bytes 100-199/1000"; without a range it is the whole file.
    std::uint64_t first = 0;
    std::uint64_t length = size;
    if (range.kind == ByteRange::Kind::part) {
        first = range.first;
        length = range.length();
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                                                 "/" + std::to_string(size));
    } else {
        response.status = 200;
    }
    // An empty file has no block to hand out, so it gets a plain empty body instead of a provider.
    if (length == 0) {
        response.set_content("", "application/octet-stream");
        return;
    }
    // The provider runs after this method has returned. Its copy of the shared pointer keeps the
    // file open until the response lets go of the provider.
    response.set_content_provider(length, "application/octet-stream",
                                  [opened, first](std::size_t offset, std::size_t left, httplib::DataSink& sink) {
                                      std::array<char, DOWNLOAD_BLOCK_BYTES> block{};
                                      const auto wanted = std::min(left, block.size());
                                      ssize_t count = -1;
                                      do {
                                          // offset counts from the start of the part, not of the
                                          // file: with first 100, offset 0 reads at byte 100.
                                          // pread takes the position with each call, so there is
                                          // no file position to keep in step.
                                          count = ::pread(opened->fd, block.data(), wanted,
                                                          static_cast<off_t>(first + offset));
                                      } while (count < 0 && errno == EINTR);
                                      // A file that shrank while it is sent ends the answer short, and so the
                                      // connection.
                                      return count > 0 && sink.write(block.data(), static_cast<std::size_t>(count));
                                  });
}

void ShareRoutes::upload(const httplib::Request& request, httplib::Response& response,
                         const httplib::ContentReader& reader, const std::atomic<bool>& stopping) const {
    const auto folder = uploadTarget(request);
    // Nothing of the body has been read at this point, so the connection cannot serve another
    // request.
    if (!folder) {
        answerError(response, folder.error().status, folder.error().message);
        ShareHttpServer::closeConnectionAfterAnswer(response);
        return;
    }
    // uploadTarget measured the space once, but other writers may use it up while the body
    // arrives. This gives the receiver a way to ask again; an unknown amount counts as room.
    UploadReceiver receiver(folder->absolute, stopping, [this, place = folder->absolute] {
        const auto room = roomIn(place);
        return !room || *room > 0;
    });
    // The first function is called at the start of each form part, the second for each piece of
    // its data. When either returns false, cpp-httplib stops reading and the result is false.
    const bool read = reader([&](const httplib::MultipartFormData& part) { return receiver.beginPart(part.filename); },
                             [&](const char* data, std::size_t size) { return receiver.receive(data, size); });
    // finish is called only after the whole body was read, so a form that was cut short is never
    // completed as if it were whole.
    if (read && receiver.finish()) {
        // The body was read to its end here, so the connection can stay open although the answer
        // is an error.
        if (receiver.savedNames().empty()) {
            answerError(response, 400, "The upload holds no file.");
            return;
        }
        answerJson(response, 200, {{"saved", receiver.savedNames()}});
        return;
    }
    receiver.abandon();
    // The rest of the body, if any, is not read.
    ShareHttpServer::closeConnectionAfterAnswer(response);
    // Tells apart who ended the upload. With none, the receiver had nothing to object to, so the
    // form itself was broken or the client stopped sending.
    switch (receiver.failure()) {
    case UploadReceiver::Failure::stopped:
        answerError(response, 503, "The server is stopping.");
        return;
    case UploadReceiver::Failure::writeFailed:
        Debug::log("File sharing could not store an upload: " + receiver.error().message());
        // The status is 507 for every failed write; only the text depends on whether space was the
        // cause.
        answerError(response, 507,
                    isStorageFull(receiver.error()) ? "There is not enough free space on the disk."
                                                    : "The file could not be written.");
        return;
    case UploadReceiver::Failure::none:
        answerError(response, 400, "The upload is malformed or incomplete.");
        return;
    }
}

void ShareRoutes::createFolder(const httplib::Request& request, httplib::Response& response,
                               const httplib::ContentReader& reader) const {
    const auto parent = resolveSharePath(m_root, requestedPath(request), SharePathKind::folder);
    // Tested as a prefix because the header may go on with a parameter such as "; charset=utf-8".
    if (!parent || !request.get_header_value("Content-Type").starts_with("application/json")) {
        answerError(response, parent ? 400 : 404, parent ? "The request is not JSON." : "The folder does not exist.");
        ShareHttpServer::closeConnectionAfterAnswer(response);
        return;
    }
    std::string body;
    const bool read = reader([&](const char* data, std::size_t size) {
        // Tested before appending, so body never grows past the limit of 16384 bytes: with 16000
        // held, a piece of 500 is turned down and reading stops.
        if (body.size() + size > MAX_FOLDER_REQUEST_BYTES) {
            return false;
        }
        body.append(data, size);
        return true;
    });
    if (!read) {
        // The rest of the body may still be on its way. The 400 itself is given further down,
        // together with the other unusable requests.
        ShareHttpServer::closeConnectionAfterAnswer(response);
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, which is no
    // object and so ends in the 400 below.
    const auto json = read ? nlohmann::json::parse(body, nullptr, false) : nlohmann::json();
    const auto name = json.is_object() ? json.find("name") : json.end();
    // The order matters: name may be looked into only once the body is known to be an object and
    // the key was found.
    if (!read || !json.is_object() || name == json.end() || !name->is_string() ||
        name->get_ref<const std::string&>().empty()) {
        answerError(response, 400, "The request needs a folder name.");
        return;
    }
    // The name goes through uploadFileName before it touches the disk. The answer carries the name
    // createFreeFolder reports, which need not be the one the client sent.
    const auto made = createFreeFolder(parent->absolute, uploadFileName(name->get_ref<const std::string&>()));
    if (!made) {
        Debug::log("File sharing could not create a folder: " + made.error().message());
        answerError(response, isStorageFull(made.error()) ? 507 : 500, "The folder could not be created.");
        return;
    }
    answerJson(response, 201, {{"name", *made}});
}

} // namespace vorn
