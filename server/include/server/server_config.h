#pragma once

// The server's configuration files: `sextan.ini` beside the program names the folder of
// `ConexaoServidor.dat` (a key table) and `senhabd.dat` in the folder [DIRATUALIZACAO] holds the database
// password, scrambled. Every session reads them again when it connects to the database. A folder written
// the Windows way ("C:\Temp\", "D:\Atualiza") lies under the drive root (files/drive_path.h); a folder of
// this machine ("/var/log/qorv/") is used as given.

#include <QString>

namespace qxs::server {

inline constexpr const char *kArquivoIni = "sextan.ini";
inline constexpr const char *kArquivoConexao = "ConexaoServidor.dat";
inline constexpr const char *kPastaLogPadrao = "C:\\Temp\\";
inline constexpr const char *kArquivoLog = "ServerQxS.log";

class ConfiguracaoServidor {
public:
    // `pastaPrograma`: the folder of `sextan.ini` (the program's folder); `senhaPadraoBanco`: the preset
    // of SenhadoBanco (the default database password of the server's settings).
    ConfiguracaoServidor(QString pastaPrograma, QString senhaPadraoBanco);

    // Locates the folder of ConexaoServidor.dat: the first line of sextan.ini, else the program's folder.
    // Always true.
    bool AbreArqIni();
    // Reads ConexaoServidor.dat (defaults first, then every line in file order) and senhabd.dat. False,
    // with mensagemErro() set to the "[Erro 2001]" text, when ConexaoServidor.dat does not exist; the
    // password file is read in both cases. Throws std::runtime_error when a file exists but cannot be read.
    bool AbreArqDat();
    // Applies one line of ConexaoServidor.dat.
    void AtribuiVariavel(const QString &PVar);

    // The text of the last failed AbreArqDat.
    const QString &mensagemErro() const { return mensagemErro_; }
    // The path of ConexaoServidor.dat in the located folder.
    QString arquivoConexao() const;
    // The password file: [DIRATUALIZACAO] and "senhabd.dat", empty when [DIRATUALIZACAO] is.
    QString arquivoSenha() const;
    // The log file: [DIRLOG] and "ServerQxS.log".
    QString arquivoLog() const;

    QString BancoDados;        // [BANCODADOS], up to 20 characters, not trimmed
    QString DataBase;          // [DATABASE], up to 100, not trimmed
    QString sPbPorta;          // [PORTA]=VORTELINK: after the first ":", trimmed
    QString Redirecionador;    // [REDIRECIONADOR]
    QString sPvLoginPadrao;    // [LOGINPADRAO]
    QString sPvSenhaPadrao;    // [SENHAPADRAO]
    QString DirAtualizacao;    // [DIRATUALIZACAO]: folder of senhabd.dat
    QString sPbDirLog;         // [DIRLOG]
    QString sPbUsuarioOracle;  // [USUARIO_ORACLE], trimmed
    QString sPbURLPublica;     // [URL_PUBLICA], up to 500
    QString sPbPortaVer;       // [PORTA_VERIFICADOR]
    QString sPvLocalServidor;  // folder of ConexaoServidor.dat
    QString SenhadoBanco;      // database password

private:
    QString pastaPrograma_;
    QString mensagemErro_;
};

// "[PORTA]=VORTELINK:" as SetaPortaInicia reads it: the whole number, or 211 when the text is not one.
int portaDoTransporte(const QString &sPbPorta);

// [PORTA_VERIFICADOR] as a whole number; throws std::invalid_argument when it is not one (also empty).
int portaDoVerificador(const QString &sPbPortaVer);

}  // namespace qxs::server
