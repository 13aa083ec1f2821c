/*
 * Looks up file types by extension or MIME type in a table fixed at compile time and tells which
 * kinds each type belongs to. On first use index() splits every row into words and maps each word
 * to the row's position. A FileType is just that position, and its methods read the entry stored
 * there. Kinds are bit sets that already contain their ancestors, so testing a type against a kind
 * is a single bit test. Lookups lower the case of the key first, because the table is written in
 * lower case.
 */
#include "core/foundation/TypeDatabase.h"

#include <array>
#include <cassert>
#include <string>
#include <unordered_map>

namespace vorn {
namespace {

// Counts on font being the last enumerator: 18 + 1 = 19 kinds. A kind added after font needs this
// line changed too. A kind added without a row in PARENT shifts the parents after it or leaves the
// last slot zero, which reads as data, and the compiler reports neither.
constexpr std::size_t KIND_COUNT = static_cast<std::size_t>(UniformType::font) + 1;

// The parent of every kind in the tree; data is its own parent.
constexpr std::array<UniformType, KIND_COUNT> PARENT = {
    UniformType::data,       // data
    UniformType::data,       // text
    UniformType::text,       // sourceCode
    UniformType::text,       // html
    UniformType::text,       // css
    UniformType::sourceCode, // javaScript
    UniformType::text,       // json
    UniformType::text,       // xml
    UniformType::data,       // image
    UniformType::data,       // audio
    UniformType::data,       // movie
    UniformType::data,       // archive
    UniformType::archive,    // zip
    UniformType::data,       // executable
    UniformType::data,       // pdf
    UniformType::data,       // document
    UniformType::document,   // spreadsheet
    UniformType::document,   // presentation
    UniformType::data,       // font
};

using KindSet = std::uint32_t;

// A kind's place in the enum is its bit, so zip, the 12th after data, gives 1 << 12 = 4096.
// KindSet has 32 bits; a kind numbered 32 or higher would need a wider type.
constexpr KindSet bit(UniformType kind) {
    return KindSet{1} << static_cast<unsigned>(kind);
}

// `kind` and every kind above it.
constexpr KindSet withAncestors(UniformType kind) {
    // Walks up the tree and collects a bit at each step: javaScript (32), sourceCode (4), text (2)
    // and data (1) give 39.
    KindSet set = bit(kind);
    // The loop ends at data, so every chain in PARENT has to lead there; a cycle would never end.
    while (kind != UniformType::data) {
        kind = PARENT[static_cast<std::size_t>(kind)];
        set |= bit(kind);
    }
    return set;
}

// Joins the ancestor sets of all listed kinds. kinds(K::image, K::xml) is image and data (257)
// joined with xml, text and data (131), which makes 387. An empty list does not compile, because a
// fold over | needs at least one operand.
template <typename... Kinds> constexpr KindSet kinds(Kinds... list) {
    return (withAncestors(list) | ...);
}

// One row of the table: MIME types (the preferred one first) and extensions (lower case,
// the preferred one first), each separated by spaces, and the kinds of the type.
struct Row {
    // Needs at least one word, as preferredMimeType() takes the first without checking.
    std::string_view mimeTypes;
    // May be empty; preferredExtension() then returns none.
    std::string_view extensions;
    // Holds the ancestors as well, since kinds() adds them. A mask put together from bare bits
    // would make conformsTo(UniformType::data) fail.
    KindSet kinds;
};

using K = UniformType;

// A row's position becomes the value inside its FileType and its place in allTypes(), so moving
// rows renumbers the types. Each extension and each MIME type may stand in one row only, and must
// be in lower case or no lookup will find it. A type may have several kinds: the deb row is both
// executable and archive, so a search limited to either kind accepts it.
constexpr Row ROWS[] = {
    // Images
    {"image/jpeg image/pjpeg image/jpg", "jpg jpeg jpe jfif", kinds(K::image)},
    {"image/png image/x-png", "png", kinds(K::image)},
    {"image/apng", "apng", kinds(K::image)},
    {"image/gif", "gif", kinds(K::image)},
    {"image/webp", "webp", kinds(K::image)},
    {"image/avif", "avif", kinds(K::image)},
    {"image/heic", "heic", kinds(K::image)},
    {"image/heif", "heif", kinds(K::image)},
    {"image/jxl", "jxl", kinds(K::image)},
    {"image/bmp image/x-bmp image/x-ms-bmp", "bmp dib", kinds(K::image)},
    {"image/tiff image/x-tiff", "tif tiff", kinds(K::image)},
    {"image/svg+xml", "svg", kinds(K::image, K::xml)},
    {"image/vnd.microsoft.icon image/x-icon", "ico", kinds(K::image)},
    {"image/x-icns", "icns", kinds(K::image)},
    {"image/vnd.adobe.photoshop image/x-photoshop application/x-photoshop", "psd", kinds(K::image)},
    {"image/x-tga image/x-targa", "tga", kinds(K::image)},
    {"image/x-xcf", "xcf", kinds(K::image)},
    {"image/x-portable-pixmap", "ppm", kinds(K::image)},
    {"image/x-portable-graymap", "pgm", kinds(K::image)},
    {"image/x-portable-bitmap", "pbm", kinds(K::image)},
    {"image/x-adobe-dng", "dng", kinds(K::image)},
    {"image/x-canon-cr2", "cr2", kinds(K::image)},
    {"image/x-nikon-nef", "nef", kinds(K::image)},
    {"image/x-sony-arw", "arw", kinds(K::image)},

    // Audio
    {"audio/mpeg audio/mp3 audio/x-mp3 audio/mpeg3 audio/x-mpeg", "mp3 mpga", kinds(K::audio)},
    {"audio/mp4 audio/x-m4a audio/m4a", "m4a m4b m4r", kinds(K::audio)},
    {"audio/aac audio/x-aac audio/aacp", "aac adts", kinds(K::audio)},
    {"audio/flac audio/x-flac", "flac", kinds(K::audio)},
    {"audio/ogg audio/vorbis audio/x-vorbis+ogg", "ogg oga", kinds(K::audio)},
    {"audio/opus audio/x-opus+ogg", "opus", kinds(K::audio)},
    {"audio/wav audio/x-wav audio/wave audio/vnd.wave", "wav", kinds(K::audio)},
    {"audio/aiff audio/x-aiff", "aiff aif aifc", kinds(K::audio)},
    {"audio/x-caf", "caf", kinds(K::audio)},
    {"audio/x-ms-wma", "wma", kinds(K::audio)},
    {"audio/amr", "amr", kinds(K::audio)},
    {"audio/ac3", "ac3", kinds(K::audio)},
    {"audio/eac3", "eac3", kinds(K::audio)},
    {"audio/x-ape", "ape", kinds(K::audio)},
    {"audio/x-wavpack", "wv", kinds(K::audio)},
    {"audio/x-matroska", "mka", kinds(K::audio)},
    {"audio/midi audio/x-midi", "mid midi", kinds(K::audio)},
    {"audio/x-aptx", "aptx", kinds(K::audio)},
    {"audio/x-dsf", "dsf", kinds(K::audio)},
    {"audio/basic", "au snd", kinds(K::audio)},

    // Video
    {"video/mp4 video/x-mp4", "mp4 mp4v mpg4", kinds(K::movie)},
    {"video/x-m4v", "m4v", kinds(K::movie)},
    {"video/quicktime", "mov qt", kinds(K::movie)},
    {"video/x-matroska", "mkv mk3d", kinds(K::movie)},
    {"video/webm", "webm", kinds(K::movie)},
    {"video/x-msvideo video/avi video/msvideo", "avi", kinds(K::movie)},
    {"video/x-ms-wmv", "wmv", kinds(K::movie)},
    {"video/x-ms-asf", "asf", kinds(K::movie)},
    {"video/x-flv", "flv", kinds(K::movie)},
    {"video/x-f4v", "f4v", kinds(K::movie)},
    {"video/mpeg", "mpg mpeg mpe m1v m2v", kinds(K::movie)},
    {"video/mp2t", "ts m2ts mts", kinds(K::movie)},
    {"video/3gpp audio/3gpp", "3gp 3gpp", kinds(K::movie)},
    {"video/3gpp2 audio/3gpp2", "3g2", kinds(K::movie)},
    {"video/ogg", "ogv", kinds(K::movie)},
    {"video/vnd.rn-realvideo application/vnd.rn-realmedia", "rm rmvb", kinds(K::movie)},
    {"video/dv", "dv", kinds(K::movie)},
    {"video/x-mjpeg", "mjpg mjpeg", kinds(K::movie)},
    {"video/vob", "vob", kinds(K::movie)},

    // Archives
    {"application/zip application/x-zip-compressed application/x-zip", "zip", kinds(K::zip)},
    {"application/vnd.rar application/x-rar-compressed application/x-rar", "rar", kinds(K::archive)},
    {"application/x-7z-compressed", "7z", kinds(K::archive)},
    {"application/x-tar", "tar", kinds(K::archive)},
    {"application/gzip application/x-gzip", "gz gzip", kinds(K::archive)},
    {"application/x-compressed-tar", "tgz", kinds(K::archive)},
    {"application/x-bzip2 application/x-bzip", "bz2 bz", kinds(K::archive)},
    {"application/x-bzip-compressed-tar", "tbz2 tbz", kinds(K::archive)},
    {"application/x-xz", "xz", kinds(K::archive)},
    {"application/x-xz-compressed-tar", "txz", kinds(K::archive)},
    {"application/zstd application/x-zstd", "zst zstd", kinds(K::archive)},
    {"application/x-zstd-compressed-tar", "tzst", kinds(K::archive)},
    {"application/x-lzma", "lzma", kinds(K::archive)},
    {"application/x-lzip", "lz", kinds(K::archive)},
    {"application/x-lz4", "lz4", kinds(K::archive)},
    {"application/x-compress", "z", kinds(K::archive)},
    {"application/x-cpio", "cpio", kinds(K::archive)},
    {"application/x-arj", "arj", kinds(K::archive)},
    {"application/x-lzh-compressed", "lzh lha", kinds(K::archive)},
    {"application/vnd.ms-cab-compressed", "cab", kinds(K::archive)},
    {"application/x-iso9660-image", "iso", kinds(K::archive)},
    {"application/x-cd-image application/x-raw-disk-image", "img", kinds(K::archive)},

    // Executables and installers
    {"application/vnd.microsoft.portable-executable application/x-msdownload application/x-dosexec "
     "application/x-msdos-program application/exe",
     "exe", kinds(K::executable)},
    {"application/x-msi application/x-ms-installer", "msi", kinds(K::executable)},
    {"application/vnd.debian.binary-package application/x-debian-package application/x-deb", "deb",
     kinds(K::executable, K::archive)},
    {"application/x-rpm application/x-redhat-package-manager", "rpm", kinds(K::executable, K::archive)},
    {"application/vnd.android.package-archive", "apk", kinds(K::executable, K::archive)},
    {"application/vnd.appimage application/x-iso9660-appimage", "appimage", kinds(K::executable)},
    {"application/vnd.snap", "snap", kinds(K::executable, K::archive)},
    {"application/vnd.flatpak", "flatpak", kinds(K::executable, K::archive)},
    {"application/x-apple-diskimage", "dmg", kinds(K::executable, K::archive)},
    {"application/vnd.apple.installer+xml application/x-newton-compatible-pkg", "pkg mpkg",
     kinds(K::executable, K::archive)},
    {"application/java-archive application/x-java-archive", "jar", kinds(K::executable, K::archive)},
    {"application/x-makeself", "run", kinds(K::executable)},
    {"application/x-sh application/x-shellscript text/x-sh text/x-shellscript", "sh",
     kinds(K::executable, K::sourceCode)},
    {"application/x-bat application/x-msdos-batch", "bat cmd", kinds(K::executable, K::sourceCode)},

    // PDF and documents
    {"application/pdf application/x-pdf", "pdf", kinds(K::pdf)},
    {"application/msword", "doc dot", kinds(K::document)},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx", kinds(K::document)},
    {"application/vnd.ms-excel", "xls xlt", kinds(K::spreadsheet)},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx", kinds(K::spreadsheet)},
    {"application/vnd.ms-powerpoint", "ppt pps", kinds(K::presentation)},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx", kinds(K::presentation)},
    {"application/vnd.oasis.opendocument.text", "odt", kinds(K::document)},
    {"application/vnd.oasis.opendocument.spreadsheet", "ods", kinds(K::spreadsheet)},
    {"application/vnd.oasis.opendocument.presentation", "odp", kinds(K::presentation)},
    {"application/vnd.oasis.opendocument.graphics", "odg", kinds(K::document)},
    {"application/rtf text/rtf", "rtf", kinds(K::document, K::text)},
    {"application/epub+zip", "epub", kinds(K::document)},
    {"application/x-mobipocket-ebook", "mobi", kinds(K::document)},
    {"application/vnd.amazon.ebook", "azw", kinds(K::document)},
    {"image/vnd.djvu", "djvu djv", kinds(K::document)},
    {"application/postscript", "ps eps", kinds(K::document)},

    // Text, web and source code
    {"text/plain", "txt text log", kinds(K::text)},
    {"text/markdown text/x-markdown", "md markdown", kinds(K::text)},
    {"text/csv text/comma-separated-values", "csv", kinds(K::text)},
    {"text/tab-separated-values", "tsv", kinds(K::text)},
    {"text/html", "html htm shtml", kinds(K::html)},
    {"application/xhtml+xml", "xhtml xht", kinds(K::html, K::xml)},
    {"text/css", "css", kinds(K::css)},
    {"text/javascript application/javascript application/x-javascript application/ecmascript text/ecmascript",
     "js mjs cjs", kinds(K::javaScript)},
    {"application/json text/json", "json", kinds(K::json)},
    {"application/ld+json", "jsonld", kinds(K::json)},
    {"application/manifest+json", "webmanifest", kinds(K::json)},
    {"application/xml text/xml", "xml xsl", kinds(K::xml)},
    {"application/rss+xml", "rss", kinds(K::xml)},
    {"application/atom+xml", "atom", kinds(K::xml)},
    {"application/yaml application/x-yaml text/yaml text/x-yaml", "yaml yml", kinds(K::text)},
    {"application/toml", "toml", kinds(K::text)},
    {"text/calendar", "ics", kinds(K::text)},
    {"text/vcard text/x-vcard", "vcf vcard", kinds(K::text)},
    {"text/vtt", "vtt", kinds(K::text)},
    {"application/x-subrip text/x-srt", "srt", kinds(K::text)},
    {"text/x-ssa", "ass ssa", kinds(K::text)},
    {"text/x-python application/x-python", "py", kinds(K::sourceCode)},
    {"text/x-csrc", "c", kinds(K::sourceCode)},
    {"text/x-chdr", "h", kinds(K::sourceCode)},
    {"text/x-c++src", "cpp cc cxx", kinds(K::sourceCode)},
    {"text/x-c++hdr", "hpp hh hxx", kinds(K::sourceCode)},
    {"text/x-java", "java", kinds(K::sourceCode)},
    {"application/x-php text/x-php", "php", kinds(K::sourceCode)},
    {"application/x-ruby text/x-ruby", "rb", kinds(K::sourceCode)},
    {"application/x-perl text/x-perl", "pl pm", kinds(K::sourceCode)},
    {"application/sql", "sql", kinds(K::sourceCode)},

    // Fonts
    {"font/ttf application/x-font-ttf", "ttf", kinds(K::font)},
    {"font/otf application/x-font-otf", "otf", kinds(K::font)},
    {"font/woff application/font-woff", "woff", kinds(K::font)},
    {"font/woff2", "woff2", kinds(K::font)},
    {"font/collection", "ttc", kinds(K::font)},

    // Other data
    {"application/octet-stream", "bin", kinds(K::data)},
    {"application/wasm", "wasm", kinds(K::data)},
    {"application/x-bittorrent", "torrent", kinds(K::data)},
    {"application/vnd.sqlite3 application/x-sqlite3", "sqlite sqlite3", kinds(K::data)},
};

// Changes A to Z and nothing else, whatever the locale, so bytes of UTF-8 sequences pass through
// untouched. "JPG" becomes "jpg".
std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// The returned views point into `list`, so its characters must outlive the result. That holds for
// the table, whose strings are literals.
std::vector<std::string_view> words(std::string_view list) {
    std::vector<std::string_view> result;
    while (!list.empty()) {
        const auto space = list.find(' ');
        // Without a further space, `space` is npos and substr takes all that remains as the last
        // word.
        const auto word = list.substr(0, space);
        // Two spaces in a row give an empty word, which is dropped so that it never becomes a key.
        if (!word.empty()) {
            result.push_back(word);
        }
        // The npos case needs its own branch: npos + 1 wraps to 0, so the list would never get
        // shorter and the loop would not end.
        list = space == std::string_view::npos ? std::string_view() : list.substr(space + 1);
    }
    return result;
}

// A Row with its lists split into words. The views still point at the literals in ROWS, so no text
// is copied.
struct Entry {
    std::vector<std::string_view> mimeTypes;
    std::vector<std::string_view> extensions;
    KindSet kinds;
};

// `entries` and `types` run in parallel: the same position means the same row in both, and the two
// maps hold that position as their value.
struct Index {
    std::vector<Entry> entries;
    std::vector<FileType> types;
    // The keys are views of the table's literals, not of strings owned by the index, so they stay
    // valid for the whole run of the program.
    std::unordered_map<std::string_view, std::uint16_t> byExtension;
    std::unordered_map<std::string_view, std::uint16_t> byMimeType;
};

} // namespace

// Gives the table's code the private constructor and index of FileType.
struct FileTypeAccess {
    // The index is not checked here. It has to be a position in Index::entries, because entryOf()
    // uses it directly as a subscript.
    static FileType make(std::uint16_t index) { return FileType(index); }
    static std::uint16_t index(FileType type) { return type.m_index; }
};

namespace {

// The local static is built by the first caller while other threads wait for it. It is const
// afterwards, so reading it needs no lock.
const Index& index() {
    // Code in this lambda must not call index() again, directly or through a method such as
    // FileType::conformsTo(), because entering a static's initialisation a second time on the same
    // thread is undefined.
    static const Index built = [] {
        Index result;
        for (const auto& row : ROWS) {
            // Read before the entry is appended, so it equals the position the entry is about to
            // get: 0 for the JPEG row, 1 for the PNG row. The 16-bit type limits the table to
            // 65536 rows.
            const auto position = static_cast<std::uint16_t>(result.entries.size());
            Entry entry{words(row.mimeTypes), words(row.extensions), row.kinds};
            for (const auto extension : entry.extensions) {
                // emplace leaves an existing key alone. With asserts compiled out, a repeated
                // extension would therefore keep pointing at the earlier row, and `added` would be
                // unused, hence the attribute.
                [[maybe_unused]] const bool added = result.byExtension.emplace(extension, position).second;
                assert(added && "an extension belongs to one type");
            }
            for (const auto mimeType : entry.mimeTypes) {
                [[maybe_unused]] const bool added = result.byMimeType.emplace(mimeType, position).second;
                assert(added && "a MIME type belongs to one type");
            }
            // Moving the entry does not disturb the map keys, as they refer to the literals and
            // not to the entry's vectors.
            result.entries.push_back(std::move(entry));
            // Appended in the same pass as the entry, which keeps both vectors in step.
            result.types.push_back(FileTypeAccess::make(position));
        }
        return result;
    }();
    return built;
}

// The reference points into the static index, so it stays valid after the call. There is no range
// check; the position inside `type` has to come from index().
const Entry& entryOf(FileType type) {
    return index().entries[FileTypeAccess::index(type)];
}

// Shared by both lookups. `key` must already be in lower case, since the maps compare exactly.
std::optional<FileType> find(const std::unordered_map<std::string_view, std::uint16_t>& map, const std::string& key,
                             UniformType conformingTo) {
    const auto found = map.find(key);
    if (found == map.end()) {
        return std::nullopt;
    }
    const auto type = FileTypeAccess::make(found->second);
    // The kind is tested after the lookup and does not steer it. A key leads to a single type, so
    // "jpg" limited to audio gives none; no other row is tried.
    if (!type.conformsTo(conformingTo)) {
        return std::nullopt;
    }
    return type;
}

} // namespace

// Asks whether the ancestor set of `kind` contains `other`. For zip the set is 4096 + 2048 + 1,
// which contains archive (2048), so zip conforms to archive; the set of archive is 2048 + 1 and
// lacks 4096, so the reverse is false.
bool conforms(UniformType kind, UniformType other) {
    return (withAncestors(kind) & bit(other)) != 0;
}

std::string_view FileType::preferredMimeType() const {
    // front() on an empty vector is undefined, so this depends on every row naming a MIME type.
    return entryOf(*this).mimeTypes.front();
}

// The span covers a vector inside the static index, so callers may keep it.
std::span<const std::string_view> FileType::mimeTypes() const {
    return entryOf(*this).mimeTypes;
}

std::optional<std::string_view> FileType::preferredExtension() const {
    const auto& extensions = entryOf(*this).extensions;
    // Must come before front(), which needs at least one element.
    if (extensions.empty()) {
        return std::nullopt;
    }
    return extensions.front();
}

std::span<const std::string_view> FileType::extensions() const {
    return entryOf(*this).extensions;
}

bool FileType::conformsTo(UniformType kind) const {
    // No walk up the tree is needed, as the row's mask already has the ancestors. SVG is listed as
    // image and xml, and so conforms to text as well.
    return (entryOf(*this).kinds & bit(kind)) != 0;
}

namespace TypeDatabase {

// Case is folded here, but a leading dot is not removed: "JPG" is found and ".jpg" is not. An
// empty extension finds nothing, because words() yields no empty keys.
std::optional<FileType> typeForExtension(std::string_view extension, UniformType conformingTo) {
    return find(index().byExtension, lowerAscii(extension), conformingTo);
}

std::optional<FileType> typeForMimeType(std::string_view mimeType, UniformType conformingTo) {
    // Cuts the parameters first and trims afterwards, so that a space before the ";" goes too:
    // "Text/HTML ; charset=utf-8" becomes "Text/HTML " here, "Text/HTML" after trimming and
    // "text/html" as the key. Without a ";" find gives npos and the whole text is kept.
    mimeType = mimeType.substr(0, mimeType.find(';'));
    while (!mimeType.empty() && (mimeType.front() == ' ' || mimeType.front() == '\t')) {
        mimeType.remove_prefix(1);
    }
    while (!mimeType.empty() && (mimeType.back() == ' ' || mimeType.back() == '\t')) {
        mimeType.remove_suffix(1);
    }
    return find(index().byMimeType, lowerAscii(mimeType), conformingTo);
}

std::optional<std::string_view> preferredMimeType(std::string_view extension) {
    // The default kind is data, which every row's mask includes, so the kind test rejects nothing
    // here.
    const auto type = typeForExtension(extension);
    if (!type) {
        return std::nullopt;
    }
    // The view points at a literal of the table, not into the local `type`, so it may be returned.
    return type->preferredMimeType();
}

// The position of a type in this list equals the index it carries. The reference stays valid for
// the rest of the program.
const std::vector<FileType>& allTypes() {
    return index().types;
}

} // namespace TypeDatabase
} // namespace vorn
