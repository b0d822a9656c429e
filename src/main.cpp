#include <cstdio>

int main() {
  std::fputs("Orvane: this build has no window yet; only the text and encoding layer exists.\n",
             stderr);
  return 1;
}
