/*
 * Parses the command line, returning 2 for bad options or a log file that cannot be set and 0 for
 * help, and otherwise returns what Game::run() gives.
 */
#include <iostream>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/HeapTuning.h"
#include "platform/log/Log.h"

int main(int argc, char** argv) {
  bt::padHeapForFrames();
  std::vector<std::string> args(argv + 1, argv + argc);
  bt::ParsedOptions parsed = bt::parseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "burrowtide: " << parsed.error << "\n" << bt::usage();
    return 2;
  }
  if (parsed.options.help) {
    std::cout << bt::usage();
    return 0;
  }
  if (!parsed.options.logFile.empty() && !bt::log::setLogFile(parsed.options.logFile)) return 2;
  bt::Game game(parsed.options, bt::findAssetDir(argv[0]));
  return game.run();
}
