/*
 * Translates numeric dialog arguments into a Dialogo, shows it through mostraDialogo and turns the
 * chosen button back into a result number. Button sets arrive as bit masks, but a default button
 * arrives as an ordinal, so botaoDoOrdinal must convert it first. The three messageDlg functions
 * share montaDialogo and differ in where the default comes from and whether a countdown is set.
 */
#include "utility/message_dialogs.h"

namespace qxs::utility {
namespace {

// The highest bit position a button may have; botaoDoOrdinal turns larger ordinals into
// BotaoNenhum.
constexpr int kUltimoOrdinal = 11;

// The order of preferidos decides, not the bit order of the mask. Gives BotaoNenhum when none of
// them is in the set.
Botao primeiroPresente(std::uint16_t botoes, std::initializer_list<Botao> preferidos) {
    for (const Botao botao : preferidos)
        if (botoes & botao) return botao;
    return BotaoNenhum;
}

// Leaves the countdown fields at their defaults; messageDlgTimmer fills them in afterwards.
Dialogo montaDialogo(const QString &mensagem, std::uint8_t tipo, std::uint16_t botoes, Botao padrao) {
    Dialogo dialogo;
    dialogo.tipo = tipoDoByte(tipo);
    dialogo.texto = mensagem;
    dialogo.botoes = botoes;
    dialogo.padrao = padrao;
    return dialogo;
}

}  // namespace

TipoDialogo tipoDoByte(std::uint8_t tipo) {
    switch (tipo) {
        case 0:
            return TipoDialogo::Aviso;
        case 1:
            return TipoDialogo::Erro;
        case 2:
            return TipoDialogo::Informacao;
        case 3:
            return TipoDialogo::Confirmacao;
        // Any byte above 3 is accepted as a custom dialog, which has no standard title.
        default:
            return TipoDialogo::Personalizado;
    }
}

Botao botaoDoOrdinal(std::uint8_t ordinal) {
    // Ordinal 3 becomes the mask value 8, and 11 becomes 2048.
    return ordinal <= kUltimoOrdinal ? static_cast<Botao>(1u << ordinal) : BotaoNenhum;
}

// These numbers are what callers of the messageDlg functions receive. They follow neither the bit
// values nor an unbroken sequence, so they cannot be computed from the button. Help and no button
// both give 0.
std::int32_t resultadoModal(Botao botao) {
    switch (botao) {
        case BotaoOk:
            return 1;
        case BotaoCancelar:
            return 2;
        case BotaoAbortar:
            return 3;
        case BotaoRepetir:
            return 4;
        case BotaoIgnorar:
            return 5;
        case BotaoSim:
            return 6;
        case BotaoNao:
            return 7;
        case BotaoFechar:
            return 8;
        case BotaoTodos:
            return 12;
        case BotaoNaoParaTodos:
            return 13;
        case BotaoSimParaTodos:
            return 14;
        case BotaoNenhum:
        case BotaoAjuda:
            break;
    }
    return 0;
}

// A set of Sim and Nao defaults to Sim; a set with none of the three listed gives BotaoNenhum.
Botao padraoDaPlataforma(std::uint16_t botoes) {
    return primeiroPresente(botoes, {BotaoOk, BotaoSim, BotaoRepetir});
}

// Prefers the refusing answer: Sim with Nao gives Nao, and a lone Ok gives Ok, so a purely
// informative dialog can still be dismissed.
Botao botaoDeEscape(std::uint16_t botoes) {
    return primeiroPresente(botoes, {BotaoCancelar, BotaoNao, BotaoOk});
}

// The ampersand marks the keyboard shortcut letter in Qt. Buttons not listed, such as BotaoOk and
// BotaoFechar, give an empty text.
QString legendaBotao(Botao botao) {
    switch (botao) {
        case BotaoSim:
            return QStringLiteral("&Sim");
        case BotaoNao:
            return QStringLiteral("&Não");
        case BotaoCancelar:
            return QStringLiteral("&Cancelar");
        case BotaoAbortar:
            return QStringLiteral("&Abortar");
        case BotaoRepetir:
            return QStringLiteral("&Repetir");
        case BotaoIgnorar:
            return QStringLiteral("&Ignorar");
        case BotaoTodos:
            return QStringLiteral("&Todos");
        case BotaoAjuda:
            return QStringLiteral("A&juda");
        default:
            return {};
    }
}

QString textoContagem(const QString &mensagem, int restantes) {
    return mensagem + QStringLiteral("\n\rFecha em ") + QString::number(restantes) + QStringLiteral(" segundos");
}

std::int32_t messageDlgVesk(const QString &mensagem, std::uint8_t tipo, std::uint16_t botoes, std::int32_t /*ajuda*/,
                            std::uint8_t padrao) {
    // An ordinal above 11 leaves the dialog without a default, so the result is 0 when no window
    // can be shown.
    return resultadoModal(mostraDialogo(montaDialogo(mensagem, tipo, botoes, botaoDoOrdinal(padrao))));
}

std::int32_t messageDlgVeskHelp(const QString &mensagem, std::uint8_t tipo, std::uint16_t botoes,
                                std::int32_t /*ajuda*/) {
    return resultadoModal(mostraDialogo(montaDialogo(mensagem, tipo, botoes, padraoDaPlataforma(botoes))));
}

std::int32_t messageDlgTimmer(const QString &mensagem, std::uint8_t tipo, std::uint16_t botoes, std::int32_t segundos,
                              bool contagem, std::uint8_t padrao, std::chrono::milliseconds intervalo) {
    Dialogo dialogo = montaDialogo(mensagem, tipo, botoes, botaoDoOrdinal(padrao));
    dialogo.contagem = contagem;
    dialogo.segundos = segundos;
    dialogo.intervalo = intervalo;
    // With contagem set and no presenter, or unattended, the dialog is answered with BotaoCancelar
    // without waiting, so the result is 2 whatever padrao says.
    return resultadoModal(mostraDialogo(dialogo));
}

}  // namespace qxs::utility
