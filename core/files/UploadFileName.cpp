#include "core/files/UploadFileName.h"

#include "core/foundation/SafeFileName.h"
#include "core/files/Utf8Text.h"
#include "core/foundation/FileHelpers.h"
#include "core/foundation/FileName.h"

#include <algorithm>
#include <cctype>

namespace vorn {
namespace {

// An extension longer than this is treated as part of the name when the name is cut, so
// that a name made of one long "extension" still keeps its start.
constexpr std::size_t MAX_KEPT_EXTENSION_BYTES = 32;

std::string_view lastComponent(std::string_view sent) {
    const auto separator = sent.find_last_of("/\\");
    return separator == std::string_view::npos ? sent : sent.substr(separator + 1);
}

// `name` cut to `maxBytes`, the extension kept when it is short.
std::string fitted(std::string_view name, std::size_t maxBytes) {
    if (name.size() <= maxBytes) {
        return std::string(name);
    }
    const auto extension = FileName::extension(name);
    if (extension.empty() || extension.size() > MAX_KEPT_EXTENSION_BYTES || extension.size() + 2 > maxBytes) {
        return std::string(Utf8Text::prefix(name, maxBytes));
    }
    const auto base = Utf8Text::prefix(FileName::deletingExtension(name), maxBytes - extension.size() - 1);
    return std::string(base) + "." + std::string(extension);
}

} // namespace

std::string uploadFileName(std::string_view sent) {
    auto safe = Utf8Text::replacingInvalid(safeFileName(lastComponent(sent)), '_');
    // A leading dot would make the item hidden: the sharing page would never show it.
    std::replace(safe.begin(), std::find_if(safe.begin(), safe.end(), [](char c) { return c != '.'; }), '.', '_');
    // Cutting cannot make the name empty, "." or "..": a name that long keeps at least
    // its first characters.
    return fitted(safe, MAX_UPLOAD_NAME_BYTES);
}

std::string decodedFormFileName(std::string_view sent) {
    std::string name;
    name.reserve(sent.size());
    for (std::size_t at = 0; at < sent.size(); ++at) {
        const auto escape = sent.substr(at, 3);
        const auto low =
            escape.size() == 3 ? static_cast<char>(std::toupper(static_cast<unsigned char>(escape[2]))) : 0;
        if (escape.starts_with("%22")) {
            name.push_back('"');
        } else if (escape.starts_with("%0") && (low == 'D' || low == 'A')) {
            name.push_back(low == 'D' ? '\r' : '\n');
        } else {
            name.push_back(sent[at]);
            continue;
        }
        at += 2;
    }
    return name;
}

std::string numberedUploadName(std::string_view name, unsigned long long k, bool isFolder) {
    if (k == 0) {
        return std::string(name);
    }
    const auto counterBytes = numberedFolderName("", k).size();
    if (isFolder) {
        const auto base = Utf8Text::prefix(name, MAX_UPLOAD_NAME_BYTES - std::min(counterBytes, MAX_UPLOAD_NAME_BYTES));
        return numberedFolderName(base, k);
    }
    auto candidate = numberedFileName(name, k);
    if (candidate.size() <= MAX_UPLOAD_NAME_BYTES) {
        return candidate;
    }
    const auto extension = FileName::extension(name);
    const auto base = FileName::deletingExtension(name);
    const auto excess = candidate.size() - MAX_UPLOAD_NAME_BYTES;
    if (excess < base.size()) {
        auto shorter = std::string(Utf8Text::prefix(base, base.size() - excess));
        if (!extension.empty()) {
            shorter.append(".").append(extension);
        }
        candidate = numberedFileName(shorter, k);
    }
    return std::string(Utf8Text::prefix(candidate, MAX_UPLOAD_NAME_BYTES));
}

} // namespace vorn
