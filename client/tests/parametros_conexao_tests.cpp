// Where a client program finds the server and the installation's pair: conexao.dat and conexaopar.dat
// beside the program, the services' settings.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "client/parametros_conexao.h"
#include "impressao_qt.h"
#include "server/client_pair_file.h"
#include "settings/registry.h"
#include "testsupport/temp_dir.h"

namespace qxs::client {
namespace {

// Each case runs in its own folder, so no file is left over from the case before.
TEST(ConexaoDat, ReadsTheServerAndTheKindAsTheConfigurationProgramDoes) {
    struct Caso {
        const char *conteudo;
        LeituraLinhas leitura;
        QString host, porta, tipo;
    };
    // The rows fix these rules: spaces around the port are dropped, a value without a colon is the
    // port and leaves the host empty, and the kind stops at 20 characters. The last row shows that
    // a key counts anywhere in the line and that the value starts after the first "=": one line
    // fills both the port and the kind.
    const Caso casos[] = {
        {"[BANCODADOS]=datasnap\r\n[DATABASE]=myhost:211\r\n", LeituraLinhas::Maiusculas, "MYHOST", "211",
         "DATASNAP"},
        {"// [DATABASE]=comentado:1\n[DATABASE]=srv: 233 \n", LeituraLinhas::Maiusculas, "SRV", "233", ""},
        {"[DATABASE]=myhost\n", LeituraLinhas::Maiusculas, "", "MYHOST", ""},
        {"[database]=srv:233\n", LeituraLinhas::Maiusculas, "SRV", "233", ""},
        {"[database]=srv:233\n[BANCODADOS]=DataSnap\n[DATABASE]=Srv:1\n", LeituraLinhas::ComoEscritas, "Srv",
         "1", "DataSnap"},
        {"[BANCODADOS]=DATASNAP_COM_MAIS_DE_VINTE_LETRAS\n", LeituraLinhas::Maiusculas, "", "",
         "DATASNAP_COM_MAIS_DE"},
        {"x=1 [DATABASE] [BANCODADOS]\n", LeituraLinhas::Maiusculas, "", "1 [DATABASE] [BANCODADOS]",
         "1 [DATABASE] [BANCOD"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.conteudo);
        qxs::testing::TempDir pasta;
        // The capital C is deliberate: the next test writes "conexao.dat", and the reader has to
        // find both spellings where file names are case-sensitive.
        pasta.write("Conexao.dat", caso.conteudo);
        const std::optional<ArquivoConexao> lido = leConexaoDat(pasta.path(), caso.leitura);
        ASSERT_TRUE(lido);
        EXPECT_EQ(lido->DataBase, caso.host);
        EXPECT_EQ(lido->Porta, caso.porta);
        EXPECT_EQ(lido->BancoDados, caso.tipo);
    }
}

// A missing file gives an empty optional, not an error. With no reading mode passed, values come
// back in capitals ("abc" as "ABC"), while the default user stays in small letters.
TEST(ConexaoDat, TheOtherKeysTheirDefaultsAndAMissingFile) {
    qxs::testing::TempDir pasta;
    EXPECT_FALSE(leConexaoDat(pasta.path()));
    pasta.write("conexao.dat", "[SENHAPADRAO]=abc\n[EMPRESAPADRAO]=1\n[REVENDAPADRAO]=2\n[HOST]=h\n");
    const ArquivoConexao lido = *leConexaoDat(pasta.path());
    EXPECT_EQ(lido.SenhaPadrao, "ABC");
    EXPECT_EQ(lido.Senha, "");  // "[SENHAPADRAO]" is not "[SENHA]"
    EXPECT_EQ(lido.Usuario, "vesk");
    EXPECT_EQ(lido.EmpresaPadrao, "1");
    EXPECT_EQ(lido.RevendaPadrao, "2");
    EXPECT_EQ(lido.Host, "H");
}

TEST(ParArquivo, ReadsThePairThatTheSetUpWritesBesideConexaoDat) {
    qxs::testing::TempDir pasta;
    EXPECT_EQ(leParArquivo(pasta.path()).usuario, "QORV");
    EXPECT_EQ(leParArquivo(pasta.path()).senha, "");
    // The password holds "=", ":" and brackets, the marks that conexao.dat gives a meaning to;
    // here they must come back unchanged.
    server::gravaParCliente(pasta.path(), "QORV", "Ab3=dE:f[x]");
    const QFileInfo arquivo(pasta.file(server::kArquivoParCliente));
    EXPECT_EQ(arquivo.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup), 0);
    const ParRemoto par = leParArquivo(pasta.path());
    EXPECT_EQ(par.usuario, "QORV");
    EXPECT_EQ(par.senha, "Ab3=dE:f[x]");
}

// The defaults are read first, because the writes below change the same machine-wide key.
TEST(RegistroServico, ServerAndPortDefaultAndThePairIsWrittenForOwnerAndGroup) {
    const ServidorRegistro padrao = leServidorRegistro();
    EXPECT_EQ(padrao.Servidor, "127.0.0.1");
    EXPECT_EQ(padrao.Porta, "233");
    EXPECT_EQ(leParRegistro().usuario, "QORV");

    settings::Registry registro(settings::Hive::Machine);
    registro.writeString("Software\\Qorv\\QxS", "Servidor", "10.2.3.4");
    registro.writeString("Software\\Qorv\\QxS", "Porta", "2330");
    gravaParRegistro({"OPERADOR", "s3nha"});

    const ServidorRegistro lido = leServidorRegistro();
    EXPECT_EQ(lido.Servidor, "10.2.3.4");
    EXPECT_EQ(lido.Porta, "2330");
    const ParRemoto par = leParRegistro();
    EXPECT_EQ(par.usuario, "OPERADOR");
    EXPECT_EQ(par.senha, "s3nha");
    const QFileInfo arquivo(registro.filePath("Software\\Qorv\\QxS"));
    EXPECT_EQ(arquivo.permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
    // Removes the key so that a later test meets the defaults again. The checks above are EXPECTs,
    // so a failed one still reaches this line.
    registro.deleteKey("Software\\Qorv\\QxS");
}

}  // namespace
}  // namespace qxs::client
