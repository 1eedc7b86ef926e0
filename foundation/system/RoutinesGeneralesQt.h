// Small window-free routines on top of Qt: the application's name, the word size, a
// sleep, whole files as text, HTML of plain text, shared memory, Qt's version and events.
#pragma once

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QSharedMemory>
#include <QString>
#include <QUrl>

#include "UniChaine.h"

// Nothing here keeps state or throws; a failure gives an empty or false result.
namespace RoutinesGeneralesQt {

// Whether the operating system is 64-bit.
bool EstOS64Bits();
// Whether this process has the system's native word size.
bool EstProcessusNatifSelonNombreBits();
// The running executable's name without folder and without anything from its first ".".
UniChaine DonneNomApplication();
// texte + " (" + DonneNomApplication() + ")".
UniChaine DonneNomApplicationDecoray(UniChaine const& texte);
// The folder of the running executable.
UniChaine DonneDossierApplicationCourant();
// Blocks the calling thread for the time (a negative time counts as 0); processes no events.
void FaisDodo(int millisecondes);

// The file's bytes up to the first zero byte, as Latin-1 or as UTF-8; empty when the
// file does not open.
QString ContenuFichier(QString const& chemin);
QString ContenuFichierUtf8(QString const& chemin);
// All the file's bytes in Base64; empty when the file does not open.
QString ContenuFichierBase64(QString const& chemin);

// The text without b, u, i and font tags, with <br> and &nbsp; back to plain characters.
QString EnleveBalisesHTML(QString const& texte);
// Plain text to HTML in place; an empty text or one already starting with <html> or <qt>
// is left alone.
void HTMLiser(QString& texte);

// n + 1 random letters and digits from the C library's generator; empty for a negative n.
QString DonneChaineAleatoire(int n);
// The running Qt's version text; its numbers go through the pointers that are not null.
QString DonneVersionQt(int* majeur = nullptr, int* mineur = nullptr, int* revision = nullptr);
// 1, 0 or -1 as the running Qt is newer than, equal to or older than the version; a
// revision of -1 compares major and minor only.
int CompareVersionQt(int majeur, int mineur, int revision);
// The Qt 4.8 name of the event type, or "Inconnu".
QString DonneTypeEvenement(QEvent::Type type);
// The bytes as " xx" each, sixteen to a line.
QString DebugByteArray(QByteArray const& octets);

// Puts the text, zero-terminated UTF-16, in a new segment under the key; the segment stays
// attached to the caller's object.
bool MettreChaineDansMemoirePartagee(QSharedMemory& memoire, QString cle, QString texte);
// The text stored under the key; empty on any failure.
QString RecupererChaineDepuisMemoirePartagee(QString cle);

// Whether the marker file of a kind of machine lies in the home folder.
bool DonneEstMachineQuickBuild();
bool DonneEstMachineDeveloppement();
bool DonneEstMachineDeTest();

// Opens the address in the desktop's browser, without checking the outcome. An address
// starting with "-" is not passed on, since the browser would read it as an option.
void LanceFureteurExterne(QString const& url);
void LanceFureteurExterne(QUrl const& url);

// Nothing to show on this platform.
void AfficheProprietes(QObject const* objet);
// Always 1.
float DonneRatioDPIY();

// The value of LANG, read as UTF-8; empty when it is not set.
UniChaine DonneLanguePlateforme();
// The text in Unicode normalization form C.
UniChaine NormaliseUniChaine(UniChaine const* texte);

}  // namespace RoutinesGeneralesQt

// Whether the date is strictly before today; an invalid date is before every date.
bool PassayDate(int annee, int mois, int jour);
// LanceFureteurExterne of the address.
void LanceUnURL(UniChaine const& url);
