#pragma once

#include <QObject>
#include <QString>

// The library's context object and its life cycle. The object only mirrors the host's session context: no
// routine of the library reads it.
namespace qxs::utility {

class TAplicacao : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString BancoDados MEMBER sLcBanco)
    Q_PROPERTY(double DataToleranciaPre MEMBER dLcDataToleranciaPre)
    Q_PROPERTY(double DataToleranciaLem MEMBER dLcDataToleranciaLem)
    Q_PROPERTY(QString DirArquivos MEMBER sLcDirArquivos)
    Q_PROPERTY(qint32 Revenda MEMBER iLcRevenda)
    Q_PROPERTY(qint32 Empresa MEMBER iLcEmpresa)
    Q_PROPERTY(QString Marca MEMBER sLcMarca)
    Q_PROPERTY(qint32 Usuario MEMBER iLcUsuario)
    Q_PROPERTY(qint32 VersaoSQLServer MEMBER iLcVersaoSQLServer)
    Q_PROPERTY(double DataProcessamento MEMBER dLcDataProcessamento)
    Q_PROPERTY(qint32 QtdHorasDifServidor MEMBER iLcQtdHorasDifServidor)
    Q_PROPERTY(QString LoginUsuario MEMBER sLcLoginUsuario)
    Q_PROPERTY(QString VersaoBD MEMBER sLcVersaoBD)
    Q_PROPERTY(bool DescDespLancContabil MEMBER bLcDescDespLancContabil)
    Q_PROPERTY(qint32 RevendaIntegracaoContabil MEMBER iLcRevendaIntegracaoContabil)

public:
    // The values at creation; the three date-times come from the clock, DataProcessamento first.
    explicit TAplicacao(QObject *owner = nullptr);

    // Copies into this object every property of the host whose name is that of a property this class itself
    // declares (so never objectName). A host Boolean sets the value it holds; any other value is assigned as
    // it is, and one that the property's type cannot take stops the copy there (what was copied stays) and
    // shows the error dialog "Erro ao atualizar propriedade RTTI. <property>\r\n<message>". Never raises.
    void AtualizaPropriedades(QObject *pAplicacao);

    QString sLcBanco;
    double dLcDataToleranciaPre = 0;
    double dLcDataToleranciaLem = 0;
    QString sLcDirArquivos;
    qint32 iLcRevenda = 0;
    qint32 iLcEmpresa = 0;
    QString sLcMarca;
    qint32 iLcUsuario = 0;
    qint32 iLcVersaoSQLServer = 0;
    double dLcDataProcessamento = 0;
    qint32 iLcQtdHorasDifServidor = 0;
    QString sLcLoginUsuario;
    QString sLcVersaoBD;
    bool bLcDescDespLancContabil = true;
    qint32 iLcRevendaIntegracaoContabil = -1;
};

// Life cycle of the process's one context object. The host calls these from one thread, one at a time.
// Creates the object when the library is not initialised; otherwise nothing.
void inicializaUtils01();
// Frees the object when initialised; otherwise nothing.
void finalizaUtils01();
// AtualizaPropriedades with the host's object when initialised; otherwise nothing.
void atualizaTAplicacaoUtils01(QObject *aplicacao);
// "DLL ", the library's file version, " - Banco Mínimo - ", "2.08U02".
QString versaoUtils01();

// The context object, or nullptr when the library is not initialised.
TAplicacao *aplicacaoAtual();

}  // namespace qxs::utility
