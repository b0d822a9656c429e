#pragma once
// "MSScriptControl.ScriptControl" over Duktape, one heap per object.
//
// Members: Language ("JavaScript" or "JScript", needed before any code runs); AddCode(code), which
// compiles and runs a text at global scope, its declarations staying for later calls; Eval(text),
// which runs a text at global scope and gives the value of its last expression (a text beginning
// with `var` declares a global); Error, the object describing the last script error, cleared when
// AddCode or Eval starts; CodeObject, the script's globals by name. A script error makes AddCode
// and Eval fail with DISP_E_EXCEPTION.

#include "platform/com/variant.h"

// Empty when the engine cannot be had.
ObjectRef CreateScriptControl();
