/*
 * Fills QXS_ENVIO with the field values of one registered message, read from a source database.
 * Prepara wraps prepara, which loads the registration and its field mapping, connects to the
 * source, runs the registered query and writes header, item and footer rows in that order. One
 * running SEQUENCIA passes through the three sections. Problems detected on the way come back as
 * message text, with empty text for success, while some failures leave as exceptions. The work
 * shares the module's datasets and the position idpos_, so calls on the same module must not
 * overlap.
 */
#include "services/prepara_ws.h"

#include "rpc/errors.h"
#include "rtl/clock.h"
#include "rtl/text.h"
#include "services/rotinas_envio.h"
#include "services/sv_col_exp.h"

namespace qxs::services {

namespace {

// Clears by NUMERO_DN alone, so the rows of all service codes for that number go.
const QString kSqlExcluiEnvio = QStringLiteral("delete from QXS_ENVIO where NUMERO_DN = :NUMERO_DN");
const QString kSqlInsereEnvio = QStringLiteral(
    "insert into QXS_ENVIO (CODIGO, CODIGOSERVICO, NOMECAMPO, SEQUENCIA, NOMESUBCAMPO, VALOR, NIVEL, "
    "TIPO_VALOR, "
    "NUMERO_DN) values (:CODIGO, :CODIGOSERVICO, :NOMECAMPO, :SEQUENCIA, :NOMESUBCAMPO, :VALOR, :NIVEL, "
    ":TIPO_VALOR, :NUMERO_DN)");
const QString kSqlPrimeiroCodigo = QStringLiteral(
    "select CODIGO from QXS_ENVIO where NUMERO_DN = :NUMERO_DN and CODIGOSERVICO = :CODIGOSERVICO order by "
    "CODIGO");

const QString kSecaoCabecalho = QStringLiteral("U");
const QString kSecaoItem = QStringLiteral("A");
const QString kSecaoRodape = QStringLiteral("X");
const QString kTipoItem = QStringLiteral("TIPO_ITEM_SP");
const QString kMarcador = QStringLiteral("EMP_REV_CON");
const QStringList kColunasMarcador = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                      QStringLiteral("CONTATO")};
const QString kSim = QStringLiteral("S");

QString texto(dataset::ClientDataSet &cds, const char *coluna) {
    return cds.field(QLatin1String(coluna)).asString();
}

int inteiro(dataset::ClientDataSet &cds, const char *coluna) {
    return int(cds.field(QLatin1String(coluna)).asInteger());
}

// CODIGO_GRUPO as a number; empty is group 0, anything that is not a number no group.
int grupo(const QString &codigoGrupo) {
    // Examples: " 2 " gives 2, blank gives 0 and "x" gives -1, which matches no pass of the item
    // loop.
    const QString t = rtl::trim(codigoGrupo);
    if (t.isEmpty()) return 0;
    bool numero = false;
    const int valor = t.toInt(&numero);
    return numero ? valor : -1;
}

// Column types allowed for the identifier, whose text becomes CODIGO; dates, floating point and
// other types are refused.
bool identificadorAceito(dataset::FieldType tipo) {
    switch (tipo) {
        case dataset::FieldType::String:
        case dataset::FieldType::FixedString:
        case dataset::FieldType::SmallInt:
        case dataset::FieldType::Integer:
        case dataset::FieldType::Decimal:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Picks the value by fixed priority: a source column, then the default, then the current time,
// then the sequence number. The first rule that applies wins, so a mapped column hides PREENCHER
// and the rest. Without a match the value is empty.
QString ObtemValorCampo(const CampoMapeado &campo, dataset::ClientDataSet &origem, int sequencia,
                        const std::function<QString(const QString &, const QString &)> &executaFuncao) {
    if (campo.POSICAO_NO_SQL > 0) {
        // Positions count from 1 while field() counts from 0. A position past the last column
        // gives an empty value, which still goes through the steps below.
        QString valor = campo.POSICAO_NO_SQL <= origem.fieldCount()
                            ? origem.field(campo.POSICAO_NO_SQL - 1).asString()
                            : QString();
        if (!campo.SEPARADOR_DECIMAL.isEmpty())
            valor = AplicaSeparadorDecimal(valor, campo.SEPARADOR_DECIMAL);
        // The function runs after the separator change, so it receives the value already in its
        // final decimal form.
        if (!rtl::trim(campo.FUNCAO).isEmpty()) valor = executaFuncao(campo.FUNCAO, valor);
        return valor;
    }
    if (campo.PREENCHER == kSim) return campo.VALOR_DEFAULT;
    // The first 14 characters are date and time down to the second; the three millisecond digits
    // are cut off.
    if (campo.FORMATAR == kSim && campo.FORMATO == QLatin1String("DATAHORA"))
        return DataHoraCompacta(rtl::now()).left(14);
    if (campo.SEQUENCIAL == kSim) return QString::number(sequencia);
    return {};
}

TPreparaWS::TPreparaWS(TdmSvColExp &modulo) : modulo_(modulo) {}

// Makes sure the three working datasets are closed on every way out, including exceptions.
// mensagem is assigned only when prepara returns; after an exception it keeps its old content.
void TPreparaWS::Prepara(const QString &processo, const QString &complemento, int codigoWS,
                         const QString &nomeRegistro, QString &mensagem, QString &valorIdentificador) {
    try {
        mensagem = prepara(processo, complemento, codigoWS, nomeRegistro, valorIdentificador);
    } catch (...) {
        modulo_.cdsPrep1.close();
        modulo_.cdsPrep2.close();
        modulo_.cdsOrigem.close();
        throw;
    }
    modulo_.cdsPrep1.close();
    modulo_.cdsPrep2.close();
    modulo_.cdsOrigem.close();
}

QString TPreparaWS::prepara(const QString &processo, const QString &complemento, int codigoWS,
                            const QString &nomeRegistro, QString &valorIdentificador) {
    dataset::ClientDataSet &registro = modulo_.cdsPrep1;
    if (!ObtemAbreRegistro(processo, nomeRegistro, codigoWS)) return kRegistroNaoEncontrado;
    if (inteiro(registro, "POSICAO_ID") < 1) return kSemCampoIdentificador;
    // POSICAO_ID counts from 1 and idpos_ from 0, hence the check for values below 1 first.
    idpos_ = inteiro(registro, "POSICAO_ID") - 1;
    const QString consulta = rtl::trim(texto(registro, "SQL_REGISTRO"));

    dataset::ClientDataSet &mapeados = modulo_.cdsPrep2;
    AbreComParametros(mapeados, QString(),
                      {ParametroTexto(QStringLiteral("Processo"), processo),
                       ParametroInteiro(QStringLiteral("Codigows"), codigoWS),
                       ParametroTexto(QStringLiteral("NomeRegistro"), nomeRegistro)});
    // The mapping is copied into memory because the loops below walk it again for each source row,
    // and the dataset can then be closed. The order of the values must match the member order of
    // CampoMapeado.
    campos_.clear();
    for (mapeados.first(); !mapeados.eof(); mapeados.next()) {
        campos_.append({texto(mapeados, "NOME_CLASSE"), texto(mapeados, "NOME_CAMPO"),
                        texto(mapeados, "TIPOUA"), inteiro(mapeados, "NIVEL"), texto(mapeados, "TIPO_VALOR"),
                        inteiro(mapeados, "CODIGO_WS"), inteiro(mapeados, "POSICAO_NO_SQL"),
                        texto(mapeados, "PREENCHER"), texto(mapeados, "VALOR_DEFAULT"),
                        texto(mapeados, "FORMATAR"), rtl::trim(texto(mapeados, "FORMATO")),
                        texto(mapeados, "SEQUENCIAL"), rtl::trim(texto(mapeados, "SEPARADOR_DECIMAL")),
                        texto(mapeados, "FUNCAO"), texto(mapeados, "CODIGO_GRUPO"),
                        inteiro(mapeados, "POSICAO_NAO_GERA_XML")});
    }
    mapeados.close();
    if (campos_.isEmpty()) return kCamposNaoEncontrados;

    // The connection data comes from the registration row, so cdsPrep1 has to be still open here.
    if (!modulo_.ConectaOrigem(texto(registro, "BANCO"), texto(registro, "HOST"), texto(registro, "CONEXAO"),
                               texto(registro, "USUARIO"), texto(registro, "SENHA")))
        return kErroConexao;

    client::TdmConexaoQxSZK &conexao = modulo_.conexao();
    // Without inclusion nothing is written: only the lowest CODIGO already stored for this number
    // and service is looked up, and no stored row leaves mPrimeiroID empty.
    if (!mIncluirRegistros) {
        AbreComParametros(modulo_.cdsGenerico, kSqlPrimeiroCodigo,
                          {ParametroTexto(QStringLiteral("NUMERO_DN"), modulo_.sPbNumeroDN),
                           ParametroInteiro(QStringLiteral("CODIGOSERVICO"), codigoWS)});
        mPrimeiroID = modulo_.cdsGenerico.isEmpty() ? QString() : texto(modulo_.cdsGenerico, "CODIGO");
        modulo_.cdsGenerico.close();
        return {};
    }
    // The old rows are deleted before the source query runs, so an empty result or a query error
    // is reported after the deletion.
    if (mExcluirRegistros &&
        !conexao.ExecutaDMLParam(
            {kSqlExcluiEnvio, {ValorTexto(QStringLiteral("NUMERO_DN"), modulo_.sPbNumeroDN)}}))
        throw std::runtime_error(conexao.GetMensagemErro().toStdString());

    // Every marker of the complement is one bound value.
    dataset::ClientDataSet &origem = modulo_.cdsOrigem;
    try {
        // A blank complement runs the query as registered; otherwise its markers become a named
        // parameter and the text is bound, not pasted into the SQL.
        if (rtl::trim(complemento).isEmpty())
            AbreComParametros(origem, consulta, {});
        else
            AbreComParametros(origem, ComplementoComoParametro(consulta),
                              {ParametroTexto(kParametroComplemento, complemento)});
    } catch (const rpc::TransportError &) {
        // Transport failures go on to the caller as exceptions; other standard exceptions become
        // the query error message.
        throw;
    } catch (const std::exception &) {
        return kErroExecucaoSql;
    }
    if (origem.isEmpty()) return kSemDadosPreparar;
    // The column count is known only once the query is open, so the upper limit of the identifier
    // position is checked here.
    if (idpos_ >= origem.fieldCount()) return kSemCampoIdentificador;
    if (!identificadorAceito(origem.fieldDefs()[idpos_].type)) return kTipoIdentificador;

    QString resultado;
    IncluiCamposClasses(kSecaoCabecalho, idpos_, 1, resultado);
    // resultado carries either the next free sequence number or an error text. Error text converts
    // to 0 and is returned as it is; three header rows starting at 1 give "4", and the items go on
    // from 4.
    int seq = resultado.toInt();
    if (seq < 1) return resultado;
    valorIdentificador = identificador();

    // With a TIPO_ITEM_SP column the source is read twice: pass 1 takes rows marked "S" with
    // fields of group 1, pass 2 rows marked "P" with fields of group 2. Fields of group 0 go into
    // both. Without the column there is one pass over all rows.
    const bool temTipoItem = origem.findField(kTipoItem).has_value();
    QString modo = kSim;
    for (int passo = 1; !modo.isEmpty(); ++passo) {
        origem.first();
        // An empty modo turns off the row and group filters below and also ends the outer loop
        // after this pass.
        if (!temTipoItem) modo.clear();
        for (; !origem.eof(); origem.next()) {
            if (!modo.isEmpty() && rtl::trim(origemTexto(kTipoItem)) != modo) continue;
            for (const CampoMapeado &campo : campos_) {
                if (campo.TIPOUA != kSecaoItem) continue;
                const int g = grupo(campo.CODIGO_GRUPO);
                if (!modo.isEmpty() && g != passo && g != 0) continue;
                // A null in the column named by POSICAO_NAO_GERA_XML leaves the field out, and no
                // sequence number is used up for it.
                if (campo.POSICAO_NAO_GERA_XML > 0 && origemNula(campo.POSICAO_NAO_GERA_XML)) continue;
                // Stops at the first failed insert; the rows already written are not removed here.
                if (!insere(identificador(), campo.CODIGO_WS, campo.NOME_CLASSE, seq, campo.NOME_CAMPO,
                            ObtemValorCampo(campo, 1), campo.NIVEL, campo.TIPO_VALOR))
                    return kErroIncluirEnvio;
                ++seq;
            }
        }
        // Moves from "S" to "P" and then to empty, which ends the loop after the second pass.
        modo = modo == kSim ? QStringLiteral("P") : QString();
    }

    IncluiCamposClasses(kSecaoRodape, idpos_, seq, resultado);
    // A positive number means the footer was written, and success is reported as empty text.
    return resultado.toInt() > 0 ? QString() : resultado;
}

// Writes the fields of one section once per identifier and returns the next sequence number, or an
// error text, through resultado. It moves the cursor of cdsOrigem, so callers must position it
// again before reading rows.
void TPreparaWS::IncluiCamposClasses(const QString &secao, int idpos, int seq, QString &resultado) {
    dataset::ClientDataSet &origem = modulo_.cdsOrigem;
    idpos_ = idpos;
    origem.first();
    mPrimeiroID = identificador();
    QString anterior;
    int ws = 0;
    for (; !origem.eof(); origem.next()) {
        const QString id = identificador();
        // Only neighbouring rows are compared, so the query has to keep rows of one identifier
        // together: A, A, B writes two sets, while A, B, A writes three.
        if (id == anterior) continue;
        anterior = id;
        bool primeiro = true;
        for (const CampoMapeado &campo : campos_) {
            if (campo.TIPOUA != secao) continue;
            // The service code comes from the section's first field, even if that field is then
            // left out because of a null column.
            if (primeiro) ws = campo.CODIGO_WS;
            primeiro = false;
            if (campo.POSICAO_NAO_GERA_XML > 0 && origemNula(campo.POSICAO_NAO_GERA_XML)) continue;
            if (!insere(anterior, campo.CODIGO_WS, campo.NOME_CLASSE, seq, campo.NOME_CAMPO,
                        ObtemValorCampo(campo, 1), campo.NIVEL, campo.TIPO_VALOR)) {
                resultado = kErroIncluirEnvio;
                return;
            }
            ++seq;
        }
        // An identifier without fields in this section clears the code, so the marker test below
        // does not use one from an earlier identifier.
        if (primeiro) ws = 0;
    }
    // The marker element EMP_REV_CON; its rows do not advance the numbering and their errors are ignored.
    const bool temColunas = std::all_of(kColunasMarcador.begin(), kColunasMarcador.end(),
                                        [&](const QString &c) { return origem.findField(c).has_value(); });
    // Service 5 gets the marker only with the footer, services 6 and 7 with any section; all need
    // the three source columns.
    if (((secao == kSecaoRodape && ws == 5) || ws == 6 || ws == 7) && temColunas) {
        origem.first();
        // The heading row takes seq and the three columns seq + 1 to seq + 3. With seq 10 they use
        // 10 to 13, yet resultado stays "10". The values come from the first source row, the code
        // from the last identifier handled.
        insere(anterior, ws, kMarcador, seq, kMarcador, QString(), 2, QStringLiteral("N"));
        for (int i = 0; i < kColunasMarcador.size(); ++i)
            IncluiEmpRevCon(anterior, kColunasMarcador[i], seq + 1 + i, ws, origemTexto(kColunasMarcador[i]));
        origem.last();
    }
    resultado = QString::number(seq);
}

bool TPreparaWS::IncluiEmpRevCon(const QString &codigo, const QString &coluna, int seq, int codigoWS,
                                 const QString &valor) {
    return insere(codigo, codigoWS, kMarcador, seq, coluna, valor, 2, QStringLiteral("A"));
}

QString TPreparaWS::ObtemProximoID(int codigoWS, const QString &numeroDN) {
    // The previous id is passed in and replaced by the answer, so successive calls on the same
    // object build on each other.
    mProximoID = modulo_.qxss().ObtemProximoID(mProximoID, QString::number(codigoWS), numeroDN);
    return mProximoID;
}

QString TPreparaWS::ObtemValorCampo(const CampoMapeado &campo, int sequencia) {
    // Binds the free function to the current row of cdsOrigem and routes FUNCAO calls to the
    // module's user functions.
    return services::ObtemValorCampo(
        campo, modulo_.cdsOrigem, sequencia,
        [this](const QString &funcao, const QString &valor) { return ExecutaFuncao(funcao, valor); });
}

QString TPreparaWS::ExecutaFuncao(const QString &funcao, const QString &valor) {
    const ChamadaFuncao chamada = LeChamadaFuncao(funcao, valor);
    return modulo_.ChamaFuncaoUsuario(chamada.nome, chamada.argumentos);
}

// Leaves cdsPrep1 open for prepara, which reads the query and the connection data from it; Prepara
// closes it.
bool TPreparaWS::ObtemAbreRegistro(const QString &processo, const QString &nomeRegistro, int codigoWS) {
    AbreComParametros(modulo_.cdsPrep1, QString(),
                      {ParametroTexto(QStringLiteral("Processo"), processo),
                       ParametroInteiro(QStringLiteral("Codigows"), codigoWS),
                       ParametroTexto(QStringLiteral("NomeRegistro"), nomeRegistro)});
    return !modulo_.cdsPrep1.isEmpty();
}

// Needs cdsPrep3 open on the wanted row, and must run before ObtemValorQuebraGrupo, which reads
// mPosis.
void TPreparaWS::ObtemPosicoesQuebraGrupo() {
    mPosis = PosicoesDoTexto(texto(modulo_.cdsPrep3, "POSICOES_SQL"));
}

// Joins the columns listed in mPosis into one key for the current row. Values 10 and 3 give "10 <>
// 3 <> ", and positions outside the source columns are skipped.
QString TPreparaWS::ObtemValorQuebraGrupo() {
    QString valor;
    for (const int posicao : mPosis)
        if (posicao >= 1 && posicao <= modulo_.cdsOrigem.fieldCount())
            valor += modulo_.cdsOrigem.field(posicao - 1).asString() + QStringLiteral(" <> ");
    return valor;
}

QString TPreparaWS::Retira_Comentarios(const QString &texto) {
    return services::Retira_Comentarios(texto);
}

QString TPreparaWS::identificador() {
    return modulo_.cdsOrigem.field(idpos_).asString();
}

bool TPreparaWS::origemNula(int posicao) {
    dataset::ClientDataSet &origem = modulo_.cdsOrigem;
    // A position beyond the last column counts as null, so a field that depends on it is left out.
    return posicao > origem.fieldCount() || origem.field(posicao - 1).isNull();
}

QString TPreparaWS::origemTexto(const QString &coluna) {
    return modulo_.cdsOrigem.field(coluna).asString();
}

// Returns false when the command fails; the caller decides whether that matters, and the marker
// rows ignore it.
bool TPreparaWS::insere(const QString &codigo, int codigoWS, const QString &nomeCampo, int seq,
                        const QString &nomeSubcampo, const QString &valor, int nivel,
                        const QString &tipoValor) {
    return modulo_.conexao().ExecutaDMLParam(
        {kSqlInsereEnvio,
         {ValorTexto(QStringLiteral("CODIGO"), codigo),
          ValorInteiro(QStringLiteral("CODIGOSERVICO"), codigoWS),
          ValorTexto(QStringLiteral("NOMECAMPO"), nomeCampo), ValorInteiro(QStringLiteral("SEQUENCIA"), seq),
          ValorTexto(QStringLiteral("NOMESUBCAMPO"), nomeSubcampo),
          ValorTexto(QStringLiteral("VALOR"), valor), ValorInteiro(QStringLiteral("NIVEL"), nivel),
          ValorTexto(QStringLiteral("TIPO_VALOR"), tipoValor),
          ValorTexto(QStringLiteral("NUMERO_DN"), modulo_.sPbNumeroDN)}});
}

}  // namespace qxs::services
