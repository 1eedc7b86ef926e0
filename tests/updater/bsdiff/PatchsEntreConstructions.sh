#!/usr/bin/env bash
# The patch format has fixed widths: a patch that one build writes is the same bytes as the
# other build's, and each build applies the other's patches byte for byte.
# Usage: PatchsEntreConstructions.sh SOURCES ENGINES_A ENGINES_B (the MoteursBsDiff programs).
set -euo pipefail
sources=$1
a=$2
b=$3
travail=$(mktemp -d)
trap 'rm -rf -- "$travail"' EXIT

# Old and new files: text, an image, an empty old file, and the start of the two builds' own
# programs (different instruction sets) in both directions.
kOctetsProgramme=$((512 * 1024))
head -c "$kOctetsProgramme" -- "$a" >"$travail/programme-a"
head -c "$kOctetsProgramme" -- "$b" >"$travail/programme-b"
paires=(
  "$sources/examples/ancien/Ressources/dictionnaires/fr.dic" "$sources/examples/nouveau/Ressources/dictionnaires/fr.dic"
  "$sources/examples/ancien/Donnees/Menu/calvoria_128.png" "$sources/examples/nouveau/Donnees/Menu/calvoria_128.png"
  /dev/null "$sources/examples/nouveau/Ressources/modeles/lettre.txt"
  "$travail/programme-a" "$travail/programme-b"
  "$travail/programme-b" "$travail/programme-a"
)
echec=0
for ((i = 0; i < ${#paires[@]}; i += 2)); do
  ancien=${paires[i]}
  nouveau=${paires[i + 1]}
  "$a" diff "$ancien" "$nouveau" "$travail/a.patch"
  "$b" diff "$ancien" "$nouveau" "$travail/b.patch"
  cmp -- "$travail/a.patch" "$travail/b.patch" || { echo "the builds' patches differ: $ancien -> $nouveau"; echec=1; }
  "$a" patch "$ancien" "$travail/a.nouveau" "$travail/b.patch"
  "$b" patch "$ancien" "$travail/b.nouveau" "$travail/a.patch"
  for cote in a b; do
    cmp -- "$nouveau" "$travail/$cote.nouveau" || { echo "build $cote: $ancien -> $nouveau"; echec=1; }
  done
done
exit "$echec"
