#pragma once
// Qt's own texts (the input box's context menu, the file dialog, standard buttons) in the user's
// language, so that they match the program's Chinese under a Chinese locale.
#ifndef ORVANE_PLATFORM_GUI_INTERNAL
#error only platform/gui should include this header.
#endif

// Loads Qt's translation for the user's locale into the application, when the system has one;
// otherwise Qt keeps its English texts. Needs the application object.
void InstallQtTranslations();
