#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vorn {

class DownloadRequest;
class DownloadTask;

/// The bytes that the transfers of a killed or crashed process left in their body files.
/// Each part's transfer carries a note naming the download (id and creation token) and
/// the part; the session writes it beside the body file with the answer's first byte and
/// validators once a right answer arrives. Main queue.
namespace TransferLeftovers {

/// The note of `part`'s transfers.
[[nodiscard]] std::string noteFor(const DownloadRequest& part);

/// Gives each restored download's parts the leftovers in `folder` that belong to them:
/// a body file whose note names the download and the part, the same version of the file,
/// and a first byte right where the part's pieces end becomes the part's next piece.
/// `find` gives the download of an id, or none. Leftovers that match nothing stay where
/// they are (`TransferFiles::removeUnowned` deletes them). The number of files taken.
std::size_t adopt(const std::filesystem::path& folder,
                  const std::function<std::shared_ptr<DownloadTask>(std::int64_t)>& find);

} // namespace TransferLeftovers
} // namespace vorn
