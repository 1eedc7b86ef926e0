// The benchmarks' generated product trees (binary-like files, their edited versions, an old
// and a new tree of a few thousand files and a few hundred MB) and the update between them.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "Descripteur.h"
#include "GenerateurMiseAJour.h"
#include "RoutinesDescripteur.h"

// Binary-like contents: runs of a few recurring records mixed with noise, so that
// the data compresses and differs like program files do.
inline QByteArray CreeContenu(qint64 taille, QRandomGenerator& alea) {
  QByteArray contenu(taille, Qt::Uninitialized);
  QByteArray enregistrements[8];
  for (QByteArray& e : enregistrements) {
    e.resize(16 + alea.bounded(240));
    for (char& c : e) {
      c = static_cast<char>(alea.bounded(256));
    }
  }
  qint64 position = 0;
  while (position < taille) {
    QByteArray const& e = enregistrements[alea.bounded(8)];
    qint64 const n = std::min<qint64>(e.size(), taille - position);
    std::memcpy(contenu.data() + position, e.constData(), n);
    if (n > 4) {
      contenu[position + alea.bounded(int(n))] = static_cast<char>(alea.bounded(256));
    }
    position += n;
  }
  return contenu;
}

// Scattered edits and an inserted block.
inline QByteArray Modifie(QByteArray contenu, QRandomGenerator& alea) {
  for (int i = 0; i < 1 + contenu.size() / 65536; ++i) {
    contenu[alea.bounded(int(contenu.size()))] = static_cast<char>(alea.bounded(256));
  }
  contenu.insert(alea.bounded(int(contenu.size())), CreeContenu(1 + contenu.size() / 50, alea));
  return contenu;
}

inline void Ecris(QString const& chemin, QByteArray const& contenu) {
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::WriteOnly) || fichier.write(contenu) != contenu.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(chemin));
    std::exit(1);
  }
}

inline constexpr int kPetitsFichiers = 3000;
inline constexpr int kTaillesGrands[] = {8, 12, 16, 24, 32, 40};  // MiB

// Told each file's relative path and its old and new sizes (-1: absent).
using CompteFichier = std::function<void(QString const&, qint64, qint64)>;

// What becomes of a file between the old and the new tree.
enum eSort { kSortGarde, kSortModifie, kSortEnleve, kSortAjoute };

// Writes one file into the old tree, the new one or both, as its fate says; a new file's
// contents are vieux.
inline void AjouteFichier(QString const& ancien, QString const& nouveau, QString const& relatif,
                          QByteArray const& vieux, eSort sort, QRandomGenerator& alea, CompteFichier const& compte) {
  if (sort != kSortAjoute) {
    Ecris(ancien + "/" + relatif, vieux);
  }
  qint64 tailleNouveau = -1;
  if (sort != kSortEnleve) {
    QByteArray const neuf = sort == kSortModifie ? Modifie(vieux, alea) : vieux;
    Ecris(nouveau + "/" + relatif, neuf);
    tailleNouveau = neuf.size();
  }
  compte(relatif, sort == kSortAjoute ? -1 : vieux.size(), tailleNouveau);
}

// Writes an old and a new product tree: small files under "Ressources/" of which 70 % stay,
// 20 % change, 5 % go and 5 % come, and large libraries under "Programmes64/", two in three
// changed.
inline void CreeArbresProduit(QString const& ancien, QString const& nouveau, quint32 graine,
                              CompteFichier const& compte) {
  QRandomGenerator alea(graine);
  auto const ajoute = [&](QString const& relatif, QByteArray const& vieux, eSort sort) {
    AjouteFichier(ancien, nouveau, relatif, vieux, sort, alea, compte);
  };
  for (int i = 0; i < kPetitsFichiers; ++i) {
    QString const relatif = QStringLiteral("Ressources/d%1/s%2/f%3.dat").arg(i % 12).arg(i % 7).arg(i);
    int const tirage = alea.bounded(100);
    eSort const sort = tirage < 70 ? kSortGarde : tirage < 90 ? kSortModifie : tirage < 95 ? kSortEnleve : kSortAjoute;
    ajoute(relatif, CreeContenu(1024 + alea.bounded(63 * 1024), alea), sort);
  }
  int rang = 0;
  for (int mio : kTaillesGrands) {
    ajoute(QStringLiteral("Programmes64/bibliotheque%1.so").arg(rang), CreeContenu(qint64(mio) << 20, alea),
           rang % 3 == 2 ? kSortGarde : kSortModifie);
    ++rang;
  }
}

// Runs the generating mode on the description, its report and progress lines silenced
// (they are not what is measured); the generator's exit status.
inline int GenereEnSilence(QString const& description) {
  std::fflush(stdout);
  Descripteur const sortie(dup(STDOUT_FILENO));
  Descripteur const erreurs(dup(STDERR_FILENO));
  Descripteur const nul = RoutinesDescripteur::OuvreDans(AT_FDCWD, "/dev/null", O_WRONLY);
  dup2(nul.Donne(), STDOUT_FILENO);
  dup2(nul.Donne(), STDERR_FILENO);
  GenerateurMiseAJour::CreeGenerateurMiseAJour(description, nullptr)->LanceGeneration();
  int const statut = QCoreApplication::exec();
  std::fflush(stdout);
  dup2(sortie.Donne(), STDOUT_FILENO);
  dup2(erreurs.Donne(), STDERR_FILENO);
  return statut;
}
