// Calendar arithmetic across the Gregorian reform of October 1582 (leap years, day numbers,
// comparison, today's date) and the French text of a date.
#pragma once

#include <cstdint>

#include "UniChaine.h"

// The day of the week, 1 Sunday to 7 Saturday.
enum typJourSem : std::int32_t {};

// Julian rule up to 1582, Gregorian from 1583; years 0 and below have no leap day.
bool EstUneAnneeBissextile(int annee);
// The day number of the date, 4 October 1582 being 0 and 15 October 1582 being 1: the
// Julian Day Number minus 2299160 for every real date from year 1. Months run from 1 to 12;
// the day is added linearly, so day 0 is the day before the 1st.
int CalculeEcartDepuis15821004(int jour, int mois, int annee);
// -1, 0 or 1 as the first date comes before, with or after the second.
int CompareDates(int annee1, int mois1, int jour1, int annee2, int mois2, int jour2);
// Today's local date; the day of the week too when its pointer is not null.
void DonneDate(int* annee, int* mois, int* jour, typJourSem* jourSemaine);
// The days from the date to today, positive for a past date.
int CalculeDifferenceDates(int annee, int mois, int jour);

namespace RoutinesGenerales {

// "vendredi 1er mars 2024", or "1er mars 2024" without the day of the week. A month
// outside 1 to 12 has an empty name, and a date that does not exist no day of the week.
UniChaine DonneDateTexte(int annee, int mois, int jour, bool avecJourSemaine);
UniChaine DonneDateTexteAujourdhui(bool avecJourSemaine);

}  // namespace RoutinesGenerales
