// The page's entry point: the same game as the desktop's main(), with its
// assets and data folder where the page's files are (see web/pre.js), and the
// command line made by the page from its address.

#include <iostream>

#include <emscripten.h>

#include "app/CommandLine.h"
#include "app/Game.h"

// The page stays open after the game (the menu's Exit, or a run's end): it tells the player.
EM_JS(void, tellPageTheGameEnded, (int code), {
  if (Module.onGameEnded) Module.onGameEnded(code);
});

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bt::ParsedOptions parsed = bt::parseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "burrowtide: " << parsed.error << "\n" << bt::usage();
    return 2;
  }
  int code = 0;
  {
    bt::Game game(parsed.options, "/assets");
    code = game.run();
  }
  tellPageTheGameEnded(code);
  return code;
}
