// Helpers shared by the test programs: writing a small file (its folder made first)
// and reading one back whole.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

inline void EcrisFichier(QString const& chemin, QByteArray const& contenu) {
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile fichier(chemin);
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate)) << chemin.toStdString();
  ASSERT_EQ(fichier.write(contenu), contenu.size()) << chemin.toStdString();
}

inline QByteArray LisFichier(QString const& chemin) {
  QFile fichier(chemin);
  return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}
