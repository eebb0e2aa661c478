#pragma once
// Reading and writing the game's own files in its data folder, which the
// player (or another program) may have filled with anything: a directory, a
// FIFO or a device where a file should be, garbage, a file it cannot read.
//
// Nothing here blocks on a FIFO or a device: files are opened non-blocking and
// used only when they are regular files. A bad entry is reported by the
// caller and can be moved aside, as the preference store does with a damaged
// database, so the next start finds the place free.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bt::datafile {

struct ReadResult {
  enum class Status { Absent, Ok, NotRegular, TooLarge, Failed } status = Status::Absent;
  std::string bytes;  // when Ok
  std::string why;    // when not Ok or Absent
  [[nodiscard]] bool ok() const { return status == Status::Ok; }
};

// The whole file, at most maxBytes of it (a larger one is TooLarge).
[[nodiscard]] ReadResult readRegular(const std::filesystem::path& file, std::size_t maxBytes = 16u << 20);

// Appends bytes to a regular file (created when absent) in one write. False
// with why set when the entry is not a regular file or the write fails.
[[nodiscard]] bool appendRegular(const std::filesystem::path& file, std::string_view bytes, std::string& why);

// Replaces the file's content in one step: a temporary file beside it is
// written, synced and renamed over it, so a kill leaves the old or the new
// content, never half of one. The folder is created when missing.
[[nodiscard]] bool writeAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& why);

// Renames a bad entry (of any kind) to "<name>.damaged-<UTC time>", choosing a
// free name. Returns the new path, or nothing with why set.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file, std::string& why);

// Now in UTC as "YYYYMMDDTHHMMSSZ": the stamp of a set-aside file's name.
[[nodiscard]] std::string utcStamp();

}  // namespace bt::datafile
