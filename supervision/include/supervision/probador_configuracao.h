#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

#include "rtl/datetime.h"

// The watchdog's server table and what it reads from ConexaoServidor.dat in its own folder.
namespace qxs::supervision {

// One watched server; the table is kept in ascending port order (the order of the passes).
struct LinhaServidor {
    QString SERVIDOR;  // image name, e.g. "MESTRIO.EXE"
    int PORTA = 0;
    qint64 PROCESSO = 0;  // pid of the last heartbeat
    std::optional<rtl::DateTime> ULTIMA_COMUNICACAO;
    std::optional<rtl::DateTime> ULTIMO_RESTART;
};
using TabelaServidores = std::map<int, LinhaServidor>;

struct ConfiguracaoProbador {
    TabelaServidores servidores;
    int portaVerificador = 210;
    QString integracaoZK;
    QString dirAtualizacao;  // as written after "[DIRATUALIZACAO]=", at most 100 characters
};

// The image name of a "[PORTA]" line's name: "PONTELAR.EXE" for VORTELINK, otherwise the name + "SERVERAPP.EXE"
// (SEXTANFISCAL and RELATORIOSSEXTAN as FISCAL and RELATORIOS).
QString NomeImagem(const QString &nome);

// The configuration of the file's lines ("//" lines skipped, a key anywhere in a line, its value after the
// first "="). With "[INTEGRACAO_ZK]" "S" the "PONTELAR.EXE" rows become "MESTRIO.EXE". Throws
// std::runtime_error with the message for a port that is not a whole number and for a repeated port.
ConfiguracaoProbador LeConfiguracaoProbador(const QStringList &linhas);

}  // namespace qxs::supervision
