/*
 * Feeds a scripted string of keys to the browser over a small document and compares the screen
 * output byte for byte, along with the exit status and, in one test, the number of key reads.
 * Expected screens are joined from the same few pieces: the page mark, a block's text, the prompt,
 * the echoed key and the recovery text. The runs share nothing but these constants, so the tests
 * can stand in any order. Keys that run out at a prompt end the run with status 0, which lets a
 * case stop there.
 */
#include "browser/browse_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "support/documents.h"
#include "support/run_browser.h"

namespace dotmenu {
namespace {

const std::string kPrompt = "\nplease type letter of choice, z is up \\ is help  esc is quit ?";
const std::string kPage = "<CLS><AT 1,1>";
const std::string kTop = "\r\nTop of the tree\r\na  the first child\r\nb  the second child\r";
const std::string kFirst = "\r\nThe first child\r";
const std::string kSecond = "\r\nThe second child\r";

// The code looked for is the letter a, the stem of the block on screen and the key: x typed in the
// first child, whose stem is one, gives aonex.
std::string recovery(const std::string& code) {
  return "\n\nCOULDN'T FIND CODE, WILL RETURN TO LAST TEXT BLOCK\nthe code being looked for was\n." + code +
         "\ntype return to continue";
}

TEST(BrowseLoop, WalksTheWorkedExample) {
  struct Case {
    std::string keys;
    std::string want;
    int status;
    const char* why;
  };
  const std::string top = "\n" + kPage + kTop + kPrompt;
  const Case cases[] = {
      {"", top, 0, "the top block, then the end of the keys"},
      {"bz", top + "b\n" + kPage + kSecond + kPrompt + "z" + top, 0, "down by b, up by z"},
      {"bzz", top + "b\n" + kPage + kSecond + kPrompt + "z" + top + "z", 0, "z at the top ends with 0"},
      {"a", top + "a\n" + kPage + kFirst + kPrompt, 0, "down by a"},
      {"ax\r", top + "a\n" + kPage + kFirst + kPrompt + "x" + recovery("aonex") + "\r" + top, 0,
       "a key without a child: recovery, then the block its up line names"},
      {"x\r", top + "x" + recovery("atopx") + "\r", 0, "in the top block a missing child ends at .zzz"},
      {"B\r", top + "B" + recovery("atopB") + "\r", 0, "upper case is a different code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    BrowserRun run = run_browser(worked_example(), c.keys);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.want);
  }
}

TEST(BrowseLoop, HelpGoesUpAsZDoes) {
  const std::string help_end = "Type any key to continue\n";
  // In the top block the up step after help meets .zzz.
  BrowserRun at_top = run_browser(worked_example(), "\\q");
  EXPECT_EQ(at_top.status, 0);
  EXPECT_EQ(at_top.output.substr(at_top.output.size() - help_end.size()), help_end);
  // In a child it leads to the block the child's up line names.
  BrowserRun below = run_browser(worked_example(), "b\\qa");
  EXPECT_EQ(below.status, 0);
  std::size_t after_help = below.output.find(help_end);
  // Needed before the substr below: npos plus the length would wrap round to a small offset and
  // compare the wrong part of the output.
  ASSERT_NE(after_help, std::string::npos);
  EXPECT_EQ(below.output.substr(after_help + help_end.size()),
            "\n" + kPage + kTop + kPrompt + "a\n" + kPage + kFirst + kPrompt);
}

TEST(BrowseLoop, RecoveryKeepsCodeDisplayAndEchoesAnyKey) {
  // Escape and "." at the recovery's key wait only continue.
  BrowserRun run = run_browser(worked_example(), "ax\x1b" "z", 1);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find(recovery("aonex") + "\x1b"), std::string::npos);
  // Back in the top block the code line is still shown.
  std::string tail = run.output.substr(run.output.rfind(kPage));
  EXPECT_EQ(tail, kPage + kTop + "\nthe code for this text is  .aaaaa\r" + kPrompt + "z");
}

TEST(BrowseLoop, MissingTopBlockEndsAfterItsRecovery) {
  // The second document does hold the top code, but at byte 0 with no line end before it, so the
  // search misses it just as it does in the empty document.
  for (const std::string doc : {"", ".aaaaa\r\ntop at byte 0\r\n.ytop\r\n.zzz\r\n"}) {
    BrowserRun run = run_browser(doc, "k");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, recovery("aaaaa") + "k" + "error: cant find code \n.aaaaa");
  }
}

TEST(BrowseLoop, UpLineNamingMissingBlockGoesToTopInsteadOfCycling) {
  std::string doc = crlf(
      "\n.aaaaa\ntop\n.ytop\n.zzz\n"
      ".atopa\nchild\n.yone\n.zgone1\n");
  BrowserRun run = run_browser(doc, "az\rz");
  EXPECT_EQ(run.status, 0);
  // One recovery for "gone1", then the top block again, where z ends.
  EXPECT_NE(run.output.find(recovery("gone1") + "\r\n" + kPage + "\r\ntop\r" + kPrompt + "z"), std::string::npos)
      << run.output;
  // One read each for a, z, return and the last z. Going back to the child after the recovery
  // would read more.
  EXPECT_EQ(run.key_reads, 4);
}

TEST(BrowseLoop, DownStepWithoutChoiceLineIsFatal) {
  BrowserRun run = run_browser(crlf("\n.aaaaa\nonly text\n"), "a");
  EXPECT_EQ(run.status, 2);
  // The expected text is 25 bytes long, its closing blank included, so the number must change with
  // the message.
  EXPECT_EQ(run.output.substr(run.output.size() - 25), "error: cant find .y code ");
}

}  // namespace
}  // namespace dotmenu
