#pragma once
// Writing a HeaderBlock the way the three clients send it, and reading one header line.

#include "web/http_types.h"

// Keeps only the lines that hold a ":" and re-cases each name: its first byte and every byte
// behind a "-" upper-cased (ASCII letters only); values stay as they are. The lines are joined by
// CR LF with none after the last; no line kept gives the empty text.
HeaderBlock NormalizeHeaderBlock(const HeaderBlock& block);

// The text with its first byte upper-cased when that byte is an ASCII letter.
Text CapitalizeFirst(const Text& text);

// The trimmed text before / after the line's first ":"; the empty text when there is none.
Text HeaderLineName(const Text& line);
Text HeaderLineValue(const Text& line);

// The first line of `headerText` (split at CR LF) that begins with `name` decides: the text behind
// the last occurrence of name followed by ": " in it, or empty when it holds none. Empty when no
// line begins with the name. Letter case must match.
Text HeaderValueByName(const Text& headerText, const Text& name);

// Whether `text` holds `sought` anywhere, ASCII letter case ignored: how the clients ask whether a
// header block already carries a header.
bool HoldsIgnoringCase(const Text& text, const Text& sought);
