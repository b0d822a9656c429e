/*
 * Program entry: runs ProgramStart and exits with its result.
 */
#include "app/program_start.h"

int main() { return ProgramStart(); }
