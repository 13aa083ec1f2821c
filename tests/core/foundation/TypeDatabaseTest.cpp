/*
 * Checks the table linking file extensions and MIME types to kinds of content. The first test
 * walks the whole table and proves it consistent, so that each lookup has one answer. The others
 * pin down the tree of kinds, the kinds of well-known formats, and how lookups treat spelling,
 * aliases and an optional required kind.
 */
#include "core/foundation/TypeDatabase.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vorn {
namespace {

TEST(TypeDatabaseTest, EveryExtensionAndMimeTypeNamesExactlyOneType) {
    // Shared across all types, so a name claimed by two different entries is caught as well as one
    // listed twice in the same entry.
    std::set<std::string> extensions;
    std::set<std::string> mimeTypes;
    for (const auto type : TypeDatabase::allTypes()) {
        EXPECT_TRUE(type.conformsTo(UniformType::data)) << type.preferredMimeType();
        // Asserted rather than expected, because front() on an empty list would be undefined.
        ASSERT_FALSE(type.mimeTypes().empty());
        EXPECT_EQ(type.mimeTypes().front(), type.preferredMimeType());
        for (const auto extension : type.extensions()) {
            // The second member is false when the set already held the name.
            EXPECT_TRUE(extensions.emplace(extension).second) << "extension twice: " << extension;
            // The way back has to lead to the same entry: an extension listed by a type must find
            // that very type.
            EXPECT_EQ(TypeDatabase::typeForExtension(extension), type) << extension;
            // Lookups fold the case of what they are given, so an entry with a capital, a dot or a
            // space breaks the table's spelling rule.
            EXPECT_EQ(std::string(extension).find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ. "), std::string::npos)
                << extension;
        }
        for (const auto mime : type.mimeTypes()) {
            EXPECT_TRUE(mimeTypes.emplace(mime).second) << "MIME type twice: " << mime;
            EXPECT_EQ(TypeDatabase::typeForMimeType(mime), type) << mime;
        }
    }
}

TEST(TypeDatabaseTest, KindsFormATreeBelowData) {
    struct Case {
        UniformType kind;
        UniformType other;
        bool conforms;
    };
    // Conformance runs upwards only: a zip is an archive, but an archive need not be a zip. It
    // passes through several levels, as javaScript is text and also data, and a kind conforms to
    // itself. Siblings such as movie and audio do not conform to each other.
    const Case cases[] = {
        {UniformType::zip, UniformType::archive, true},     {UniformType::zip, UniformType::data, true},
        {UniformType::archive, UniformType::zip, false},    {UniformType::javaScript, UniformType::data, true},
        {UniformType::javaScript, UniformType::text, true}, {UniformType::html, UniformType::javaScript, false},
        {UniformType::movie, UniformType::audio, false},    {UniformType::spreadsheet, UniformType::document, true},
        {UniformType::data, UniformType::data, true},       {UniformType::data, UniformType::image, false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(conforms(item.kind, item.other), item.conforms)
            << static_cast<int>(item.kind) << " -> " << static_cast<int>(item.other);
    }
}

TEST(TypeDatabaseTest, CommonWebAndMediaTypesHaveTheirKinds) {
    const std::pair<std::string_view, UniformType> cases[] = {
        {"jpg", UniformType::image},
        {"webp", UniformType::image},
        {"svg", UniformType::image},
        {"mp3", UniformType::audio},
        {"opus", UniformType::audio},
        {"wav", UniformType::audio},
        {"mp4", UniformType::movie},
        {"mkv", UniformType::movie},
        {"ts", UniformType::movie},
        {"zip", UniformType::zip},
        {"rar", UniformType::archive},
        {"7z", UniformType::archive},
        {"tar", UniformType::archive},
        {"gz", UniformType::archive},
        {"bz2", UniformType::archive},
        {"xz", UniformType::archive},
        {"zst", UniformType::archive},
        {"iso", UniformType::archive},
        {"exe", UniformType::executable},
        {"msi", UniformType::executable},
        {"deb", UniformType::executable},
        {"rpm", UniformType::executable},
        {"apk", UniformType::executable},
        {"dmg", UniformType::executable},
        {"appimage", UniformType::executable},
        {"pdf", UniformType::pdf},
        {"docx", UniformType::document},
        {"xlsx", UniformType::spreadsheet},
        {"txt", UniformType::text},
        {"html", UniformType::html},
        {"css", UniformType::css},
        {"js", UniformType::javaScript},
        {"mjs", UniformType::javaScript},
        {"json", UniformType::json},
        {"xml", UniformType::xml},
        {"woff2", UniformType::font},
    };
    for (const auto& [extension, kind] : cases) {
        const auto type = TypeDatabase::typeForExtension(extension);
        // Stops here on an unknown extension, since the next line dereferences the optional.
        ASSERT_TRUE(type) << extension;
        // Tests conformance, not equality, so an entry may have a narrower kind than the one
        // listed.
        EXPECT_TRUE(type->conformsTo(kind)) << extension;
    }
    // Documents, pages and text are none of the kinds a download is offered for.
    for (const auto extension : {"docx", "html", "txt", "css", "json"}) {
        const auto type = TypeDatabase::typeForExtension(extension);
        ASSERT_TRUE(type);
        // PDF is on this list although it is a document too, so the check on docx also shows that
        // a general document does not pass as a PDF.
        for (const auto kind : {UniformType::image, UniformType::audio, UniformType::movie, UniformType::archive,
                                UniformType::executable, UniformType::pdf}) {
            EXPECT_FALSE(type->conformsTo(kind)) << extension;
        }
    }
}

TEST(TypeDatabaseTest, LookupsIgnoreCaseAndMimeParametersAndHonourTheRestriction) {
    EXPECT_EQ(TypeDatabase::typeForExtension("RAR"), TypeDatabase::typeForExtension("rar"));
    // Two spellings, one type: "JPEG" is folded to lower case and gives the same MIME type as
    // "jpg", which is the preferred extension.
    EXPECT_EQ(TypeDatabase::preferredMimeType("JPEG"), "image/jpeg");
    EXPECT_EQ(TypeDatabase::preferredMimeType("jpg"), "image/jpeg");
    EXPECT_EQ(TypeDatabase::typeForExtension("jpg")->preferredExtension(), "jpg");
    // The outer spaces, the capitals and everything from the semicolon on are ignored, leaving
    // text/html.
    EXPECT_EQ(TypeDatabase::typeForMimeType(" Text/HTML; charset=utf-8 "), TypeDatabase::typeForExtension("html"));
    // An alias finds the entry, which then answers with its preferred name and not the one asked
    // for.
    EXPECT_EQ(TypeDatabase::typeForMimeType("audio/mp3")->preferredMimeType(), "audio/mpeg");
    EXPECT_TRUE(TypeDatabase::typeForMimeType("application/x-zip-compressed")->conformsTo(UniformType::zip));
    EXPECT_TRUE(TypeDatabase::typeForMimeType("application/octet-stream"));

    // The second argument is a kind the result must conform to. The mp4 type is found when a movie
    // is wanted, but the lookup comes back empty when audio is, although the extension is known.
    EXPECT_TRUE(TypeDatabase::typeForExtension("mp4", UniformType::movie));
    EXPECT_FALSE(TypeDatabase::typeForExtension("mp4", UniformType::audio));
    EXPECT_FALSE(TypeDatabase::typeForMimeType("video/mp4", UniformType::image));

    // Extensions are matched without trimming: a leading dot or a trailing space makes even "zip"
    // unknown, unlike MIME types, where outer spaces are dropped. Unknown names give an empty
    // result, not a generic type.
    for (const auto unknown : {"", ".zip", "zip ", "unknownext"}) {
        EXPECT_FALSE(TypeDatabase::typeForExtension(unknown)) << unknown;
        EXPECT_FALSE(TypeDatabase::preferredMimeType(unknown)) << unknown;
    }
    EXPECT_FALSE(TypeDatabase::typeForMimeType("application/x-unknown"));
    EXPECT_FALSE(TypeDatabase::typeForMimeType(""));
}

} // namespace
} // namespace vorn
