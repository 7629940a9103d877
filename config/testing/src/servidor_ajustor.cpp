#include "config/testing/servidor_ajustor.h"

#include <QFile>

#include "common/ferrix_client.h"
#include "linhas_texto.h"
#include "rpc/errors.h"

namespace qxs::config::testing {

using services::ValorInteiro;
using services::ValorTexto;

client::OpcoesConexaoQxSZK ServidorAjustor::opcoesConexao() {
    client::OpcoesConexaoQxSZK o;
    // The same user and password that escreveArquivosConexao writes to conexaopar.dat, so a change
    // here must be made there too.
    o.par = {QStringLiteral("QORV"), server::testing::kSenhaRemota};
    o.ip = {[] { return QStringLiteral("127.0.0.1"); }, std::chrono::milliseconds(1000), QString()};
    o.nomeExecutavel = QStringLiteral("Ajustor");
    return o;
}

ServidorAjustor::ServidorAjustor() {
    if (!servidor.iniciou()) {
        erro_ = QStringLiteral("the server did not start: ") + servidor.log();
        return;
    }
    // The port is known only from the server object, hence the check above that it has started.
    if (!conexao.TestaConexaoBD({.pBanco = QStringLiteral("127.0.0.1"),
                                 .pDataBase = client::kTipoDataSnap,
                                 .pPorta = QString::number(servidor.porta())})) {
        erro_ = QStringLiteral("no connection: ") + conexao.sPbMensagem;
        return;
    }
    try {
        motor = std::make_unique<services::TdmSvColExp>(conexao);
    } catch (const std::exception &e) {
        erro_ = QStringLiteral("no engine module: ") + rpc::errorText(e);
        return;
    }
    // Built last because it dereferences motor, which is still null until the engine module has
    // been constructed.
    contexto_ = std::make_unique<ContextoAjustor>(ContextoAjustor{conexao, *motor, apl, nullptr});
}

ServidorAjustor::~ServidorAjustor() = default;

// A command without parameters is sent as it stands; one with parameters takes the call that binds
// them by name.
bool ServidorAjustor::executa(const QString &comando, const QList<client::ParametroSql> &parametros) {
    return parametros.isEmpty() ? conexao.ExecutaDireto(comando)
                                : conexao.ExecutaDMLParam({comando, parametros});
}

QString ServidorAjustor::ultimoErro() {
    return conexao.GetMensagemErro();
}

QStringList ServidorAjustor::linhas(const QString &consulta, const QList<client::ParametroSql> &parametros) {
    std::unique_ptr<dataset::ClientDataSet> cds;
    // A failed query comes back as a single "error: ..." line, so a test that compares the list
    // with its expected rows shows the reason.
    if (!conexao.RetornaDataset(cds, client::ComandoSql{consulta, parametros}, QString()))
        return {QStringLiteral("error: ") + conexao.GetMensagemErro()};
    return server::testing::linhasTexto(*cds);
}

bool ServidorAjustor::usuario(const UsuarioDms &u) {
    return executa(
        QStringLiteral("insert into GER_USUARIO (LOGIN, ATIVO, SENHA, USUARIO, GRUPO, IP) values "
                       "(:LOGIN, :ATIVO, :SENHA, :USUARIO, :GRUPO, :IP)"),
        {ValorTexto(QStringLiteral("LOGIN"), u.login), ValorTexto(QStringLiteral("ATIVO"), u.ativo),
         ValorTexto(QStringLiteral("SENHA"), common::cript(u.senha)),
         ValorInteiro(QStringLiteral("USUARIO"), u.usuario), ValorInteiro(QStringLiteral("GRUPO"), u.grupo),
         ValorTexto(QStringLiteral("IP"), u.ip)});
}

// An empty numeroDN gives a GER_REVENDA row alone, without a ZKB_PARAMETRO row. If the first
// insert fails the second is not tried.
bool ServidorAjustor::empresa(qint32 empresa, qint32 revenda, const QString &numeroDN) {
    const QList<client::ParametroSql> chave{ValorInteiro(QStringLiteral("EMPRESA"), empresa),
                                            ValorInteiro(QStringLiteral("REVENDA"), revenda)};
    if (!executa(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (:EMPRESA, :REVENDA)"),
                 chave))
        return false;
    if (numeroDN.isEmpty()) return true;
    return executa(QStringLiteral("insert into ZKB_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN) values (:EMPRESA, "
                                  ":REVENDA, :NUMERO_DN)"),
                   chave + QList<client::ParametroSql>{ValorTexto(QStringLiteral("NUMERO_DN"), numeroDN)});
}

bool ServidorAjustor::usuarioEmpresa(qint32 usuario, qint32 empresa, qint32 revenda, const QString &padrao) {
    return executa(
        QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values "
                       "(:USUARIO, :EMPRESA, :REVENDA, :PADRAO)"),
        {ValorInteiro(QStringLiteral("USUARIO"), usuario), ValorInteiro(QStringLiteral("EMPRESA"), empresa),
         ValorInteiro(QStringLiteral("REVENDA"), revenda), ValorTexto(QStringLiteral("PADRAO"), padrao)});
}

void ServidorAjustor::escreveArquivosConexao(const QString &pasta, const QByteArray &extra) const {
    QFile dat(pasta + QStringLiteral("/conexao.dat"));
    if (dat.open(QIODevice::WriteOnly)) {
        dat.write("[DATABASE]=127.0.0.1:" + QByteArray::number(servidor.porta()) +
                  "\n[BANCODADOS]=DATASNAP\n" + extra);
    }
    QFile par(pasta + QStringLiteral("/conexaopar.dat"));
    if (par.open(QIODevice::WriteOnly))
        par.write("[DS_USUARIO]=QORV\n[DS_SENHA]=" + server::testing::kSenhaRemota.toUtf8() + "\n");
}

}  // namespace qxs::config::testing
