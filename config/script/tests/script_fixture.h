#pragma once

// The configuration program's test server (Mestrio on a fresh embedded database, the connection module
// connected as Ajustor connects), with the dialogs and progress lines of a run recorded and a folder for the
// script and its log.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "client/conexao_qxszk.h"
#include "config_script/progresso_script.h"
#include "dataset/client_data_set.h"
#include "config/testing/servidor_ajustor.h"
#include "rtl/codepage.h"
#include "testsupport/temp_dir.h"
#include "utility/dialogs.h"

namespace qxs::config::testing {

// The progress lines of a run.
struct ProgressoGravado final : ProgressoScript {
    QStringList linhas;
    void adiciona(const QString &linha) override { linhas.append(linha); }
};

// Every dialog shown, as "<type letter>: <text>"; a confirmation is answered with `resposta`, any other
// dialog with its default button.
struct DialogosGravados {
    QStringList textos;
    utility::Botao resposta = utility::BotaoSim;
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &dialogo) {
        const char *letra = dialogo.tipo == utility::TipoDialogo::Erro          ? "E"
                            : dialogo.tipo == utility::TipoDialogo::Confirmacao ? "C"
                            : dialogo.tipo == utility::TipoDialogo::Aviso       ? "A"
                                                                                : "I";
        textos.append(QString::fromLatin1(letra) + QStringLiteral(": ") + dialogo.texto);
        if (dialogo.tipo == utility::TipoDialogo::Confirmacao) return resposta;
        return dialogo.padrao;
    }};
};

class ScriptFirebird : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(base.pronto()) << base.erro().toStdString(); }

    // Another connection module on a server (another operator, or another installation), as Ajustor connects.
    static std::unique_ptr<client::TdmConexaoQxSZK> conecta(quint16 porta) {
        auto novo = std::make_unique<client::TdmConexaoQxSZK>(ServidorAjustor::opcoesConexao());
        const bool conectou = novo->TestaConexaoBD(
            {.pBanco = QStringLiteral("127.0.0.1"), .pDataBase = client::kTipoDataSnap, .pPorta = QString::number(porta)});
        EXPECT_TRUE(conectou) << novo->sPbMensagem.toStdString();
        return conectou ? std::move(novo) : nullptr;
    }
    std::unique_ptr<client::TdmConexaoQxSZK> conecta() { return conecta(base.servidor.porta()); }

    void executa(const QString &comando) {
        ASSERT_TRUE(modulo->ExecutaDireto(comando)) << modulo->GetMensagemErro().toStdString() << "\n"
                                                    << comando.toStdString();
    }

    // The rows of a query, each its values joined by "|" (NULL as "<null>").
    QStringList linhas(const QString &consulta) {
        std::unique_ptr<dataset::ClientDataSet> cds;
        EXPECT_TRUE(modulo->RetornaDataset(cds, consulta, QString())) << modulo->GetMensagemErro().toStdString();
        QStringList resultado;
        if (!cds) return resultado;
        for (cds->first(); !cds->eof(); cds->next()) {
            QStringList valores;
            for (int i = 0; i < cds->fieldCount(); ++i)
                valores.append(cds->field(i).isNull() ? QStringLiteral("<null>") : cds->field(i).asString());
            resultado.append(valores.join(u'|'));
        }
        return resultado;
    }

    // Every row of every integration table and of the users table, by table, in key order.
    QStringList fotografia() {
        QStringList todas;
        const QStringList tabelas = linhas(QStringLiteral(
            "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 and "
            "(RDB$RELATION_NAME starting with 'QXS_' or RDB$RELATION_NAME = 'GER_USUARIO') order by 1"));
        for (const QString &tabela : tabelas) {
            todas.append(QStringLiteral("== ") + tabela);
            todas += linhas(QStringLiteral("select * from ") + tabela + QStringLiteral(" order by 1"));
        }
        return todas;
    }

    // Writes the script (lines joined by CR LF, code page 1252) and returns its path.
    QString script(const QStringList &linhasScript, const QString &nome = QStringLiteral("config.sql")) {
        return pasta.write(nome, rtl::toCodePage(linhasScript.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                                 rtl::kCodePageWindowsLatin1));
    }

    QString logDaPasta(const QString &nome) {
        QFile arquivo(QDir(pasta.path()).filePath(nome));
        if (!arquivo.open(QIODevice::ReadOnly)) return {};
        return rtl::fromCodePage(arquivo.readAll(), rtl::kCodePageWindowsLatin1);
    }

    ServidorAjustor base;
    client::TdmConexaoQxSZK *modulo = &base.conexao;
    qxs::testing::TempDir pasta;
    DialogosGravados dialogos;
    ProgressoGravado progresso;
};

}  // namespace qxs::config::testing
