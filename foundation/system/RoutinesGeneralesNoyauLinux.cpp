// RoutinesGeneralesNoyauLinux: processes and commands (names, numbers, children, output,
// search path, the stack).
#include "RoutinesGeneralesNoyauLinux.h"

#include <QFile>
#include <QProcess>

#include <dirent.h>
#include <execinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "RoutinesRepertoire.h"

namespace {

// Folders where the system's and KDE's own tools lie, searched after the user's path.
char const kDossiersSysteme[] = ":/sbin:/usr/sbin:/usr/lib64/kde4/libexec:/usr/lib/kde4/libexec";

}  // namespace

std::string RoutinesGeneralesNoyauLinux::DonneNomApplication(int processus) {
  std::string const lien = "/proc/" + std::to_string(processus == 0 ? getpid() : processus) + "/exe";
  // The link's length is not known before it is read: grow until the target fits.
  std::vector<char> tampon(256);
  for (;;) {
    // readlink adds no final zero and cuts a long target silently, so a count equal to the
    // buffer's size may mean a cut one. A target of 300 bytes fills the 256, then fits in 512.
    // Linux appends " (deleted)" to the target when the executable has been removed.
    ssize_t const lus = readlink(lien.c_str(), tampon.data(), tampon.size());
    if (lus < 0) {
      return std::string();
    }
    if (static_cast<std::size_t>(lus) < tampon.size()) {
      return std::string(tampon.data(), static_cast<std::size_t>(lus));
    }
    tampon.resize(tampon.size() * 2);
  }
}

QString RoutinesGeneralesNoyauLinux::DonneDossierApplication() {
  // The link's bytes are in the file system's encoding, which decodeName turns into text.
  UniChaine chemin(QFile::decodeName(QByteArray::fromStdString(DonneNomApplication(0))));
  RoutinesRepertoire::EnleveNomFichierDuRepertoire(chemin);
  return chemin;
}

bool RoutinesGeneralesNoyauLinux::ProcessusEstZombie(int processus) {
  // Rests on the exe link being unreadable for a zombie. Kernel threads have no executable either
  // and also answer true.
  return DonneNomApplication(processus).empty();
}

int RoutinesGeneralesNoyauLinux::DonneNoProcessus(std::string texte) {
  return DonneNoProcessus(std::move(texte), QStringLiteral("/proc"));
}

int RoutinesGeneralesNoyauLinux::DonneNoProcessus(std::string texte, QString const& dossierProc) {
  QByteArray const dossier = QFile::encodeName(dossierProc);
  // The deleter closes the folder on every way out, including the return from inside the loop.
  std::unique_ptr<DIR, int (*)(DIR*)> const flux(opendir(dossier.constData()), closedir);
  if (!flux) {
    return -1;
  }
  while (dirent const* entree = readdir(flux.get())) {
    // Only the numbered folders are processes; atoi gives 0 for names such as "self" or "meminfo".
    int const numero = std::atoi(entree->d_name);
    if (numero <= 0) {
      continue;
    }
    std::ifstream fichier(dossier.toStdString() + "/" + entree->d_name + "/cmdline", std::ios::binary);
    std::string ligne;
    // Kernel threads and zombies have an empty command line and are passed over.
    if (!std::getline(fichier, ligne) || ligne.empty()) {
      continue;
    }
    // The program as it was started, then its name without folder.
    std::string programme = ligne.substr(0, ligne.find('\0'));
    std::size_t const barre = programme.rfind('/');
    if (barre != std::string::npos) {
      programme.erase(0, barre + 1);
    }
    // Zero bytes separate the arguments, so "/usr/bin/python3", zero, "outil.py" was reduced to
    // "python3": searching for "outil" does not find it. Part of a name is enough, so "ssh" also
    // matches "sshd".
    if (programme.find(texte) != std::string::npos) {
      return numero;
    }
  }
  return -1;
}

bool RoutinesGeneralesNoyauLinux::ProcessusFilsExisteToujours(int processus) {
  // 0 and negative numbers name process groups to waitpid: they would collect someone
  // else's child.
  if (processus <= 0) {
    return false;
  }
  int etat = 0;
  // 0 means still running. The child's number means that it has ended and is now collected, its
  // exit status being lost to the caller; -1 means that it is no child, which is also what a later
  // call meets.
  return waitpid(processus, &etat, WNOHANG) == 0;
}

QString RoutinesGeneralesNoyauLinux::ExecuteCommandeEtRetourneStdOut(QString const& programme,
                                                                     QStringList const& arguments, int millisecondes) {
  QProcess processus;
  processus.start(programme, arguments, QIODevice::ReadWrite);
  // False both for a program that did not start and for one that overran its time; the wait after
  // kill lets the ended process be collected before the QProcess is destroyed. The exit code is
  // not looked at: a program that fails by itself still has its output returned.
  if (!processus.waitForFinished(millisecondes)) {
    processus.kill();
    processus.waitForFinished(-1);
    return QString();
  }
  return QString::fromLatin1(processus.readAllStandardOutput());
}

bool RoutinesGeneralesNoyauLinux::CommandeExiste(QString const& commande, QString* chemin) {
  QStringList environnement = QProcess::systemEnvironment();
  for (QString& variable : environnement) {
    if (variable.startsWith(QLatin1String("PATH="))) {
      // The loop variable is a reference, so the list itself changes, and with it only the
      // environment of `which`, not this program's. The constant starts with ":" to join the
      // existing value: "PATH=/usr/bin" becomes "PATH=/usr/bin:/sbin:" and so on.
      variable += QLatin1String(kDossiersSysteme);
      break;
    }
  }
  QProcess which;
  which.setEnvironment(environnement);
  // The name is one argument, whatever blanks it holds.
  which.start(QStringLiteral("which"), {commande}, QIODevice::ReadWrite);
  which.waitForFinished(-1);
  QString const sortie = QString::fromLatin1(which.readAllStandardOutput());
  if (sortie.isEmpty()) {
    return false;
  }
  // On failure the caller's text is left as it was; on success trimmed takes off the final line
  // break.
  if (chemin) {
    *chemin = sortie.trimmed();
  }
  return true;
}

void RoutinesGeneralesNoyauLinux::AfficheTaPileDExecution() {
  void* adresses[50];
  // At most the 50 innermost calls are kept, and number 0 is this function itself.
  int const nombre = backtrace(adresses, 50);
  char** const symboles = backtrace_symbols(adresses, nombre);
  if (!symboles) {
    return;
  }
  for (int i = 0; i < nombre; ++i) {
    std::printf("%d.) %s\n", i, symboles[i]);
  }
  std::fflush(stdout);
  // backtrace_symbols allocates one block for the table and its texts, so a single free releases
  // both.
  std::free(symboles);
}

bool DonneEstAdministrateur() {
  return geteuid() == 0;
}

std::int64_t DonneValeurFichierProcStatus(std::string cle) {
  return DonneValeurFichierProcStatus(std::move(cle), QStringLiteral("/proc/self/status"));
}

std::int64_t DonneValeurFichierProcStatus(std::string cle, QString const& fichier) {
  // With its colon the key is compared as a whole word, and "VmPeak" and "VmPeak:" ask for the
  // same line.
  if (cle.empty() || cle.back() != ':') {
    cle += ':';
  }
  std::ifstream flux(QFile::encodeName(fichier).toStdString());
  // Line by line: a line with an empty value ("Groups:") must not swallow the next one.
  std::string ligne;
  while (std::getline(flux, ligne)) {
    std::size_t const debutNom = ligne.find_first_not_of(" \t\r\v\f");
    if (debutNom == std::string::npos) {
      continue;
    }
    std::size_t const finNom = ligne.find_first_of(" \t\r\v\f", debutNom);
    if (ligne.compare(debutNom, finNom - debutNom, cle) != 0) {
      continue;
    }
    std::string const valeur = finNom == std::string::npos ? std::string() : ligne.substr(finNom);
    // strtoll skips the blanks and stops at the unit: "VmSize:   1234 kB" gives 1234 * 1024 =
    // 1263616. The factor suits only lines counted in kB. A line found without a value gives 0,
    // whereas -1 is kept for an absent line or an unopened file.
    return static_cast<std::int64_t>(std::strtoll(valeur.c_str(), nullptr, 10)) * 1024;
  }
  return -1;
}

std::int64_t DonneMemCentraleMax() {
  return DonneValeurFichierProcStatus("VmPeak:");
}

std::int64_t DonneMemCentrale() {
  return DonneValeurFichierProcStatus("VmSize:");
}
