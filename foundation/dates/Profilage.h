// Profiling marks: the start time of each identifier and the time elapsed since, kept only
// in a build that profiles (not this one), and a scope marker that does nothing.
#pragma once

// Whether this build profiles: never.
bool DonneSiPeutProfiler();
// Records the current time under the identifier, replacing an earlier mark.
void DebuteTempsPourProfilage(int id);
// The milliseconds since the identifier's mark, which it removes; -1 without a mark.
int TermineTempsPourProfilage(int id);

// Keeps the text it is given for the length of a scope, neither copied nor owned.
class StJournal {
 public:
  explicit StJournal(char const* texte);
  ~StJournal();
  StJournal(StJournal const&) = delete;
  StJournal& operator=(StJournal const&) = delete;

 private:
  char const* texte;
};
