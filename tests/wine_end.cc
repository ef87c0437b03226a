// dotmenu.exe under wine, run many times at once with keys that run out just
// as the program ends: every run must end as the program ends, with all its
// output. A reader thread that ended on its own at that moment once left one
// run in some hundreds hung in its end, killed by wine with status 137.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/binary_run.h"
#include "support/documents.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

TEST(WineEnd, ManyRunsWhoseKeysRunOutAsTheyEndAllEndWithTheirOutput) {
  TempDir dir;
  dir.write("menu.txt", worked_example());
  const std::vector<std::string> argv = {dotmenu_binary(), "menu.txt"};
  // "b" then "z" twice: the last key, at the top, ends the program as the
  // end of the input reaches its reader.
  const std::string keys = "bzz";
  ProcessResult first = run_program(dotmenu_binary(), argv, keys, dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_FALSE(first.out.empty());

  constexpr int kRuns = 2000;
  constexpr int kAtOnce = 8;
  std::atomic<int> next{0}, killed{0}, wrong{0}, wine_failed{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kAtOnce; ++w) {
    workers.emplace_back([&] {
      while (next.fetch_add(1) < kRuns) {
        // No second try here: run_program, not run_dotmenu.
        ProcessResult r = run_program(dotmenu_binary(), argv, keys, dir.path());
        if (r.status == 128 + SIGKILL || r.timed_out) {
          ++killed;
        } else if (ends_as_the_program_never_does(r)) {
          ++wine_failed;  // wine failing a run at its start, nothing of ours ran
        } else if (r.status != 0 || r.out != first.out || !r.err.empty()) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(killed, 0) << "runs killed or hung in their end, of " << kRuns;
  EXPECT_EQ(wrong, 0) << "runs with another status or output, of " << kRuns;
  // Wine's own failures at start are rare (about one in ten thousand here);
  // many would be a fault of ours after all.
  EXPECT_LE(wine_failed, kRuns / 100) << "runs ended with nothing written";
}

}  // namespace
}  // namespace dotmenu
