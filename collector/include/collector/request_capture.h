#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The capture of request bodies into the folder "xml" of the module (while the ini's GRAVA_XML is "S"): one
// file per request, "{service}{yyyymmddHHnnsszzz}.xml", the body as received with its authentication token
// masked; an existing file of the same name is appended to. Before each new file at most 50 files of the
// service ("{service}*.xml", any case) are left: the oldest by last-write time (ties by name) go. Errors are
// ignored.
//
// Several collector processes share the folder without a lock: each request lists the folder once, keeps the
// write times it has seen (it reads those of new names only, and that of a file before deleting it), and
// deletes for itself as many files as are over the bound (a file another process deleted first is replaced
// by the next oldest). Requests that start together below the bound may each add their file; the first of
// them to see more than one file over the bound after its write deletes the extra ones, so the folder
// settles at the bound.
namespace qxs::collector {

inline constexpr int kMaximoCapturas = 50;

class CapturaPedidos {
public:
    explicit CapturaPedidos(const QString &moduleFolder);

    void grava(const QString &servico, const QByteArray &body);

private:
    // Deletes the oldest files of the service until at most `maximo` are left, never `poupado`.
    // Returns how many matched before.
    qsizetype apagaAntigos(const QByteArray &servico, qsizetype maximo, const QByteArray &poupado = {});

    QByteArray pasta_;
    QHash<QByteArray, qint64> escritaEm_;  // file name -> last-write time (ms) as last read
};

}  // namespace qxs::collector
