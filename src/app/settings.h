#pragma once
// The program's settings: the service's host names and the default session cookie. They come
// from orvane.ini beside the program; the host names can be overridden for one run by the
// environment (ORVANE_WEB_HOST, ORVANE_API_HOST, ORVANE_IMAGE_HOST, ORVANE_LOGIN_HOST).

#include "platform/kernel/text_types.h"

struct Settings {
  Text webHost;
  Text apiHost;
  Text imageHost;
  Text loginHost;
  // Empty when the settings file does not name one: the cookie is a credential and is not built
  // into the program.
  Text defaultCookie;
};

// Reads the file and the environment now.
Settings ReadSettings();

// Read once, on first use, and kept to the end of the process.
const Settings& ProgramSettings();
