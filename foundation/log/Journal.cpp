#include "Journal.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr char kFinDeLigne[] = "\r\n";
constexpr char kTabulation[] = "\t";
constexpr int kLignesPageDeBlanc = 20;

// The earlier content is read in steps of this many bytes.
constexpr qsizetype kTailleLecture = 65536;

QByteArray EnUtf8(UniChaine const& texte) {
  // Up to the first zero byte, as the text's C form ends there.
  return QByteArray(texte.PreteCString(UniChaine::kCodageUTF8));
}

// The whole file, read from its start whatever the descriptor's offset.
bool LisDepuisLeDebut(int descripteur, QByteArray& contenu) {
  contenu.clear();
  for (;;) {
    qsizetype const deja = contenu.size();
    contenu.resize(deja + kTailleLecture);
    ssize_t const lus = ::pread(descripteur, contenu.data() + deja, kTailleLecture, deja);
    if (lus < 0 && errno == EINTR) {
      contenu.resize(deja);
      continue;
    }
    contenu.resize(deja + std::max<ssize_t>(lus, 0));
    if (lus <= 0) {
      return lus == 0;
    }
  }
}

// Every byte, from the file's start; false at the first write that fails.
bool EcrisDepuisLeDebut(int descripteur, QByteArray const& contenu) {
  qsizetype ecrits = 0;
  while (ecrits < contenu.size()) {
    ssize_t const n = ::pwrite(descripteur, contenu.constData() + ecrits, contenu.size() - ecrits, ecrits);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    ecrits += n;
  }
  return true;
}

}  // namespace

Journal::Journal(QString fichier, bool actif) : actif(actif), nomFichier(std::move(fichier)) {
  Ouvre();
}

Journal::~Journal() {
  if (!fichier) {
    return;
  }
  fichier->close();
  // A log that wrote nothing leaves no file behind; a device or other special file named
  // as the log stays.
  QFileInfo const infos(nomFichier);
  if (infos.isFile() && infos.size() == 0) {
    fichier->remove();
  }
}

bool Journal::Ouvre() {
  fichier.reset();
  if (nomFichier.isEmpty()) {
    return false;
  }
  fichier = std::make_unique<QFile>(nomFichier);
  if (!fichier->open(QIODevice::ReadWrite | QIODevice::Append)) {
    fichier.reset();
    return false;
  }
  return true;
}

bool Journal::DonneEstActif() {
  return actif;
}

bool Journal::AjouteEntree(UniChaine const& texte, bool horodater, bool finDeLigne) {
  if (!DonneEstActif()) {
    return false;
  }
  if (horodater) {
    EcrisDateEtHeure();
    AjouteEntree(UniChaine(kTabulation, UniChaine::kCodageUTF8), false, false);
  }
  if (!fichier) {
    return false;
  }
  QByteArray ligne = EnUtf8(texte);
  if (finDeLigne) {
    ligne += kFinDeLigne;
  }
  bool const ecrit = fichier->write(ligne) == ligne.size();
  return fichier->flush() && ecrit;
}

void Journal::EcrisDateEtHeure() {
  if (!DonneEstActif()) {
    return;
  }
  QDateTime const maintenant = QDateTime::currentDateTime();
  AjouteEntree(UniChaine(maintenant.toString(QStringLiteral("yyyy/MM/dd"))), false, false);
  AjouteEntree(UniChaine(kTabulation, UniChaine::kCodageUTF8), false, false);
  AjouteEntree(UniChaine(maintenant.toString(QStringLiteral("hh:mm:ss:zzz"))), false, false);
}

void Journal::AjouteUnPageDeBlanc() {
  for (int i = 0; i < kLignesPageDeBlanc; ++i) {
    AjouteEntree(kUniChaineNulle, false, true);
  }
}

void Journal::AjouteFiltre(UniChaine const& motif) {
  filtres.append(QRegExp(motif, Qt::CaseInsensitive));
}

void Journal::AjouteFiltre(std::vector<UniChaine> motifs) {
  for (UniChaine const& motif : motifs) {
    AjouteFiltre(motif);
  }
}

void Journal::LisFichierAjouteFiltre(UniChaine const& chemin) {
  QFile source(chemin);
  if (!source.open(QIODevice::ReadOnly)) {
    return;
  }
  for (;;) {
    QByteArray const ligne = source.readLine();
    if (ligne.isEmpty()) {
      return;
    }
    AjouteFiltre(UniChaine(QString::fromLatin1(ligne.constData(), qstrnlen(ligne.constData(), ligne.size()))));
  }
}

bool Journal::TexteEstAFiltrer(UniChaine const& texte) {
  QString const cible = texte;
  for (QRegExp const& filtre : filtres) {
    if (filtre.indexIn(cible) != -1) {
      return true;
    }
  }
  return false;
}

bool Journal::AjouteEntreeEtFiltre(bool filtrer, UniChaine const& texte, bool horodater, bool finDeLigne) {
  if (!DonneEstActif()) {
    return false;
  }
  if (filtrer && TexteEstAFiltrer(texte)) {
    return false;
  }
  return AjouteEntree(texte, horodater, finDeLigne);
}

bool Journal::AjouteEntreeAuDebut(UniChaine const& texte) {
  if (!DonneEstActif() || !fichier || !fichier->flush()) {
    return false;
  }
  // Rewritten in place, so that the log stays the same file: its owner, mode and links, and
  // what other handles append to it. The log's own descriptor appends wherever it writes, so
  // the text goes through a second one, opened on the same file.
  int const descripteur = fichier->handle();
  QByteArray ancien;
  if (!LisDepuisLeDebut(descripteur, ancien)) {
    return false;
  }
  QByteArray const chemin = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(descripteur);
  int const ecriture = ::open(chemin.constData(), O_WRONLY | O_CLOEXEC);
  if (ecriture < 0) {
    return false;
  }
  // The file only grows: the earlier content moves up by the text's length. A write cut
  // short puts the earlier content back as it was.
  bool const ecrit = EcrisDepuisLeDebut(ecriture, EnUtf8(texte) + ancien);
  if (!ecrit && EcrisDepuisLeDebut(ecriture, ancien)) {
    static_cast<void>(::ftruncate(ecriture, ancien.size()));
  }
  ::close(ecriture);
  return ecrit;
}

UniChaine Journal::AjouteBuffer(UniChaine const& texte, UniChaine const& separateur, bool, bool) {
  if (DonneEstActif()) {
    for (UniChaine const& piece : texte.JetoniseEnListe(separateur[0u], true)) {
      AjouteEntree(piece, true, true);
    }
  }
  return UniChaine();
}

bool Journal::VideJournal() {
  if (!DonneEstActif() || !fichier) {
    return false;
  }
  return fichier->resize(0);
}
