/*
 * Runs the server-side update: it opens the database, lets the operator confirm the stored
 * parameters, saves them, and then copies files and restarts programs according to them.
 * btnExecutaClick hands executaPassos to conclui, so a thrown error ends the sequence while a
 * failure recorded by a helper lets it go on. The open connection and the configuration filled
 * with it are shared from the first step to the last. Two free functions build the text of the
 * collector's ini file, one for a new file and one for an existing file that must keep its other
 * lines.
 */
#include "setup/atualizacao_servidor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "collector/collector_settings.h"
#include "dataset/client_data_set.h"
#include "dataset/provider.h"
#include "db/kind.h"
#include "files/case_lookup.h"
#include "files/listing.h"
#include "rtl/codepage.h"
#include "server/client_pair_file.h"
#include "server/server_config.h"
#include "server/server_secrets.h"
#include "service/process_launch.h"
#include "service/service_table.h"
#include "setup/banco_servidor.h"

namespace qxs::setup {
namespace {

const QString kSqlParametro = QStringLiteral("select * from QXS_PARAMETROS_SERVICO order by ID");
const QString kChaveIps = QStringLiteral("IPS_PERMITIDOS");
// These are looked for by their path in the program folder, so a program of the same name run from
// elsewhere is not a target.
const QStringList kProgramasParados = {"Mestrio", "Ajustor", "Guardio", "Vigilo", "Escutor", "Envidor"};

QByteArray cp1252(const QString &texto) {
    return rtl::toCodePage(texto, rtl::kCodePageWindowsLatin1);
}

}  // namespace

// Builds the whole file with CRLF line ends in code page 1252. The values are inserted as they
// come, so they must not hold line breaks of their own.
QByteArray ColektraIniNovo(const QString &tipo, const QString &banco, const QString &usuario, const QString &ips) {
    return cp1252(QStringLiteral("[CONEXAO]\r\nTIPO=") + tipo + QStringLiteral("\r\nBANCO=") + banco +
                  QStringLiteral("\r\nUSUARIO=") + usuario + QStringLiteral("\r\n") + kChaveIps + u'=' + ips +
                  QStringLiteral("\r\n"));
}

// Changes the allow-list and keeps the other lines in their order. For "[CONEXAO]", "TIPO=S", a
// blank line and "[OUTRA]", with X as the list, the new line "IPS_PERMITIDOS=X" goes after
// "TIPO=S", before the blank line.
QByteArray ColektraIniComIps(const QByteArray &atual, const QString &ips) {
    QStringList linhas = rtl::fromCodePage(atual, rtl::kCodePageWindowsLatin1).split(QStringLiteral("\n"));
    const QString nova = kChaveIps + u'=' + ips + QStringLiteral("\r");
    // A final line feed leaves an empty last element after the split. Without its removal, each
    // rewrite would add a blank line at the end, because the join below puts the final line feed
    // back.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    // Lines that ended in a bare line feed get their carriage return here, so the joined text uses
    // CRLF throughout.
    for (QString &linha : linhas)
        if (!linha.endsWith(u'\r')) linha += u'\r';
    // The key is searched in the whole file, whatever its section and letter case, and the first
    // line found is replaced in full.
    const qsizetype existente = linhas.indexOf(QRegularExpression(QStringLiteral("^\\s*IPS_PERMITIDOS\\s*=.*"),
                                                                  QRegularExpression::CaseInsensitiveOption));
    if (existente >= 0) {
        linhas[existente] = nova;
    } else {
        const qsizetype secao = linhas.indexOf(QRegularExpression(QStringLiteral("^\\s*\\[CONEXAO\\]\\s*$"),
                                                                  QRegularExpression::CaseInsensitiveOption));
        if (secao >= 0) {
            // The first loop moves to the next section header or the end of the file; the second
            // steps back over blank lines, so the key joins the entries of its section. The bound
            // secao + 1 keeps it below the header even when the section is empty.
            qsizetype fim = secao + 1;
            while (fim < linhas.size() && !linhas[fim].trimmed().startsWith(u'[')) ++fim;
            while (fim > secao + 1 && linhas[fim - 1].trimmed().isEmpty()) --fim;
            linhas.insert(fim, nova);
        } else {
            // An empty or unreadable text also arrives here, with no lines left, and yields just
            // the section and its key.
            linhas << QStringLiteral("[CONEXAO]\r") << nova;
        }
    }
    return cp1252(linhas.join(u'\n') + u'\n');
}

// A name that is neither Oracle nor Firebird gives S, and so does one that databaseKindFromName
// does not know. No error is raised for an unknown type here.
QString LetraBanco(const QString &bancoDados) {
    const auto tipo = db::databaseKindFromName(bancoDados.trimmed());
    if (tipo == db::DatabaseKind::Oracle) return QStringLiteral("O");
    if (tipo == db::DatabaseKind::Firebird) return QStringLiteral("F");
    return QStringLiteral("S");
}

AtualizacaoServidor::AtualizacaoServidor(QString pastaExecutavel, QObject *parent)
    : ExecucaoInstalacao(std::move(pastaExecutavel), parent) {}

// Offers the executable files whose names start with Semeio in the installer folder. The chosen
// name is later run from the program folder, so the copy must have put it there.
QStringList AtualizacaoServidor::ListaScripts() const {
    QStringList programas;
    for (const QString &nome : files::listFolder(pastaExecutavel(), QStringLiteral("Semeio*")))
        if (QFileInfo(QDir(pastaExecutavel()).filePath(nome)).isExecutable()) programas << nome;
    return programas;
}

bool AtualizacaoServidor::btnExecutaClick() {
    iniciaExecucao();
    return conclui([this] { executaPassos(); });
}

void AtualizacaoServidor::executaPassos() {
    // The connection: the server's files and settings, as the server reads them.
    const server::SegredosServidor segredos = server::leSegredos();
    server::ConfiguracaoServidor config(pastaExecutavel(), segredos.senhaPadraoBanco);
    // Also fills config from its files. The later uses of BancoDados, DataBase and the user name
    // depend on this call having come first.
    db::Connection conexao = AbreConexaoBanco(config, segredos);

    // The parameter row, through a provider of its own: each post is applied at once.
    dataset::ProviderOptions opcoes;
    opcoes.statement = kSqlParametro;
    opcoes.rules.keyColumns = {QStringLiteral("ID")};
    // An update finds its row by ID alone, so a change made meanwhile to another column does not
    // make the post fail.
    opcoes.rules.mode = dataset::UpdateMode::WhereKeyOnly;
    // The provider borrows the connection by reference; declaring conexao earlier makes it outlive
    // the provider.
    opcoes.connection = [&conexao]() -> db::Connection & { return conexao; };
    opcoes.tableName = [] { return QStringLiteral("QXS_PARAMETROS_SERVICO"); };
    dataset::Provider provedor(opcoes);
    dataset::ClientDataSet cdsParametro;
    cdsParametro.loadPacket(provedor.openPacket(std::nullopt, {}));

    // Uses the web folder still stored in the row, because the operator has not answered yet. The
    // file to be written is searched again later, in the folder finally chosen.
    const QString colektraAtual =
        files::findCaseInsensitive(PastaLocal(cdsParametro.isEmpty() ? QString()
                                                                      : cdsParametro.field("PASTA_SERVICO_WEB").asString()),
                                   kArquivoColektra);
    // The allow-list as the collector reads it (none without the file).
    ParametrosServidor p = ParametrosIniciais(cdsParametro, ListaScripts(),
                                              collector::leConfiguracao(colektraAtual).ipsPermitidos);
    // A run without a handler counts as cancelled. Up to this point nothing was written, so
    // cancelling leaves the database and the folders unchanged.
    if (!mostraParametros || !mostraParametros(p))
        throw ErroInstalacao(QStringLiteral("Operação cancelada pelo usuário"));
    GravaParametros(cdsParametro, p);
    const rpc::ApplyResult aplicado = provedor.applyDelta(cdsParametro.deltaData(), -1);
    if (aplicado.errorCount > 0) {
        // Drops the pending edit from the data set and reports the first error of the provider, or
        // a general text when it returned none.
        cdsParametro.cancelUpdates();
        throw ErroInstalacao(aplicado.errors.isEmpty() ? QStringLiteral("Erro ao gravar os parâmetros do servidor.")
                                                       : aplicado.errors.first().message);
    }
    // The rows are now in the database, so the change log is folded into the data and would not be
    // sent a second time.
    cdsParametro.mergeChangeLog();

    const QString atuDN = PastaLocal(SemBarraFinal(p.pastaAtuDN));
    const QString programa = PastaLocal(SemBarraFinal(p.pastaPrograma));
    const QString web = PastaLocal(SemBarraFinal(p.pastaServicoWeb));
    // The parameters are already saved when a folder is refused here, but no file was copied and
    // no program was stopped.
    const auto confere = [](const QString &pasta, const QString &mensagem) {
        if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) throw ErroInstalacao(mensagem);
    };
    confere(atuDN, QStringLiteral(
                       "Pasta de atualização onde serão copiados os arquivos que ficarão junto a Zelbox inválida!"));
    confere(programa,
            QStringLiteral("Pasta dos programas servidores (mesma rede do servidor de Banco de Dados) inválida!"));
    confere(web, QStringLiteral("Pasta dos serviços web servidores (mesma rede do servidor de Banco de Dados) inválida!"));
    // Zero means that the server runs as the single program Pontelar; another value means the
    // Mestrio service. The same flag decides what is stopped and what is started.
    const bool servico = p.tipoServidor != 0;
    // Only 1 selects the letter I, which makes the web server steps use iisreset.exe; other values
    // go through net.exe.
    const QString tipoWeb = p.tipoServicoWeb == 1 ? QStringLiteral("I") : QStringLiteral("A");
    const QDir dirPrograma(programa);
    const QDir dirInstalador(pastaExecutavel());

    try {
        // Application and web files both go to the same update folder here, so names found in both
        // lists are copied once. The server programs are still running during this copy.
        copiaArquivos(dirInstalador.filePath(kListaDN),
                      {QStringLiteral("Copiando os arquivos para a pasta de atualização da Zelbox"), pastaExecutavel(),
                       atuDN, atuDN, true, false});
    } catch (const ErroInstalacao &erro) {
        // A list that cannot be read costs only this copy; the update of the server itself goes
        // on.
        registraFalha(erro.texto());
    }

    emit fase(QStringLiteral("Parando os programas servidores"));
    if (servico) {
        paraServico(kServicoMestrio);
        for (const QString &nome : kProgramasParados) mataPrograma(dirPrograma.filePath(nome));
    } else {
        mataPrograma(dirPrograma.filePath(QStringLiteral("Pontelar")));
    }
    // Stopped before the server copy, which replaces files in the web folder, and started again
    // once the ini file is written.
    paraServidorWeb(tipoWeb);

    try {
        copiaArquivos(dirInstalador.filePath(kListaServidor),
                      {QStringLiteral("Copiando os arquivos para atualização do servidor de aplicação"),
                       pastaExecutavel(), programa, web, false, false});
    } catch (const ErroInstalacao &erro) {
        registraFalha(erro.texto());
    }
    // The source folder is the one named by the installer's sextan.ini, or the installer folder
    // without it. If the file is not found, the empty path leads to a recorded failure, unless the
    // program folder already has its copy.
    const QString conexaoServidor =
        files::findCaseInsensitive(PastaArquivosServidor(pastaExecutavel()), QLatin1String(server::kArquivoConexao));
    copiaQuandoFalta(conexaoServidor, programa, QLatin1String(server::kArquivoConexao));
    // Holds the folder as the operator entered it, without the final separator, and not its local
    // form.
    gravaQuandoFalta(programa, QStringLiteral("sextan.ini"), cp1252(SemBarraFinal(p.pastaPrograma) + QStringLiteral("\r\n")));
    const bool firebird = db::databaseKindFromName(config.BancoDados.trimmed()) == db::DatabaseKind::Firebird;
    // Searched after the copy, so a file delivered by the package is found as well and gets its
    // allow-list updated instead of being created.
    const QString colektra = files::findCaseInsensitive(web, kArquivoColektra);
    if (colektra.isEmpty()) {
        gravaQuandoFalta(web, kArquivoColektra,
                         ColektraIniNovo(config.BancoDados, config.DataBase,
                                         firebird ? segredos.usuarioSysdba : config.sPbUsuarioOracle, p.ipsPermitidos));
    } else {
        QFile arquivo(colektra);
        QByteArray atual;
        if (arquivo.open(QIODevice::ReadOnly)) atual = arquivo.readAll();
        arquivo.close();
        QFile novo(colektra);
        const QByteArray texto = ColektraIniComIps(atual, p.ipsPermitidos);
        // Nothing is written when the text is the same, so a repeated run with an unchanged list
        // leaves the file alone.
        if (texto != atual && (!novo.open(QIODevice::WriteOnly | QIODevice::Truncate) || novo.write(texto) != texto.size()))
            registraFalha(QStringLiteral("Erro ao gravar o arquivo [") + colektra + QStringLiteral("]: ") +
                          novo.errorString());
    }
    // The remote-call pair of the installation, made when missing, and its copy for the programs of the
    // program folder.
    if (files::findCaseInsensitive(programa, QLatin1String(server::kArquivoParCliente)).isEmpty()) {
        const server::SegredosServidor par = server::garanteSegredos();
        server::gravaParCliente(programa, par.usuarioRemoto, par.senhaRemota);
    }

    emit fase(QStringLiteral("Iniciando os programas servidores"));
    if (servico) {
        instalaServico(kServicoMestrio, dirPrograma.filePath(QStringLiteral("Mestrio")));
        iniciaServico(kServicoMestrio);
        // These services are not installed here; they are started if the machine has them. The
        // start uses the name held in the table entry.
        for (const QString &nome : {QStringLiteral("USrvQxS"), QStringLiteral("UEscutor")})
            if (const auto entrada = service::ServiceTable().find(nome)) iniciaServico(entrada->name);
    } else {
        const QString pontelar = dirPrograma.filePath(QStringLiteral("Pontelar"));
        QString erro;
        // A handler set in iniciaDesanexado takes the place of the real start. It returns just
        // success or failure, so the message then ends without a system text.
        const bool iniciou = iniciaDesanexado ? iniciaDesanexado(pontelar)
                                              : service::startDetached(pontelar, {}, {}, &erro).has_value();
        if (!iniciou) registraFalha(QStringLiteral("Não foi possível iniciar [") + pontelar + QStringLiteral("]. ") + erro);
    }
    iniciaServidorWeb(tipoWeb);

    emit fase(QStringLiteral("Executando script de atualização"));
    const QString script = ScriptEscolhido(p);
    // Waits for the import to end, and a non-zero exit code becomes a recorded failure. With no
    // script chosen the step is skipped.
    if (!script.isEmpty()) executa(dirPrograma.filePath(script), QStringLiteral("/AUT=S"));

    // Comes after the script so that rows it may have added to the table are given this server's
    // connection too.
    ApontaRegistros(conexao, config);

    emit fase(QStringLiteral("Registrando DLL"));
    // The path is quoted because the program folder may contain blanks.
    executa(QStringLiteral("regsvr32.exe"), QStringLiteral("/s \"") + dirPrograma.filePath(QStringLiteral("midas.dll")) +
                                                QStringLiteral("\""));
}

}  // namespace qxs::setup
