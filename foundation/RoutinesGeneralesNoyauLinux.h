// Questions to the Linux system about processes and commands, and the Unicode
// composition that the string class uses before encoding.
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

namespace RoutinesGeneralesQt {
// The text in Unicode normalization form C.
UniChaine NormaliseUniChaine(UniChaine const* texte);
}  // namespace RoutinesGeneralesQt
