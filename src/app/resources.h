#pragma once
// The pictures that the program carries in its constant data, as file bytes.

#include "platform/kernel/text_types.h"

Bytes WindowIconPicture();        // 32 x 32
Bytes CoverPlaceholderPicture();  // 979 x 800
Bytes FacePlaceholderPicture();   // 979 x 800
Bytes ChromeHelpPicture();        // 1405 x 812: the cookie steps in a Chrome-type browser
Bytes OtherBrowsersHelpPicture(); // 876 x 592: the same steps in other browsers
