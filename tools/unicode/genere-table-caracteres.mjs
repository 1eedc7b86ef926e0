#!/usr/bin/env node
// Writes the per-unit character table (Unicode 6.0.0) and its expansion lists as C++ source.
//
//   node genere-table-caracteres.mjs PAQUET UnicodeData.txt SORTIE.cpp
//
// PAQUET is the folder of the npm package @unicode/unicode-6.0.0 (general categories and
// simple case mappings of 6.0.0), installed with npm into a temporary folder. UnicodeData.txt
// (Debian's unicode-data) may be of any later version: only its decomposition mappings are
// read, for the units assigned in 6.0.0, and these never change. The build uses the committed
// output, foundation/core/TableUniCaractere.cpp, and needs neither.

import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [paquet, fichierDonnees, sortie] = process.argv.slice(2);
if (!sortie) {
  console.error('usage: genere-table-caracteres.mjs PAQUET UnicodeData.txt SORTIE.cpp');
  process.exit(2);
}

const importe = async (chemin) => (await import(pathToFileURL(join(paquet, chemin)).href)).default;
const categories = await importe('General_Category/index.mjs');
const majuscules = await importe('Simple_Case_Mapping/Uppercase/code-points.mjs');
const minuscules = await importe('Simple_Case_Mapping/Lowercase/code-points.mjs');

const kNbUnites = 0x10000;
const categorie = (u) => categories.get(u) ?? 'Unassigned';
const estAssigne = (u) => categorie(u) !== 'Unassigned';

// First code point of each decomposition mapping, tag ignored.
const premiereDecomposition = new Map();
for (const ligne of readFileSync(fichierDonnees, 'latin1').split('\n')) {
  const champs = ligne.split(';');
  if (champs.length < 6) continue;
  const u = parseInt(champs[0], 16);
  const decomposition = champs[5].split(' ').filter((m) => m && !m.startsWith('<'));
  if (u < kNbUnites && decomposition.length > 0 && estAssigne(u)) {
    premiereDecomposition.set(u, parseInt(decomposition[0], 16));
  }
}

const ensemble = (...unites) => new Set(unites);
const intervalle = (debut, fin) => Array.from({ length: fin - debut + 1 }, (_, i) => debut + i);

const kBlancs = ensemble(0x0005, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0011, 0x0020, 0x00A0, 0x1680,
                         0x180E, ...intervalle(0x2000, 0x200A), 0x202F, 0x205F, 0x3000);
const kSeparateursMots = [
  0x0005, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x0011, 0x0020, 0x0021, 0x0022, 0x0026, 0x0027,
  0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E,
  0x003F, 0x005B, 0x005C, 0x005D, 0x0060, 0x007B, 0x007D, 0x00A0, 0x00AB, 0x00B4, 0x00BB, 0x058A, 0x05BE,
  0x1806, 0x2010, 0x2011, 0x2012, 0x2015, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2026, 0x2053,
  0x2212, 0x2E17, 0x301C, 0x3030, 0x30A0, 0x30FB, 0xFE31, 0xFE32, 0xFE58, 0xFE63, 0xFF0D, 0xFF65,
];
const kRetoursChariot = ensemble(0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x0011);
const kSautsDePage = ensemble(0x000C, 0x000E);
const kFinsDePhrase = ensemble(0x0021, 0x002E, 0x003B, 0x003F, 0x2026);
const kPonctuationsAjoutees = ensemble(0x0021, 0x0022, 0x0027, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F);
const kPonctuationsRetirees = ensemble(0x005B, 0x005D);
const kApostrophes = ensemble(0x0027, 0x0060, 0x00B4, 0x2018, 0x2019);
const kTraitsDUnion = ensemble(0x002D, 0x058A, 0x05BE, 0x1806, 0x2010, 0x2011, 0x2E17, 0x30FB, 0xFE63, 0xFF0D,
                               0xFF65);
const kTirets = ensemble(0x2012, 0x2015, 0x2053, 0x2212, 0x301C, 0x3030, 0x30A0, 0xFE31, 0xFE32, 0xFE58);
const kTildesLatin1 = ensemble(0x00C3, 0x00D1, 0x00D5, 0x00E3, 0x00F1, 0x00F5);
const kLigatures = ensemble(0x00C6, 0x00DF, 0x00E6, 0x0152, 0x0153);
const kVoyelles = ensemble(...'AEIOUYaeiouy'.split('').map((c) => c.charCodeAt(0)));
const kVoyellesSansY = ensemble(...'AEIOUaeiou'.split('').map((c) => c.charCodeAt(0)));
const kH = ensemble(0x0048, 0x0068);

const kLettres = ensemble('Uppercase_Letter', 'Lowercase_Letter', 'Titlecase_Letter', 'Modifier_Letter',
                          'Other_Letter');
const kLettresOuChiffres = ensemble(...kLettres, 'Decimal_Number', 'Letter_Number', 'Other_Number');
const kPonctuationsDelimitantes = ensemble('Open_Punctuation', 'Close_Punctuation', 'Initial_Punctuation',
                                           'Final_Punctuation');

const separateursMots = new Set(kSeparateursMots);
const infos = [];
for (let u = 0; u < kNbUnites; ++u) {
  const c = categorie(u);
  const d = premiereDecomposition.get(u);
  // Seven CJK compatibility ideographs decompose beyond U+FFFF: the 16-bit field keeps the low
  // bits, and the variant lists count these seven bases.
  const base = d !== undefined ? d & 0xFFFF : u;
  const blanc = kBlancs.has(u);
  const trait = kTraitsDUnion.has(u) || kTirets.has(u);
  let typographique = u;
  if (blanc) typographique = 0x0020;
  else if (kApostrophes.has(u)) typographique = 0x0027;
  else if (trait) typographique = 0x002D;

  const lettre = kLettres.has(c);
  const ponctuation = (kPonctuationsDelimitantes.has(c) && !kPonctuationsRetirees.has(u)) ||
                      kPonctuationsAjoutees.has(u);
  const voyelle = kVoyelles.has(base);
  const d1 = (c === 'Control' ? 0x01 : 0) | (c === 'Control' && !blanc ? 0x02 : 0) | (blanc ? 0x04 : 0) |
             (blanc || ponctuation ? 0x08 : 0) | (separateursMots.has(u) ? 0x10 : 0) |
             (kRetoursChariot.has(u) ? 0x20 : 0) | (kSautsDePage.has(u) ? 0x40 : 0) |
             (kFinsDePhrase.has(u) ? 0x80 : 0);
  const d2 = (ponctuation ? 0x01 : 0) | (kApostrophes.has(u) ? 0x02 : 0) | (kTraitsDUnion.has(u) ? 0x04 : 0) |
             (trait ? 0x08 : 0) | (c === 'Decimal_Number' ? 0x10 : 0) |
             (kLettresOuChiffres.has(c) ? 0x20 : 0) | (c === 'Uppercase_Letter' ? 0x40 : 0) |
             (lettre ? 0x80 : 0);
  const d3 = (lettre ? 0x01 : 0) | (voyelle ? 0x02 : 0) | (voyelle || kH.has(base) ? 0x04 : 0) |
             (kVoyellesSansY.has(base) ? 0x08 : 0) | (lettre && !voyelle ? 0x10 : 0) |
             (c === 'Lowercase_Letter' ? 0x20 : 0) | (kTildesLatin1.has(u) ? 0x40 : 0) |
             (kLigatures.has(u) ? 0x80 : 0);
  const d4 = kTirets.has(u) ? 0x01 : 0;
  infos.push({
    majuscule: majuscules.get(u) ?? u,
    minuscule: minuscules.get(u) ?? u,
    base,
    typographique,
    blanc: blanc ? 0x0020 : u,
    drapeaux: [d1, d2, d3, d4],
  });
}

// Accent list of X: the other letters whose base is X; case list of a lower-case X: the other
// units whose lower-case form is X. Both ascending.
const accents = new Map();
const casses = new Map();
const ajoute = (table, cle, u) => (table.get(cle) ?? table.set(cle, []).get(cle)).push(u);
for (let u = 0; u < kNbUnites; ++u) {
  const info = infos[u];
  if (info.drapeaux[1] & 0x80 && info.base !== u) ajoute(accents, info.base, u);
  if (info.minuscule !== u && infos[info.minuscule].drapeaux[2] & 0x20) ajoute(casses, info.minuscule, u);
}
const unitesExpansion = [...new Set([...accents.keys(), ...casses.keys()])].sort((a, b) => a - b);

// The pool: offset 0 is the empty list; a list already in the pool is not written again.
const pool = [0];
const places = new Map();
const place = (liste) => {
  if (!liste) return 0;
  const cle = liste.join(',');
  if (!places.has(cle)) {
    places.set(cle, pool.length);
    pool.push(...liste, 0);
  }
  return places.get(cle);
};
const expansions = unitesExpansion.map((u) => [u, place(accents.get(u)), place(casses.get(u))]);

// Each per-unit field as a short list: runs of equal flags, runs of equal case offsets, and
// the units whose base, typographic or blank form is another unit.
const plages = (valeur) => {
  const resultat = [];
  for (let u = 0; u < kNbUnites; ++u) {
    if (u === 0 || valeur(u) !== valeur(u - 1)) resultat.push(u);
  }
  return resultat;
};
const octets = (d) => ((d[0] << 24) | (d[1] << 16) | (d[2] << 8) | d[3]) >>> 0;
const ecarts = (u) => `${infos[u].majuscule - u}, ${infos[u].minuscule - u}`;
const autres = (champ) => intervalle(0, kNbUnites - 1).filter((u) => infos[u][champ] !== u);

const hex = (v, chiffres = 4) => '0x' + v.toString(16).toUpperCase().padStart(chiffres, '0');
const lignes = (elements) => {
  const resultat = [];
  let ligne = '   ';
  for (const e of elements) {
    if (ligne.length + e.length + 2 > 112) {
      resultat.push(ligne);
      ligne = '   ';
    }
    ligne += ' ' + e + ',';
  }
  resultat.push(ligne);
  return resultat.join('\n');
};
const couples = (champ) => lignes(autres(champ).map((u) => `{${hex(u)}, ${hex(infos[u][champ])}}`));

const source = `// Generated by tools/unicode/genere-table-caracteres.mjs from the Unicode 6.0.0 data; do not edit.
// The per-unit table is kept as short lists and expanded at compile time into constant records.
// clang-format off
#include "UniCaractere.h"

namespace {

// Flags as the four bytes in order, from the high byte down; a run lasts until the next one.
struct PlageDrapeaux {
  unsigned short debut;
  std::uint32_t drapeaux;
};

// Upper-case and lower-case forms as offsets from the unit; a run lasts until the next one.
struct PlageCasses {
  unsigned short debut;
  int ecartMajuscule;
  int ecartMinuscule;
};

struct Forme {
  unsigned short unite;
  unsigned short forme;
};

constexpr PlageDrapeaux kPlagesDrapeaux[] = {
${lignes(plages((u) => octets(infos[u].drapeaux)).map((u) => `{${hex(u)}, ${hex(octets(infos[u].drapeaux), 8)}}`))}
};

constexpr PlageCasses kPlagesCasses[] = {
${lignes(plages(ecarts).map((u) => `{${hex(u)}, ${ecarts(u)}}`))}
};

constexpr Forme kBases[] = {
${couples('base')}
};

constexpr Forme kFormesTypographiques[] = {
${couples('typographique')}
};

constexpr Forme kFormesBlanches[] = {
${couples('blanc')}
};

// Walks one of the lists above in step with the units, which all of them follow in ascending order.
template <typename Element, std::size_t nombre>
class Curseur {
public:
  constexpr explicit Curseur(Element const (&elements)[nombre]) : elements(elements) {}

  // The run that holds u.
  constexpr Element const& Plage(std::size_t u) {
    while (suivant + 1 < nombre && elements[suivant + 1].debut <= u) {
      ++suivant;
    }
    return elements[suivant];
  }

  // u's form in a list of units with another form.
  constexpr unsigned short Forme(std::size_t u) {
    if (suivant < nombre && elements[suivant].unite == u) {
      return elements[suivant++].forme;
    }
    return static_cast<unsigned short>(u);
  }

private:
  Element const (&elements)[nombre];
  std::size_t suivant = 0;
};

constexpr std::array<InfoUniCaractere, kNbUnitesUniCaractere> CreeTable() {
  std::array<InfoUniCaractere, kNbUnitesUniCaractere> table;
  Curseur drapeaux(kPlagesDrapeaux);
  Curseur casses(kPlagesCasses);
  Curseur bases(kBases);
  Curseur typographiques(kFormesTypographiques);
  Curseur blancs(kFormesBlanches);
  InfoUniCaractere* info = table.data();
  for (std::size_t u = 0; u < kNbUnitesUniCaractere; ++u, ++info) {
    std::uint32_t const d = drapeaux.Plage(u).drapeaux;
    PlageCasses const& c = casses.Plage(u);
    *info = {static_cast<unsigned short>(u + c.ecartMajuscule),
             static_cast<unsigned short>(u + c.ecartMinuscule),
             bases.Forme(u),
             typographiques.Forme(u),
             blancs.Forme(u),
             0,
             {static_cast<unsigned char>(d >> 24), static_cast<unsigned char>(d >> 16),
              static_cast<unsigned char>(d >> 8), static_cast<unsigned char>(d)}};
  }
  return table;
}

}  // namespace

constexpr std::array<InfoUniCaractere, kNbUnitesUniCaractere> gInfoUniCaractere = CreeTable();

const unsigned short gListeSeparateurMots[${kSeparateursMots.length}] = {
${lignes(kSeparateursMots.map((u) => hex(u)))}
};

// Unit, offset of its accent list, offset of its case list.
const InfoExpansionUniCaractere gInfoExpansionUniCaractere[${expansions.length}] = {
${lignes(expansions.map(([u, a, c]) => `{${hex(u)}, ${a}, ${c}}`))}
};

const unsigned short gListesCaracteresInfoExpansion[${pool.length}] = {
${lignes(pool.map((u) => hex(u)))}
};

const std::uint32_t gTailleListeSeparateurMots = ${pool.length};
`;
writeFileSync(sortie, source);
console.error(`${expansions.length} records, ${accents.size} accent lists, ${casses.size} case lists, ` +
              `a pool of ${pool.length} units`);
