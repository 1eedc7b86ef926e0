/*
 * Appends text to one file, with AjouteEntree as the common way in: the timestamp, filtered,
 * buffered and blank-line routines all end there. The state is asked through the virtual
 * DonneEstActif, so a derived class can change its answer from one call to the next. A null
 * fichier means that there is no file, and Ouvre alone sets it. AjouteEntreeAuDebut goes its own
 * way, replacing the whole file and then opening it again.
 */
#include "Journal.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>

#include <list>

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
  if (!DonneEstActif() || !fichier) {
    return false;
  }
  QFile ancien(nomFichier);
  // A second handle reads the file, so buffered entries must reach it first.
  if (!fichier->flush() || !ancien.open(QIODevice::ReadOnly)) {
    return false;
  }
  QByteArray const contenu = ancien.readAll();
  // readAll gives what it got before an error; going on would replace the file by a truncated
  // copy.
  if (ancien.error() != QFileDevice::NoError) {
    return false;
  }
  ancien.close();
  // Written beside and put in place whole, so a failed write keeps the earlier content;
  // the log then reopens its name, or later entries would go to the replaced file.
  QSaveFile nouveau(nomFichier);
  if (!nouveau.open(QIODevice::WriteOnly)) {
    return false;
  }
  nouveau.write(EnUtf8(texte));
  nouveau.write(contenu);
  bool const remplace = nouveau.commit();
  if (remplace) {
    Ouvre();
  }
  return remplace;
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
