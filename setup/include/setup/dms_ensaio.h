#pragma once

// The DMS rows of a trial installation: rows that a real DMS already holds and that the seed never carries
// (its rows are the integration's own). An operator of the configuration program with the menu that the
// program builds from GER_MENU, and the row of the dealer whose services the trial runs.

#include <QString>

#include "db/connection.h"

namespace qxs::setup {

// The configuration program's menu of the trial: groups under the root 45009, every code the program knows,
// and the help entry. Each row: code, caption, parent (0: none).
struct LinhaMenuEnsaio {
    qint32 menu;
    const char *descricao;
    qint32 pai;
};
extern const LinhaMenuEnsaio kMenuEnsaio[];
extern const int kLinhasMenuEnsaio;

// The operator `login` (upper-cased, as the login dialog types it) with the password `senha` stored as the
// DMS stores it (DLL_Cript), user group 1, active; the menu rows that are missing; the user's rights to
// every menu row of 45010 to 45099 and its company and branch (default 'S'); the company and branch row
// when it is missing. An existing user of that login keeps its number and gets the new password. In one
// transaction; returns the user's number. Throws db::DbError; an empty login or password is refused
// (std::invalid_argument): the password is never a built-in one.
qint32 GravaOperadorAjustor(db::Connection &conexao, const QString &login, const QString &senha, qint32 empresa,
                            qint32 revenda);

// The dealer row of ZKB_PARAMETRO and its company and branch (GER_REVENDA), each written only when missing;
// true when the dealer row was written, false when the dealer already had one (left as it is).
struct RevendaEnsaio {
    QString numeroDN;
    qint32 empresa = 1;
    qint32 revenda = 1;
    QString diretorioLog;       // DIRETORIO_LOG: the sender's and listener's logs
    QString diretorioTrabalho;  // DIRETORIO_TRABALHO: the sender's documents
    QString pastaAtualiza;      // PASTA_ATUALIZA_QXS: the dealer update folder (its ArquivosDN.dat)
    QString pastaPrograma;      // PASTA_PROGRAMA_QXS
    QString pastaServicoWeb;    // PASTA_SERVICO_WEB_QXS
    QString urlOuvex;           // URL_OUVEX: the collector's address that the listener probes
};
bool GravaRevendaEnsaio(db::Connection &conexao, const RevendaEnsaio &revenda);

// The collector's operations of a seed (its QXS_CONFIG_OUVEX rows, the seed's bytes as the file holds them)
// inserted with their values bound, for a collector that runs on a database of its own without the
// application server that Semeio needs; an operation already there is left as it is. Returns the rows
// inserted. Throws db::DbError, config::ErroScript.
int GravaServicosColetor(db::Connection &conexao, const QByteArray &semente);

}  // namespace qxs::setup
