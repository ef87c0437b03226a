// Built in place of the pseudo-terminal tests when libvterm is missing, so
// that the test run says they did not run instead of passing without them.
#include <gtest/gtest.h>

TEST(PseudoTerminal, NeedsLibvterm) {
  GTEST_SKIP() << "libvterm-dev is not installed: the pseudo-terminal tests cannot run (apt-get install libvterm-dev)";
}
