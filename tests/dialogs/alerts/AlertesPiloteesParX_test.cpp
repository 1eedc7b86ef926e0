// Alerts shown by a helper program and driven through a private X server: keys, screenshots,
// placement, and alerts that show nothing.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <string>

#include "ServeurXTest.h"

// The alerts shown by a program of their own on a private X server with a window manager,
// and answered by another process through the server, as a person would; the pictures of
// the screen are left in the build folder to be looked at.
namespace {

constexpr int kDelaiMs = 20000;

QString DossierCaptures() {
  QString dossier = QString(TARNEL_BINARY_DIR) + "/captures";
  QDir().mkpath(dossier);
  return dossier;
}

constexpr int kPixelsDessinesMin = 2000;

// The pixels that differ from the empty screen of Xvfb, which is black.
int CompteDessines(QImage const& image) {
  int nombre = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      nombre += image.pixel(x, y) != image.pixel(0, 0) ? 1 : 0;
    }
  }
  return nombre;
}

// A picture of the screen once the window has been drawn on it.
void Capture(ServeurXTest const& serveur, QString const& nom) {
  QString const fichier = DossierCaptures() + "/" + nom;
  QDeadlineTimer delai(kDelaiMs);
  QImage image;
  do {
    ASSERT_TRUE(serveur.PrendsCapture(fichier));
    image = QImage(fichier);
    ASSERT_FALSE(image.isNull()) << nom.toStdString();
  } while (CompteDessines(image) < kPixelsDessinesMin && !delai.hasExpired());
  EXPECT_EQ(image.size(), QSize(1024, 768));
  EXPECT_GE(CompteDessines(image), kPixelsDessinesMin) << nom.toStdString();
}

class AlertePilotee : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(serveur.EstPret()); }
  void TearDown() override { Arrete(); }

  // A new run of the program; an earlier one that is still there is ended first.
  void Lance(QStringList const& arguments) {
    Arrete();
    aide = std::make_unique<QProcess>();
    // Into a file: a pipe that nobody reads while the alert runs could fill and stop it.
    aide->setStandardErrorFile(erreurs.filePath("erreurs.txt"));
    serveur.Demarre(*aide, TARNEL_AIDE_ALERTE, arguments);
    ASSERT_TRUE(aide->waitForStarted(kDelaiMs));
  }
  // The answer that the program printed once it ended.
  QString Reponse() {
    bool const fini = aide->waitForFinished(kDelaiMs);
    EXPECT_TRUE(fini) << Diagnostic();
    QString reponse = QString::fromUtf8(aide->readAllStandardOutput()).trimmed();
    Arrete();
    return reponse;
  }
  // Waits for the window with this title and for its focus.
  unsigned long AttendsAlerte(QString const& motifTitre) {
    unsigned long fenetre = serveur.AttendsFenetre(motifTitre);
    EXPECT_NE(fenetre, 0u) << motifTitre.toStdString() << Diagnostic();
    EXPECT_TRUE(serveur.AttendsFocus(fenetre)) << motifTitre.toStdString() << Diagnostic();
    return fenetre;
  }
  // What the program said on its error stream, and where it ran.
  std::string Diagnostic() {
    return (" on " + serveur.DonneAffichage() +
            ", the program said: " + QString::fromUtf8(aide->readAllStandardError()))
        .toStdString();
  }
  void Arrete() {
    if (aide != nullptr && aide->state() != QProcess::NotRunning) {
      aide->kill();
      aide->waitForFinished();
    }
  }

  ServeurXTest serveur{true, QSize(1024, 768)};
  QTemporaryDir erreurs;
  std::unique_ptr<QProcess> aide;
};

QStringList ArgumentsConfirmation() {
  return {"--type",
          "1",
          "--titre",
          "Mise à jour de Calvoria",
          "--message",
          "Voulez-vous installer la mise à jour ?",
          "--explication",
          "Calvoria 8.1 : corrections de l'éditeur, nouvelles polices.\n\nDossier de Calvoria : /opt/Calvoria 8",
          "--boutons",
          "0x4002",
          "--defaut",
          "0x4000",
          "--echappement",
          "0x2"};
}

}  // namespace

// Return answers "Continuer"; Escape and the window manager's close answer Cancel.
TEST_F(AlertePilotee, ConfirmationAuClavier) {
  struct Cas {
    char const* touche;
    char const* reponse;
  };
  Cas const cas[] = {{"Return", "reponse=16384"}, {"Escape", "reponse=2"}, {"alt+F4", "reponse=2"}};
  bool capturee = false;
  for (Cas const& c : cas) {
    Lance(ArgumentsConfirmation());
    AttendsAlerte("jour de Calvoria$");
    if (!capturee) {
      Capture(serveur, "confirmation.png");
      capturee = true;
    }
    ASSERT_TRUE(serveur.Tape({c.touche})) << c.touche;
    EXPECT_EQ(Reponse(), QString(c.reponse)) << c.touche;
  }
}

// The two-argument alert has one Ok button: every way out answers Ok.
TEST_F(AlertePilotee, AlerteOkAuClavier) {
  for (char const* touche : {"Return", "Escape", "alt+F4"}) {
    Lance({"--type", "2", "--titre", "Information Calvoria", "--message", "La mise à jour est terminée."});
    AttendsAlerte("^Information Calvoria$");
    ASSERT_TRUE(serveur.Tape({touche})) << touche;
    EXPECT_EQ(Reponse(), QString("reponse=1")) << touche;
  }
}

TEST_F(AlertePilotee, ErreurAvecLongueExplication) {
  Lance({"--type", "4", "--titre", "Erreur Calvoria", "--message", "La mise à jour n'a pas pu être appliquée.",
         "--explication",
         "Le dossier de travail « /opt/Calvoria 8-MAJ » n'a pas pu être copié : l'espace disque est insuffisant "
         "ou un fichier est en cours d'utilisation par une autre application. Fermez Calvoria et les "
         "applications qui utilisent ses fichiers, libérez de l'espace, puis relancez la mise à jour.\n\n"
         "Aucun fichier de Calvoria n'a été modifié. (code d'erreur 30)"});
  AttendsAlerte("^Erreur Calvoria$");
  Capture(serveur, "erreur-longue.png");
  ASSERT_TRUE(serveur.Tape({"Return"}));
  EXPECT_EQ(Reponse(), QString("reponse=1"));
}

// The transient alert answers at once and ends by itself, after being seen.
TEST_F(AlertePilotee, AlerteEphemere) {
  Lance({"--application", "--type", "5", "--message", "Préférences enregistrées", "--explication",
         "Elles servent dès le prochain démarrage."});
  ASSERT_NE(serveur.AttendsFenetreDeClasse("AfficheAlerte"), 0u);
  Capture(serveur, "alerte-ephemere.png");
  EXPECT_EQ(Reponse(), QString("reponse=0"));
}

TEST_F(AlertePilotee, DialoguePatience) {
  Lance({"--application", "--type", "7", "--message", "Préparation de la mise à jour…", "--explication",
         "Copie du dossier de Calvoria"});
  ASSERT_NE(serveur.AttendsFenetreDeClasse("AfficheAlerte"), 0u);
  ASSERT_TRUE(aide->waitForReadyRead(kDelaiMs));
  EXPECT_EQ(QString::fromUtf8(aide->readLine()).trimmed(), QString("reponse=0"));
  Capture(serveur, "dialogue-patience.png");
  // It stays until the program ends.
  EXPECT_FALSE(aide->waitForFinished(0));
}

// Without windows in the application, or with a remembered answer, nothing is shown.
TEST_F(AlertePilotee, SansFenetreOuDejaRepondu) {
  Lance({"--application-sans-fenetre", "--type", "2", "--message", "Rien"});
  EXPECT_EQ(Reponse(), QString("reponse=0"));

  QTemporaryDir dossier;
  QString const fichier = dossier.filePath("reponses.ini");
  {
    QSettings ecrivain(fichier, QSettings::IniFormat);
    ecrivain.setValue("messageMemoire/{G-1}", 0x80);
  }
  Lance({"--stockage", fichier, "--guid", "{G-1}", "--type", "1", "--message", "Encore ?", "--boutons", "0x280",
         "--defaut", "0x80", "--echappement", "0x200"});
  EXPECT_EQ(Reponse(), QString("reponse=128"));
}

namespace {

// Where a window really stands on the X server: its own rectangle in root coordinates, and
// the frame that the window manager put around it.
struct Place {
  QRect fenetre;
  QMargins cadre;
  bool operator==(Place const&) const = default;
};

Place LisPlace(Display* display, Window fenetre) {
  Place place;
  XWindowAttributes attributs{};
  Window enfant = 0;
  int x = 0;
  int y = 0;
  if (XGetWindowAttributes(display, fenetre, &attributs) == 0 ||
      !XTranslateCoordinates(display, fenetre, DefaultRootWindow(display), 0, 0, &x, &y, &enfant)) {
    return place;
  }
  place.fenetre = QRect(x, y, attributs.width, attributs.height);
  Atom type = 0;
  int format = 0;
  unsigned long nombre = 0;
  unsigned long reste = 0;
  unsigned char* donnees = nullptr;
  if (XGetWindowProperty(display, fenetre, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                         &type, &format, &nombre, &reste, &donnees) == Success &&
      nombre == 4 && format == 32) {
    auto const* bords = reinterpret_cast<long const*>(donnees);
    place.cadre = QMargins(static_cast<int>(bords[0]), static_cast<int>(bords[2]), static_cast<int>(bords[1]),
                           static_cast<int>(bords[3]));
  }
  if (donnees != nullptr) {
    XFree(donnees);
  }
  return place;
}

// The place once it has stopped changing.
Place AttendsPlaceStable(Display* display, Window fenetre) {
  Place avant = LisPlace(display, fenetre);
  QDeadlineTimer delai(kDelaiMs);
  for (;;) {
    QThread::msleep(200);
    Place const apres = LisPlace(display, fenetre);
    if (apres == avant || delai.hasExpired()) {
      return apres;
    }
    avant = apres;
  }
}

}  // namespace

// A message box lands where the placement rule puts a box of its final size, Qt having sized
// it for its text: on the screen, centred horizontally at the raised height; on its parent,
// centred on the parent's frame.
TEST_F(AlertePilotee, LaBoiteEstCentreeALaTailleFinale) {
  constexpr int kTolerance = 3;
  constexpr double kElevation = -0.21428571428571427;
  QRect const ecran(0, 0, 1024, 768);
  QString const longue = QString::fromUtf8(
      "Vous n'avez pas indiqué l'emplacement du fichier. Veuillez indiquer l'emplacement de l'exécutable de "
      "Calvoria.\n\nEmplacement Suggéré: /opt/Quenor/Calvoria8/Programmes64/Calvoria8");
  QString const courte = QString::fromUtf8("La mise à jour est terminée.");
  QRect const geometrieParent(150, 120, 700, 450);
  struct Cas {
    char const* nom;
    QString message;
    bool avecParent;
  };
  Cas const cas[] = {
      {"longue-sans-parent", longue, false},
      {"courte-sans-parent", courte, false},
      {"longue-sur-parent", longue, true},
      {"courte-sur-parent", courte, true},
  };
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(serveur.DonneAffichage().toLocal8Bit().constData()),
                                                      XCloseDisplay);
  ASSERT_NE(display, nullptr);
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    QStringList arguments = {"--type", "4", "--titre", "Alerte Calvoria", "--message", c.message};
    if (c.avecParent) {
      arguments << "--parent"
                << QString("%1,%2,%3,%4")
                       .arg(geometrieParent.x())
                       .arg(geometrieParent.y())
                       .arg(geometrieParent.width())
                       .arg(geometrieParent.height());
    }
    Lance(arguments);
    unsigned long const boite = AttendsAlerte("^Alerte Calvoria$");
    ASSERT_NE(boite, 0u);
    Place const place = AttendsPlaceStable(display.get(), boite);
    QRect const r = place.fenetre;
    QPoint attendu;
    if (c.avecParent) {
      unsigned long const fenetreParent = serveur.AttendsFenetre("tre de Calvoria$");
      ASSERT_NE(fenetreParent, 0u);
      Place const parent = LisPlace(display.get(), fenetreParent);
      QRect const cadreParent = parent.fenetre.marginsAdded(parent.cadre);
      attendu = QPoint(parent.fenetre.x() + cadreParent.width() / 2 - r.width() / 2,
                       parent.fenetre.y() + cadreParent.height() / 2 - r.height() / 2);
    } else {
      attendu =
          QPoint(ecran.left() + ecran.width() / 2 - r.width() / 2,
                 static_cast<int>(ecran.top() + ecran.height() / 2 - r.height() / 2 + ecran.height() * kElevation));
    }
    std::string const mesures = QString("box %1,%2 %3x%4, frame %5 %6 %7 %8, expected %9,%10")
                                    .arg(r.x())
                                    .arg(r.y())
                                    .arg(r.width())
                                    .arg(r.height())
                                    .arg(place.cadre.left())
                                    .arg(place.cadre.top())
                                    .arg(place.cadre.right())
                                    .arg(place.cadre.bottom())
                                    .arg(attendu.x())
                                    .arg(attendu.y())
                                    .toStdString();
    EXPECT_LE(std::abs(r.x() - attendu.x()), kTolerance) << mesures;
    EXPECT_LE(std::abs(r.y() - attendu.y()), kTolerance) << mesures;
    if (c.message == longue) {
      Capture(serveur, QString("alerte-%1.png").arg(c.nom));
    }
    ASSERT_TRUE(serveur.Tape({"Return"}));
    EXPECT_EQ(Reponse(), QString("reponse=1"));
  }
}

// Without an application object and without a display, an alert of any kind shows nothing
// and answers 0; the process goes on to its end.
TEST(AlerteSansAffichage, RepondZeroSansFinirLeProcessus) {
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
  for (char const* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environnement.remove(variable);
  }
  for (char const* type : {"2", "5", "7"}) {
    QProcess aide;
    aide.setProcessEnvironment(environnement);
    aide.start(TARNEL_AIDE_ALERTE, {"--type", type, "--message", "Rien ne s'affiche"});
    ASSERT_TRUE(aide.waitForFinished(kDelaiMs)) << type;
    EXPECT_EQ(aide.exitStatus(), QProcess::NormalExit) << type << aide.readAllStandardError().toStdString();
    EXPECT_EQ(aide.exitCode(), 0) << type;
    EXPECT_EQ(QString::fromUtf8(aide.readAllStandardOutput()).trimmed(), QString("reponse=0")) << type;
  }
}
