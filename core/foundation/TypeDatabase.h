#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorn {

/// The kinds of file the application tells apart. They form a tree: every kind conforms
/// to itself and to the kinds above it (zip to archive to data, javaScript to sourceCode
/// to text to data); data is the root.
enum class UniformType : std::uint8_t {
    data,
    text,
    sourceCode,
    html,
    css,
    javaScript,
    json,
    xml,
    image,
    audio,
    movie,
    archive,
    zip,
    executable,
    pdf,
    document,
    spreadsheet,
    presentation,
    font,
};

/// Whether `kind` is `other` or lies below it in the tree of kinds.
[[nodiscard]] bool conforms(UniformType kind, UniformType other);

/// One concrete file type of the type database (MPEG-4 video, zip archive, ...): its MIME
/// types, its extensions and the kinds it belongs to. A small value; any thread.
class FileType {
public:
    /// The MIME type the application uses for this type ("video/mp4").
    [[nodiscard]] std::string_view preferredMimeType() const;
    /// Every MIME type that names this type, the preferred one first.
    [[nodiscard]] std::span<const std::string_view> mimeTypes() const;
    /// The usual extension, in lower case ("jpg"); none for a type without extension.
    [[nodiscard]] std::optional<std::string_view> preferredExtension() const;
    /// Every extension of this type, in lower case, the preferred one first.
    [[nodiscard]] std::span<const std::string_view> extensions() const;
    /// Whether this type belongs to `kind` (directly or through the tree of kinds).
    [[nodiscard]] bool conformsTo(UniformType kind) const;

    friend bool operator==(FileType, FileType) = default;

private:
    friend struct FileTypeAccess;
    explicit FileType(std::uint16_t index) : m_index(index) {}
    std::uint16_t m_index;
};

/// The built-in table of file types: extension to MIME type to kind. It is the same on
/// every machine (nothing is read from the system), so a file is judged by its name
/// alone. Any thread; the table is built once, on first use.
namespace TypeDatabase {

/// The type with the extension `extension` (without the dot; case is ignored) that
/// conforms to `conformingTo`; none when the table has no such type.
[[nodiscard]] std::optional<FileType> typeForExtension(std::string_view extension,
                                                       UniformType conformingTo = UniformType::data);
/// The type named by `mimeType` (case, surrounding spaces and parameters such as
/// "; charset=utf-8" are ignored) that conforms to `conformingTo`; none when unknown.
[[nodiscard]] std::optional<FileType> typeForMimeType(std::string_view mimeType,
                                                      UniformType conformingTo = UniformType::data);
/// The preferred MIME type of the type with `extension`; none when the table has no such type.
[[nodiscard]] std::optional<std::string_view> preferredMimeType(std::string_view extension);
/// Every type of the table, in table order.
[[nodiscard]] const std::vector<FileType>& allTypes();

} // namespace TypeDatabase
} // namespace vorn
