// The second companion program. Downloads run inside the library on this system, so there is
// nothing for it to do.
int main() { return 0; }
