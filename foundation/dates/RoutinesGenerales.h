// Small helpers of the foundation: the application's language, memory in gibibytes, a
// coding conversion into a buffer, a tokenizer over a C string, a folder-and-name path.
#pragma once

#include <QString>

#include <cstdint>

#include "UniChaine.h"
#include "UniChemin.h"

// Always "fr".
UniChaine DonneLangueApplicationCourante();
// The process's memory size in gibibytes.
double DonneMemCentraleEnGo();
// The count of bytes, taken as unsigned 64 bits, in gibibytes: -1 (unknown) gives 2^34.
double DonneGoSelonOctets(std::int64_t octets);

// Decodes longueur bytes of the source (-1: up to its zero byte) and writes them, encoded and
// terminated, into the destination of taille bytes; nothing when taille is 0 or less.
void ConvertionUniChaine(char const* source, int longueur, UniChaine::eCodage codageSource, char* destination,
                         int taille, UniChaine::eCodage codageDestination);

// Copies into jeton the text from the cursor up to the separator, which it steps over, or
// up to the end character or the text's zero byte, where it stays. True when the cursor
// moved. The token buffer must hold the longest token and its zero byte.
bool DonneProchainJeton(char const** curseur, char separateur, char fin, char* jeton);

namespace RoutinesGenerales {

// The folder with the platform's separators, the name joined to it as a component.
UniChemin DonneCheminPourTypRep(QString dossier, UniChemin const& nom);

}  // namespace RoutinesGenerales
