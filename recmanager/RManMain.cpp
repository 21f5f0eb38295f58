// Entry of the record manager until its hidden window exists.
#include <cstdio>

int main() {
  std::fputs("Pelko_RMan: the record manager is not built yet.\n", stderr);
  return 1;
}
