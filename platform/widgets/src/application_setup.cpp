/*
 * Prepares a running QApplication: Brazilian Portuguese becomes the default locale, an event
 * filter fits the columns of table views as they are shown, and Qt's own translated texts are
 * loaded last. A missing translation file therefore gives false but leaves the first two steps in
 * effect.
 */
#include "widgets/application_setup.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTableView>
#include <QTranslator>

#include "widgets/column_fit.h"

namespace qxs::widgets {

namespace {

// Sizes the columns of every table view when it is shown; the view keeps them sized from then on.
class TableViewFitting : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show)
            if (auto *view = qobject_cast<QTableView *>(watched)) fitColumnsToContents(*view);
        // The filter only watches: false lets the view handle its Show event as usual.
        return false;
    }
};

}  // namespace

bool prepareApplication(QApplication &application) {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // The application is the filter's parent and deletes it.
    application.installEventFilter(new TableViewFitting(&application));
    auto *qtTexts = new QTranslator(&application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!qtTexts->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning().noquote() << "Qt's Portuguese texts (qtbase_pt_BR.qm) not found in" << folder;
        delete qtTexts;
        return false;
    }
    QApplication::installTranslator(qtTexts);
    return true;
}

}  // namespace qxs::widgets
