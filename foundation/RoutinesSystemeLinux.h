// What the Linux machine is and small acts on it: distribution and release files, the
// language setting, browser and PDF viewer, ping, file size, write permission, I/O priority.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

#include "UniChaine.h"

// Nothing here throws or raises an alert. The release files are looked for under a root
// folder: "/" for the machine itself.
namespace RoutinesGeneralesNoyauLinux {

// The distribution code: 0 none recognised, 1 Fedora, 2 SUSE Linux Enterprise Desktop,
// 3 SUSE, 4 Ubuntu, 6 Mandriva. The version, major * 65536 + minor, goes to version when
// it is given and the distribution is recognised.
unsigned int DonneDistributionLinux(unsigned int* version);
unsigned int DonneDistributionLinux(unsigned int* version, QString const& racine);
// The contents of the first release file that exists, as Latin-1; empty when there is none.
QString DonneContenuFichierEtcRelease();
QString DonneContenuFichierEtcRelease(QString const& racine);
// The lines of that file, each cut to the text between its first "=" and the next one.
QStringList DonneContenuFichierEtcReleaseEnListe();
QStringList DonneContenuFichierEtcReleaseEnListe(QString const& racine);

// The path of a web browser, searched once per process; empty when none is found.
QString DonneCheminFureteur();
// The same search, run again at every call.
QString ChercheCheminFureteur();
// The path of a PDF viewer; empty when none is found.
QString DonneCheminApplicationPDF();

// Whether three echo requests to the host get an answer (ping exits with 0).
bool Ping(char* hote);
// The same with the ping program named by the caller.
bool Ping(char* hote, char const* programme);
// The file's size in bytes, of which only the low 32 bits are kept; -1 when it cannot be
// examined.
std::int32_t ObtenirTailleFichier(char* chemin);
// Starts chmod ogu+w on the path in a child, which the caller may follow with
// ProcessusFilsExisteToujours; answers its number, or -1 when no child could be made.
int ajouteDroitEcriture(char const* chemin);
// Puts this process in the idle input/output class through ionice; the argument is unused.
void ReduirePrioriteIO(int inutilise);

}  // namespace RoutinesGeneralesNoyauLinux

namespace RoutinesGeneralesQt {
// The value of LANG, read as UTF-8; empty when it is not set.
UniChaine DonneLanguePlateforme();
}  // namespace RoutinesGeneralesQt
