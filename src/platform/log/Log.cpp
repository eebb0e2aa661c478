/*
 * Routes log lines through write(), which holds one mutex while it calls the installed sink, or
 * the default one when none is set. The same mutex guards changes of sink and log file. It is not
 * recursive, so a sink must not log or call setSink() itself.
 */
#include "platform/log/Log.h"

#include <cstdio>
#include <mutex>

namespace bt::log {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& currentSink() {
  static LogSink sink;
  return sink;
}
std::FILE*& logFile() {
  static std::FILE* f = nullptr;
  return f;
}

void defaultSink(LogLevel level, std::string_view message) {
  // The message carries its length because a string_view need not end in a null; levelName()
  // returns literals, which do.
  std::fprintf(stderr, "[%s] %.*s\n", levelName(level).data(), int(message.size()), message.data());
  if (std::FILE* f = logFile()) {
    std::fprintf(f, "[%s] %.*s\n", levelName(level).data(), int(message.size()), message.data());
    // Flushed per line so the text is out of the process's buffer if it crashes later.
    std::fflush(f);
  }
}

}  // namespace

std::string_view levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void write(LogLevel level, std::string_view message) {
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(level, message);
  } else {
    defaultSink(level, message);
  }
}

void info(std::string_view message) { write(LogLevel::Info, message); }
void warning(std::string_view message) { write(LogLevel::Warning, message); }
void error(std::string_view message) { write(LogLevel::Error, message); }

LogSink setSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

bool setLogFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) {
    // Runs before the lock below, since error() takes the same mutex. The earlier log file stays
    // in use.
    error("cannot open log file " + path);
    return false;
  }
  std::lock_guard lock(sinkMutex());
  if (logFile()) std::fclose(logFile());
  logFile() = f;
  return true;
}

}  // namespace bt::log
