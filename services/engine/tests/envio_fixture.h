#pragma once

// The application server Mestrio in the test's process on a fresh embedded database, the connection module
// connected to it over 127.0.0.1 as a service connects, a source table on the same database, the
// automaker's endpoint of web service 3 for the dealer, and the engine module with its folders in the
// test's folder.

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "client/conexao_qxszk.h"
#include "endpoint_teste.h"
#include "mestrio_fixture.h"
#include "services/sv_col_exp.h"

namespace qxs::services::testing {

inline const QString kDealer = QStringLiteral("12345");
inline const QString kProcesso = QStringLiteral("PROC");

// One element-tree row of QXS_WS_CAMPOS.
struct No {
    int ws;
    int codigo;
    QString classe;
    QString campo;
    QString tipo;  // U, A, X
    int nivel;
    QString tipoValor;  // N, A, T
};

// One QXS_CAMPOS_REGISTROS row.
struct Mapeamento {
    int wsCampo;
    int posicao = 0;
    QString preencher = {};
    QString valorDefault = {};
    QString separador = {};
    QString funcao = {};
    QString grupo = {};
    int naoGera = 0;
};

class Envio : public ::testing::Test {
protected:
    void SetUp() override;

    client::OpcoesConexaoQxSZK opcoes() const;
    // Runs a statement of the test; fails the test when the server refuses it.
    void executa(const QString &comando);
    void executa(const QString &comando, const QList<client::ParametroSql> &parametros);
    // The rows of a query, each as its values joined by "|" (NULL as "null").
    QStringList linhas(const QString &consulta);

    void arvore(const QList<No> &nos);
    void registro(const QString &nome, const QString &sql, int posicaoId = 1, int ws = 3,
                  const QString &banco = QStringLiteral("F"), const QString &processo = kProcesso);
    void mapeia(const QString &registro, const QList<Mapeamento> &campos, int ws = 3,
                const QString &processo = kProcesso);
    // The element tree of web service 3 and its mapping for a record over ORIGEM.
    void mapeiaPadrao(const QString &registro, const QString &processo = kProcesso);
    void comando(int id, const QString &processo, const QString &complemento = {},
                 const QString &dealer = kDealer);

    // The module of the dealer with its log, working folder and program folder in the test's folder and
    // short answer time-outs.
    std::unique_ptr<TdmSvColExp> criaModulo();
    QString pastaTrabalho() const { return servidor.pasta().file("trab"); }
    QString pastaPrograma() const { return servidor.pasta().file("programa"); }
    // The names of the files in a folder of the working folder ("Enviado", "Recebido"), oldest first.
    QStringList arquivos(const QString &subpasta) const;
    // The document codes of the files in "Enviado", oldest first.
    QStringList codigosEnviados() const;
    // A file's text, read as the files are written (code page 1252).
    QString texto(const QString &caminho) const;
    // The log's lines without their time stamps.
    QStringList log() const;
    QString arquivoLog() const { return servidor.pasta().file("envidor.log"); }

    server::testing::ServidorMestrio servidor;
    EndpointTeste endpoint;
    client::TdmConexaoQxSZK conexao{opcoes()};
};

}  // namespace qxs::services::testing
