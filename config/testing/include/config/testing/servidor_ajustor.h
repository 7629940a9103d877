#pragma once

// The configuration program's test ground: the application server Mestrio in the test's process on a fresh
// embedded database (server/tests/mestrio_fixture.h), the connection module connected to it as Ajustor
// connects, the engine module, and a session logged in as a given user, company and branch; plus the files
// that make the program itself find that server (conexao.dat and conexaopar.dat in a folder).

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <memory>

#include "client/conexao_qxszk.h"
#include "config/apl_qxs.h"
#include "config/contexto.h"
#include "mestrio_fixture.h"
#include "services/sv_col_exp.h"

namespace qxs::config::testing {

// One GER_USUARIO row; the password is stored as the DMS stores it (DLL_Cript).
struct UsuarioDms {
    QString login;
    QString senha;
    qint32 usuario = 1;
    qint32 grupo = 0;
    QString ativo = QStringLiteral("S");
    QString ip = {};
};

class ServidorAjustor {
public:
    ServidorAjustor();
    ~ServidorAjustor();

    // True when the server started and the connection module connected (the reason otherwise).
    bool pronto() const { return erro_.isEmpty(); }
    const QString &erro() const { return erro_; }

    // Runs a statement; false (with the server's text in ultimoErro()) when the server refuses it.
    bool executa(const QString &comando, const QList<client::ParametroSql> &parametros = {});
    QString ultimoErro();
    // The rows of a query, each as its values joined by "|" (NULL as "null").
    QStringList linhas(const QString &consulta, const QList<client::ParametroSql> &parametros = {});

    bool usuario(const UsuarioDms &u);
    // GER_USUARIO_REVENDA rows and the company rows they need: GER_REVENDA and, with a dealer number,
    // ZKB_PARAMETRO.
    bool empresa(qint32 empresa, qint32 revenda, const QString &numeroDN = {});
    bool usuarioEmpresa(qint32 usuario, qint32 empresa, qint32 revenda, const QString &padrao = QStringLiteral("N"));

    // The session of a logged-in user and the context of the forms.
    TAplQxS apl;
    ContextoAjustor &contexto() { return *contexto_; }

    // Writes conexao.dat (the server's address, kind DATASNAP, then the extra lines) and conexaopar.dat
    // (the test's pair) into the folder.
    void escreveArquivosConexao(const QString &pasta, const QByteArray &extra = {}) const;
    // The connection module's options as the tests use them (no IP history, the program's name).
    static client::OpcoesConexaoQxSZK opcoesConexao();

    server::testing::ServidorMestrio servidor;
    client::TdmConexaoQxSZK conexao{opcoesConexao()};
    std::unique_ptr<services::TdmSvColExp> motor;

private:
    QString erro_;
    std::unique_ptr<ContextoAjustor> contexto_;
};

}  // namespace qxs::config::testing
