// Entry of tarnel: generates an update with -g and a description file, or
// applies an update file.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  std::fprintf(stderr, "usage: %s -g description.ini | %s update-file\n", argv[0], argv[0]);
  return 1;
}
