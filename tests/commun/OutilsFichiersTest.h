// Helpers shared by the test programs: the trees they write (a small file, its folder made
// first, with the permissions given, or a link) and a file read back whole.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

#include <cerrno>
#include <cstring>

inline void EcrisFichier(QString const& chemin, QByteArray const& contenu) {
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile fichier(chemin);
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate)) << chemin.toStdString();
  ASSERT_EQ(fichier.write(contenu), contenu.size()) << chemin.toStdString();
}

inline void EcrisFichierMode(QString const& chemin, QByteArray const& contenu, QFile::Permissions permissions) {
  EcrisFichier(chemin, contenu);
  ASSERT_TRUE(QFile::setPermissions(chemin, permissions)) << chemin.toStdString();
}

// A symbolic link at lien that holds cible as it is given, its folder made first.
inline void CreeLien(QString const& cible, QString const& lien) {
  QDir().mkpath(QFileInfo(lien).absolutePath());
  ASSERT_EQ(::symlink(QFile::encodeName(cible).constData(), QFile::encodeName(lien).constData()), 0)
      << lien.toStdString() << ": " << std::strerror(errno);
}

inline QByteArray LisFichier(QString const& chemin) {
  QFile fichier(chemin);
  return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}
