/*
 * Tests the cookie helpers. CollectSetCookies gathers the first name=value pair of each Set-Cookie
 * header, MergeCookies joins an older and a newer cookie text, and smaller helpers pick out names,
 * find items, drop repeats and split text into characters.
 */
#include "web/cookies.h"

#include <gtest/gtest.h>

namespace {

TEST(CollectSetCookies, TakesTheFirstPairOfEachSetCookieLineInAnyLetterCase) {
  // Three Set-Cookie lines in two letter cases; each pair is taken up to its first semicolon.
  const Text headers = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nset-cookie: b=2\r\n"
                       "Set-Cookie: c=3\r\n\r\n";
  // A header counts only when a line starts with the name and ": " follows, so "Set-Cookie:a=1"
  // and "x-set-cookie" add nothing. Pairs are trimmed and joined with "; ", and an empty first
  // pair still counts, giving "; b=2".
  const struct {
    const char* name;
    Text headers;
    // Reset replaces the cookie text. Append adds the pairs with no separator, so "old=1" becomes
    // "old=1a=1; b=2; c=3". With no pairs, Append drops the trailing "; " of the old text.
    CookieCollection mode;
    const char* before;
    const char* after;
  } cases[] = {
      {"reset", headers, CookieCollection::Reset, "old=1", "a=1; b=2; c=3"},
      {"append directly", headers, CookieCollection::Append, "old=1", "old=1a=1; b=2; c=3"},
      {"none, reset", "HTTP/1.1 200 OK\r\n\r\n", CookieCollection::Reset, "x=1", ""},
      {"none, append", "HTTP/1.1 200 OK\r\n\r\n", CookieCollection::Append, "x=1; ", "x=1"},
      {"no blank after the colon", "Set-Cookie:a=1\r\n", CookieCollection::Reset, "", ""},
      {"upper case", "SET-COOKIE: a=1\r\n", CookieCollection::Reset, "", "a=1"},
      {"lower case with attributes, as a login answer sends them",
       "HTTP/1.1 200 OK\r\nset-cookie: SESSDATA=d%2C1%2Cf3; Path=/; HttpOnly; Secure\r\n"
       "x-set-cookie: no=1\r\nset-cookie: bili_jct=d1; Path=/\r\n\r\n",
       CookieCollection::Reset, "", "SESSDATA=d%2C1%2Cf3; bili_jct=d1"},
      {"mixed case", "sEt-CoOkIe: a=1; x\r\n", CookieCollection::Reset, "", "a=1"},
      {"empty pair counts", "Set-Cookie: ;x\r\nSet-Cookie: b=2\r\n", CookieCollection::Reset, "",
       "; b=2"},
      {"attributes only after the first ;", "Set-Cookie:  s = v ; HttpOnly; Secure\r\n",
       CookieCollection::Reset, "", "s = v"},
      {"deleted kept", "Set-Cookie: a=deleted; Max-Age=0\r\n", CookieCollection::Reset, "",
       "a=deleted"},
      {"gbk value", "Set-Cookie: n=\xD6\xD0\r\n", CookieCollection::Reset, "", "n=\xD6\xD0"},
      {"5000 blanks", Text(5000, ' '), CookieCollection::Reset, "x=1", ""},
  };
  for (const auto& c : cases) {
    // Each case starts from its own before text, because CollectSetCookies edits the cookie text
    // in place.
    CookieText cookies = c.before;
    CollectSetCookies(c.headers, cookies, c.mode);
    EXPECT_EQ(cookies, c.after) << c.name;
  }
}

TEST(MergeCookies, PutsNewPairsFirstAndDropsDeletedAndRepeated) {
  // Newer pairs come first, followed by older pairs whose names the newer text lacks. A newer pair
  // valued deleted removes that name entirely. Only the first of repeated names survives, and
  // names compare case-sensitively. The newer text changes only in spacing, as " c=3;" becoming
  // "c=3; " shows.
  const struct {
    const char* older;
    const char* newer;
    const char* merged;
    const char* newerAfter;
  } cases[] = {
      {"a=1; b=2", "b=3; c=4", "b=3; c=4; a=1", "b=3; c=4"},
      {"a=1; b=2", "a=deleted", "b=2", "a=deleted"},
      {"a=1;", "", "a=1", ""},
      {"a=1; a=2", "", "a=1", ""},
      {"", "x=1; x=1", "x=1", "x=1; x=1"},
      {"", "", "", ""},
      {"  a=1 ", " c=3;", "c=3; a=1", "c=3; "},
      {"SESSDATA=s; bili=1", "bili=2", "bili=2; SESSDATA=s", "bili=2"},
      {"A=1", "a=2", "a=2; A=1", "a=2"},
      {"flag; x=1", "flag", "flag; x=1", "flag"},
  };
  for (const auto& c : cases) {
    CookieText older = c.older;
    CookieText newer = c.newer;
    EXPECT_EQ(MergeCookies(older, newer), c.merged) << c.older << " + " << c.newer;
    // The merge result also replaces the older text in place.
    EXPECT_EQ(older, c.merged);
    EXPECT_EQ(newer, c.newerAfter);
  }
}

TEST(CookieHelpers, NamesIndicesAndRepeats) {
  // CookieName trims the part before "=", or the whole item when it has no "=".
  EXPECT_EQ(CookieName(" a = 1"), "a");
  EXPECT_EQ(CookieName(" flag "), "flag");
  EXPECT_TRUE(HasCookieNamed({"x=1", "a=2"}, "a"));
  EXPECT_FALSE(HasCookieNamed({"A=2"}, "a"));
  // IndexOfText returns the 1-based index of the first equal item, or -1.
  EXPECT_EQ(IndexOfText({"a", "b", "b"}, "b"), 2);
  EXPECT_EQ(IndexOfText({}, "b"), -1);
  // BySeparator keeps the first of each item, the empty one included, and rejoins them with the
  // separator. ByCharacter keeps the first of each character, counting a two-byte character as
  // one.
  EXPECT_EQ(RemoveDuplicateItems("a; b; a; ; ", "; ", DuplicateItems::BySeparator), "a; b; ");
  EXPECT_EQ(RemoveDuplicateItems("abca\xD6\xD0\xD6\xD0", "", DuplicateItems::ByCharacter),
            "abc\xD6\xD0");
  TextArray items;
  // SplitCharacters refills items and returns their count. "\r\n" stays one item, while \x80 and a
  // final lead byte each stand alone.
  EXPECT_EQ(SplitCharacters("a\xD6\xD0\r\n\x80z\x81", items), 6);
  EXPECT_EQ(items, (TextArray{"a", "\xD6\xD0", "\r\n", "\x80", "z", "\x81"}));
  EXPECT_EQ(SplitCharacters("", items), 0);
  EXPECT_TRUE(items.empty());
}

} // namespace
