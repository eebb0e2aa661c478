/*
 * Passes whole cache files through the datafile helpers and turns each failure into a logged
 * warning with an empty or false result, so a caller can go on without the cache.
 */
#include "platform/nav/NavCache.h"

#include <string>

#include "platform/log/Log.h"
#include "platform/prefs/DataFile.h"

namespace bt::navcache {

std::vector<std::uint8_t> read(const std::filesystem::path& file) {
  const datafile::ReadResult r = datafile::readRegular(file, 256u << 20);
  if (r.ok()) return {r.bytes.begin(), r.bytes.end()};
  // A missing file is the ordinary case before a first bake, so it gives no warning and nothing is
  // moved.
  if (r.status == datafile::ReadResult::Status::Absent) return {};
  std::string why;
  const auto aside = datafile::setAside(file, why);
  log::warning("navigation: cached mesh " + file.string() + " " + r.why + "; baking afresh" +
               (aside ? "; moved it to " + aside->string() : "; it cannot be moved aside (" + why + ")"));
  return {};
}

bool write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::string why;
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (datafile::writeAtomically(file, view, why)) return true;
  log::warning("navigation: could not store the bake in " + file.string() + ": " + why);
  return false;
}

}  // namespace bt::navcache
