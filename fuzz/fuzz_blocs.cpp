// Fuzz target of the control-block parser: the input is a payload, a control block (its
// 4-byte length first) followed by its data block, as an update file carries them.
#include <QList>
#include <QStringView>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ControleurMiseAJour.h"
#include "FormatMiseAJour.h"

namespace {

constexpr auto kTailleLongueur = static_cast<std::size_t>(FormatMiseAJour::kTailleLongueurControle);

// What the worker relies on in blocks that the parser accepted.
void VerifieBlocsAcceptes(ControleurMiseAJour const& controleur, int longueurDonnees) {
  for (ControleurMiseAJour::Action const& action : controleur.actions) {
    if (action.type < ControleurMiseAJour::Action::kAucune || action.type > ControleurMiseAJour::Action::kCreeFichier) {
      std::abort();
    }
    if (action.positionPatch < 0 || action.taillePatch < 0 ||
        static_cast<std::int64_t>(action.positionPatch) + action.taillePatch > longueurDonnees) {
      std::abort();
    }
    QString const nom = action.nom;
    if (nom.isEmpty() || nom.startsWith(u'/') || nom.contains(QChar(0))) {
      std::abort();
    }
    for (QStringView const composant : QStringView(nom).split(u'/')) {
      if (composant == u"." || composant == u"..") {
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* octets, std::size_t taille) {
  char const* const debut = reinterpret_cast<char const*>(octets);
  std::size_t longueurCorps = 0;
  if (taille >= kTailleLongueur) {
    auto const longueurBloc = qFromLittleEndian<std::int32_t>(debut);
    longueurCorps =
        longueurBloc >= static_cast<std::int32_t>(kTailleLongueur) && static_cast<std::size_t>(longueurBloc) <= taille
            ? static_cast<std::size_t>(longueurBloc) - kTailleLongueur
            : taille - kTailleLongueur;
  }
  std::size_t const debutCorps = std::min(taille, kTailleLongueur);
  std::size_t const longueurDonnees = taille - debutCorps - longueurCorps;

  ControleurMiseAJour& controleur = *ControleurMiseAJour::Instance();
  controleur.actions.clear();
  // Copies of exactly their length, so that AddressSanitizer sees a read past either end.
  if (controleur.LisBlocs(QByteArray(debut + debutCorps, static_cast<qsizetype>(longueurCorps)),
                          QByteArray(debut + debutCorps + longueurCorps, static_cast<qsizetype>(longueurDonnees)))) {
    VerifieBlocsAcceptes(controleur, static_cast<int>(longueurDonnees));
  }
  return 0;
}
