// Tests of the packaging script: the update file it writes is read back by an
// independent reading of the update-file layout (constants, alignment, payload, digest).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>

#include <vector>

#include "FormatMiseAJour.h"
#include "OutilsFichiersTest.h"

namespace {

QString const kScript = QStringLiteral(TARNEL_SOURCE_DIR "/tools/package-update");

// Holds what may vary from one start to the next. Left at its defaults, the empty folder makes
// QProcess keep the test's own working directory, the environment is a copy of the test's, and the
// child reads an empty standard input.
struct Lancement {
  QString dossierCourant;
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
  QByteArray entree;
};

// Runs a program to its end and gives its exit code, or -1 when a signal killed it, so a check for
// a non-zero result also accepts a death by signal. A wait longer than 30 seconds marks the test
// as failed without leaving the function.
int Execute(QString const& programme, QStringList const& arguments, QByteArray* erreurs = nullptr,
            Lancement const& lancement = {}) {
  QProcess processus;
  processus.setWorkingDirectory(lancement.dossierCourant);
  processus.setProcessEnvironment(lancement.environnement);
  processus.start(programme, arguments);
  processus.write(lancement.entree);
  // Ends the child's standard input after the given bytes; a child that reads it to the end would
  // otherwise wait until the time limit.
  processus.closeWriteChannel();
  EXPECT_TRUE(processus.waitForFinished(30000));
  if (erreurs != nullptr) {
    *erreurs = processus.readAllStandardError();
  }
  return processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
}

// Builds a minimal control block: a 4-byte little-endian length, then a 28-byte body, then one
// 38-byte record when there is a patch. BlocControle(0) is thus 32 bytes long and BlocControle(4)
// is 70.
QByteArray BlocControle(int taillePatch) {
  // The explicit 12 takes in the NUL that ends the literal after its 11 letters; the 16 zero bytes
  // complete the 28.
  QByteArray corps = QByteArray("Corrections", 12) + QByteArray(8 + 6 + 2, '\0');
  if (taillePatch > 0) {
    // The length 4 keeps the NULs inside the text: 03 00 61 00. The literal is cut in two because
    // "a" is a hexadecimal digit, and "\x00a" would be read as one escape.
    QByteArray enregistrement = QByteArray(
                                    "\x03\x00"
                                    "a\x00",
                                    4) +
                                QByteArray(34, '\0');
    // Puts the patch length in bytes 30 to 33 of the record, which leaves its last 4 bytes at
    // zero.
    qToLittleEndian<qint32>(taillePatch, enregistrement.data() + 4 + 26);
    corps += enregistrement;
  }
  QByteArray longueur(4, '\0');
  // The length counts its own 4 bytes too: a body of 28 gives 32.
  qToLittleEndian<qint32>(static_cast<qint32>(corps.size() + 4), longueur.data());
  return longueur + corps;
}

// The offsets stay at -1 and the payload stays empty when the constants give no usable DECALAGE.
struct Lecture {
  QMap<QByteArray, QByteArray> constantes;
  qint64 finDecalage = -1;
  qint64 pointAlignement = -1;
  QByteArray charge;
};

// The update-file layout read on its own: lines end with a line feed, their text stops
// at a NUL; entries between the markers are trimmed and split at "="; the alignment point
// is the first multiple of the alignment after the first DECALAGE lines.
Lecture Lis(QByteArray const& fichier) {
  Lecture lecture;
  // Each entry is the offset just after a line feed, so entry n - 1 is where line n starts,
  // counting from 0. Payload bytes equal to a line feed add entries as well, but behind those of
  // the text, so counting from the top still works.
  std::vector<qint64> finsDeLigne;
  for (qint64 i = 0; i < fichier.size(); ++i) {
    if (fichier[i] == '\n') {
      finsDeLigne.push_back(i + 1);
    }
  }
  // The line feed stays in the text returned: a blank line gives "\n", which is not empty. The
  // text is empty for a line that starts with a NUL, and this is what stops the two loops below.
  auto const texte = [&](std::size_t ligne) {
    qint64 const debut = ligne == 0 ? 0 : finsDeLigne[ligne - 1];
    QByteArray const brut = fichier.mid(debut, finsDeLigne[ligne] - debut);
    return brut.left(qstrnlen(brut.constData(), brut.size()));
  };
  std::size_t ligne = 0;
  while (ligne < finsDeLigne.size() && !texte(ligne).isEmpty() &&
         !texte(ligne).contains(FormatMiseAJour::kDebutConstantes)) {
    ++ligne;
  }
  // Steps over the start marker first. If no marker was found, the index is already at or past the
  // last line, or on an empty text, and no constant is read from there unless text follows.
  for (++ligne; ligne < finsDeLigne.size() && !texte(ligne).isEmpty(); ++ligne) {
    if (texte(ligne).contains(FormatMiseAJour::kFinConstantes)) {
      break;
    }
    QList<QByteArray> const parties = texte(ligne).trimmed().split('=');
    lecture.constantes[parties[0]] = parties.value(1);
  }
  int const decalage = lecture.constantes.value(FormatMiseAJour::kCleDecalage).toInt();
  // A missing or non-numeric DECALAGE converts to 0 and is turned away here, as is a count beyond
  // the lines found, which would index past the end of the vector.
  if (decalage < 1 || static_cast<std::size_t>(decalage) > finsDeLigne.size()) {
    return lecture;
  }
  lecture.finDecalage = finsDeLigne[decalage - 1];
  lecture.pointAlignement = FormatMiseAJour::DonnePointAlignement(lecture.finDecalage);
  // The data position counts from the alignment point, not from the start of the file. A range
  // that runs past the end is cut short by mid(), so a truncated file shows up as a payload that
  // differs.
  lecture.charge =
      fichier.mid(lecture.pointAlignement + lecture.constantes.value(FormatMiseAJour::kClePosDonnees).toInt(),
                  lecture.constantes.value(FormatMiseAJour::kCleLongDonnees).toInt());
  return lecture;
}

TEST(PackageUpdate, WritesAnUpdateFileThatTheLayoutReadsBack) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QByteArray donnees(5000, '\0');
  for (int i = 0; i < donnees.size(); ++i) {
    // 251 is prime, so the bytes run through all values from 0 to 250 (7, 138, 18 and so on). NULs
    // and line feeds are therefore in the payload, and a script that handled it as text would
    // alter it.
    donnees[i] = static_cast<char>((i * 131 + 7) % 251);
  }
  struct Cas {
    char const* nom;
    QByteArray controle;
    QByteArray donnees;
  };
  std::vector<Cas> const cas = {
      {"a patch in the data block", BlocControle(5000), donnees},
      {"an empty data block", BlocControle(0), {}},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.nom);
    EcrisFichier(dossier.filePath("controle"), un.controle);
    EcrisFichier(dossier.filePath("donnees"), un.donnees);
    // The name holds spaces and an accent, so an unquoted variable in the script would split it.
    // The second case writes over the file that the first one left.
    QString const sortie = dossier.filePath("Calvoria 8 mise à jour");
    ASSERT_EQ(Execute(kScript, {dossier.filePath("controle"), dossier.filePath("donnees"), sortie}), 0);

    QByteArray const fichier = LisFichier(sortie);
    // The mask can be read only by setting it, hence the second call that puts it back. With a
    // mask of 022 the expected mode is 0644.
    mode_t const masque = umask(0);
    umask(masque);
    struct stat etat {};
    ASSERT_EQ(stat(QFile::encodeName(sortie).constData(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0666 & ~masque) << "the mode of a file created as usual";
    Lecture const lecture = Lis(fichier);
    for (char const* cle : {FormatMiseAJour::kClePosDonnees, FormatMiseAJour::kCleLongDonnees,
                            FormatMiseAJour::kCleMd5Donnees, FormatMiseAJour::kCleDecalage}) {
      EXPECT_TRUE(lecture.constantes.contains(cle)) << cle;
    }
    QByteArray const charge = un.controle + un.donnees;
    EXPECT_EQ(lecture.constantes.value(FormatMiseAJour::kCleLongDonnees).toInt(), charge.size());
    EXPECT_EQ(lecture.constantes.value(FormatMiseAJour::kCleMd5Donnees),
              QCryptographicHash::hash(charge, QCryptographicHash::Md5).toHex());
    EXPECT_EQ(lecture.pointAlignement % FormatMiseAJour::kAlignement, 0);
    // The padding is at least one byte long: text that ends exactly on a multiple still moves on
    // to the next one.
    EXPECT_GT(lecture.pointAlignement, lecture.finDecalage);
    EXPECT_EQ(lecture.charge, charge);
    EXPECT_EQ(fichier.size(), lecture.pointAlignement +
                                  lecture.constantes.value(FormatMiseAJour::kClePosDonnees).toInt() + charge.size());
    // The file ends its shell text before the constants and the payload.
    QByteArray erreurs;
    EXPECT_EQ(Execute(QStringLiteral("sh"), {sortie}, &erreurs), 1);
    EXPECT_TRUE(erreurs.contains("tarnel")) << erreurs.toStdString();
  }
}

TEST(PackageUpdate, RefusesInputsThatAreNotAPairOfBlocks) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QString const controle = dossier.filePath("controle");
  QString const donnees = dossier.filePath("donnees");
  QString const sortie = dossier.filePath("sortie");
  EcrisFichier(donnees, "0123");
  struct Cas {
    char const* nom;
    QByteArray controle;
    QStringList arguments;
  };
  // In the first case the block states 70 bytes while the file holds 71.
  std::vector<Cas> const cas = {
      {"a control file whose length disagrees", BlocControle(4) + "x", {controle, donnees, sortie}},
      {"a control file shorter than its length field", "\x16\x00", {controle, donnees, sortie}},
      {"a missing data file", BlocControle(4), {controle, dossier.filePath("absent"), sortie}},
      {"an output over an input", BlocControle(4), {controle, donnees, donnees}},
      {"a missing output path", BlocControle(4), {controle, donnees}},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.nom);
    EcrisFichier(controle, un.controle);
    EXPECT_NE(Execute(kScript, un.arguments), 0);
    EXPECT_FALSE(QFile::exists(sortie));
    // Two cases do not name the usual output path, so this check is the one that tells whether
    // their input was overwritten. The data file is written once, before the loop, and damage
    // would last.
    EXPECT_EQ(LisFichier(donnees), QByteArray("0123"));
  }
}

TEST(PackageUpdate, TakesEveryOperandAsAPath) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QByteArray const controle = BlocControle(3);
  EcrisFichier(dossier.filePath("-"), controle);
  EcrisFichier(dossier.filePath("-donnees"), "abc");
  Lancement lancement;
  lancement.dossierCourant = dossier.path();
  // Many tools read "-" as standard input. Were the script to do so, this text would take the
  // place of the control block in the payload.
  lancement.entree = "not the control block";
  QByteArray erreurs;
  ASSERT_EQ(Execute(kScript, {"-", "-donnees", "-sortie"}, &erreurs, lancement), 0) << erreurs.toStdString();
  Lecture const lecture = Lis(LisFichier(dossier.filePath("-sortie")));
  QByteArray const charge = controle + "abc";
  EXPECT_EQ(lecture.charge, charge);
  EXPECT_EQ(lecture.constantes.value("MD5_DONNEES"), QCryptographicHash::hash(charge, QCryptographicHash::Md5).toHex());
}

// A TERM that comes while the update file is being written leaves the earlier output
// as it was and no file beside it: a stand-in for head, found first on the search path,
// writes part of the padding and then signals the script.
TEST(PackageUpdate, ASignalDuringTheWriteLeavesTheOutputAsItWas) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QString const outils = dossier.filePath("outils");
  // The last line calls the real head by its full path; a search on PATH would find this same
  // script again and loop. $PPID is the process that started head.
  EcrisFichier(outils + "/head", "#!/bin/sh\nprintf 'xx'\nkill -TERM \"$PPID\"\nexec /usr/bin/head \"$@\"\n");
  ASSERT_TRUE(QFile::setPermissions(outils + "/head", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // The inputs and the output have a folder apart from the tools, so the count at the end is of
  // these three files and of whatever the script left, hidden files included.
  QString const travail = dossier.filePath("travail");
  EcrisFichier(travail + "/controle", BlocControle(4));
  EcrisFichier(travail + "/donnees", "0123");
  EcrisFichier(travail + "/sortie", "earlier update");
  Lancement lancement;
  lancement.environnement.insert("PATH", outils + ":" + lancement.environnement.value("PATH"));
  EXPECT_NE(Execute(kScript, {travail + "/controle", travail + "/donnees", travail + "/sortie"}, nullptr, lancement),
            0);
  EXPECT_EQ(LisFichier(travail + "/sortie"), QByteArray("earlier update"));
  EXPECT_EQ(QDir(travail).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

}  // namespace
