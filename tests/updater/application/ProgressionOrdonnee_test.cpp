// The progress of actions that end in any order, told as one action after another tells it.
#include "ProgressionOrdonnee.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>

namespace {

class ProgressionOrdonneeTest : public ::testing::Test {
 protected:
  std::atomic<bool> annulation = false;
  QStringList dits;
  ProgressionOrdonnee progression{
      [this](QString const& nom, qint64 taille) { dits << QStringLiteral("début %1 %2").arg(nom).arg(taille); },
      [this](qint64 position, qint64 total) { dits << QStringLiteral("%1 %2").arg(position).arg(total); }, annulation};
};

TEST_F(ProgressionOrdonneeTest, ActionsAreToldInTheUpdatesOrderWhateverOrderTheyEndIn) {
  qint64 const a = progression.Ajoute("a", 10);
  qint64 const vide = progression.Ajoute("vide", 0);
  qint64 const c = progression.Ajoute("c", 5);
  progression.Avance(c, 3);
  progression.Avance(a, 4);
  progression.Termine(c, true);
  progression.Avance(vide, 0);
  progression.Termine(vide, true);
  EXPECT_EQ(dits, QStringList({"début a 10", "4 4"}));
  // a's end lets the others be told, each over the total of those before it.
  progression.Termine(a, true);
  EXPECT_EQ(dits, QStringList({"début a 10", "4 4", "0 10", "début c 5", "3 13"}));
  // A size that the update gives negative does not take the total back.
  qint64 const negatif = progression.Ajoute("négatif", -8);
  progression.Termine(negatif, true);
  qint64 const d = progression.Ajoute("d", 2);
  progression.Avance(d, 1);
  EXPECT_EQ(dits.mid(5), QStringList({"début d 2", "1 13"}));
}

TEST_F(ProgressionOrdonneeTest, NothingIsToldAfterAFailureAndNoActionBeginsAfterACancel) {
  qint64 const a = progression.Ajoute("a", 10);
  qint64 const b = progression.Ajoute("b", 5);
  progression.Avance(b, 5);
  progression.Termine(b, true);
  progression.Termine(a, false);
  progression.Ajoute("c", 1);
  EXPECT_EQ(dits, QStringList({"début a 10"}));

  ProgressionOrdonnee annulee([this](QString const& nom, qint64) { dits << nom; }, [](qint64, qint64) {}, annulation);
  dits.clear();
  qint64 const e = annulee.Ajoute("e", 1);
  annulee.Ajoute("f", 1);
  annulation = true;
  annulee.Termine(e, true);
  EXPECT_EQ(dits, QStringList({"e"}));
}

}  // namespace
