// The generation description file, read and checked before any work: a slip that would give
// a wrong update, or fail only once the work is done, stops the generator with a message.
#pragma once

#include <QString>
#include <QStringList>

class DescriptionGeneration {
 public:
  // Reads the file; false after a message on standard error naming what cannot serve.
  bool Lis(QString const& fichier);

  QString repertoireSource;
  QString repertoireDestination;
  QStringList exclusionsSource;
  QStringList exclusionsDestination;
  QString versionSource;
  QString versionDestination;
  QString description;
  QString cheminDonnees;
  QString cheminControle;
  // Empty when the key is.
  QString scriptPre;
  QString scriptPost;
};
