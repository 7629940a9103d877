#pragma once

// The application server Mestrio in the test's process on a fresh embedded database, the connection module
// connected to it over 127.0.0.1 as a service connects, a source table on the same database, and the engine
// module made with test steps for the monitor row and the documents.

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "client/conexao_qxszk.h"
#include "mestrio_fixture.h"
#include "services/sv_col_exp.h"

namespace qxs::services::testing {

inline const QString kDealer = QStringLiteral("12345");
inline const QString kProcesso = QStringLiteral("PROC");

// What the test steps of the module do and saw.
struct Roteiro {
    QStringList monitor;        // one entry per monitor-row call
    bool monitorFalha = false;  // the monitor step raises
    // The results of the document calls in order: "0", "1" (with its text in Desc_Exception) or
    // "erro:<text>" (raises the text); "0" when the list runs out.
    QStringList resultados;
    QStringList codigos;                // the codes the document step was called with
    QStringList documentos;             // the document texts it built (TDocumentoXML)
    std::function<void()> aoDocumento;  // runs at each document call before its result
};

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
    QString preencher;
    QString valorDefault;
    QString separador;
    QString funcao;
    QString grupo;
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

    PassosEnvio passos(Roteiro &roteiro);
    std::unique_ptr<TdmSvColExp> criaModulo(Roteiro &roteiro);
    // The log's lines without their time stamps.
    QStringList log() const;
    QString arquivoLog() const { return servidor.pasta().file("envidor.log"); }

    server::testing::ServidorMestrio servidor;
    client::TdmConexaoQxSZK conexao{opcoes()};
};

}  // namespace qxs::services::testing
