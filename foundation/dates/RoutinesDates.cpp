// RoutinesDates: day numbers, leap years, date comparison and differences, and the French
// texts of dates.
#include "RoutinesDates.h"

#include <QDate>

#include <algorithm>
#include <array>

namespace {

// Numbers days from 4 October 1582, which is day 0, and builds on that to compare dates with today
// and write them in French. CalculeEcartDepuis15821004 adds the offset of the month from 1
// October, the day, and the whole years up to 1582 or after it, with a correction for the leap
// day. DonneDate reads the clock for the functions that need today, and DonneDateTexte uses the
// tables of names.
constexpr int kAnneeReforme = 1582;
constexpr int kMoisReforme = 10;
constexpr int kDernierJourJulien = 4;
// The 4th was followed by the 15th, so 15 October 1582 gives 15 - 4 - 10 = 1, the day after day 0.
constexpr int kJoursSautesALaReforme = 10;
constexpr int kOctobre = 10;
constexpr int kNovembre = 11;
constexpr int kFevrier = 2;
constexpr int kJoursFevrierBissextile = 29;
constexpr int kJoursMoisHorsTable = 31;
// February always has 28 days here; EstAvantLeJourBissextile supplies the missing day.
constexpr std::array<int, 9> kJoursJanvierASeptembre{31, 28, 31, 30, 31, 30, 31, 31, 30};
constexpr int kJoursOctobre = 31;
constexpr int kJoursNovembre = 30;

// Literal texts in CP1252, indexed by the day of the week and by the month.
constexpr std::array<char const*, 8> kNomsJours{"",         "dimanche", "lundi",    "mardi",
                                                "mercredi", "jeudi",    "vendredi", "samedi"};
// The last name is split in two because "c" and "e" are hexadecimal digits and would otherwise be
// read as part of the \xe9 escape.
constexpr std::array<char const*, 13> kNomsMois{"",
                                                "janvier",
                                                "f\xe9vrier",
                                                "mars",
                                                "avril",
                                                "mai",
                                                "juin",
                                                "juillet",
                                                "aout",
                                                "septembre",
                                                "octobre",
                                                "novembre",
                                                "d\xe9"
                                                "cembre"};

// Leap years from year 1 through the year (none at or below 0).
std::int64_t CompteBissextiles(std::int64_t annee) {
  if (annee <= 0) {
    return 0;
  }
  // Every fourth year is a leap year up to 1582. Later years add only the Gregorian ones since
  // then: for 2000, 395 + 485 - 383 = 497.
  if (annee <= kAnneeReforme) {
    return annee / 4;
  }
  auto const gregoriennes = [](std::int64_t a) { return a / 4 - a / 100 + a / 400; };
  return kAnneeReforme / 4 + gregoriennes(annee) - gregoriennes(kAnneeReforme);
}

// The days of the years first through last.
std::int64_t JoursDesAnnees(std::int64_t premiere, std::int64_t derniere) {
  // An empty range is normal: the year 1582 itself has no whole year to add on either side.
  if (premiere > derniere) {
    return 0;
  }
  return 365 * (derniere - premiere + 1) + CompteBissextiles(derniere) - CompteBissextiles(premiere - 1);
}

// The days from the 1st of the month to 1 October, February counted as 28 days.
std::int64_t DecalageMois(int mois) {
  if (mois == kOctobre) {
    return 0;
  }
  if (mois == kNovembre) {
    return kJoursOctobre;
  }
  if (mois > kNovembre) {
    return kJoursOctobre + kJoursNovembre;
  }
  std::int64_t jours = 0;
  for (int m = std::max(mois, 1); m < kOctobre; ++m) {
    jours += kJoursJanvierASeptembre[m - 1];
  }
  // Each month below 1 counts as 31 days more: January gives -273 and month 0 gives -304.
  if (mois < 1) {
    jours += (1 - static_cast<std::int64_t>(mois)) * kJoursMoisHorsTable;
  }
  return -jours;
}

bool EstAvantLeJourBissextile(int annee, int mois, int jour) {
  // 29 February is included: from there back, the distance to 1 October is one day longer than the
  // table says. Without this, 29 February and 1 March would get the same number.
  return EstUneAnneeBissextile(annee) && (mois == 1 || (mois == kFevrier && jour <= kJoursFevrierBissextile));
}

// typJourSem of Qt's day of the week (1 Monday to 7 Sunday); 0 for a date that does not exist.
int JourSemaineDepuisQt(int jourQt) {
  // Moves the start of the week to Sunday, as in kNomsJours: Sunday goes from 7 to 1, Monday from
  // 1 to 2.
  return jourQt < 1 ? 0 : jourQt % 7 + 1;
}

UniChaine EnCP1252(char const* texte) {
  return UniChaine(texte, UniChaine::kCodageWinLatin1);
}

}  // namespace

bool EstUneAnneeBissextile(int annee) {
  if (annee <= 0) {
    return false;
  }
  if (annee <= kAnneeReforme) {
    return annee % 4 == 0;
  }
  return (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
}

int CalculeEcartDepuis15821004(int jour, int mois, int annee) {
  std::int64_t const decalage = DecalageMois(mois);
  bool const avantReforme = annee < kAnneeReforme || (annee == kAnneeReforme && mois < kMoisReforme) ||
                            (annee == kAnneeReforme && mois == kMoisReforme && jour <= kDernierJourJulien);
  std::int64_t ecart = 0;
  if (avantReforme) {
    // The year is widened before the + 1 so that the largest int does not overflow. 4 October 1581
    // gives 4 - 4 - 365 = -365.
    ecart = decalage + jour - kDernierJourJulien - JoursDesAnnees(std::int64_t{annee} + 1, kAnneeReforme) -
            (EstAvantLeJourBissextile(annee, mois, jour) ? 1 : 0);
  } else {
    // For 1 January 2000: -273 + 1 - 4 - 10 + 152672 - 1 = 152385.
    ecart = decalage + jour - kDernierJourJulien - kJoursSautesALaReforme + JoursDesAnnees(kAnneeReforme + 1, annee) -
            (EstAvantLeJourBissextile(annee, mois, jour) ? 1 : 0);
  }
  // Years far beyond any calendar wrap around rather than fail.
  return static_cast<int>(ecart);
}

int CompareDates(int annee1, int mois1, int jour1, int annee2, int mois2, int jour2) {
  // Compares instead of subtracting, which could overflow for extreme values.
  auto const ordre = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
  if (annee1 != annee2) {
    return ordre(annee1, annee2);
  }
  if (mois1 != mois2) {
    return ordre(mois1, mois2);
  }
  return ordre(jour1, jour2);
}

void DonneDate(int* annee, int* mois, int* jour, typJourSem* jourSemaine) {
  // The clock is read once, so the fields belong to the same day even around midnight. Null
  // pointers are skipped.
  QDate const aujourdhui = QDate::currentDate();
  if (annee) {
    *annee = aujourdhui.year();
  }
  if (mois) {
    *mois = aujourdhui.month();
  }
  if (jour) {
    *jour = aujourdhui.day();
  }
  if (jourSemaine) {
    *jourSemaine = static_cast<typJourSem>(JourSemaineDepuisQt(aujourdhui.dayOfWeek()));
  }
}

int CalculeDifferenceDates(int annee, int mois, int jour) {
  int a = 0;
  int m = 0;
  int j = 0;
  DonneDate(&a, &m, &j, nullptr);
  // Positive for a past date, negative for a future one.
  return CalculeEcartDepuis15821004(j, m, a) - CalculeEcartDepuis15821004(jour, mois, annee);
}

namespace RoutinesGenerales {

UniChaine DonneDateTexte(int annee, int mois, int jour, bool avecJourSemaine) {
  UniChaine texte;
  if (avecJourSemaine) {
    int const jourSemaine = JourSemaineDepuisQt(QDate(annee, mois, jour).dayOfWeek());
    // A date that does not exist has no weekday, and its name is left out.
    if (jourSemaine != 0) {
      texte += EnCP1252(kNomsJours[jourSemaine]) + UniChaine(QStringLiteral(" "));
    }
  }
  texte += UniChaine::DepuisNombre(jour);
  // Only the first takes the ordinal: 1 January 2000 with its weekday gives "samedi 1er janvier
  // 2000".
  if (jour == 1) {
    texte += UniChaine(QStringLiteral("er"));
  }
  // A month outside the table gives an empty name, and both spaces around it remain.
  bool const moisConnu = mois >= 0 && mois < static_cast<int>(kNomsMois.size());
  texte += UniChaine(QStringLiteral(" ")) + EnCP1252(moisConnu ? kNomsMois[mois] : "") +
           UniChaine(QStringLiteral(" ")) + UniChaine::DepuisNombre(annee);
  return texte;
}

UniChaine DonneDateTexteAujourdhui(bool avecJourSemaine) {
  int annee = 0;
  int mois = 0;
  int jour = 0;
  DonneDate(&annee, &mois, &jour, nullptr);
  return DonneDateTexte(annee, mois, jour, avecJourSemaine);
}

}  // namespace RoutinesGenerales
