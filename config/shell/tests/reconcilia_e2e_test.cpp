// The reconcile window of the program's connection module: a change that the server refuses reaches it with
// the error, the kind and the fields' values, and the action chosen there is what the set does.
#include <gtest/gtest.h>

#include "config/reconcilia.h"
#include "config/testing/respostas_roteirizadas.h"
#include "config/testing/servidor_ajustor.h"

namespace qxs::config {
namespace {

using testing::RespostasRoteirizadas;
using testing::ServidorAjustor;

// The three cases run one after another on the same row and data set, so each starts from what the
// one before left behind. The value checks read the client's copy of the row, and the last check
// reads the server's.
TEST(AjustorReconcilia, TheChosenActionIsWhatTheSetDoesWithTheRefusedChange) {
    ServidorAjustor base;
    ASSERT_TRUE(base.pronto()) << base.erro().toStdString();
    client::OpcoesConexaoQxSZK opcoes = ServidorAjustor::opcoesConexao();
    // The reconcile handler is set in the options before the connection is built from them.
    opcoes.reconcilia = reconciliaPorJanela;
    client::TdmConexaoQxSZK conexao(opcoes);
    ASSERT_TRUE(conexao.TestaConexaoBD({.pBanco = "127.0.0.1", .pDataBase = client::kTipoDataSnap,
                                        .pPorta = QString::number(base.servidor.porta())}));
    services::TdmSvColExp motor(conexao);
    ASSERT_TRUE(base.executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('A', 'a')"));
    ASSERT_TRUE(base.executa("create exception E_RECUSA 'recusado pelo banco'"));
    // Only an update that sets 'b' is refused, so the row inserted above with 'a' stands and every
    // post in the loop comes back as an error.
    ASSERT_TRUE(base.executa(
        "create trigger T_RECUSA for QXS_PROCESSOS before update as begin if (new.DES_PROCESSO = 'b') then "
        "exception E_RECUSA; end"));
    dataset::ClientDataSet &processos = motor.cdsProcesso;
    processos.open();
    ASSERT_TRUE(processos.locate("PROCESSO", db::Value("A")));

    const struct {
        QString legenda;  // the action chosen; empty: the window closed without a choice
        int pendentes;
        QString valor;
    } casos[] = {
        {"Ignorar", 1, "b"},
        {"", 1, "b"},
        {"Cancelar", 0, "a"},
    };
    // The order matters: "Ignorar" and the closed window both leave the change pending with 'b',
    // while "Cancelar" comes last because it empties the change list and brings 'a' back.
    for (const auto &caso : casos) {
        // A new script for each case makes its destructor fail the test if the post did not open
        // the window.
        RespostasRoteirizadas respostas;
        respostas.janela(kJanelaReconcilia, [&](JanelaModal &janela) {
            auto *logica = std::any_cast<ReconciliaLogica *>(janela.logica);
            // The window starts at Skip, which is why closing it without a choice ends like
            // "Ignorar".
            EXPECT_EQ(logica->acao, dataset::ReconcileAction::Skip);
            // The caption is looked up among the offered actions and its enum value returned as
            // the answer's code. The empty caption matches none, so the default answer, not
            // accepted, is returned.
            for (const AcaoReconcilia &a : acoesReconcilia())
                if (a.legenda == caso.legenda) return RespostaModal{true, {}, static_cast<int>(a.acao)};
            return RespostaModal{};
        });
        if (processos.state() != dataset::DataSetState::Edit) processos.edit();
        processos.field("DES_PROCESSO").setAsString("b");
        processos.post();
        EXPECT_EQ(processos.changeCount(), caso.pendentes) << caso.legenda.toStdString();
        EXPECT_EQ(processos.field("DES_PROCESSO").asString(), caso.valor) << caso.legenda.toStdString();
        ASSERT_EQ(respostas.vistos().size(), 1);
        const QStringList textos = respostas.vistos().front().textos;
        ASSERT_GE(textos.size(), 4);
        EXPECT_TRUE(textos[0].contains("recusado pelo banco")) << textos[0].toStdString();
        EXPECT_EQ(textos[1], "Alteração");
        // The unchanged key is listed too, with the same value on both sides.
        EXPECT_TRUE(textos.contains("PROCESSO: A -> A")) << textos.join("|").toStdString();
        EXPECT_TRUE(textos.contains("DES_PROCESSO: a -> b")) << textos.join("|").toStdString();
    }
    // No attempt reached the table, whatever was chosen.
    EXPECT_EQ(base.linhas("select DES_PROCESSO from QXS_PROCESSOS"), QStringList({"a"}));
}

// Each field becomes "name|original|changed", with "|*" added when it is marked as changed. A null
// in a modified row reads <null>, while the side that an insert or a delete lacks stays empty and
// no field is marked.
TEST(AjustorReconcilia, FieldLinesOfEachKindOfChange) {
    const dataset::FieldDefs campos{{"ID", dataset::FieldType::Integer}, {"NOME", dataset::FieldType::String, 20}};
    const auto linhas = [&](dataset::ChangeKind tipo, dataset::Cells original, dataset::Cells atual) {
        QStringList saida;
        for (const CampoReconcilia &c :
             camposReconcilia(campos, {0, tipo, 0, "erro", std::move(original), std::move(atual)}))
            saida.append(c.campo + "|" + c.original + "|" + c.alterado + (c.mudou ? "|*" : ""));
        return saida;
    };
    EXPECT_EQ(linhas(dataset::ChangeKind::Modify, {db::Value(1), db::Value("a")}, {db::Value(1), db::Value()}),
              QStringList({"ID|1|1", "NOME|a|<null>|*"}));
    EXPECT_EQ(linhas(dataset::ChangeKind::Insert, {}, {db::Value(2), db::Value("b")}),
              QStringList({"ID||2", "NOME||b"}));
    EXPECT_EQ(linhas(dataset::ChangeKind::Delete, {db::Value(3), db::Value("c")}, {}),
              QStringList({"ID|3|", "NOME|c|"}));
    EXPECT_EQ(tipoAlteracao(dataset::ChangeKind::Insert), "Inclusão");
    EXPECT_EQ(tipoAlteracao(dataset::ChangeKind::Delete), "Exclusão");
}

}  // namespace
}  // namespace qxs::config
