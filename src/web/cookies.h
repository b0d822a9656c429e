#pragma once
// Gathering the cookies a response sets and merging them with the cookies a request sent.

#include "web/http_types.h"

enum class CookieCollection { Reset, Append };
enum class DuplicateItems { BySeparator, ByCharacter };

// Adds the first pair of each line named "Set-Cookie" in any letter case (followed by ": ") to
// `cookies`, each followed by "; ", and removes a "; " that then ends the text. Reset empties
// `cookies` first; Append adds directly behind what it holds, with no separator put in between.
void CollectSetCookies(const Text& rawHeaders, CookieText& cookies, CookieCollection mode);

// The pairs of `newer` followed by the pairs of `older` whose name no pair before them has,
// without "=deleted" pairs and repeated pairs, joined by "; ". The result is also left in `older`;
// `newer` is left trimmed (with a blank behind a final ";").
CookieText MergeCookies(CookieText& older, CookieText& newer);

// The trimmed text before the pair's first "=", or the whole pair trimmed when it has none.
Text CookieName(const Text& pair);

bool HasCookieNamed(const TextArray& pairs, const Text& name);

// The items of `text` (split at `separator`, or into characters) without the repeats of earlier
// items, joined by `separator` with none at the end.
Text RemoveDuplicateItems(const Text& text, const Text& separator, DuplicateItems mode);

// Splits `text` into its characters: a byte of 0x81 or more with the byte behind it, CR with an LF
// behind it, or one byte. Gives the number of items.
std::int32_t SplitCharacters(const Text& text, TextArray& items);

// The 1-based index of the first item equal to `text`, or -1.
std::int32_t IndexOfText(const TextArray& items, const Text& text);
