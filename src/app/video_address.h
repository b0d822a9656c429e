#pragma once
// What the user typed into the input box, a video's BV id or a link to its page, turned into the
// page's address and the video id.

#include "platform/kernel/text_types.h"

struct VideoAddress {
  Text pageUrl;
  Text videoId; // "" when the link names none
};

// Blanks, tabs and line endings around what was typed do not count. A text without "bilibili" is an
// id on the web host; a link is read over https, and its id is what follows "video/", up to a "?"
// when there is one. The id ends before a "#" and never ends in "/".
VideoAddress DeriveVideoAddress(const Text& typed, const Text& webHost);

// The address to fetch over https: a protocol-relative "//host/…" or an "http://" address gets
// the https scheme; anything else stays as it is.
Text HttpsAddress(const Text& address);
