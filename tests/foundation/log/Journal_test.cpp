// Tests of the log on a file: its lines and flags, its file's life, refused writes, filters,
// and the entry put in front in the same file.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>

#include "Journal.h"
#include "OutilsFichiersTest.h"

namespace {

// The timestamp of an entry: date, TAB, time with milliseconds, TAB.
QString const kHorodatage = QStringLiteral(R"(\d{4}/\d{2}/\d{2}\t\d{2}:\d{2}:\d{2}:\d{3}\t)");

// The anchored pattern must cover the whole content, so stray bytes before or after the expected
// entry make the match fail. The bytes are decoded as UTF-8 first.
bool CorrespondEntierement(QString const& motif, QByteArray const& contenu) {
  return QRegularExpression(QRegularExpression::anchoredPattern(motif)).match(QString::fromUtf8(contenu)).hasMatch();
}

// Whether a child that runs the function reports success through its exit status.
bool ReussitDansUnFils(std::function<bool()> const& fonction) {
  // The child works on a copy of the process, so the size limits, signal settings and user ids it
  // changes do not reach the other tests.
  pid_t const fils = fork();
  if (fils == 0) {
    // Leaving with _exit skips the destructors and exit handlers of the copied test process, so
    // the child does not delete the temporary folder that the parent still uses.
    _exit(fonction() ? 0 : 1);
  }
  int etat = 0;
  // A failed fork, a failed wait and a child killed by a signal all count as failure. Only the
  // exit status comes back, which is why the callers return a bool instead of using test
  // assertions in the child.
  return fils > 0 && waitpid(fils, &etat, 0) == fils && WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
}

class JournalTest : public ::testing::Test {
 protected:
  QString Chemin(QString const& nom = QStringLiteral("journal.txt")) const { return dossier.filePath(nom); }
  // The caller owns the log. Its destruction matters to the tests, since that is when an empty
  // file is removed.
  std::unique_ptr<JournalAbs> Cree(bool actif = true) {
    return std::unique_ptr<JournalAbs>(JournalAbs::CreeJournal(UniChaine(Chemin()), actif));
  }

  QTemporaryDir dossier;
};

struct CasLigne {
  bool horodater;
  bool finDeLigne;
  // Here "%1" stands for the timestamp, and the line end is written as real CR and LF characters;
  // the test turns both into regular expression syntax.
  char const* motif;
};

TEST_F(JournalTest, EntreeSelonSesDrapeaux) {
  CasLigne const cas[] = {
      {true, true, "%1abc\r\n"},
      {true, false, "%1abc"},
      {false, true, "abc\r\n"},
      {false, false, "abc"},
  };
  for (CasLigne const& c : cas) {
    SCOPED_TRACE(c.motif);
    {
      auto journal = Cree();
      EXPECT_TRUE(journal->AjouteEntree(UniChaine(QStringLiteral("abc")), c.horodater, c.finDeLigne));
    }
    // For example "%1abc\r\n" becomes the timestamp pattern, then abc, then the escapes for CR and
    // LF.
    QString const motif =
        QString::fromLatin1(c.motif).replace(QLatin1String("%1"), kHorodatage).replace(QLatin1String("\r\n"), "\\r\\n");
    EXPECT_TRUE(CorrespondEntierement(motif, LisFichier(Chemin()))) << LisFichier(Chemin()).toStdString();
    // Logs append to an existing file, so without this removal the next case would also find the
    // entry of this one.
    QFile::remove(Chemin());
  }
}

TEST_F(JournalTest, HorodatageDuJourEtTexteEnUtf8JusquAuPremierZero) {
  auto journal = Cree();
  // A QString can hold a zero character in the middle. The entry stops there, so "perdu" must not
  // appear in the file.
  QString const texte = QStringLiteral("été") + QChar(0) + QStringLiteral("perdu");
  QString const jour = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  ASSERT_TRUE(journal->AjouteEntree(UniChaine(texte), true, true));
  QByteArray const contenu = LisFichier(Chemin());
  // Read before and after the write, in case the day turned meanwhile.
  QString const jourApres = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  EXPECT_TRUE(contenu.startsWith(jour.toLatin1()) || contenu.startsWith(jourApres.toLatin1()));
  // The leading tab closes the timestamp, and each é takes the two bytes C3 A9 in UTF-8.
  EXPECT_TRUE(contenu.endsWith("\t\xc3\xa9t\xc3\xa9\r\n")) << contenu.toStdString();
}

TEST_F(JournalTest, PageDeBlancEtEntreesALaSuite) {
  auto journal = Cree();
  EXPECT_TRUE(journal->AjouteEntree(UniChaine(QStringLiteral("un")), false, true));
  journal->AjouteUnPageDeBlanc();
  EXPECT_TRUE(journal->AjouteEntree(UniChaine(QStringLiteral("deux")), false, false));
  // The blank page is twenty line ends. The log is still open during this read, so what it wrote
  // must already be visible in the file.
  EXPECT_EQ(LisFichier(Chemin()), "un\r\n" + QByteArray("\r\n").repeated(20) + "deux");
}

TEST_F(JournalTest, EntreesAjouteesAUnFichierExistant) {
  EcrisFichier(Chemin(), "avant\n");
  {
    auto journal = Cree();
    EXPECT_TRUE(journal->AjouteEntree(UniChaine(QStringLiteral("apres")), false, false));
  }
  // Nothing is inserted between the old content and the new entry, and the old bare LF is not
  // turned into CR LF.
  EXPECT_EQ(LisFichier(Chemin()), "avant\napres");
}

TEST_F(JournalTest, InactifNEcritRienEtNeLaissePasDeFichier) {
  EcrisFichier(Chemin("filtres"), "^x\n");
  {
    auto journal = Cree(false);
    // Even an inactive log creates its file when it is constructed. The file stays empty through
    // all the calls below and disappears with the log, as the last check shows.
    EXPECT_TRUE(QFileInfo::exists(Chemin()));
    EXPECT_FALSE(journal->journaliseDialogues);
    EXPECT_FALSE(journal->AjouteEntree(UniChaine(QStringLiteral("abc")), true, true));
    EXPECT_FALSE(journal->AjouteEntreeEtFiltre(false, UniChaine(QStringLiteral("abc")), true, true));
    EXPECT_FALSE(journal->AjouteEntreeAuDebut(UniChaine(QStringLiteral("abc"))));
    EXPECT_FALSE(journal->VideJournal());
    EXPECT_TRUE(
        journal->AjouteBuffer(UniChaine(QStringLiteral("a;b")), UniChaine(QStringLiteral(";")), true, true).EstVide());
    journal->AjouteUnPageDeBlanc();
    journal->EcrisDateEtHeure();
    // Filters still work on an inactive log.
    journal->AjouteFiltre(UniChaine(QStringLiteral("^Erreur")));
    journal->LisFichierAjouteFiltre(UniChaine(Chemin("filtres")));
    EXPECT_TRUE(journal->TexteEstAFiltrer(UniChaine(QStringLiteral("erreur 3"))));
    // This read comes after every kind of write was tried, so it covers the calls that return
    // nothing as well.
    EXPECT_EQ(LisFichier(Chemin()), QByteArray());
  }
  EXPECT_FALSE(QFileInfo::exists(Chemin()));
}

TEST_F(JournalTest, FichierSupprimeALaFinSeulementQuandIlEstVide) {
  {
    auto journal = Cree();
    journal->AjouteEntree(UniChaine(QStringLiteral("reste")), false, false);
  }
  EXPECT_EQ(LisFichier(Chemin()), "reste");
  {
    auto journal = Cree();
    // The second log finds "reste", empties the file and goes on writing through the same object.
    // The next entry must start at the beginning, with no gap where the old text was.
    EXPECT_TRUE(journal->VideJournal());
    EXPECT_EQ(QFileInfo(Chemin()).size(), 0);
    EXPECT_TRUE(journal->AjouteEntree(UniChaine(QStringLiteral("neuf")), false, false));
    EXPECT_EQ(LisFichier(Chemin()), "neuf");
    // Emptied a second time, the file has no content when the log is destroyed, so it is deleted
    // even though it held entries before.
    EXPECT_TRUE(journal->VideJournal());
  }
  EXPECT_FALSE(QFileInfo::exists(Chemin()));
}

TEST_F(JournalTest, UnFichierSpecialVideNEstPasSupprime) {
  // A log named on a pipe or a device writes there and leaves it in place.
  QString const tube = Chemin(QStringLiteral("tube"));
  // A pipe has no content of its own and so looks like an empty file, which the log would
  // otherwise delete at its end. Nobody reads from it here, and a blocking open for writing alone
  // would wait for a reader.
  ASSERT_EQ(mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
  { Journal journal(tube, true); }
  EXPECT_TRUE(QFileInfo(tube).exists());
}

TEST_F(JournalTest, SansFichierLesEntreesEchouent) {
  struct Cas {
    char const* nom;
    QString chemin;
  };
  Cas const cas[] = {{"nom vide", QString()}, {"dossier absent", Chemin(QStringLiteral("absent/journal.txt"))}};
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    // The constructor does not report the failed opening; the caller learns of it from the false
    // answer of each write.
    Journal journal(c.chemin, true);
    EXPECT_FALSE(journal.AjouteEntree(UniChaine(QStringLiteral("abc")), true, true));
    EXPECT_FALSE(journal.AjouteEntreeEtFiltre(false, UniChaine(QStringLiteral("abc")), false, false));
    EXPECT_FALSE(journal.AjouteEntreeAuDebut(UniChaine(QStringLiteral("abc"))));
    EXPECT_FALSE(journal.VideJournal());
  }
  // The log does not create missing parent folders.
  EXPECT_FALSE(QFileInfo::exists(Chemin(QStringLiteral("absent"))));
}

TEST_F(JournalTest, UneEcritureRefuseeRepondFaux) {
  // In a child whose files may not grow, the log opens but cannot write.
  QString const chemin = Chemin();
  EXPECT_TRUE(ReussitDansUnFils([&chemin] {
    // A write past the size limit raises SIGXFSZ, which by default kills the process. Once it is
    // ignored, the write fails with an error that the log can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // A limit of zero still allows an empty file to be created, but refuses its first byte.
    rlimit const limite{0, 0};
    setrlimit(RLIMIT_FSIZE, &limite);
    Journal journal(chemin, true);
    return !journal.AjouteEntree(UniChaine(QStringLiteral("abc")), false, true);
  }));
}

struct CasFiltre {
  char const* motif;
  char const* texte;
  // True means that the text matches and is kept out of the log when filtering is asked for.
  bool filtre;
};

// A pattern is searched anywhere in the text unless it carries its own anchors: "Erreur" finds
// "Une ERREUR", while "^Erreur" does not find "Une erreur".
TEST_F(JournalTest, FiltresSansEgardALaCasse) {
  CasFiltre const cas[] = {
      {"^Erreur", "erreur de lecture", true},
      {"^Erreur", "Une erreur", false},
      {"Erreur", "Une ERREUR", true},
      {"^a.c$", "abc", true},
      {"^a.c$", "abcd", false},
      {"x{2,3}", "axxb", true},
      {"x{2,3}", "axb", false},
      {"\\bmot\\b", "un mot ici", true},
      {"\\bmot\\b", "motif", false},
  };
  for (CasFiltre const& c : cas) {
    SCOPED_TRACE(std::string(c.motif) + " / " + c.texte);
    auto journal = Cree();
    journal->AjouteFiltre(UniChaine(QString::fromLatin1(c.motif)));
    EXPECT_EQ(journal->TexteEstAFiltrer(UniChaine(QString::fromLatin1(c.texte))), c.filtre);
    EXPECT_EQ(journal->AjouteEntreeEtFiltre(true, UniChaine(QString::fromLatin1(c.texte)), false, false), !c.filtre);
    // Without filtering the entry is written whatever the filters say.
    EXPECT_TRUE(journal->AjouteEntreeEtFiltre(false, UniChaine(QString::fromLatin1(c.texte)), false, false));
    QByteArray const texte(c.texte);
    // The filtered call writes the text only when no filter matches, and the unfiltered call
    // writes it in any case. So "abc" against "^a.c$" is found once, and "abcd" twice.
    EXPECT_EQ(LisFichier(Chemin()), c.filtre ? texte : texte + texte);
    // The log is destroyed before its file is removed, so that the next case starts with a new log
    // and a new file.
    journal.reset();
    QFile::remove(Chemin());
  }
}

TEST_F(JournalTest, FiltresEnListeEtSansFiltre) {
  auto journal = Cree();
  EXPECT_FALSE(journal->TexteEstAFiltrer(UniChaine(QStringLiteral("rien"))));
  // One matching filter is enough: the first text below is caught by "^un" and the second by
  // "deux$". Without any filter nothing is caught.
  journal->AjouteFiltre(std::vector<UniChaine>{UniChaine(QStringLiteral("^un")), UniChaine(QStringLiteral("deux$"))});
  EXPECT_TRUE(journal->TexteEstAFiltrer(UniChaine(QStringLiteral("un, trois"))));
  EXPECT_TRUE(journal->TexteEstAFiltrer(UniChaine(QStringLiteral("trois, deux"))));
  EXPECT_FALSE(journal->TexteEstAFiltrer(UniChaine(QStringLiteral("trois"))));
}

TEST_F(JournalTest, FiltresLusDansUnFichierGardentLeurFinDeLigne) {
  // Each line, its line end included, read as Latin-1 up to a zero byte.
  EcrisFichier(Chemin(QStringLiteral("filtres")), QByteArray("abc\n\xe9t\xe9\nz\0ignor\xe9\n", 17));
  auto journal = Cree();
  journal->LisFichierAjouteFiltre(UniChaine(Chemin(QStringLiteral("filtres"))));
  // The first filter is "abc" with its LF, so "abc" alone escapes it and "xabc\ny" does not. The
  // third line is cut at its zero byte and loses its LF too, so it catches a bare "z" and ignores
  // what followed.
  CasFiltre const cas[] = {
      {"abc", "abc", false},
      {"abc", "xabc\ny", true},
      {"ete", "\xc3\xa9t\xc3\xa9\n", true},
      {"ete", "\xc3\xa9t\xc3\xa9", false},
      {"z", "z", true},
      {"z", "ignor\xc3\xa9\n", false},
  };
  for (CasFiltre const& c : cas) {
    SCOPED_TRACE(c.texte);
    EXPECT_EQ(journal->TexteEstAFiltrer(UniChaine(QString::fromUtf8(c.texte))), c.filtre);
  }
}

TEST_F(JournalTest, FichierDeFiltresAbsentNAjouteRien) {
  auto journal = Cree();
  journal->LisFichierAjouteFiltre(UniChaine(Chemin(QStringLiteral("absent"))));
  // An empty text is asked about because an empty pattern added by mistake would match it.
  EXPECT_FALSE(journal->TexteEstAFiltrer(kUniChaineNulle));
}

// Only the first character of the separator cuts: ";|" splits "a;b|c" into "a" and "b|c". Empty
// pieces are kept, so "a;b;;c" gives four entries, "fin;" gives two and an empty text gives one.
TEST_F(JournalTest, TamponCoupeAuPremierCaractereDuSeparateur) {
  struct Cas {
    char const* texte;
    char const* separateur;
    QStringList pieces;
  };
  Cas const cas[] = {
      {"a;b;;c", ";", {"a", "b", "", "c"}}, {"a;b|c", ";|", {"a", "b|c"}}, {"seul", ",", {"seul"}}, {"", ",", {""}},
      {"fin;", ";", {"fin", ""}},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.texte);
    auto journal = Cree();
    // Both last arguments are false, yet every piece is expected with a timestamp and a line end.
    EXPECT_TRUE(journal
                    ->AjouteBuffer(UniChaine(QString::fromLatin1(c.texte)),
                                   UniChaine(QString::fromLatin1(c.separateur)), false, false)
                    .EstVide());
    QString motif;
    for (QString const& piece : c.pieces) {
      // The pieces are escaped because the bar in "b|c" would otherwise mean an alternative in the
      // pattern.
      motif += kHorodatage + QRegularExpression::escape(piece) + "\\r\\n";
    }
    EXPECT_TRUE(CorrespondEntierement(motif, LisFichier(Chemin()))) << LisFichier(Chemin()).toStdString();
    journal.reset();
    QFile::remove(Chemin());
  }
}

TEST_F(JournalTest, EntreeAuDebutGardeLesOctetsAnciens) {
  struct Cas {
    char const* nom;
    QByteArray ancien;
  };
  // The second case is not valid UTF-8 and holds a zero byte, so it survives only if the old
  // content is moved as raw bytes and never decoded to text.
  Cas const cas[] = {
      {"une ligne", "2024/03/01\t09:05:07:042\tancienne\r\n"},
      {"octets quelconques", QByteArray("\xff\xfe\0\r\nx", 6)},
      {"vide", QByteArray()},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    EcrisFichier(Chemin(), c.ancien);
    // Narrow permissions are set before the log opens, to check at the end that putting text in
    // front did not widen them.
    QFile::setPermissions(Chemin(), QFile::ReadOwner | QFile::WriteOwner);
    {
      auto journal = Cree();
      EXPECT_TRUE(journal->AjouteEntreeAuDebut(UniChaine(QStringLiteral("déb"))));
      // The literal is split before the b, which is a hexadecimal digit and would otherwise be
      // taken as part of the escape for the byte A9.
      EXPECT_EQ(LisFichier(Chemin()),
                "d\xc3\xa9"
                "b" +
                    c.ancien);
      // Later entries go to the end of the rewritten file.
      EXPECT_TRUE(journal->AjouteEntree(UniChaine(QStringLiteral("suite")), false, false));
    }
    EXPECT_EQ(LisFichier(Chemin()),
              "d\xc3\xa9"
              "b" +
                  c.ancien + "suite");
    // Qt reports the rights of the current user along with those of the owner, so the expected set
    // has more flags than the one given above.
    EXPECT_EQ(QFile::permissions(Chemin()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile::remove(Chemin());
  }
}

// A write cut short (the file may not grow past its earlier length) is refused, the answer
// is false and the earlier content stays whole, whatever that content and the text.
TEST_F(JournalTest, EntreeAuDebutRefuseeGardeLAncienContenu) {
  struct Cas {
    QByteArray ancien;
    char const* texte;
  };
  // The first text, 27 bytes, is longer than the 15 bytes already there; the second is shorter
  // than its old content. Both need the file to grow.
  for (Cas const& c : {Cas{"ancien contenu\n", "un texte plus long que rien"},
                       Cas{"2024/03/01\t09:05:07:042\tancienne\r\n", "neuf"}}) {
    QString const chemin = Chemin();
    EcrisFichier(chemin, c.ancien);
    EXPECT_TRUE(ReussitDansUnFils([&chemin, &c] {
      std::signal(SIGXFSZ, SIG_IGN);
      // With the limit at the present size, the old bytes can still be overwritten and only growth
      // is refused. A rewrite that began at the front would therefore damage the old content
      // before it failed.
      rlimit const limite{static_cast<rlim_t>(c.ancien.size()), static_cast<rlim_t>(c.ancien.size())};
      setrlimit(RLIMIT_FSIZE, &limite);
      Journal journal(chemin, true);
      return !journal.AjouteEntreeAuDebut(UniChaine(QString::fromUtf8(c.texte)));
    })) << c.texte;
    EXPECT_EQ(LisFichier(chemin), c.ancien) << c.texte;
    QFile::remove(chemin);
  }
}

TEST_F(JournalTest, EntreeAuDebutSansPouvoirCreerDeFichierACote) {
  // The log is rewritten in place: a folder that takes no new file does not stop it. Root
  // writes anywhere, so an ordinary user runs it, who may write the log but add no file to
  // its folder.
  QString const sousDossier = Chemin(QStringLiteral("verrouille"));
  ASSERT_TRUE(QDir().mkpath(sousDossier));
  QString const chemin = QDir(sousDossier).filePath(QStringLiteral("journal.txt"));
  EcrisFichier(chemin, "ancien\n");
  // Other users get only the right to pass through the folders, and to list the inner one. They
  // can reach the log by its name but cannot create anything beside it.
  QFile::Permissions const traverse = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(dossier.path(), traverse));
  ASSERT_TRUE(QFile::setPermissions(sousDossier, traverse | QFile::ReadOther));
  ASSERT_TRUE(
      QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
  EXPECT_TRUE(ReussitDansUnFils([&chemin] {
    // The user id is changed last, because the right to change the groups is lost with it. If one
    // step is refused the child answers false, so the writes are not tried with other rights than
    // intended.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
      return false;
    }
    Journal journal(chemin, true);
    bool const debut = journal.AjouteEntreeAuDebut(UniChaine(QStringLiteral("neuf")));
    return debut && journal.AjouteEntree(UniChaine(QStringLiteral("suite")), false, false);
  }));
  // The text is put in front without a line end, and the later entry still goes to the end.
  EXPECT_EQ(LisFichier(chemin), "neufancien\nsuite");
}

// The text goes in front in the same file: its owner, group and mode stay, a hard link
// still names it, and another log on the file appends to it before and after.
TEST_F(JournalTest, EntreeAuDebutGardeLeMemeFichier) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "giving the file to another owner needs root";
  }
  constexpr uid_t kAutre = 65534;
  EcrisFichier(Chemin(), "ancien\n");
  QByteArray const nom = QFile::encodeName(Chemin());
  ASSERT_EQ(::chown(nom.constData(), kAutre, kAutre), 0);
  ASSERT_EQ(::chmod(nom.constData(), 0640), 0);
  QString const lien = Chemin(QStringLiteral("lien.txt"));
  // A log replaced by a new file under the same name would leave this second name on the old
  // content.
  ASSERT_EQ(::link(nom.constData(), QFile::encodeName(lien).constData()), 0);
  struct stat avant {};
  ASSERT_EQ(::stat(nom.constData(), &avant), 0);
  {
    // Both logs are open before the text is put in front. The second must then write at the new
    // end and not at the position where the file ended before, or "b2" would overwrite moved
    // bytes.
    Journal premier(Chemin(), true);
    Journal second(Chemin(), true);
    EXPECT_TRUE(second.AjouteEntree(UniChaine(QStringLiteral("b1")), false, false));
    EXPECT_TRUE(premier.AjouteEntreeAuDebut(UniChaine(QStringLiteral("début "))));
    EXPECT_TRUE(second.AjouteEntree(UniChaine(QStringLiteral("b2")), false, false));
    EXPECT_TRUE(premier.AjouteEntree(UniChaine(QStringLiteral("a1")), false, false));
  }
  // The steps give "ancien\nb1", then "début " in front of it, then "b2" and "a1" at the end.
  QByteArray const attendu =
      "d\xc3\xa9"
      "but ancien\nb1b2a1";
  EXPECT_EQ(LisFichier(Chemin()), attendu);
  EXPECT_EQ(LisFichier(lien), attendu);
  struct stat apres {};
  ASSERT_EQ(::stat(nom.constData(), &apres), 0);
  // The same inode with two links proves that the file was rewritten in place and not replaced.
  EXPECT_EQ(apres.st_ino, avant.st_ino);
  EXPECT_EQ(apres.st_nlink, 2u);
  EXPECT_EQ(apres.st_uid, kAutre);
  EXPECT_EQ(apres.st_gid, kAutre);
  // The mask leaves out the bits that give the file type and keeps the permission bits.
  EXPECT_EQ(apres.st_mode & 07777, 0640u);
}

}  // namespace
