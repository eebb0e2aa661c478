#include <malloc.h>

#include <iostream>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "platform/log/Log.h"

int main(int argc, char** argv) {
  // The driver frees and takes back tens of megabytes every frame; without a pad
  // each frame ends in trimming the heap and starts by growing it again.
  mallopt(M_TOP_PAD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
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
