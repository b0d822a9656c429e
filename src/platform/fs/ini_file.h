#pragma once
// INI files: "[section]" lines, each followed by "key=value" lines. Section and key names match
// without regard to the case of ASCII letters; blanks around names and values do not count, and
// one pair of quotes (" or ') around a value is taken off. Every byte else is kept as it stands,
// GBK included. The first matching key, in the first section of that name that has it, counts.

#include "platform/kernel/text_types.h"

#include <span>

// A value is read into a buffer of this many bytes, its terminator included.
constexpr int INI_VALUE_BUFFER_SIZE = 10240;

// The value, or the default when the file, the section or the key is missing or the file is not a
// readable INI file (a folder, a file of more than 4 MiB). What is returned is cut to fit the
// buffer, at a character boundary: at most 10,239 bytes.
[[nodiscard]] Text ReadIniValue(const Text& file, const Text& section, const Text& key,
                                const Text& defaultValue);

// Sets the key in the section, adding the section at the end of the file and the key at the end
// of the section when missing; every other line of the file stays as it was. A value with blanks
// at either end, or one that is itself in quotes, is written inside an extra pair of quotes so
// that it reads back unchanged. The file is replaced at once or not at all; a new one on drive C:
// gets mode 0600. False, with the file untouched, when the path does not map, the file is
// read-only or not an INI file, or a name or the value could not be read back as written: an empty
// or blank-edged name, a line break anywhere, "=" or a leading "[" in the key, "]" or a final lone
// GBK lead byte in the section, a value longer than the read buffer holds (10,239 bytes).
bool WriteIniValue(const Text& file, const Text& section, const Text& key, const Text& value);

struct IniEntry {
  Text key;
  Text value;
};

// Sets several keys of one section, each as WriteIniValue sets one, in one replacement of the file,
// so that a reader finds either all of them or none. False, with the file untouched, when any of
// them could not be written.
bool WriteIniValues(const Text& file, const Text& section, std::span<const IniEntry> entries);
