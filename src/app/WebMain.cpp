// The page's entry point: the same game as the desktop's main(), with its
// assets and data folder where the page's files are (see web/pre.js), and the
// command line made by the page from its address.

#include <iostream>

#include <emscripten.h>

#include "app/CommandLine.h"
#include "app/Game.h"

namespace {
bt::Game* running = nullptr;
}  // namespace

// The page stays open after the game (the menu's Exit, or a run's end): it tells the player.
EM_JS(void, tellPageTheGameEnded, (int code), {
  if (Module.onGameEnded) Module.onGameEnded(code);
});

// Whether the page's cover was already up before the game existed to be told.
EM_JS(int, pageCoversTheGame, (), {
  return Module.gameCovered && Module.gameCovered() ? 1 : 0;
});

// The page's "turn your phone sideways" cover went up (1) or down (0).
extern "C" EMSCRIPTEN_KEEPALIVE void bt_set_covered(int on) {
  if (running) running->setCovered(on != 0);
}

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
    running = &game;
    game.setCovered(pageCoversTheGame() != 0);
    code = game.run();
    running = nullptr;
  }
  tellPageTheGameEnded(code);
  return code;
}
