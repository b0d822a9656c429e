#pragma once
// Cutting a piece out of a text around marker texts, and counting a marker. The searches are
// FindText's and FindTextReverse's: byte positions from 1, markers matched only where a character
// starts, case folding of ASCII letters only. An absent marker gives the empty text. The start
// parameters are plain values: 0 and an omitted one are the same.

#include "platform/kernel/text_types.h"

// What follows the last occurrence of `marker` that lies wholly inside the first
// length - startOffset bytes (startOffset >= 0), or the first one at byte -startOffset or later
// (startOffset < 0). An empty marker gives the whole text when the part searched holds at least
// one byte, and the empty text when it holds none.
Text TextRightOfLast(const Text& text, const Text& marker, int startOffset = 0,
                     bool ignoreCase = false);

// What lies strictly between the first occurrence of `startMarker` at or after `startPosition`
// and the first occurrence of `endMarker` behind it. In both markers each "#引号" stands for a
// double quote.
Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker,
                 int startPosition = 0, bool ignoreCase = false);

// What precedes the first occurrence of `marker` at or after `startPosition` (startPosition >= 0),
// or the last one lying wholly inside the first length - n bytes, where n is -startPosition
// except that -1 gives 0 (startPosition < 0).
Text TextLeftOf(const Text& text, const Text& marker, int startPosition = 0,
                bool ignoreCase = false);

// The number of non-overlapping occurrences of `sought`, each search starting behind the previous
// match; 0 for an empty text or an empty sought text.
int CountOccurrences(const Text& text, const Text& sought, bool caseSensitive = false);
