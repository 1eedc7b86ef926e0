// ModeApplication: what the program's entry does around the applying mode: the GUI
// preparation, and the start of an update by root or by an ordinary user.
#pragma once

#include <QString>
#include <QStringList>

namespace ModeApplication {

// Qt's French translation of its own dialogs, embedded in the program.
inline QString const kCheminTraduction = QStringLiteral(":/fichiers/qt_fr.qm");

// Installs the translation at cheminTraduction for the application's life (a warning
// says so when it does not load, and the run goes on), keeps the event loop running when
// the last window closes, and sets the window icon.
void PrepareInterface(QString const& cheminTraduction = kCheminTraduction);

// Root: reads the update file named by arguments[1] and runs the event loop; answers its
// status, or 1 at once when no file is named.
int ExecuteEnRoot(QStringList const& arguments);

// An ordinary user: starts the program again as root through a graphical su front-end on
// the update file's absolute path, without waiting for it. Answers 0 once it is handed
// over; 1 when no file is named, and 1 after an alert when it cannot be handed over.
int RelanceEnRoot(QStringList const& arguments);

}  // namespace ModeApplication
