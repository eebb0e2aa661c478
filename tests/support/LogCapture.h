#pragma once
// Captures log lines for a test. Unexpected errors fail the test when the
// capture ends, unless the test called expectError() for a matching line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace bt::test {

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogCapture {
 public:
  LogCapture() {
    previous_ = log::setSink([this](LogLevel level, std::string_view text) {
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() {
    log::setSink(std::move(previous_));
    if (!allowErrors_) {
      for (const auto& l : lines_) {
        if (l.level == LogLevel::Error && !isExpected(l.text)) {
          ADD_FAILURE() << "unexpected error logged: " << l.text;
        }
      }
    }
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Errors containing this text are expected and don't fail the test.
  void expectError(std::string fragment) { expected_.push_back(std::move(fragment)); }
  void allowAnyErrors() { allowErrors_ = true; }

  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view fragment, LogLevel level) const {
    for (const auto& l : lines_) {
      if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  int count(std::string_view fragment) const {
    int n = 0;
    for (const auto& l : lines_) n += l.text.find(fragment) != std::string::npos;
    return n;
  }
  void clear() { lines_.clear(); }

 private:
  bool isExpected(const std::string& text) const {
    for (const auto& e : expected_) {
      if (text.find(e) != std::string::npos) return true;
    }
    return false;
  }
  LogSink previous_;
  std::vector<LogLine> lines_;
  std::vector<std::string> expected_;
  bool allowErrors_ = false;
};

}  // namespace bt::test
