// The desktop opener with a stand-in for xdg-open: a script that notes its
// arguments and, like xdg-open without a handler, fails on store addresses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/system/LinkOpener.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

struct FakeOpener {
  TempDir dir{"bt-links"};
  std::filesystem::path script = dir / "opener";
  std::filesystem::path calls = dir / "calls";
  // failOn is pasted unquoted into a shell case pattern, so "market:*" matches by prefix and "*"
  // matches every address. The word "none" matches none of the addresses used here, which makes
  // the script succeed.
  explicit FakeOpener(const std::string& failOn) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // and no longer open for writing when it is made executable and run.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "printf '%s|' \"$#\" \"$@\" >> '" << calls.string() << "'\n"
                          << "echo >> '" << calls.string() << "'\n"
                          << "case \"$1\" in " << failOn << ") exit 3;; esac\nexit 0\n";
    ::chmod(script.c_str(), 0755);
  }
  // The calls file first appears when the script runs. Before that the stream fails to open and
  // the result is empty, which is how a test sees that nothing was started.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::ifstream in(calls);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

// waitpid returns 0 while a child still runs and a process id if it has to collect a finished one.
// Only -1 with ECHILD means that there are no children at all, so both a running and an unreaped
// opener make this false.
bool noChildLeft() {
  int status = 0;
  return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(DesktopLinks, EachAddressIsOneArgumentAndAStoreAddressFallsBackToTheStoresWebPage) {
  struct Case {
    const char* what;
    const char* failOn;  // shell pattern of addresses the fake opener fails on
    const char* address;
    std::vector<std::string> calls;
    bool failed;
  };
  const Case cases[] = {
      {"a web page", "market:*", "https://example.org/a b;rm -rf x", {"1|https://example.org/a b;rm -rf x|"}, false},
      {"the rating page on a desktop without a store",
       "market:*",
       "market://details?id=com.pellwick.burrowtide",
       {"1|market://details?id=com.pellwick.burrowtide|",
        "1|https://play.google.com/store/apps/details?id=com.pellwick.burrowtide|"},
       false},
      {"the maker's games", "market:*", "market://search?q=pub:Pellwick",
       {"1|market://search?q=pub:Pellwick|", "1|https://play.google.com/store/search?q=pub:Pellwick|"}, false},
      {"a store handler that works", "none", "market://details?id=x", {"1|market://details?id=x|"}, false},
      {"no handler at all", "*", "market://details?id=x",
       {"1|market://details?id=x|", "1|https://play.google.com/store/apps/details?id=x|"}, true},
      {"a failing web page has no second try", "*", "https://example.org", {"1|https://example.org|"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture logs;
    FakeOpener fake(c.failOn);
    DesktopLinkOpener opener({.program = fake.script.string()});
    // True even in the cases where the script exits with 3: a handler's failure is learnt later,
    // through takeFailedOpens.
    EXPECT_TRUE(opener.open(c.address));
    // The script runs in its own process, so its notes and exit status can be checked only after
    // this wait.
    opener.waitForOpens();
    EXPECT_EQ(fake.lines(), c.calls);
    const auto failed = opener.takeFailedOpens();
    // A failure is listed under the address the caller passed in, not under the web page tried
    // after it.
    EXPECT_EQ(failed, c.failed ? std::vector<std::string>{c.address} : std::vector<std::string>{});
    EXPECT_TRUE(opener.takeFailedOpens().empty()) << "a failure is reported once";
    EXPECT_TRUE(noChildLeft()) << "every opener process was reaped";
  }
}

TEST(DesktopLinks, WhatIsNoAddressOrHasNoOpenerIsRefusedAtOnce) {
  LogCapture logs;
  FakeOpener fake("none");
  DesktopLinkOpener opener({.program = fake.script.string()});
  // "-e" and "--help" would reach the program as options rather than addresses. The last two have
  // a colon but lack a scheme before it or anything after it.
  for (const char* bad : {"", "-e", "--help", "no scheme", ":x", "market:"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(opener.open(bad));
  }
  EXPECT_TRUE(fake.lines().empty());
  DesktopLinkOpener missing({.program = (fake.dir / "no-such-program").string()});
  EXPECT_FALSE(missing.open("https://example.org"));
  EXPECT_TRUE(logs.contains("is not available", LogLevel::Warning));
}

TEST(StoreWebAddress, OnlyStoreAddressesHaveOne) {
  EXPECT_EQ(storeWebAddress("market://details?id=a.b&referrer=utm_source=Burrowtide"),
            "https://play.google.com/store/apps/details?id=a.b&referrer=utm_source=Burrowtide");
  EXPECT_EQ(storeWebAddress("https://example.org"), "");
  EXPECT_EQ(storeWebAddress("market://other"), "");
}

}  // namespace
}  // namespace bt::test
