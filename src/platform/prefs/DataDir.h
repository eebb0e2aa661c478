#pragma once
// Where the game keeps its files (preferences, analytics log) by default.

#include <filesystem>

namespace bt {

// $XDG_DATA_HOME/burrowtide when that variable holds an absolute path, else
// $HOME/.local/share/burrowtide (HOME from the environment, then the user
// database), else ./burrowtide as a last resort. The directory is not created.
[[nodiscard]] std::filesystem::path defaultDataDir();

}  // namespace bt
