// The control block, the data block and the self-contained update: writing them from
// the controller, and parsing the blocks without trusting a byte of them.
#include "ControleurMiseAJour.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "FormatMiseAJour.h"
#include "RemplacementFichier.h"

namespace {

using FormatMiseAJour::kTailleFin;
using FormatMiseAJour::kTailleLongueurControle;
// The length of the smallest control block and the trailer.
constexpr int kTailleAutonomeMinimale = kTailleLongueurControle + kTailleFin;
constexpr int kTailleReserveEntete = 6;
// What a patch file's name adds to its action's.
QLatin1StringView const kExtensionPatch(".bsdiff");
// rwxrwxr-x.
constexpr mode_t kModeMiseAJour = 0775;

template <typename T>
void AjouteEntier(QByteArray& sortie, T valeur) {
  T const petitBoutiste = qToLittleEndian(valeur);
  sortie.append(reinterpret_cast<char const*>(&petitBoutiste), sizeof petitBoutiste);
}

// The text in CP1252 and its NUL; the coding writes no NUL of its own.
void AjouteTexte(QByteArray& sortie, UniChaine const& texte) {
  sortie.append(texte.PreteCString(UniChaine::kCodageWinLatin1));
  sortie.append('\0');
}

QByteArray LisFichier(QString const& chemin) {
  QFile fichier(chemin);
  return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// Script paths are handed to the system in UTF-8 like every other path: under a CP1252
// path, a script whose name is not ASCII would silently drop out of the update.
QByteArray LisOctetsScript(UniChaine const& chemin) {
  return chemin.EstVide() ? QByteArray() : LisFichier(chemin);
}

// The generator's outputs: a link at the name leads to the file written, which is written
// beside itself and renamed over once complete and on the disk: it is whole or absent.
constexpr auto kLienSortie = RemplacementFichier::eLien::kSuivi;
constexpr auto kSynchronisationSortie = RemplacementFichier::eSynchronisation::kDisque;

bool EcrisFichier(UniChaine const& chemin, QByteArray const& octets, std::optional<mode_t> mode = std::nullopt) {
  RemplacementFichier sortie(chemin, kLienSortie);
  if (mode) {
    sortie.MetsMode(*mode);
  }
  return sortie.EstPret() && sortie.Ecris(octets) && sortie.Garde(kSynchronisationSortie);
}

// Reads a block front to back; a read that would pass its end marks the whole reading
// invalid and yields nothing.
class LecteurBloc {
 public:
  explicit LecteurBloc(std::string_view octets) : octets(octets) {}

  bool EstValide() const { return valide; }
  bool EstAuBout() const { return position == octets.size(); }

  // A NUL-terminated text, without its NUL.
  std::string_view LisTexte() {
    std::size_t const nul = valide ? octets.find('\0', position) : std::string_view::npos;
    if (nul == std::string_view::npos) {
      valide = false;
      return {};
    }
    std::string_view const texte = octets.substr(position, nul - position);
    position = nul + 1;
    return texte;
  }

  template <typename T>
  T LisEntier() {
    if (!Passe(sizeof(T))) {
      return 0;
    }
    return qFromLittleEndian<T>(octets.data() + position - sizeof(T));
  }

  bool Passe(std::size_t taille) {
    valide = valide && octets.size() - position >= taille;
    if (valide) {
      position += taille;
    }
    return valide;
  }

 private:
  std::string_view octets;
  std::size_t position = 0;
  bool valide = true;
};

// A name that stays below the folder it is joined to: relative, without "." or ".."
// components, and without empty components but the final one of a folder ("dossier/").
bool EstNomRelatif(std::string_view nom) {
  if (nom.empty() || nom.front() == '/') {
    return false;
  }
  std::size_t debut = 0;
  for (;;) {
    std::size_t const separateur = nom.find('/', debut);
    std::string_view const composant = nom.substr(debut, separateur - debut);
    if (separateur == std::string_view::npos) {
      return composant != "." && composant != "..";
    }
    if (composant.empty() || composant == "." || composant == "..") {
      return false;
    }
    debut = separateur + 1;
  }
}

// Kind 0 records no change; any kind beyond the known ones is a change this program cannot
// carry out, and an update must not report success without it.
bool EstTypeConnu(ControleurMiseAJour::Action::eActions type) {
  return type >= ControleurMiseAJour::Action::kAucune && type <= ControleurMiseAJour::Action::kCreeFichier;
}

bool EstDansDonnees(ControleurMiseAJour::Action const& action, int longueurDonnees) {
  return action.positionPatch >= 0 && action.taillePatch >= 0 &&
         static_cast<std::int64_t>(action.positionPatch) + action.taillePatch <= longueurDonnees;
}

UniChaine DonneTexte(std::string_view octets, UniChaine::eCodage codage) {
  return UniChaine(octets.data(), codage, static_cast<int>(octets.size()));
}

}  // namespace

bool ControleurMiseAJour::CreeFichierDonnees() {
  RemplacementFichier sortie(cheminDonnees, kLienSortie);
  if (!sortie.EstPret()) {
    return false;
  }
  qint64 position = 0;
  bool toutesCompletes = true;
  for (Action& action : actions) {
    QFile patch(DonneCheminPatch(action.nom));
    if (!patch.open(QIODevice::ReadOnly)) {
      // Folders have no patch file; a patch of some length that is missing leaves a hole.
      toutesCompletes = toutesCompletes && action.taillePatch <= 0;
      continue;
    }
    action.positionPatch = static_cast<std::int32_t>(position);
    QByteArray const octets = patch.read(std::max(0, action.taillePatch));
    toutesCompletes = toutesCompletes && octets.size() == std::max(0, action.taillePatch);
    sortie.Ecris(octets);
    position += octets.size();
  }
  return sortie.Garde(kSynchronisationSortie) && toutesCompletes;
}

QString ControleurMiseAJour::DonneCheminPatch(UniChaine const& nom) const {
  return QDir::cleanPath(QString(dossierTravail) + QLatin1Char('/') + QString(nom) + kExtensionPatch);
}

bool ControleurMiseAJour::CreeFichierControle() {
  QByteArray bloc;
  AjouteEntier<std::int32_t>(bloc, 0);
  AjouteTexte(bloc, description);
  AjouteEntier<std::uint64_t>(bloc, reserveEntete);
  bloc.append(kTailleReserveEntete, '\0');
  for (UniChaine const* script : {&scriptPre, &scriptPost}) {
    bloc.append(LisOctetsScript(*script));
    bloc.append('\0');
  }
  for (Action const& action : actions) {
    AjouteEntier<std::int16_t>(bloc, static_cast<std::int16_t>(action.type));
    AjouteTexte(bloc, action.nom);
    AjouteEntier<std::uint16_t>(bloc, action.permissions);
    AjouteEntier<std::uint64_t>(bloc, action.reserve);
    AjouteEntier<std::int32_t>(bloc, action.tailleInitiale);
    AjouteEntier<std::int32_t>(bloc, action.tailleFinale);
    AjouteEntier<std::uint32_t>(bloc, action.crcInitial);
    AjouteEntier<std::uint32_t>(bloc, action.crcFinal);
    AjouteEntier<std::int32_t>(bloc, action.taillePatch);
    AjouteEntier<std::int32_t>(bloc, action.positionPatch);
  }
  qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(bloc.size()), bloc.data());
  return EcrisFichier(cheminControle, bloc);
}

bool ControleurMiseAJour::CreeFichierMiseAJour() {
  QByteArray miseAJour = LisFichier(QCoreApplication::applicationFilePath());
  QByteArray const blocs = LisFichier(cheminControle) + LisFichier(cheminDonnees);
  miseAJour += blocs;
  std::int32_t const longueurFin = static_cast<std::int32_t>(blocs.size() + kTailleFin);
  AjouteEntier<std::int32_t>(miseAJour, 0);
  AjouteEntier<std::int32_t>(miseAJour, ~longueurFin);
  AjouteEntier<std::int32_t>(miseAJour, longueurFin);
  return EcrisFichier(cheminMiseAJour, miseAJour, kModeMiseAJour);
}

bool ControleurMiseAJour::LisAutonome(int& longueurControle, int& longueurDonnees) {
  QFile programme(QCoreApplication::applicationFilePath());
  QByteArray corps;
  QByteArray donnees;
  if (!programme.open(QIODevice::ReadOnly) || !LisFormeAutonome(programme, corps, donnees)) {
    return false;
  }
  longueurControle = static_cast<int>(corps.size());
  longueurDonnees = static_cast<int>(donnees.size());
  tamponControle = std::move(corps);
  tamponDonnees = std::move(donnees);
  return true;
}

bool ControleurMiseAJour::LisFormeAutonome(QIODevice& fichier, QByteArray& corps, QByteArray& donnees) {
  qint64 const tailleFichier = fichier.size();
  if (tailleFichier < kTailleFin || !fichier.seek(tailleFichier - kTailleFin)) {
    return false;
  }
  // Read into arrays of their own size: the compiler then sees every read inside them.
  std::array<char, kTailleFin> fin{};
  if (fichier.read(fin.data(), kTailleFin) != kTailleFin) {
    return false;
  }
  auto const zero = qFromLittleEndian<std::int32_t>(fin.data());
  auto const complement = qFromLittleEndian<std::int32_t>(fin.data() + 4);
  auto const longueurFin = qFromLittleEndian<std::int32_t>(fin.data() + 8);
  if (zero != 0 || complement != ~longueurFin || longueurFin < kTailleAutonomeMinimale || longueurFin > tailleFichier ||
      !fichier.seek(tailleFichier - longueurFin)) {
    return false;
  }
  std::array<char, kTailleLongueurControle> entete{};
  if (fichier.read(entete.data(), kTailleLongueurControle) != kTailleLongueurControle) {
    return false;
  }
  auto const longueurBloc = qFromLittleEndian<std::int32_t>(entete.data());
  if (longueurBloc < kTailleLongueurControle || static_cast<qint64>(longueurBloc) + kTailleFin > longueurFin) {
    return false;
  }
  int const longueurCorps = longueurBloc - int(kTailleLongueurControle);
  int const longueurBlocDonnees = longueurFin - longueurBloc - int(kTailleFin);
  QByteArray lu = fichier.read(longueurCorps);
  QByteArray luDonnees = fichier.read(longueurBlocDonnees);
  if (lu.size() != longueurCorps || luDonnees.size() != longueurBlocDonnees) {
    return false;
  }
  corps = std::move(lu);
  donnees = std::move(luDonnees);
  return true;
}

bool ControleurMiseAJour::LisDonnees(int longueurControle, int longueurDonnees) {
  sommeTaillesPatch = 0;
  if ((longueurControle == 0 || longueurDonnees == 0) && !LisAutonome(longueurControle, longueurDonnees)) {
    return false;
  }
  return LisBlocs(longueurControle, longueurDonnees);
}

bool ControleurMiseAJour::LisBlocs(QByteArray corpsControle, QByteArray donnees) {
  // A block beyond the 32-bit lengths is refused as a negative length is.
  auto const longueur = [](QByteArray const& bloc) {
    return bloc.size() <= FormatMiseAJour::kTailleMax ? static_cast<int>(bloc.size()) : -1;
  };
  int const longueurControle = longueur(corpsControle);
  int const longueurDonnees = longueur(donnees);
  tamponControle = std::move(corpsControle);
  tamponDonnees = std::move(donnees);
  return LisBlocs(longueurControle, longueurDonnees);
}

bool ControleurMiseAJour::LisBlocs(int longueurControle, int longueurDonnees) {
  sommeTaillesPatch = 0;
  auto const refuse = [this] {
    tamponControle = QByteArray();
    tamponDonnees = QByteArray();
    return false;
  };
  if (longueurControle < 0 || longueurDonnees < 0 || longueurControle > tamponControle.size() ||
      longueurDonnees > tamponDonnees.size()) {
    return refuse();
  }
  LecteurBloc lecteur(std::string_view(tamponControle.constData(), longueurControle));
  std::string_view const texteDescription = lecteur.LisTexte();
  auto const reserve = lecteur.LisEntier<std::uint64_t>();
  lecteur.Passe(kTailleReserveEntete);
  std::string_view const textePre = lecteur.LisTexte();
  std::string_view const textePost = lecteur.LisTexte();

  // The records are checked whole before any of them joins the actions.
  std::list<Action> lues;
  std::int64_t somme = 0;
  while (lecteur.EstValide() && !lecteur.EstAuBout()) {
    Action action;
    action.type = static_cast<Action::eActions>(lecteur.LisEntier<std::int16_t>());
    std::string_view const nom = lecteur.LisTexte();
    action.permissions = lecteur.LisEntier<std::uint16_t>();
    action.reserve = lecteur.LisEntier<std::uint64_t>();
    action.tailleInitiale = lecteur.LisEntier<std::int32_t>();
    action.tailleFinale = lecteur.LisEntier<std::int32_t>();
    action.crcInitial = lecteur.LisEntier<std::uint32_t>();
    action.crcFinal = lecteur.LisEntier<std::uint32_t>();
    action.taillePatch = lecteur.LisEntier<std::int32_t>();
    action.positionPatch = lecteur.LisEntier<std::int32_t>();
    if (!lecteur.EstValide() || !EstTypeConnu(action.type) || !EstNomRelatif(nom) ||
        !EstDansDonnees(action, longueurDonnees)) {
      return refuse();
    }
    action.nom = DonneTexte(nom, UniChaine::kCodageWinLatin1);
    somme += action.taillePatch;
    lues.push_back(action);
  }
  if (!lecteur.EstValide()) {
    return refuse();
  }

  description = DonneTexte(texteDescription, UniChaine::kCodageWinLatin1);
  reserveEntete = reserve;
  scriptPre = DonneTexte(textePre, UniChaine::kCodageUTF8);
  scriptPost = DonneTexte(textePost, UniChaine::kCodageUTF8);
  actions.splice(actions.end(), lues);
  sommeTaillesPatch = static_cast<std::int32_t>(somme);
  if (somme != longueurDonnees) {
    return refuse();
  }
  // Null marks refused blocks; an accepted empty data block is an empty buffer.
  if (tamponDonnees.isNull()) {
    tamponDonnees = QByteArray("");
  }
  return true;
}
