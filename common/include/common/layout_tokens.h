/*
 * Holds the spellings that the layout language's readers and writers must share, from separators
 * and slots to the markers that exist only during processing. Stored documents contain many of
 * these texts, so changing one here makes existing documents unreadable to the code that searches
 * for it. Being inline, each constant is one object across all including files.
 */
#pragma once

#include <QString>

// Tokens and markers of the service layout language, exactly as documents and interpreters spell them.
namespace qxs::common::tokens {

// Line end, field, item and prefix separators.
inline constexpr QChar kFimLinha = u'\\';
inline constexpr QChar kSeparadorCampo = u';';
inline constexpr QChar kSeparadorItem = u'|';
// Cut this off before splitting at "|": in "7|3|1[$]path;value" the prefix uses the item separator
// as well.
inline const QString kSeparadorPrefixo = QStringLiteral("[$]");

// Slots.
inline const QString kInIni = QStringLiteral("<IN>");
inline const QString kInFim = QStringLiteral("</IN>");
inline const QString kOuIni = QStringLiteral("<OU>");
inline const QString kOuFim = QStringLiteral("</OU>");
inline const QString kFtIni = QStringLiteral("<FT>");
// Includes the "]" that ends the argument list, so cutting at this token leaves no bracket behind.
inline const QString kFtFim = QStringLiteral("]</FT>");
inline const QString kFtArgumentos = QStringLiteral("&&");
inline const QString kLoopValorIni = QStringLiteral("<#");
inline const QString kLoopValorFim = QStringLiteral("#>");

// Constants and their values.
inline const QString kDfCurrency = QStringLiteral("<DF>VAR_CURRENCY</DF>");
inline const QString kDfCountry = QStringLiteral("<DF>VAR_COUNTRY</DF>");
inline const QString kDfLang = QStringLiteral("<DF>VAR_LANG</DF>");
inline const QString kValorCurrency = QStringLiteral("BRL");
inline const QString kValorCountry = QStringLiteral("BRA");
inline const QString kValorLang = QStringLiteral("pt");

// Values with a meaning.
inline const QString kErroBranco = QStringLiteral("##ERRO_BRANCO##");
inline const QString kIgnorar = QStringLiteral("##IGNORAR##");
inline const QString kValorVazio = QStringLiteral("##VALOR_VAZIO##");

// Markers used while a layout is processed (never written by the editor).
inline const QString kLoopIni = QStringLiteral("#LOOPINI;");
inline const QString kLoopFim = QStringLiteral("#LOOPFIM;");
inline const QString kLoop = QStringLiteral("#LOOP:");
inline const QString kFimGrupo = QStringLiteral("#FIM#");
inline const QString kAtrib = QStringLiteral("!!ATRIB!!");
// kErroBranco spelled backwards, so a search for one never finds the other; change both together.
inline const QString kErroBrancoInvertido = QStringLiteral("##OCNARB_ORRE##");
inline const QString kBlocoPrincipal = QStringLiteral("MAIN");
inline const QString kGrupoPrincipal = QStringLiteral("PRINCIPAL");
inline const QString kSufixoPrimeiroGrupo = QStringLiteral("|S");
inline const QString kSufixoOutrosGrupos = QStringLiteral("|N");
// Must equal kGrupoPrincipal followed by kSufixoPrimeiroGrupo; it is written out, not derived.
inline const QString kLoopPrincipal = QStringLiteral("PRINCIPAL|S");
inline const QString kComandoIgnorado = QStringLiteral("#COMANDO");
// Not the same as kLoopIni: the underscore keeps either from matching the other.
inline const QString kLoopIniEntrada = QStringLiteral("#LOOP_INI");

// Collector-only tokens.
inline const QString kMarcaValorComando = QStringLiteral("$!@!$");
inline const QString kMarcaValorSaida = QStringLiteral("/*!@!*/");
inline const QString kTrataSufixo = QStringLiteral("#TRATA_SUFIXO#");

// Occurrence and mandatory flags.
inline const QString kOcorrenciaElemento = QStringLiteral("0");
inline const QString kOcorrenciaGrupo = QStringLiteral("1");
inline const QString kSim = QStringLiteral("S");
inline const QString kNao = QStringLiteral("N");

}  // namespace qxs::common::tokens
