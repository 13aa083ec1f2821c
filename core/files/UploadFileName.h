#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

/// The longest name, in bytes, that a file or folder made from outside gets.
inline constexpr std::size_t MAX_UPLOAD_NAME_BYTES = 255;

/// The name a file sent by a browser (or a folder it asks for) gets on disk: the last path
/// component of `sent` ("/" and "\" both separate), made safe like every outside name
/// (NUL and control characters replaced, "", "." and ".." become "file"), leading dots
/// and bytes that are not UTF-8 replaced by "_" (".bashrc" gives "_bashrc": a hidden
/// name would never be shown), and cut to MAX_UPLOAD_NAME_BYTES at a character boundary,
/// keeping a short extension. Any thread.
[[nodiscard]] std::string uploadFileName(std::string_view sent);

/// A file name as a browser sent it in a multipart form, with the escapes it adds undone:
/// `"`, CR and LF travel as %22, %0D and %0A (either case). Nothing else is decoded: a
/// name may hold "%41" literally. Any thread.
[[nodiscard]] std::string decodedFormFileName(std::string_view sent);

/// The k-th candidate for `name` when it is taken, in the form the file manager uses
/// ("a.txt" gives "a(2).txt" for a file, "Music" gives "Music(2)" for a folder); k = 0 is
/// the name itself. The part before the counter is shortened so that the candidate still
/// fits MAX_UPLOAD_NAME_BYTES. Any thread.
[[nodiscard]] std::string numberedUploadName(std::string_view name, unsigned long long k, bool isFolder);

} // namespace vorn
