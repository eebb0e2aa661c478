#pragma once
// The baked navigation meshes kept in the data folder's cache/ between runs.
// Reading never blocks and never trusts the entry: one that is no regular file
// is reported and moved aside (so the next bake can take its place); writing
// replaces a file whole, so a kill never leaves half a mesh (but a kill while
// it writes leaves its temporary, which the next start removes).

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bt::navcache {

// The cached bytes, empty when there are none to use.
std::vector<std::uint8_t> read(const std::filesystem::path& file);
// False (with a warning logged) when the bake could not be kept.
bool write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
// Removes the temporaries ("nav-*.bin.tmp-<pid>") a killed bake left in the
// cache folder: those of a process no longer running, or of this process's
// number (a process before it; this one has written none yet). Returns how many.
int removeStaleTemporaries(const std::filesystem::path& cacheDir);

}  // namespace bt::navcache
