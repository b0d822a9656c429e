#pragma once
// "VBScript.RegExp" over Duktape's ECMAScript regular expressions.
//
// Members: Pattern, IgnoreCase, Global, Multiline (all false or empty when made); Execute(subject),
// a match collection (all matches with Global, else at most the first; an empty match moves the
// search on by one unit); Replace(subject, replacement), in the replacement syntax of ECMAScript
// ($1, $&, ...). There is no Singleline member. A pattern that does not compile, or a match that
// runs into the engine's step or recursion limit, makes Execute and Replace fail with
// DISP_E_EXCEPTION.

#include "platform/com/variant.h"

// Empty when the engine cannot be had.
ObjectRef CreateRegExp();
