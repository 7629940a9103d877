#pragma once

// The status-monitor query behind `dspMonitor` of TdmConexaoMestrio: the heartbeat rows of QXS_MONITOR with
// their dealer names, the time since the last heartbeat (DIFERENCA, days) and the stopped mark (STATUS_CALC
// 'P' past 90 × 0.000012 of a day, 93.312 s), each program's version against the one QXS_VERSAO expects,
// and a row for the application server itself when ZKB_PARAMETRO has rows. The statement is built anew at
// every opening. Versions are compared part by part as numbers ("1.9.0.0" is older than "1.10.0.0", the
// database version "5.19" newer than "5.2"), after the fetch: the statement brings the expected versions
// and the provider writes the verdicts STATUS_VERSAO and STATUS_VERSAOBD.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "dataset/provider.h"

namespace qxs::server {

// The threshold of STATUS_CALC, in days.
inline constexpr const char *kLimiteParadoDias = "90 * 0.000012";

// Compares two versions part by part ("." separates them): numeric parts as numbers, any other part as
// text; a missing part counts as 0. Negative, zero or positive as `a` is older, equal or newer.
int comparaVersoes(const QString &a, const QString &b);

// The greatest version of the list by comparaVersoes; nullopt for an empty list.
std::optional<QString> maiorVersao(const QStringList &versoes);

// STATUS_VERSAO: 'NOK1' when the expected version is newer than the reported one, 'NOK2' when older,
// 'OK' when equal or when nothing is expected.
QString veredictoVersao(const std::optional<QString> &esperada, const QString &informada);

// STATUS_VERSAOBD: the expected database version against the database's; on Oracle 'NOK1'/'NOK2'/'OK' as
// above, on the other kinds 'NOK' when the expected one is newer, else 'OK'. 'OK' when either is missing.
QString veredictoVersaoBD(const std::optional<QString> &esperada, const std::optional<QString> &doBanco,
                          const QString &bancoDados);

// The statement for the database kind, with the server's own version as a literal. Its columns: the
// eleven first result columns (NUMERO_DN … VERSAO) and then VERSAO_ESPERADA and VERSAOBD_ESPERADA.
QString sqlStatusMonitor(const QString &bancoDados, const QString &versaoServidor);

// The provider: opens answer the 13 result columns; applies write QXS_MONITOR, rows found by NUMERO_DN and
// SERVICO, NOME_FANTASIA, RAZAO_SOCIAL and STATUS_CALC never written.
std::unique_ptr<dataset::Provider> criaProvedorStatusMonitor(std::function<db::Connection &()> conexao,
                                                             std::function<QString()> bancoDados,
                                                             QString versaoServidor);

}  // namespace qxs::server
