// Entry of the player program until the application object exists.
#include <cstdio>

int main() {
  std::fputs("Pelko: the player's windows are not built yet.\n", stderr);
  return 1;
}
