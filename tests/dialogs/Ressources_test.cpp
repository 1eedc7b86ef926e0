// Tests of the embedded resources: the two icons and Qt's French translation.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QTranslator>

TEST(Ressources, LesDeuxIconesSontEmbarquees) {
  struct Cas {
    char const* nom;
    int cote;
  };
  // The title-bar icon is asked for without its extension, as the message boxes do.
  for (Cas const& cas : {Cas{":/Images/IconeBarreTitre", 16}, Cas{":/Images/calvoria_32x32.png", 32}}) {
    QPixmap image(cas.nom);
    EXPECT_FALSE(image.isNull()) << cas.nom;
    EXPECT_EQ(image.size(), QSize(cas.cote, cas.cote)) << cas.nom;
  }
}

TEST(Ressources, LaTraductionDesDialoguesDeQtEstLaFrancaise) {
  QTranslator traducteur;
  ASSERT_TRUE(traducteur.load(":/fichiers/qt_fr.qm"));
  // Qt 6 keeps its standard buttons' texts in this context.
  EXPECT_EQ(traducteur.translate("QPlatformTheme", "Cancel"), QString("Annuler"));
}
