#pragma once

#include <QString>
#include <array>

// The four tables of the table scrambler (the 255-character form of "senhabd.dat"). They are a setting: a
// file "ferrix01-tabelas.txt" beside the module (the library, or the program that carries its own
// unscrambler) holds our default tables, and the environment variable QXS_FERRIX01_TABELAS may name another
// file, so that a site reads the "senhabd.dat" that its own tables made.
namespace qxs::utility {

inline constexpr int kComprimentoMaximo = 40;
inline constexpr int kTamanhoEmbaralhado = 255;
inline constexpr int kCaracteresImprimiveis = 94;  // codes 33 to 126

struct TabelasEmbaralhador {
    // Index k (0-based k - 1) stands for a text of k characters.
    QString alfabetoComprimento;
    // The printable characters in the order of their ranks 1 to 94.
    QString ordem;
    // Index v (0-based v - 1) stands for the printable character of rank v.
    QString alfabetoSubstituicao;
    // The payload positions, 1-based, ascending: the one of rank r is posicoes[r - 1].
    std::array<int, kComprimentoMaximo> posicoes{};
};

inline constexpr const char *kChaveTabelas = "Software\\Qorv\\Ferrix01";
inline constexpr const char *kValorTabelas = "ArquivoTabelas";
inline constexpr const char *kArquivoTabelas = "ferrix01-tabelas.txt";

// Reads tables in the file format (lines "name = codes"; see the default file). Throws std::runtime_error
// naming what is wrong.
TabelasEmbaralhador leTabelas(const QString &conteudo);

// Our default tables, built into the code from the default file.
const TabelasEmbaralhador &tabelasPadrao();

// The file that holds the tables in force: the setting's file when set, else the file beside this module when
// it exists, else empty (the built-in default).
QString arquivoTabelas();

// Reads the tables in force from arquivoTabelas() (no caching). Throws std::runtime_error when the setting
// names a file that cannot be read or holds bad tables.
TabelasEmbaralhador carregaTabelas();

// The tables in force, read once per process (a failed read is tried again at the next call).
const TabelasEmbaralhador &tabelasEmVigor();

}  // namespace qxs::utility
