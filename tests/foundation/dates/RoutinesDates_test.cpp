// Tests of the dates: leap years, day numbers against an independent count, comparisons,
// today, French texts.
#include <gtest/gtest.h>

#include <QDate>

#include "RoutinesDates.h"

namespace {

// The Julian Day Number of a date of the Julian calendar, by the usual integer formula.
qint64 JourJulienCalendrierJulien(int annee, int mois, int jour) {
  int const a = (14 - mois) / 12;
  qint64 const y = qint64{annee} + 4800 - a;
  int const m = mois + 12 * a - 3;
  return jour + (153 * m + 2) / 5 + 365 * y + y / 4 - 32083;
}

constexpr qint64 kJourJulien15821004 = 2299160;

TEST(RoutinesDates, AnneesBissextiles) {
  struct Cas {
    int annee;
    bool bissextile;
  };
  Cas const cas[] = {{1500, true},  {1600, true}, {1700, false}, {1900, false}, {2000, true},
                     {4, true},     {0, false},   {-4, false},   {1582, false}, {1580, true},
                     {1583, false}, {2024, true}, {2100, false}, {1, false},    {100, true}};
  for (Cas const& c : cas) {
    EXPECT_EQ(EstUneAnneeBissextile(c.annee), c.bissextile) << c.annee;
  }
}

TEST(RoutinesDates, NumerosDeJours) {
  // Out of the calendar: month 0 counts 31 days before January and a month above 12 lies
  // with December, neither before the leap day; day 0 is the day before the 1st.
  struct Cas {
    int jour;
    int mois;
    int annee;
    int ecart;
  };
  Cas const cas[] = {
      {4, 10, 1582, 0},      {15, 10, 1582, 1},    {5, 10, 1582, -9},     {14, 10, 1582, 0},
      {31, 12, 1582, 78},    {1, 1, 1583, 79},     {1, 1, 1970, 141428},  {1, 1, 2000, 152385},
      {29, 2, 2000, 152444}, {1, 3, 2000, 152445}, {3, 10, 1582, -1},     {1, 1, 1582, -276},
      {0, 3, 2000, 152444},  {1, 0, 2000, 152355}, {1, 13, 2000, 152720}, {1, -1, 2000, 152324},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(CalculeEcartDepuis15821004(c.jour, c.mois, c.annee), c.ecart)
        << c.jour << "/" << c.mois << "/" << c.annee;
  }
}

TEST(RoutinesDates, NumerosDeJoursSelonLeJourJulien) {
  // Every day of every fifth year from year 1 to 3000: the Julian calendar up to 4 October
  // 1582, the Gregorian one (Qt's) from 15 October 1582.
  for (int annee = 1; annee <= 3000; annee += annee < 1570 || annee > 1600 ? 5 : 1) {
    for (int mois = 1; mois <= 12; ++mois) {
      for (int jour = 1; jour <= QDate(annee, mois, 1).daysInMonth(); ++jour) {
        bool const julien = annee < 1582 || (annee == 1582 && (mois < 10 || (mois == 10 && jour <= 4)));
        if (annee == 1582 && mois == 10 && jour > 4 && jour < 15) {
          continue;
        }
        qint64 const attendu =
            julien ? JourJulienCalendrierJulien(annee, mois, jour) : QDate(annee, mois, jour).toJulianDay();
        ASSERT_EQ(CalculeEcartDepuis15821004(jour, mois, annee), attendu - kJourJulien15821004)
            << jour << "/" << mois << "/" << annee;
      }
    }
  }
  // 29 February of the Julian leap years that the Gregorian calendar does not have.
  for (int annee : {100, 200, 300, 500, 1500}) {
    EXPECT_EQ(CalculeEcartDepuis15821004(29, 2, annee), JourJulienCalendrierJulien(annee, 2, 29) - kJourJulien15821004);
  }
}

TEST(RoutinesDates, ComparaisonDeDates) {
  EXPECT_EQ(CompareDates(2024, 1, 31, 2024, 2, 1), -1);
  EXPECT_EQ(CompareDates(2024, 2, 1, 2024, 2, 1), 0);
  EXPECT_EQ(CompareDates(2025, 1, 1, 2024, 12, 31), 1);
  EXPECT_EQ(CompareDates(2024, 3, 2, 2024, 3, 1), 1);
  EXPECT_EQ(CompareDates(1999, 12, 31, 2000, 1, 1), -1);
}

TEST(RoutinesDates, AujourdhuiEtEcartAAujourdhui) {
  QDate const avant = QDate::currentDate();
  int annee = 0;
  int mois = 0;
  int jour = 0;
  typJourSem jourSemaine{};
  DonneDate(&annee, &mois, &jour, &jourSemaine);
  DonneDate(&annee, &mois, &jour, nullptr);
  QDate const lu(annee, mois, jour);
  // Read before and after, in case midnight passed meanwhile.
  ASSERT_TRUE(lu == avant || lu == QDate::currentDate());
  EXPECT_EQ(static_cast<int>(jourSemaine), lu.dayOfWeek() % 7 + 1);
  QDate const hier = lu.addDays(-1);
  EXPECT_EQ(CalculeDifferenceDates(hier.year(), hier.month(), hier.day()), lu == QDate::currentDate() ? 1 : 2);
  QDate const dans = QDate::currentDate().addDays(10);
  EXPECT_EQ(CalculeDifferenceDates(dans.year(), dans.month(), dans.day()), -10);
}

TEST(RoutinesDates, TextesFrancais) {
  struct Cas {
    int annee;
    int mois;
    int jour;
    bool avecJourSemaine;
    char const* texte;  // UTF-8
  };
  Cas const cas[] = {
      {2024, 3, 1, true, "vendredi 1er mars 2024"},
      {2024, 8, 15, false, "15 aout 2024"},
      {2024, 2, 29, true, "jeudi 29 f\xc3\xa9vrier 2024"},
      {2023, 12, 31, true,
       "dimanche 31 d\xc3\xa9"
       "cembre 2023"},
      {2024, 1, 6, true, "samedi 6 janvier 2024"},
      {2024, 9, 2, true, "lundi 2 septembre 2024"},
      {2024, 0, 5, false, "5  2024"},
      {2024, 13, 5, false, "5  2024"},
      {2024, -1, 5, false, "5  2024"},
      // A date that does not exist has no day of the week.
      {2023, 2, 30, true, "30 f\xc3\xa9vrier 2023"},
      {2024, 0, 1, true, "1er  2024"},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(QString(RoutinesGenerales::DonneDateTexte(c.annee, c.mois, c.jour, c.avecJourSemaine)),
              QString::fromUtf8(c.texte));
  }
  QDate const avant = QDate::currentDate();
  QString const texte = RoutinesGenerales::DonneDateTexteAujourdhui(false);
  QDate const apres = QDate::currentDate();
  EXPECT_TRUE(texte == QString(RoutinesGenerales::DonneDateTexte(avant.year(), avant.month(), avant.day(), false)) ||
              texte == QString(RoutinesGenerales::DonneDateTexte(apres.year(), apres.month(), apres.day(), false)));
}

}  // namespace
