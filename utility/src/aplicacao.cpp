/*
 * Keeps one TAplicacao for the whole process and fills it from an object of the host by matching
 * Qt property names at run time. inicializaUtils01 creates the object and finalizaUtils01 destroys
 * it; an update outside that span does nothing. Each matching value is converted to the type of
 * the target property before it is written. A failure in the copy is shown in a dialog and does
 * not reach the caller as an exception.
 */
#include "utility/aplicacao.h"

#include <QMetaProperty>
#include <QVariant>
#include <memory>
#include <stdexcept>

#include "rtl/clock.h"
#include "rtl/errors.h"
#include "rtl/text.h"
#include "utility/dialogs.h"

namespace qxs::utility {

namespace {

// The process's state. The owner frees an object that the host did not finalise when the library unloads.
struct EstadoBiblioteca {
    bool inicializada = false;
    std::unique_ptr<TAplicacao> aplicacao;
};

EstadoBiblioteca &estado() {
    static EstadoBiblioteca e;
    return e;
}

// The message names the two types, not the value.
[[noreturn]] void naoConverte(const QVariant &valor, const QMetaType &tipo) {
    throw rtl::EInvalidCast(
        QStringLiteral("Não é possível converter o valor de tipo (%1) para o tipo (%2)")
            .arg(QString::fromLatin1(valor.metaType().name()), QString::fromLatin1(tipo.name())));
}

// The host's value as the target property takes it. A host Boolean gives the value it holds; a text gives a
// Boolean only when it is "True" or "False"; any other value converts or raises.
QVariant valorParaDestino(const QMetaProperty &origem, const QVariant &lido, const QMetaProperty &destino) {
    QVariant valor = origem.metaType().id() == QMetaType::Bool ? QVariant(lido.toBool()) : lido;
    const QMetaType tipo = destino.metaType();
    // QVariant's own conversion would turn nearly any non-empty text into true, so texts are
    // compared here and the rest are refused.
    if (tipo.id() == QMetaType::Bool && valor.metaType().id() == QMetaType::QString) {
        const QString texto = valor.toString();
        if (rtl::sameTextAscii(texto, QStringLiteral("True"))) return QVariant(true);
        if (rtl::sameTextAscii(texto, QStringLiteral("False"))) return QVariant(false);
        naoConverte(valor, tipo);
    }
    // The error reports lido, because a failed convert leaves valor already changed to the target
    // type.
    if (!valor.isValid() || !valor.convert(tipo)) naoConverte(lido, tipo);
    return valor;
}

}  // namespace

// The three dates hold the moment of construction until the host's values replace them.
TAplicacao::TAplicacao(QObject *owner) : QObject(owner) {
    dLcDataProcessamento = rtl::now();
    dLcDataToleranciaPre = rtl::now();
    dLcDataToleranciaLem = rtl::now();
}

// The first failure ends the copy: properties written before it keep their new values and the
// later ones stay as they were.
void TAplicacao::AtualizaPropriedades(QObject *pAplicacao) {
    // Declared outside the try so that the handler can name the property being treated. It is
    // still empty when the context object is null.
    QString emExame;
    try {
        if (pAplicacao == nullptr) throw std::invalid_argument("Objeto de contexto nulo");
        const QMetaObject *origem = pAplicacao->metaObject();
        const QMetaObject &destino = TAplicacao::staticMetaObject;
        for (int i = 0; i < origem->propertyCount(); ++i) {
            const QMetaProperty s = origem->property(i);
            for (int j = 0; j < destino.propertyCount(); ++j) {
                const QMetaProperty t = destino.property(j);
                emExame = QString::fromLatin1(t.name());
                if (qstrcmp(s.name(), t.name()) != 0) continue;
                // Without this, objectName, which every QObject has, would be copied from the
                // host.
                if (j < destino.propertyOffset()) continue;  // declared by a base class: never written
                const QVariant valor = valorParaDestino(s, s.read(pAplicacao), t);
                if (!t.write(this, valor)) naoConverte(valor, t.metaType());
            }
        }
    } catch (const std::exception &erro) {
        Dialogo dialogo;
        dialogo.tipo = TipoDialogo::Erro;
        dialogo.texto = QStringLiteral("Erro ao atualizar propriedade RTTI.") +
                        (emExame.isEmpty() ? QString() : QStringLiteral(" ") + emExame) +
                        QStringLiteral("\r\n") + rtl::errorText(erro);
        dialogo.botoes = BotaoOk | BotaoCancelar;
        dialogo.padrao = BotaoOk;
        mostraDialogo(dialogo);
    }
}

void inicializaUtils01() {
    EstadoBiblioteca &e = estado();
    if (e.inicializada) return;
    e.aplicacao = std::make_unique<TAplicacao>();
    // Set last, so that a constructor that throws leaves the state uninitialised and a later call
    // can try again.
    e.inicializada = true;
}

void finalizaUtils01() {
    EstadoBiblioteca &e = estado();
    if (!e.inicializada) return;
    // Pointers obtained earlier from aplicacaoAtual are invalid from here on.
    e.aplicacao.reset();
    e.inicializada = false;
}

void atualizaTAplicacaoUtils01(QObject *aplicacao) {
    EstadoBiblioteca &e = estado();
    if (e.inicializada) e.aplicacao->AtualizaPropriedades(aplicacao);
}

QString versaoUtils01() {
    return QStringLiteral("DLL ") + QStringLiteral(FERRIX01_VERSAO_ARQUIVO) +
           QStringLiteral(" - Banco Mínimo - ") + QStringLiteral("2.08U02");
}

// The library keeps ownership. The result is null before initialisation and after finalisation.
TAplicacao *aplicacaoAtual() {
    return estado().aplicacao.get();
}

}  // namespace qxs::utility
