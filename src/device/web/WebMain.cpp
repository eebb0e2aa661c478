// The page's entry point: the same game as the desktop's main(), with its
// assets and data folder where the page's files are (see web/pre.js), and the
// command line made by the page from its address.

#include <iostream>

#include "app/CommandLine.h"
#include "app/Game.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bt::ParsedOptions parsed = bt::parseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "burrowtide: " << parsed.error << "\n" << bt::usage();
    return 2;
  }
  bt::Game game(parsed.options, "/assets");
  return game.run();
}
