/*
 * Keeps the process editor's sets in step and runs its tests and free SQL. A change of process
 * reopens its records, and a change of record reopens its mapped fields and groups, rebuilds the
 * tree and filters the service fields. Listeners on the module's sets start this chain, and
 * remembered keys stop it from running twice for the same row. The trigger lists and the free
 * query's result belong to this class and are replaced inside troca, so that a window can let go
 * of them first. FormShow must come before the other actions, as it opens the sets they read.
 */
#include "processos.h"

#include <QElapsedTimer>
#include <QHash>

#include "client/conexao_qxszk.h"
#include "config/janelas_modais.h"
#include "config/mensagens.h"
#include "config/xml_logica.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "rtl/float_format.h"
#include "rtl/text.h"
#include "script_sql.h"
#include "services/prepara_ws.h"
#include "services/sv_col_exp.h"
#include "sqltext/date_literals.h"
#include "utility/dialogs.h"

namespace qxs::config {

namespace {

using services::ValorTexto;

const QString kTestarViaComando = QStringLiteral("Testar via QXS_COMANDO?");
const QString kTituloComplemento = QStringLiteral("Complemento do SQL");
const QString kPromptComplemento = QStringLiteral("Complemento");
const QString kExcluirEnvio = QStringLiteral("Excluir registros da tabela QXS_ENVIO?");
const QString kUtilizarExistentes =
    QStringLiteral("Utilizar dados já existentes na tabela QXS_ENVIO (não popular novamente)?");
const QString kApenasVisualizar = QStringLiteral("Apenas visualizar XML?");
const QString kConfirmaEnviar = QStringLiteral("Confirma enviar XML ao Servidor?");
const QString kTituloNumeroDN = QStringLiteral("Atenção");
const QString kPromptNumeroDN = QStringLiteral("Informe o número do DN da revenda");
const QString kTempoExecucao = QStringLiteral("Tempo de execução: ");
const QString kCampoBlob = QStringLiteral("CAMPO_BLOB");
const QString kFiltroScript = QStringLiteral("Arquivos SQL (*.sql)");

// Brings the links of all processes at once; a filter on PROCESSO then picks those of the current
// one, so changing process needs no new query.
const QString kSqlGatilhosProcessos = QStringLiteral(
    "select distinct P.PROCESSO, G.NOME from QXS_PROCESSOS P "
    "inner join QXS_PROCESSO_GATILHO PG on PG.PROCESSO = P.PROCESSO "
    "inner join QXS_GATILHO G on G.ID_GATILHO = PG.ID_GATILHO order by P.PROCESSO, G.NOME");
const QString kSqlGatilhos = QStringLiteral("select distinct NOME from QXS_GATILHO order by NOME");
// The cast gives the parameter a type, which a bare parameter in a select list lacks. The name is
// the search key, so if several triggers share it, each of their ids is linked.
const QString kSqlIncluiGatilho = QStringLiteral(
    "insert into QXS_PROCESSO_GATILHO (ID_GATILHO, PROCESSO) select ID_GATILHO, cast(:PROCESSO as "
    "varchar(15)) "
    "from QXS_GATILHO where NOME = :NOME");
// Removes the links of every trigger id with that name, matching the lists, which show a name
// once.
const QString kSqlExcluiGatilho = QStringLiteral(
    "delete from QXS_PROCESSO_GATILHO where PROCESSO = :PROCESSO and ID_GATILHO in (select ID_GATILHO from "
    "QXS_GATILHO where NOME = :NOME)");
// The %1 is filled with a date literal written for the connected database; the other values are
// bound.
const QString kSqlComandoTeste = QStringLiteral(
    "insert into QXS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL, DATAHORA_ENV, NUMERO_DN) values (:ID, "
    ":PROCESSO, "
    ":COMPLEMENTO_SQL, %1, :NUMERO_DN)");

// A key that no row has: the listeners act on the next change.
const QString kChaveNenhuma = QStringLiteral("\x01");

// The default only sets the preselected button. Any answer other than Sim counts as no.
bool pergunta(const QString &texto, utility::Botao padrao) {
    utility::Dialogo dialogo;
    dialogo.tipo = utility::TipoDialogo::Confirmacao;
    dialogo.texto = texto;
    dialogo.botoes = utility::BotaoSim | utility::BotaoNao;
    dialogo.padrao = padrao;
    return utility::mostraDialogo(dialogo) == utility::BotaoSim;
}

void informa(const QString &texto) {
    mostraMensagem(utility::TipoDialogo::Informacao, texto);
}

// The input box of the SQL complement; a cancelled box gives its empty default.
QString pedeComplemento() {
    return utility::pedeTexto({kTituloComplemento, kPromptComplemento, QString()}).value_or(QString());
}

// Parameters are replaced while the set is closed, so the open uses the new ones. Called without a
// list, it clears those of an earlier open.
void abre(dataset::ClientDataSet &cds, const QList<rpc::ProviderParam> &parametros = {}) {
    cds.close();
    cds.params() = parametros;
    cds.open();
}

// Posting is limited to a row being edited or inserted, so callers may use this without checking
// the state.
void postaPendente(dataset::ClientDataSet &cds) {
    if (cds.state() == dataset::DataSetState::Edit || cds.state() == dataset::DataSetState::Insert)
        cds.post();
}

// Builds the text by which the listeners tell whether the current row is another one. Fields are
// joined with a bar: "OS", 3 and a null give "OS|3|" followed by the null mark and a bar.
QString chave(dataset::ClientDataSet &cds, std::initializer_list<const char *> campos) {
    // The extra letter keeps a closed set distinct from the reset mark, so after a reset a closed
    // set still counts as a change, once.
    if (!cds.isActive()) return kChaveNenhuma + u'c';
    // An insert into an empty set is not in Browse state and goes on to the fields, so the new row
    // gets a key of its own.
    if (cds.isEmpty() && cds.state() == dataset::DataSetState::Browse) return QString();
    QString texto;
    for (const char *campo : campos) {
        const dataset::Field f = cds.field(QLatin1String(campo));
        // The mark keeps a null apart from an empty text, which would otherwise give the same key.
        texto += (f.isNull() ? QStringLiteral("\x02") : f.asString()) + u'|';
    }
    return texto;
}

// Takes a detail set's parameter from its master row. A closed or empty master and a null field
// all give a typed null, so the parameter is sent in each case. Types other than Text are read as
// integers.
rpc::ProviderParam parametroDoCampo(const QString &nome, dataset::ClientDataSet &cds, const char *campo,
                                    rpc::ParamType tipo) {
    if (!cds.isActive() || cds.isEmpty()) return {nome, tipo, QCborValue(QCborValue::Null)};
    const dataset::Field f = cds.field(QLatin1String(campo));
    if (f.isNull()) return {nome, tipo, QCborValue(QCborValue::Null)};
    if (tipo == rpc::ParamType::Text) return {nome, tipo, QCborValue(f.asString())};
    return {nome, tipo, QCborValue(f.asInteger())};
}

}  // namespace

// Codes that are not in the tables are shown as they are. Class ORDER, field DTD, codes U and A
// give "ORDER / DTD (Único / Atributo)", with the description on the next line.
QString InformacaoCampoWebService(const CampoWebService &c) {
    static const QHash<QString, QString> tipos{{QStringLiteral("U"), QStringLiteral("Único")},
                                               {QStringLiteral("A"), QStringLiteral("Array")}};
    static const QHash<QString, QString> tiposValor{{QStringLiteral("N"), QStringLiteral("Nodo")},
                                                    {QStringLiteral("A"), QStringLiteral("Atributo")},
                                                    {QStringLiteral("T"), QStringLiteral("Texto")}};
    return c.classe + QStringLiteral(" / ") + c.campo + QStringLiteral(" (") + tipos.value(c.tipo, c.tipo) +
           QStringLiteral(" / ") + tiposValor.value(c.tipoValor, c.tipoValor) + QStringLiteral(")\n") + c.descricao;
}

LogicaProcessos::LogicaProcessos(services::TdmSvColExp &modulo) : modulo_(modulo) {}

// The sets belong to the module and the listeners capture this object, so they must be taken off
// before it goes. A negative id means that none was added.
LogicaProcessos::~LogicaProcessos() {
    if (ouvinteProcesso_ >= 0) modulo_.cdsProcesso.removeDataListener(ouvinteProcesso_);
    if (ouvinteRegistro_ >= 0) modulo_.cdsRegistro.removeDataListener(ouvinteRegistro_);
}

void LogicaProcessos::FormShow() {
    CarregaGatilhos();
    sPbCompSQL_.clear();
    abre(modulo_.cdsParam);
    // Resets both keys, so the first row counts as a change even if it is the row that was current
    // when the form was last shown.
    chaveProcesso_ = kChaveNenhuma;
    chaveRegistro_ = kChaveNenhuma;
    // The listeners stay on the sets between showings, so they are added once; a second set would
    // handle each move twice.
    if (ouvinteProcesso_ < 0) {
        // A negative field number is taken as news about the row as a whole; an edit of one field
        // does not reload the details. The key comparison then drops repeated events for the same
        // row.
        ouvinteProcesso_ = modulo_.cdsProcesso.addDataListener([this](dataset::DataEvent evento, int campo) {
            if (evento == dataset::DataEvent::RecordChanged && campo < 0 &&
                chave(modulo_.cdsProcesso, {"PROCESSO"}) != chaveProcesso_)
                dtsProcessoDataChange();
        });
        ouvinteRegistro_ = modulo_.cdsRegistro.addDataListener([this](dataset::DataEvent evento, int campo) {
            if (evento == dataset::DataEvent::RecordChanged && campo < 0 &&
                chave(modulo_.cdsRegistro, {"PROCESSO", "CODIGO_WS", "NOME_REGISTRO"}) != chaveRegistro_)
                dtsRegistroDataChange();
        });
    }
    // The service sets are opened before cdsProcesso, because opening that one can start the chain
    // that ends by filtering cdsWSCampos.
    abre(modulo_.cdsWS);
    abre(modulo_.cdsWSCampos);
    abre(modulo_.cdsProcesso);
    // The key still has the reset mark if opening raised no row event, so the chain is started by
    // hand.
    if (chaveProcesso_ == kChaveNenhuma) dtsProcessoDataChange();
    // Taken after the sets are loaded, as the starting figure that btnMemoriaClick compares with.
    cLcInicial_ = MemoriaUtilizada();
}

// Detail sets are closed before the sets they depend on: fields and groups, then records, then
// processes.
void LogicaProcessos::FormClose() {
    for (dataset::ClientDataSet *cds :
         {&modulo_.cdsWS, &modulo_.cdsWSCampos, &modulo_.cdsOrigem, &modulo_.cdsCampo, &modulo_.cdsGrupos,
          &modulo_.cdsRegistro, &modulo_.cdsProcesso, &modulo_.cdsParam, &modulo_.cdsSAPEnvio,
          &modulo_.cdsSAPRetorno})
        cds->close();
    // The set outlives the form in the module, so the filter of the last record must not stay on
    // it.
    modulo_.cdsWSCampos.setFiltered(false);
}

// Empty when the set is closed or has no row; btnIncluirClick relies on that to refuse an insert
// without a process.
QString LogicaProcessos::processoAtual() {
    dataset::ClientDataSet &p = modulo_.cdsProcesso;
    return p.isActive() && !p.isEmpty() ? p.field(QStringLiteral("PROCESSO")).asString() : QString();
}

// Gives an empty text when there is no current record, so callers can read fields without checking
// the set first.
QString LogicaProcessos::textoRegistro(const char *campo) {
    dataset::ClientDataSet &r = modulo_.cdsRegistro;
    return r.isActive() && !r.isEmpty() ? r.field(QLatin1String(campo)).asString() : QString();
}

void LogicaProcessos::dtsProcessoDataChange() {
    // The key is stored before the details are opened, so that row events raised meanwhile for the
    // same process do not start this again.
    chaveProcesso_ = chave(modulo_.cdsProcesso, {"PROCESSO"});
    // Resetting the record key makes the record chain run for the reopened set, whatever key was
    // stored before.
    chaveRegistro_ = kChaveNenhuma;
    abre(modulo_.cdsRegistro, {parametroDoCampo(QStringLiteral("PROCESSO"), modulo_.cdsProcesso, "PROCESSO",
                                                rpc::ParamType::Text)});
    modulo_.cdsRegistro.setIndexFieldNames(QStringLiteral("NOME_REGISTRO"));
    // If opening the records already reached dtsRegistroDataChange through the listener, the key
    // has changed and the second run is skipped.
    if (chaveRegistro_ == kChaveNenhuma) dtsRegistroDataChange();
    // The list is missing when CarregaGatilhos has not managed to read it. The process is captured
    // by value, so the filter keeps its meaning until the next change of process.
    if (cdsPvGrGatilho_) {
        const QString processo = processoAtual();
        cdsPvGrGatilho_->setFilter([processo](const dataset::RecordView &linha) {
            return linha.asString(QStringLiteral("PROCESSO")) == processo;
        });
        cdsPvGrGatilho_->setFiltered(true);
    }
    // Must follow the filter, because the available triggers are worked out from the linked rows
    // it leaves.
    AtualizaGatilhosDisponiveis();
}

// Refreshes what hangs on the current record. The key is stored first, as in
// dtsProcessoDataChange, so that repeated events for this row are ignored.
void LogicaProcessos::dtsRegistroDataChange() {
    dataset::ClientDataSet &registro = modulo_.cdsRegistro;
    chaveRegistro_ = chave(registro, {"PROCESSO", "CODIGO_WS", "NOME_REGISTRO"});
    reabreCampos();
    abre(
        modulo_.cdsGrupos,
        {parametroDoCampo(QStringLiteral("PROCESSO"), registro, "PROCESSO", rpc::ParamType::Text),
         parametroDoCampo(QStringLiteral("CODIGO_WS"), registro, "CODIGO_WS", rpc::ParamType::Int32),
         parametroDoCampo(QStringLiteral("NOME_REGISTRO"), registro, "NOME_REGISTRO", rpc::ParamType::Text)});
    // A record with a web-service code (0 included) offers that service's fields; without one, all.
    const bool comCodigo =
        registro.isActive() && !registro.isEmpty() && !registro.field(QStringLiteral("CODIGO_WS")).isNull();
    if (comCodigo) {
        const qint64 codigo = registro.field(QStringLiteral("CODIGO_WS")).asInteger();
        modulo_.cdsWSCampos.setFilter([codigo](const dataset::RecordView &linha) {
            return !linha.isNull(QStringLiteral("CODIGO_WS")) &&
                   linha.value(QStringLiteral("CODIGO_WS")).toInt() == codigo;
        });
    }
    // Without a code the earlier filter function stays set but is switched off, so the fields of
    // every service are offered.
    modulo_.cdsWSCampos.setFiltered(comCodigo);
}

// Reads the current record's mapped fields again and rebuilds the tree from them. It also serves
// the navigator and btnTodosClick, where the record stays the same and the listener would not act.
void LogicaProcessos::reabreCampos() {
    dataset::ClientDataSet &registro = modulo_.cdsRegistro;
    abre(
        modulo_.cdsCampo,
        {parametroDoCampo(QStringLiteral("PROCESSO"), registro, "PROCESSO", rpc::ParamType::Text),
         parametroDoCampo(QStringLiteral("CODIGO_WS"), registro, "CODIGO_WS", rpc::ParamType::Int32),
         parametroDoCampo(QStringLiteral("NOME_REGISTRO"), registro, "NOME_REGISTRO", rpc::ParamType::Text)});
    MontaArvoreCampos();
}

void LogicaProcessos::MontaArvoreCampos() {
    arvore_ = config::MontaArvoreCampos(LinhasDoConjunto(modulo_.cdsCampo));
    // Remembers the first node as already chosen, so a window that selects it after the rebuild
    // causes no locate. An empty tree gives 0.
    iPvUltID_ = arvore_.isEmpty() ? 0 : arvore_.first().ID;
    if (arvoreMontada) arvoreMontada();
}

// Wraps the replacement of an owned list. The first hook runs while the old set still exists, the
// second once the new one is in place, so a grid need not hold a destroyed set.
void LogicaProcessos::troca(const std::function<void()> &acao) {
    if (antesDeTrocarListas) antesDeTrocarListas();
    acao();
    if (listasTrocadas) listasTrocadas();
}

// Moves cdsCampo to the field chosen in the tree. Ids of zero or less and a repeat of the last id
// are ignored.
void LogicaProcessos::dtsSaidaDataChange(qint64 id) {
    if (id <= 0 || id == iPvUltID_) return;
    iPvUltID_ = id;
    modulo_.cdsCampo.locate(QStringLiteral("CODIGO_WS_CAMPO"), db::Value(id));
}

void LogicaProcessos::DBNavigator4Click() {
    reabreCampos();
}

// Maps the fields of the record's service that have no mapping yet. It counts on the filter that
// dtsRegistroDataChange put on cdsWSCampos to leave only that service's rows, hence the return
// when the record has no code.
void LogicaProcessos::btnTodosClick() {
    dataset::ClientDataSet &registro = modulo_.cdsRegistro;
    if (!registro.isActive() || registro.isEmpty() || registro.field(QStringLiteral("CODIGO_WS")).isNull())
        return;
    dataset::ClientDataSet &campos = modulo_.cdsCampo;
    dataset::ClientDataSet &ws = modulo_.cdsWSCampos;
    const int colunaCodigo = dataset::fieldIndex(ws.fieldDefs(), QStringLiteral("CODIGO_WS_CAMPO"));
    const int colunaMapeada = dataset::fieldIndex(campos.fieldDefs(), QStringLiteral("CODIGO_WS_CAMPO"));
    QSet<qint64> mapeados;
    for (int i = 0; i < campos.recordCount(); ++i) mapeados.insert(campos.valueAt(i, colunaMapeada).toInt());
    // The missing codes are gathered before the first append. With service fields 1, 2 and 3 and
    // field 2 mapped, the list is 1 and 3.
    QList<qint64> faltantes;
    for (int i = 0; i < ws.recordCount(); ++i) {
        const qint64 codigo = ws.valueAt(i, colunaCodigo).toInt();
        if (!mapeados.contains(codigo)) {
            faltantes.append(codigo);
            // Adding the code at once keeps a repeated one from being appended twice.
            mapeados.insert(codigo);
        }
    }
    for (const qint64 codigo : faltantes) {
        campos.append();
        campos.field(QStringLiteral("CODIGO_WS_CAMPO")).setValue(db::Value(codigo));
        campos.field(QStringLiteral("POSICAO_NO_SQL")).setValue(db::Value(qint64(0)));
        campos.field(QStringLiteral("PREENCHER")).setAsString(QStringLiteral("N"));
        campos.field(QStringLiteral("VALOR_DEFAULT")).setAsString(QString());
        campos.post();
        // A refused mapping stays in edit for the operator; the rest is not tried.
        if (campos.state() != dataset::DataSetState::Browse) return;
    }
    // Reached only when each row was accepted. Reading the set again earlier would discard the row
    // left in edit, which is why the loop returns instead of breaking.
    reabreCampos();
}

// Connects with the data of the current record. A refusal and an exception both become false, and
// the exception's text is dropped, so callers show one general message.
bool LogicaProcessos::conectaOrigem() {
    try {
        return modulo_.ConectaOrigem(textoRegistro("BANCO"), textoRegistro("HOST"), textoRegistro("CONEXAO"),
                                     textoRegistro("USUARIO"), textoRegistro("SENHA"));
    } catch (const std::exception &) {
        return false;
    }
}

void LogicaProcessos::btnTesteClick() {
    if (conectaOrigem())
        informa(kConexaoOk);
    else
        utility::mostraErro(kErroTentativaConexao);
}

// Connects again on each run, as the current record and its connection data may have changed. The
// result goes to the module's cdsOrigem, replacing the previous one.
void LogicaProcessos::executaOrigem(const QString &sql) {
    if (!conectaOrigem()) {
        utility::mostraErro(kErroTentativaConexao);
        return;
    }
    dataset::ClientDataSet &origem = modulo_.cdsOrigem;
    origem.close();
    // Parameters left from an earlier statement must not go with this one.
    origem.params().clear();
    origem.setCommandText(sql);
    try {
        origem.open();
        // The titles are numbered after the open, when the columns of this statement are known.
        NumeraTitulos(origem);
    } catch (const std::exception &erro) {
        utility::mostraErro(kErroExecucaoSql + rpc::errorClassName(erro) + QStringLiteral(" : ") +
                            rpc::errorText(erro));
    }
}

void LogicaProcessos::btnExecutaClick() {
    executaOrigem(textoRegistro("SQL_REGISTRO"));
}

void LogicaProcessos::btnExecutaListenerClick() {
    const QString sql = textoRegistro("SQL_LISTENER");
    // A text of blanks is refused before any connection is tried.
    if (rtl::trim(sql).isEmpty()) {
        utility::mostraErro(kSemSqlListener);
        return;
    }
    executaOrigem(sql);
}

// Runs the listener's search and send for this record, with the dealer number asked from the user.
// The module's own way of getting the number is set aside for the run and put back afterwards.
void LogicaProcessos::DBMemo5DblClick() {
    services::OpcoesEscuta &escuta = modulo_.Escuta;
    const auto anterior = escuta.pedeNumeroDN;
    escuta.pedeNumeroDN = [] {
        return utility::pedeTexto({kTituloNumeroDN, kPromptNumeroDN, QString()}).value_or(QString());
    };
    try {
        modulo_.Procura_Envia_OS(textoRegistro("SQL_LISTENER"), textoRegistro("SQL_LISTENER_UPDATE"),
                                 textoRegistro("PROCESSO"));
    } catch (const std::exception &erro) {
        utility::mostraErro(rpc::errorText(erro));
    }
    // Exceptions derived from std::exception end in the handler above, so the hook is also
    // restored after a failed run.
    escuta.pedeNumeroDN = anterior;
}

// Tests the current record in one of two ways: by leaving a row in QXS_COMANDO, or by preparing
// the data here and building the XML of each prepared id. The questions come first and settle
// which steps run.
void LogicaProcessos::btnTestarClick() {
    if (!modulo_.cdsRegistro.isActive() || modulo_.cdsRegistro.isEmpty()) return;
    modulo_.Cria_Programa_Funcoes();
    sPbCompSQL_.clear();
    if (pergunta(kTestarViaComando, utility::BotaoNao)) {
        if (rtl::trim(modulo_.sPbNumeroDN).isEmpty()) {
            utility::mostraErro(kSemNumeroDNComando);
            return;
        }
        // This way ends with the row written; nothing is prepared or sent from here.
        sPbCompSQL_ = pedeComplemento();
        GravaComandoTeste(sPbCompSQL_);
        return;
    }
    services::TPreparaWS preparador(modulo_);
    // Yes to the first question deletes the old rows, and the second is then not asked. Yes to the
    // second reuses the rows already there. No to both leaves the preparer's defaults.
    if (pergunta(kExcluirEnvio, utility::BotaoNao))
        preparador.mExcluirRegistros = true;
    else if (pergunta(kUtilizarExistentes, utility::BotaoSim))
        preparador.mIncluirRegistros = false;
    // The complement is part of gathering the data, so it is not asked when existing rows are
    // reused and stays empty.
    if (preparador.mIncluirRegistros) sPbCompSQL_ = pedeComplemento();

    const QString processo = textoRegistro("PROCESSO");
    const int ws = int(modulo_.cdsRegistro.field(QStringLiteral("CODIGO_WS")).asInteger());
    QString mensagem;
    QString valorIdentificador;
    try {
        preparador.Prepara(processo, sPbCompSQL_, ws, textoRegistro("NOME_REGISTRO"), mensagem,
                           valorIdentificador);
    } catch (const std::exception &erro) {
        utility::mostraErro(rpc::errorText(erro));
        return;
    }
    // A message or a missing first id both mean there is nothing to build, so the viewing and
    // sending questions are skipped.
    if (!mensagem.isEmpty() || preparador.mPrimeiroID.isEmpty()) {
        informa(mensagem);
        return;
    }
    // Starts as view only. Sending takes a No to viewing and then a Yes to the confirmation; No to
    // both leaves without building anything.
    bool soGera = true;
    if (!pergunta(kApenasVisualizar, utility::BotaoSim)) {
        if (!pergunta(kConfirmaEnviar, utility::BotaoNao)) return;
        soGera = false;
    }
    try {
        // Asks for the next id until an empty one comes back. An exception from EnviaRegistroTeste
        // ends the loop, so the ids after a failed one are not tried.
        for (QString codigo = preparador.ObtemProximoID(ws, modulo_.sPbNumeroDN); !codigo.isEmpty();
             codigo = preparador.ObtemProximoID(ws, modulo_.sPbNumeroDN))
            EnviaRegistroTeste(soGera, codigo, sPbCompSQL_, valorIdentificador);
    } catch (const std::exception &erro) {
        utility::mostraErro(rpc::errorText(erro));
    }
}

void LogicaProcessos::EnviaRegistroTeste(bool soGera, const QString &codigo, const QString &complemento,
                                         const QString &valorIdentificador) {
    modulo_.DirTrabalho = modulo_.RetornaDirTrabalho();
    // The module keeps this text between calls; cleared here, it can only describe the document
    // about to be built.
    modulo_.Desc_Exception.clear();
    const services::DocumentoComando documento{soGera,
                                               codigo,
                                               complemento,
                                               valorIdentificador,
                                               textoRegistro("PROCESSO"),
                                               QStringLiteral("null"),
                                               textoRegistro("CODIGO_WS")};
    QString enviado;
    QString recebido;
    QString erro;
    try {
        // A result other than 0 marks a failure, and its reason is read from the module.
        if (modulo_.CriaEnviaXML(documento, enviado, recebido) != 0) erro = modulo_.Desc_Exception;
    } catch (const std::exception &e) {
        erro = rpc::errorText(e);
    }
    // The XML is shown before the error is thrown, so the operator sees what was built and
    // received for a failed document too.
    mostraXML(enviado, recebido);
    if (!erro.isEmpty()) throw std::runtime_error(erro.toStdString());
}

// Leaves a command row for the current process, with a new id, the complement and the module's
// dealer number. A refused insert and an exception are both shown here, so the caller gets no
// result.
void LogicaProcessos::GravaComandoTeste(const QString &complemento) {
    client::TdmConexaoQxSZK &conexao = modulo_.conexao();
    try {
        const qint64 id =
            modulo_.BuscaProximoNumero(1, 1, 1, QStringLiteral("ID"), QStringLiteral("QXS_COMANDO"));
        // The date goes in as text because its notation depends on the type of the remote
        // database.
        const QString comando =
            kSqlComandoTeste.arg(sqltext::dataHoraPSql(rtl::now(), conexao.sPbBancoRemoto));
        if (!conexao.ExecutaDMLParam({comando,
                                      {{QStringLiteral("ID"), dataset::FieldType::LargeInt, db::Value(id)},
                                       ValorTexto(QStringLiteral("PROCESSO"), textoRegistro("PROCESSO")),
                                       ValorTexto(QStringLiteral("COMPLEMENTO_SQL"), complemento),
                                       ValorTexto(QStringLiteral("NUMERO_DN"), modulo_.sPbNumeroDN)}}))
            utility::mostraErro(conexao.GetMensagemErro());
    } catch (const std::exception &erro) {
        utility::mostraErro(rpc::errorText(erro));
    }
}

// Reads both lists into locals and swaps them only when both succeed, so a failed read leaves the
// lists on screen as they were.
void LogicaProcessos::CarregaGatilhos() {
    client::TdmConexaoQxSZK &conexao = modulo_.conexao();
    std::unique_ptr<dataset::ClientDataSet> doProcesso;
    std::unique_ptr<dataset::ClientDataSet> existentes;
    if (!conexao.RetornaDataset(doProcesso, kSqlGatilhosProcessos, QString()) ||
        !conexao.RetornaDataset(existentes, kSqlGatilhos, QString())) {
        utility::mostraErro(conexao.GetMensagemErro());
        return;
    }
    // Empty while cdsProcesso is closed. FormShow calls this before opening it, and
    // dtsProcessoDataChange sets the filter again once a process is current.
    const QString processo = processoAtual();
    doProcesso->setFilter([processo](const dataset::RecordView &linha) {
        return linha.asString(QStringLiteral("PROCESSO")) == processo;
    });
    doProcesso->setFiltered(true);
    troca([&] {
        cdsPvGrGatilho_ = std::move(doProcesso);
        cdsPvGatilho_ = std::move(existentes);
        // Done inside the swap, so the lists already carry their filters when the window is told
        // to bind to them.
        AtualizaGatilhosDisponiveis();
    });
}

// Offers the triggers not yet linked to the current process. With A, B and C existing and B
// linked, A and C remain. The rows read are those left by the filter on PROCESSO, so that filter
// has to be in place first.
void LogicaProcessos::AtualizaGatilhosDisponiveis() {
    if (!cdsPvGrGatilho_ || !cdsPvGatilho_) return;
    QSet<QString> ligados;
    const int nome = dataset::fieldIndex(cdsPvGrGatilho_->fieldDefs(), QStringLiteral("NOME"));
    for (int i = 0; i < cdsPvGrGatilho_->recordCount(); ++i)
        ligados.insert(cdsPvGrGatilho_->valueAt(i, nome).toString());
    cdsPvGatilho_->setFilter([ligados](const dataset::RecordView &linha) {
        return !ligados.contains(linha.asString(QStringLiteral("NOME")));
    });
    // With nothing linked the filter is switched off and the whole list is offered.
    cdsPvGatilho_->setFiltered(!ligados.isEmpty());
}

// Links the selected available trigger to the current process. The lists are copies read earlier,
// so they are loaded again after the insert, which moves the name from one to the other.
void LogicaProcessos::btnIncluirClick() {
    if (!cdsPvGatilho_ || cdsPvGatilho_->isEmpty() || processoAtual().isEmpty()) return;
    client::TdmConexaoQxSZK &conexao = modulo_.conexao();
    if (!conexao.ExecutaDMLParam({kSqlIncluiGatilho,
                                  {ValorTexto(QStringLiteral("PROCESSO"), processoAtual()),
                                   ValorTexto(QStringLiteral("NOME"),
                                              cdsPvGatilho_->field(QStringLiteral("NOME")).asString())}})) {
        utility::mostraErro(kErroIncluirRegistro + conexao.GetMensagemErro());
        return;
    }
    CarregaGatilhos();
}

// Unlinks the trigger selected in the linked list. An empty list also covers the case of no
// current process, as there would be no row to remove.
void LogicaProcessos::btnExcluirClick() {
    if (!cdsPvGrGatilho_ || cdsPvGrGatilho_->isEmpty()) return;
    client::TdmConexaoQxSZK &conexao = modulo_.conexao();
    if (!conexao.ExecutaDMLParam({kSqlExcluiGatilho,
                                  {ValorTexto(QStringLiteral("PROCESSO"), processoAtual()),
                                   ValorTexto(QStringLiteral("NOME"),
                                              cdsPvGrGatilho_->field(QStringLiteral("NOME")).asString())}})) {
        utility::mostraErro(kErroExcluirRegistro + conexao.GetMensagemErro());
        return;
    }
    CarregaGatilhos();
}

// Saves the free SQL still being typed. The buttons below call it first, so that what they read
// from cdsParam includes the last edit.
void LogicaProcessos::postaSqlLivre() {
    postaPendente(modulo_.cdsParam);
}

// Opens the set or closes it if it is open, and returns the caption for the button's next use:
// after closing, the one for opening.
QString LogicaProcessos::btnAFSAPEnvioClick() {
    postaSqlLivre();
    if (modulo_.cdsSAPEnvio.isActive()) {
        modulo_.cdsSAPEnvio.close();
        return kAbrirEnvio;
    }
    abre(modulo_.cdsSAPEnvio);
    return kFecharEnvio;
}

// Closes without toggling, so the caption returned is the one for opening, whatever the state was.
QString LogicaProcessos::btnLimpaSAPEnvioClick() {
    postaSqlLivre();
    modulo_.cdsSAPEnvio.close();
    return kAbrirEnvio;
}

// The same toggle as btnAFSAPEnvioClick, over the return set and its captions.
QString LogicaProcessos::btnAFSAPRetornoClick() {
    postaSqlLivre();
    if (modulo_.cdsSAPRetorno.isActive()) {
        modulo_.cdsSAPRetorno.close();
        return kAbrirRetorno;
    }
    abre(modulo_.cdsSAPRetorno);
    return kFecharRetorno;
}

QString LogicaProcessos::btnLimpaSAPRetornoClick() {
    postaSqlLivre();
    modulo_.cdsSAPRetorno.close();
    return kAbrirRetorno;
}

// Runs the free SQL as a query and gives the window what it needs to show: whether a set was
// opened, a text for the clipboard and the time taken. On failure the previous result stays and
// the returned structure keeps its defaults.
LogicaProcessos::ResultadoOpen LogicaProcessos::btnOpenIClick() {
    ResultadoOpen resultado;
    postaSqlLivre();
    QElapsedTimer relogio;
    relogio.start();
    client::TdmConexaoQxSZK &conexao = modulo_.conexao();
    std::unique_ptr<dataset::ClientDataSet> linhas;
    const QString sql = modulo_.cdsParam.isActive() && !modulo_.cdsParam.isEmpty()
                            ? modulo_.cdsParam.field(QStringLiteral("SQL_LIVRE_INTEGRADOR")).asString()
                            : QString();
    if (!conexao.RetornaDataset(linhas, sql, QString())) {
        utility::mostraErro(conexao.GetMensagemErro());
        return resultado;
    }
    troca([&] { cdsLivre_ = std::move(linhas); });
    resultado.aberto = true;
    // A result with a CAMPO_BLOB column offers the first row's value for the clipboard. The
    // separate flag tells an empty value from no value at all.
    if (const auto blob = cdsLivre_->findField(kCampoBlob); blob && !cdsLivre_->isEmpty()) {
        cdsLivre_->first();
        resultado.areaTransferencia = blob->asString();
        resultado.temAreaTransferencia = true;
    }
    // The clock started before the query, so the time covers reading the rows and swapping the
    // list. 1500000000 ns are shown as 1.5 seconds.
    resultado.barraStatus = kTempoExecucao + rtl::floatToStr(double(relogio.nsecsElapsed()) / 1e9);
    return resultado;
}

// Runs the same text as a command. No rows come back, so the result list on screen is left alone.
void LogicaProcessos::btnExecIClick() {
    postaSqlLivre();
    client::TdmConexaoQxSZK &conexao = modulo_.conexao();
    const QString sql = modulo_.cdsParam.isActive() && !modulo_.cdsParam.isEmpty()
                            ? modulo_.cdsParam.field(QStringLiteral("SQL_LIVRE_INTEGRADOR")).asString()
                            : QString();
    if (!conexao.ExecutaDML(sql, false)) utility::mostraErro(conexao.GetMensagemErro());
}

// Empty until a query has been opened, and again after btnExecArqIClick has dropped the result.
QString LogicaProcessos::btnCopiaClick() {
    return cdsLivre_ ? TextoCopiaResultado(*cdsLivre_) : QString();
}

void LogicaProcessos::btnExecArqIClick() {
    postaSqlLivre();
    const std::optional<QString> arquivo = escolheArquivo(QString(), kFiltroScript);
    if (!arquivo) return;
    // The old result is released before the script runs, but only once a file is chosen;
    // cancelling keeps it on screen.
    troca([this] { cdsLivre_.reset(); });
    const ResultadoScript resultado = ExecutaScriptSql(modulo_.conexao(), *arquivo);
    if (resultado.sucesso)
        informa(resultado.mensagem);
    else
        utility::mostraErro(resultado.mensagem);
}

// Reports the memory in use now against the figure stored by FormShow.
void LogicaProcessos::btnMemoriaClick() const {
    informa(TextoMemoria(cLcInicial_, MemoriaUtilizada()));
}

}  // namespace qxs::config
