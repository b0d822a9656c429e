#pragma once
// The script that every JsonDocument engine is given before its value is declared: the functions
// the document's operations call by name (get__nodeValue, get__count, get__name_All, get__extend)
// and a JSON object (stringify, parse) for an engine that has none of its own.

// ASCII only.
const char* JsonSupportScript();
