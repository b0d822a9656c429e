// Leaks inside system libraries that tests cannot free: fontconfig keeps its caches for the life
// of the process, and Qt loads it when it first lays out text. LeakSanitizer reads this list from
// every test program that drives windows.

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
