#pragma once
// The program's folders as Windows-style paths on drive Z:.

#include "platform/kernel/text_types.h"

constexpr int SPECIAL_FOLDER_TEMP = 11;

// Folder 11 is the user's private temporary folder (private_folders.h), with a trailing "\".
// Other numbers, and a temporary folder that cannot be had, give "".
[[nodiscard]] Text GetSpecialFolder(int folder);

// The folder of the running executable, without a trailing "\".
[[nodiscard]] Text GetRunFolder();
