// Questions to the Linux system: processes and commands, and what the machine is (release
// files, browser and PDF viewer, ping, file size, write permission, I/O priority).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

#include "UniChaine.h"

// Nothing here throws or raises an alert: failures answer an empty text, -1 or false.
namespace RoutinesGeneralesNoyauLinux {

// The target of /proc/N/exe, the executable of process N (0: this process); empty when
// the link cannot be read.
std::string DonneNomApplication(int processus);
// The folder of this program's executable.
QString DonneDossierApplication();
// Whether the process is gone, a zombie, or its executable may not be read.
bool ProcessusEstZombie(int processus);
// The number of the first process whose program name contains the text, or -1.
int DonneNoProcessus(std::string texte);
// The same over a folder laid out like /proc.
int DonneNoProcessus(std::string texte, QString const& dossierProc);
// Whether the child still runs; a child that has ended is collected. False for a number
// that is not a child of this program.
bool ProcessusFilsExisteToujours(int processus);
// Runs the program and answers its standard output (Latin-1), or an empty text when it
// failed to start or did not end within the time; it is then killed.
QString ExecuteCommandeEtRetourneStdOut(QString const& programme, QStringList const& arguments, int millisecondes);
// Whether `which` finds the command on the search path extended with the system folders;
// the path found goes to chemin when given.
bool CommandeExiste(QString const& commande, QString* chemin = nullptr);
// Prints the call stack on standard output.
void AfficheTaPileDExecution();
// The file's bytes up to its first zero byte, at most taille of them (all for
// kToutLeFichier); false when it does not open.
constexpr qint64 kToutLeFichier = -1;
bool LisFichierTexte(QString const& chemin, QByteArray& texte, qint64 taille = kToutLeFichier);

// The release files are looked for under a root folder: "/" for the machine itself.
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

// Whether this program runs as the superuser (effective user 0).
bool DonneEstAdministrateur();
// The value in bytes of a line of /proc/self/status ("VmPeak" or "VmPeak:"), or -1.
std::int64_t DonneValeurFichierProcStatus(std::string cle);
// The same from a file laid out like /proc/self/status.
std::int64_t DonneValeurFichierProcStatus(std::string cle, QString const& fichier);
// Peak and current virtual memory size of this process, in bytes.
std::int64_t DonneMemCentraleMax();
std::int64_t DonneMemCentrale();
