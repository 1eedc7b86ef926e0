// A private /tmp for the tests that use the program's fixed temporary places, inside the
// process's own mount namespace: the source and build trees stay where they stood, even under /tmp.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QString>

#include <utility>
#include <vector>

namespace outils_tmp {

inline constexpr char kTmp[] = "/tmp";

// True when the tree lies below /tmp and would be hidden by a mount over it.
inline bool EstSousTmp(QString const& arbre) {
  return QDir::cleanPath(arbre).startsWith(QString::fromLatin1(kTmp) + '/');
}

// Mounts a tmpfs over /tmp, then binds the project's trees back at their own paths through
// descriptors opened before they were covered. The caller is already in its own namespace,
// with private propagation. Answers false when a mount fails.
inline bool MonteTmpPrive() {
  std::vector<std::pair<QByteArray, int>> gardes;
  for (char const* arbre : {TARNEL_SOURCE_DIR, TARNEL_BINARY_DIR}) {
    if (EstSousTmp(QString::fromUtf8(arbre))) {
      gardes.emplace_back(QByteArray(arbre), ::open(arbre, O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
  }
  bool reussi = ::mount("tmpfs", kTmp, "tmpfs", 0, "mode=1777") == 0;
  for (auto const& [arbre, descripteur] : gardes) {
    QByteArray const source = "/proc/self/fd/" + QByteArray::number(descripteur);
    reussi = reussi && descripteur >= 0 && QDir().mkpath(QString::fromUtf8(arbre)) &&
             ::mount(source.constData(), arbre.constData(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
    if (descripteur >= 0) {
      ::close(descripteur);
    }
  }
  return reussi;
}

}  // namespace outils_tmp
