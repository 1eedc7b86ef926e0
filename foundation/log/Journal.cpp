// Journal: the log's file, its lines and flags, its filters read from a file, and the entry
// put in front in the same file.
#include "Journal.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char kFinDeLigne[] = "\r\n";
constexpr char kTabulation[] = "\t";
constexpr int kLignesPageDeBlanc = 20;

QByteArray EnUtf8(UniChaine const& texte) {
  // Up to the first zero byte, as the text's C form ends there.
  return QByteArray(texte.PreteCString(UniChaine::kCodageUTF8));
}

}  // namespace

Journal::Journal(QString fichier, bool actif) : actif(actif), nomFichier(std::move(fichier)) {
  Ouvre();
}

Journal::~Journal() {
  if (!fichier) {
    return;
  }
  // Closing writes out what QFile still holds, so the size read below is the final one.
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
  // The nested calls pass both flags as false, so the recursion stops after one timestamp.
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
  // The flush stands first in the condition, so it runs even after a short write.
  return fichier->flush() && ecrit;
}

void Journal::EcrisDateEtHeure() {
  if (!DonneEstActif()) {
    return;
  }
  QDateTime const maintenant = QDateTime::currentDateTime();
  AjouteEntree(UniChaine(maintenant.toString(QStringLiteral("yyyy/MM/dd"))), false, false);
  AjouteEntree(UniChaine(kTabulation, UniChaine::kCodageUTF8), false, false);
  // A 24-hour time down to the millisecond, such as 14:07:09:042.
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
    // Only the end of the file or a read error gives an empty array; a blank line still holds its
    // line end.
    if (ligne.isEmpty()) {
      return;
    }
    AjouteFiltre(UniChaine(QString::fromLatin1(ligne.constData(), qstrnlen(ligne.constData(), ligne.size()))));
  }
}

// The search is not anchored: a pattern found anywhere in the text is enough. An empty pattern
// matches every text, while a log without filters drops none.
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
  // what other handles append to it. The log's own handle appends wherever it writes, so the
  // text goes through a second one on the same file, unbuffered so that each write is done or
  // failed at once.
  QFile memeFichier(QStringLiteral("/proc/self/fd/%1").arg(fichier->handle()));
  if (!memeFichier.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
    return false;
  }
  QByteArray const ancien = memeFichier.readAll();
  if (memeFichier.error() != QFileDevice::NoError) {
    return false;
  }
  // The file only grows: the earlier content moves up by the text's length. A write cut
  // short puts the earlier content back as it was.
  auto const ecrisDepuisLeDebut = [&memeFichier](QByteArray const& contenu) {
    return memeFichier.seek(0) && memeFichier.write(contenu) == contenu.size();
  };
  bool const ecrit = ecrisDepuisLeDebut(EnUtf8(texte) + ancien);
  if (!ecrit && ecrisDepuisLeDebut(ancien)) {
    memeFichier.resize(ancien.size());
  }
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
  // The file is open for appending, so the next entry starts at byte 0.
  return fichier->resize(0);
}
