/*
 * Checks that block addresses turn codes into names and back without loss, stay distinct on a disk
 * blind to case, and are accepted in one spelling only.
 */
#include "text/address.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace dotmenu {
namespace {

TEST(Address, LettersAndDigitsStandAndEveryOtherByteIsEscaped) {
  struct Case {
    std::string code;
    std::string want;
    const char* why;
  };
  const Case cases[] = {
      {"aaaaa", "aaaaa", "the top block"},
      {"atop9", "atop9", "digits stand as they are"},
      {"atopB", "atop_42", "upper case is escaped, so it cannot meet its lower-case twin on a case-blind disk"},
      {"a_b", "a_5fb", "the escape byte itself is escaped"},
      {std::string("a\0\xff", 3), "a_00_ff", "NUL and 0xFF"},
      {"a%/.", "a_25_2f_2e", "bytes a URL or a path would read"},
      {"", "", "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(block_address(c.code), c.want);
    std::string back;
    ASSERT_TRUE(code_from_address(c.want, back));
    EXPECT_EQ(back, c.code);
  }
}

// `insert` reports false for an address already in the set, so two bytes that fold to the same
// name fail at the later one.
TEST(Address, EveryByteHasOneAddressDistinctWithoutCase) {
  std::set<std::string> folded;
  for (int b = 0; b < 256; ++b) {
    std::string address = block_address(std::string(1, static_cast<char>(b)));
    for (char& c : address) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(address).second) << b;
  }
}

// `a_61` is well-formed but spells the letter a, which stands as itself; taking it would give one
// code two addresses.
TEST(Address, RefusesWhatItNeverWrites) {
  for (const char* address : {"a_4", "a_", "a_4A", "a_61", "aB", "a-b", "a_zz"}) {
    SCOPED_TRACE(address);
    std::string code;
    EXPECT_FALSE(code_from_address(address, code));
  }
}

}  // namespace
}  // namespace dotmenu
