/*
 * Turns lists held as text into SQL conditions: IN conditions split into blocks, conditions on
 * pairs such as "3.7", and conditions on keys of several columns. Each function walks its text
 * from left to right and appends to a local string, so calls share no state. Values are made into
 * literals on the way, whereas column names are written in as names. Malformed composite records
 * and an unknown forma throw instead of giving a partial condition.
 */
#include "sqltext/list_conditions.h"

#include <QSet>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <stdexcept>

#include "rtl/errors.h"
#include "rtl/text.h"
#include "sqltext/value_literals.h"
#include "utility/strings.h"
#include "utility/validation.h"

namespace qxs::sqltext {

namespace {

bool ehBranco(QChar c) {
    return c.unicode() <= u' ';
}

// What filtroVirgula does to the whole body, done at its ends only: the start is fixed once the first chunk
// has been closed (it begins with "("), so closing a chunk costs what it removes.
void fechaBloco(QString &corpo) {
    const auto aparaFim = [&] {
        qsizetype fim = corpo.size();
        while (fim > 0 && ehBranco(corpo.at(fim - 1))) --fim;
        corpo.truncate(fim);
    };
    const auto aparaInicio = [&] {
        qsizetype inicio = 0;
        while (inicio < corpo.size() && ehBranco(corpo.at(inicio))) ++inicio;
        if (inicio > 0) corpo.remove(0, inicio);
    };
    // Trimming first lays the outer comma bare, and trimming again removes blanks that stood
    // inside it: "(C in (1, 2, " loses its last blank, then the comma.
    aparaFim();
    aparaInicio();
    if (corpo.startsWith(u',')) corpo.remove(0, 1);
    if (corpo.endsWith(u',')) corpo.chop(1);
    aparaFim();
    aparaInicio();
}

// The items of a comma-separated list, walked by position.
class Itens {
public:
    // Holds the list by reference, so the string must outlive this object.
    explicit Itens(const QString &lista) : lista_(lista) {}
    QString proximo() {
        qsizetype virgula = lista_.indexOf(u',', posicao_);
        if (virgula < 0) virgula = lista_.size();
        QString item = lista_.mid(posicao_, virgula - posicao_);
        posicao_ = virgula + 1;
        return item;
    }

private:
    const QString &lista_;
    qsizetype posicao_ = 0;
};

// One item gives a single condition, with "=" in place of the operator when comIgual is set. More
// items give groups of at most |tamanho| joined by "or": "1,2,3" with size 2 gives a group of 1
// and 2, then one of 3.
QString ajustaInSelect(const QString &coluna, const QString &lista, const QString &operador, int tamanho,
                       bool aspas, bool comIgual) {
    QString semAspas = lista;
    if (aspas) {
        if (lista.contains(QChar(u'\0')))
            throw rtl::EConvertError(QStringLiteral("Valor com o caractere nulo não pode ir para o SQL"));
        // Quotes go before each item is wrapped again, so a list that arrives quoted does not get
        // them twice. An empty list still counts as one item here and gives ''.
        semAspas.remove(u'\'');
    } else if (lista.isEmpty()) {
        return {};
    }
    const auto item = [aspas](const QString &valor) {
        return aspas ? u'\'' + valor + u'\'' : literalNumerico(valor);
    };
    const qsizetype quantidade = semAspas.count(u',') + 1;
    const QString abre = " (" + coluna + ' ' + operador + " (";
    QString corpo;
    if (quantidade == 1) {
        corpo = comIgual ? " (" + coluna + " = " + item(semAspas) + ") " : abre + item(semAspas) + ")) ";
        return "( " + corpo + " )";
    }
    // Checked after the single-item case has returned, so one item is accepted even with size 0.
    if (tamanho == 0) throw rtl::EDivByZero(QStringLiteral("Divisão por zero: tamanho do bloco 0"));
    // Widened to 64 bits first, since negating the lowest int would overflow; -500 works like 500.
    const std::int64_t bloco = tamanho < 0 ? -std::int64_t(tamanho) : std::int64_t(tamanho);
    const QString reabre = "or (" + coluna + ' ' + operador + " (";

    const qsizetype blocos = qsizetype((quantidade - 1) / bloco) + 1;
    corpo.reserve(semAspas.size() + quantidade * (aspas ? 4 : 2) + blocos * (reabre.size() + 5) +
                  abre.size());
    corpo = abre;
    Itens itens(semAspas);
    for (qsizetype k = 1; k < quantidade; ++k) {
        corpo += item(itens.proximo());
        corpo += u", ";
        // The last item is written after the loop, so a block closes only when another item
        // follows: four items with size 2 close at k = 2 and open no empty third group.
        if (k % bloco == 0) {
            fechaBloco(corpo);
            corpo += u")) \n";
            corpo += reabre;
        }
    }
    corpo += item(itens.proximo());
    corpo += u")) ";
    return "( " + corpo + " )";
}

void exigeForma(int forma) {
    if (forma < 0 || forma > 2)
        throw std::invalid_argument(QStringLiteral("Forma %1 fora de 0, 1 e 2").arg(forma).toStdString());
}

struct EmpresaRevenda {
    QString empresa;
    QString revenda;
};

// Splits at the first dot: "3.7" gives empresa 3 and revenda 7. Without a dot the whole item is
// taken as the revenda.
EmpresaRevenda separaItem(const QString &item) {
    const qsizetype ponto = item.indexOf(u'.');
    return {literalNumerico(ponto < 0 ? QString() : item.left(ponto)), literalNumerico(item.mid(ponto + 1))};
}

}  // namespace

QString ajustaInSelectIn(const QString &coluna, const QString &lista, const QString &operador, int tamanho,
                         bool aspas) {
    return ajustaInSelect(coluna, lista, operador, tamanho, aspas, false);
}

QString ajustaInSelectQtd(const QString &coluna, const QString &lista, int tamanho, bool aspas) {
    return ajustaInSelect(coluna, lista, QStringLiteral("in"), tamanho, aspas, true);
}

// forma 0 writes one equality pair per item, joined by "or" without outer parentheses, so a caller
// that adds "and" must wrap the result. forma 1 tests the empresa column alone, and forma 2
// gathers neighbouring items of one empresa into an IN list of revendas.
QString sqlEmpresaRevendaVeskUtils(const QString &lista, const QString &colunaEmpresa,
                                   const QString &colunaRevenda, int forma) {
    exigeForma(forma);
    const QString itens = rtl::trim(lista).isEmpty() ? QStringLiteral("0.0") : lista;
    if (forma == 2 && itens.count(u'.') <= 1) forma = 0;

    QString corpo;
    QString revendas;
    QString empresaDoGrupo;
    qsizetype k = 0;
    for (qsizetype posicao = 0; posicao < itens.size();) {
        qsizetype virgula = itens.indexOf(u',', posicao);
        if (virgula < 0) virgula = itens.size();
        const EmpresaRevenda par = separaItem(itens.mid(posicao, virgula - posicao));
        posicao = virgula + 1;
        ++k;
        if (forma == 0) {
            if (k > 1) corpo += u" or ";
            corpo += '(' + colunaEmpresa + " = " + par.empresa + " and " + colunaRevenda + " = " +
                     par.revenda + ')';
        } else if (forma == 1) {
            if (k > 1) corpo += u',';
            corpo += par.empresa;
        } else {
            // k counts items over the whole list, so items 901, 1801 and so on open a new group
            // even for the same empresa, which keeps each IN list at 900 or fewer. An empresa that
            // returns later, as in 1.1,2.5,1.2, also gets a new group.
            const bool novoBloco = k > 1 && (k - 1) % 900 == 0;
            if (k > 1 && !novoBloco && rtl::trim(par.empresa) == empresaDoGrupo) {
                revendas += u',';
                revendas += par.revenda;
                continue;
            }
            if (k > 1) {
                corpo += revendas;
                corpo += u")) or (";
            } else {
                corpo += u'(';
            }
            corpo += colunaEmpresa + " = " + par.empresa + " and " + colunaRevenda + " in (";
            revendas = par.revenda;
            empresaDoGrupo = rtl::trim(par.empresa);
        }
    }
    if (forma == 1) return colunaEmpresa + " in (" + corpo + ')';
    // Adds the last group's pending revendas, then closes its IN list, the group and the outer
    // parenthesis.
    if (forma == 2) return '(' + corpo + revendas + ")))";
    return corpo;
}

QString sqlEmpresaDeEmpresaRevenda(const QString &lista) {
    // The added comma ensures that the last item is followed by one; without it the comma search
    // would give -1, posicao would return to 0 and the loop would not end.
    const QString texto = lista + QStringLiteral(", ");
    QString empresas;
    QSet<QString> vistas;
    for (qsizetype posicao = 0;;) {
        const qsizetype ponto = texto.indexOf(u'.', posicao);
        if (ponto < 0) break;
        const QString empresa = literalNumerico(texto.mid(posicao, ponto - posicao));
        if (!vistas.contains(empresa)) {
            vistas.insert(empresa);
            empresas += empresa;
            empresas += u',';
        }
        posicao = texto.indexOf(u',', posicao) + 1;
    }
    return utility::filtroVirgula(empresas);
}

namespace {

// A key column: its name as written into the condition and whether its values are text.
struct Coluna {
    QString nome;
    bool texto = false;
};

// With tipos, a column is text exactly when its entry is "S", and a missing entry means a number.
// Without tipos, a double quote in the name marks text: COD;"NOME" gives a numeric COD and a text
// NOME.
QList<Coluna> colunasDaChave(const QString &colunas, const QString &tipos) {
    const int quantidade = utility::numStr(colunas, u';') + 1;
    const QStringList nomes = colunas.split(u';');
    const QStringList tiposDasColunas = tipos.split(u';');
    QList<Coluna> resultado;
    for (int i = 0; i < quantidade; ++i) {
        QString nome = nomes.at(i);
        Coluna coluna;
        if (!tipos.isEmpty()) {
            nome.remove(u'"');
            nome.remove(u'\'');
            coluna.texto = i < tiposDasColunas.size() && tiposDasColunas.at(i) == u"S";
        } else {
            coluna.texto = nome.contains(u'"');
            nome.remove(u'"');
        }
        coluna.nome = nome;
        resultado.append(coluna);
    }
    return resultado;
}

[[noreturn]] void registroMalFormado(qsizetype numero, const char *motivo) {
    throw rtl::EConvertError(QStringLiteral("Registro %1 da chave composta: %2").arg(numero).arg(motivo));
}

// The record's values, one per key column, each trimmed and written as its column's literal.
QStringList valoresDoRegistro(const QString &registro, const QList<Coluna> &colunas, const QString &separador,
                              qsizetype numero) {
    QStringList valores;
    qsizetype posicao = 0;
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        QString valor;
        if (i + 1 < colunas.size()) {
            const qsizetype fim = separador.isEmpty() ? -1 : registro.indexOf(separador, posicao);
            if (fim < 0) registroMalFormado(numero, "menos valores que colunas");
            valor = rtl::trim(registro.mid(posicao, fim - posicao));
            posicao = fim + separador.size();
        } else {
            valor = rtl::trim(registro.mid(posicao));
            if (!separador.isEmpty() && valor.contains(separador))
                registroMalFormado(numero, "mais valores que colunas");
        }
        if (valor.isEmpty()) registroMalFormado(numero, "valor vazio");
        valores.append(colunas.at(i).texto ? literalTexto(valor) : literalNumerico(valor));
    }
    return valores;
}

}  // namespace

QString sqlChaveCompostaVeskUtils(const QString &registros, const QString &colunas,
                                  const QString &separadorValor, const QString &separadorRegistro,
                                  const QString &tipos) {
    const QList<Coluna> chave = colunasDaChave(colunas, tipos);
    // Neighbouring records with the same first value then share one IN list: 1-5, 1-6 and 2-7 give
    // (A = 1 and B in (5,6) or A = 2 and B in (7)). Other keys get one equality per column and
    // record.
    const bool emLista = tipos.isEmpty() && chave.size() == 2;

    QString corpo;
    qsizetype naLista = 0;  // values in the open IN list; 0 = none open
    QString primeiroAnterior;
    qsizetype numero = 0;
    for (qsizetype posicao = 0; posicao < registros.size();) {
        qsizetype fim = separadorRegistro.isEmpty() ? -1 : registros.indexOf(separadorRegistro, posicao);
        if (fim < 0) fim = registros.size();
        QString registro = rtl::trim(registros.mid(posicao, fim - posicao));
        posicao = fim + separadorRegistro.size();
        ++numero;
        if (!tipos.isEmpty()) registro.remove(u'\'');
        if (registro.isEmpty()) continue;
        const QStringList valores = valoresDoRegistro(registro, chave, separadorValor, numero);

        if (!emLista) {
            if (!corpo.isEmpty()) corpo += u" or ";
            for (qsizetype i = 0; i < chave.size(); ++i) {
                if (i > 0) corpo += u" and ";
                corpo += chave.at(i).nome + " = " + valores.at(i);
            }
            continue;
        }
        // Must run before the check for a changed first value, which writes its own "or" and
        // resets naLista; swapped, the two would write "or" twice.
        if (!corpo.isEmpty() && naLista == 0) corpo += u" or ";
        if (naLista > 0 && valores.at(0) != primeiroAnterior) {
            corpo += u") or ";
            naLista = 0;
        }
        primeiroAnterior = valores.at(0);
        if (naLista == 0) {
            corpo += chave.at(0).nome + " = " + valores.at(0) + " and " + chave.at(1).nome + " in (" +
                     valores.at(1);
        } else {
            corpo += u',';
            corpo += valores.at(1);
        }
        // naLista does not yet include the value just written, so the list closes with 951 values
        // in it, and the next record opens another even with the same first value.
        if (naLista == 950) {
            corpo += u')';
            naLista = 0;
        } else {
            ++naLista;
        }
    }
    if (naLista > 0) corpo += u')';
    // The groups need no parentheses of their own because "and" binds tighter than "or"; the outer
    // pair keeps the "or" apart from what a caller adds.
    return '(' + corpo + ')';
}

}  // namespace qxs::sqltext
