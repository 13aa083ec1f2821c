/*
 * Turns the result of a libcurl transfer into the session's own error. `codeForCurlResult` folds
 * many libcurl results into a few codes, and `makeURLError` joins a code with its sentence from
 * `describe`. `isConnectivityFailure` works on the raw result and accepts exactly those that map
 * to `cannotFindHost` or `cannotConnectToHost`.
 */
#include "core/net/URLErrors.h"

namespace vorn::net {

std::string_view describe(URLError::Code code) {
    using Code = URLError::Code;
    // There is no default label, so a compiler that checks enum switches can report a new code
    // without a sentence. The sentences are literals, so the returned view stays valid.
    switch (code) {
    case Code::cancelled:
        return "cancelled";
    case Code::badURL:
        return "bad URL";
    case Code::unsupportedURL:
        return "unsupported URL";
    case Code::badRequest:
        return "A header of the request holds a line break.";
    case Code::timedOut:
        return "The request timed out.";
    case Code::cannotFindHost:
        return "A server with the specified hostname could not be found.";
    case Code::cannotConnectToHost:
        return "Could not connect to the server.";
    case Code::networkConnectionLost:
        return "The network connection was lost.";
    case Code::secureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case Code::tooManyRedirects:
        return "too many HTTP redirects";
    case Code::badServerResponse:
        return "The server returned a bad response.";
    case Code::cannotWriteToFile:
        return "The downloaded data could not be written to a file.";
    case Code::unknown:
        break;
    }
    return "The operation couldn't be completed.";
}

URLError makeURLError(URLError::Code code, std::optional<ResumeData> resumeData) {
    return URLError{code, std::string(describe(code)), std::move(resumeData)};
}

URLError::Code codeForCurlResult(CURLcode result, bool refusedRedirect) {
    using Code = URLError::Code;
    switch (result) {
    // One libcurl result stands for two cases, and only the flag separates them. Without it this
    // function never answers `unsupportedURL`.
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Also what libcurl answers to a reply without an HTTP status line.
        return refusedRedirect ? Code::unsupportedURL : Code::badServerResponse;
    case CURLE_URL_MALFORMAT:
        return Code::badURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Code::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return Code::cannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
        return Code::timedOut;
    // Failed handshakes, rejected certificates and unreadable local certificate files all end in
    // this one code.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return Code::secureConnectionFailed;
    case CURLE_TOO_MANY_REDIRECTS:
        return Code::tooManyRedirects;
    // The connection existed before these failures; `CURLE_GOT_NOTHING` means that the server
    // closed it without sending a reply.
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return Code::networkConnectionLost;
    // A body that ends before its announced length counts as a bad response, not as a lost
    // connection.
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_RANGE_ERROR:
        return Code::badServerResponse;
    // libcurl also gives this result when a write callback accepts fewer bytes than it was handed,
    // so a callback that stops a transfer on purpose looks like a failed write here.
    case CURLE_WRITE_ERROR:
        return Code::cannotWriteToFile;
    default:
        return Code::unknown;
    }
}

bool isConnectivityFailure(CURLcode result) {
    // A time-out is not among these, even one that struck while connecting.
    return result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY ||
           result == CURLE_COULDNT_CONNECT;
}

} // namespace vorn::net
