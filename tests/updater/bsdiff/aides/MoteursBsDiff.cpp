// The patch writer and the patch applier on files, so that two builds can be compared:
// "diff OLD NEW PATCH" writes the patch, "patch OLD NEW PATCH" rebuilds NEW; the status is the engine's answer.
#include <atomic>
#include <cstring>

#include "BsDiff.h"
#include "BsPatch.h"

namespace {

constexpr int kStatutUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    return kStatutUsage;
  }
  char* arguments[] = {argv[0], argv[2], argv[3], argv[4], nullptr};
  if (std::strcmp(argv[1], "diff") == 0) {
    return bsdiff_main(4, arguments);
  }
  if (std::strcmp(argv[1], "patch") == 0) {
    std::atomic<bool> const sansAnnulation = false;
    return AppliqueBsPatch(arguments[1], arguments[2], arguments[3], sansAnnulation, [](qint64) {});
  }
  return kStatutUsage;
}
