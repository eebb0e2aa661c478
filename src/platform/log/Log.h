#pragma once
// The platform log: info, warning and error lines.
//
// Lines go to the current sink. The default sink writes to stderr and, once
// setLogFile() was called, to that file as well. Tests replace the sink to
// capture the lines they expect (see tests/support/LogCapture.h).
// Main-thread use is the rule; the sink is guarded so a stray worker-thread
// line (the analytics dependency check) is still safe.

#include <functional>
#include <string>
#include <string_view>

namespace bt {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

namespace log {

void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void write(LogLevel level, std::string_view message);

// Replaces the sink and returns the previous one (an empty sink restores the default).
LogSink setSink(LogSink sink);
// Also append every line to this file. Returns false (and logs) when it can't be opened.
bool setLogFile(const std::string& path);

std::string_view levelName(LogLevel level);

}  // namespace log
}  // namespace bt
