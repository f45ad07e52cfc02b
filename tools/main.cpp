// quelvo-tool: the signing library from the command line.
#include <cstdio>

int main() {
  std::fputs("usage: quelvo-tool COMMAND [ARGS]\n", stderr);
  return 2;
}
