// The catalogue of TdmConexaoMestrio: the client proxy's 34 entries in their order, and the entries that are
// never callable.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QStringList>

#include "server/catalogue.h"

namespace qxs::server {
namespace {

// The names are compared as one list, so an entry that is added, dropped, renamed or moved fails
// the test.
TEST(Catalogue, ConexaoMestrioEntriesInProxyOrder) {
    const QStringList ordem{"DSServerModuleCreate",
                            "sdsPadraoBeforeOpen",
                            "dspGravaRegistroGetTableName",
                            "sdsMonitorAfterOpen",
                            "sdsMonitorBeforeOpen",
                            "SQLConnection",
                            "AtribuiConexao",
                            "ConectaBanco",
                            "EmTransacao",
                            "ExecutaDML",
                            "ExecutaDireto",
                            "ExecutaDMLParam",
                            "ExecutaSQLString",
                            "ExecutaSQLInteger",
                            "ExecutaSQLFloat",
                            "IniciaTransacao",
                            "ComitaTransacao",
                            "RollbackTransacao",
                            "GetMensagemErro",
                            "RetornaBanco",
                            "RetornaDatabase",
                            "RetornaUsuarioBanco",
                            "DataHoraBD",
                            "AbreArqDat",
                            "AbreArqIni",
                            "MostraMonitor",
                            "ApplyUpdatesMem",
                            "AtribuiVariavel",
                            "VerificaAtividadeCliente",
                            "CriadmServer",
                            "FechaSds",
                            "RemoveListaConexao",
                            "HabilitaMonitor",
                            "SetMensagemErro"};
    QStringList nomes;
    // The catalogue holds methods by class; the filter keeps just this class and leaves their
    // relative order untouched.
    for (const rpc::MethodSpec &m : catalogoMestrio().methods())
        if (m.className == kClasseConexao) nomes << m.name;
    EXPECT_EQ(nomes, ordem);

    // The 11 entries that must exist in the catalogue without being published, which leaves 23 of
    // the 34 callable.
    const QStringList fechados{"DSServerModuleCreate", "sdsPadraoBeforeOpen",  "dspGravaRegistroGetTableName",
                               "sdsMonitorAfterOpen",  "sdsMonitorBeforeOpen", "SQLConnection",
                               "AtribuiConexao",       "AbreArqDat",           "AbreArqIni",
                               "AtribuiVariavel",      "RemoveListaConexao"};
    for (const QString &nome : ordem) {
        const rpc::MethodSpec *m = catalogoMestrio().find(kClasseConexao + "." + nome);
        // Stops the test here, as the next line reads through the pointer.
        ASSERT_NE(m, nullptr);
        // Checks both directions: a closed entry that becomes published fails, and so does an open
        // one that stops being so. The name is printed because the loop gives no other hint of
        // which entry failed.
        EXPECT_EQ(m->published, !fechados.contains(nome)) << nome.toStdString();
    }
}

TEST(Catalogue, SignaturesTheClientsRelyOn) {
    const rpc::MethodSpec &apply = catalogoMestrio().published("TdmConexaoMestrio.ApplyUpdatesMem");
    // An assertion that ends the test, because the lines below index up to params[2].
    ASSERT_EQ(apply.params.size(), 3);
    EXPECT_EQ(apply.params[0].type, rpc::ParamType::Variant);
    EXPECT_EQ(apply.params[2].type, rpc::ParamType::Int32);
    // The three parameters take ordinals 0 to 2, so the result comes right after them at 3.
    EXPECT_EQ(apply.resultOrdinal(), 3);
    const rpc::MethodSpec &inteiro = catalogoMestrio().published("TdmConexaoMestrio.ExecutaSQLInteger");
    EXPECT_EQ(inteiro.result, rpc::ParamType::Int32);
    const rpc::MethodSpec &monitor = catalogoMestrio().published("TdmConexaoMestrio.MostraMonitor");
    // The monitor's data comes back through its second parameter, not as the function result, so
    // direction and type both matter.
    EXPECT_EQ(monitor.params[1].direction, rpc::Direction::Out);
    EXPECT_EQ(monitor.params[1].type, rpc::ParamType::Stream);

    QStringList provedores;
    // The suffix folds the command text flag into the name, so one list comparison covers names,
    // order and flag.
    for (const rpc::ProviderSpec &p : catalogoMestrio().providers())
        if (p.className == kClasseConexao) provedores << p.name + (p.allowsCommandText ? "+sql" : "");
    // dspMonitor is the one provider here that must refuse command text from the client.
    EXPECT_EQ(provedores, (QStringList{"dspConsulta+sql", "dspSelRegistro+sql", "dspEditSelRegistro+sql",
                                       "dspExecutaDMLParamDS+sql", "dspGravaRegistro+sql", "dspMonitor"}));
}

}  // namespace
}  // namespace qxs::server
