#pragma once

// The start-up every window program shares, called by its main() once the QApplication exists (and by the
// window tests' main, so the tests see what the programs show):
// - Qt's own texts in Portuguese (Brazil): the translation of Qt's base module, "qtbase_pt_BR.qm", from Qt's
//   translation folder (QLibraryInfo::TranslationsPath; on Debian the package qt6-translations-l10n), so
//   standard buttons ("Fechar", "Cancelar"…) and the file and folder dialogs speak Portuguese; the system's
//   own texts are written as they stand and need no translation. A missing file leaves Qt's texts in
//   English, with a warning in the log.
// - The default locale pt_BR, for names only (the months and days of a calendar): dates and numbers are read
//   and written by the format settings (rtl), never by the locale.
// - Every table view of the program sizes its columns to what they hold (widgets/column_fit.h) when shown.

class QApplication;

namespace qxs::widgets {

// Returns false when Qt's Portuguese translation could not be loaded (the rest is done all the same).
bool prepareApplication(QApplication &application);

}  // namespace qxs::widgets
