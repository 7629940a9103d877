#pragma once

// The menu codes that open forms: code -> the form's class name, whether it is a child window or a modal
// dialog, and the widget code that makes it. Each form of the program adds itself with one line in
// config/formularios_menu.cpp (registraFormularios), a file of the program Ajustor only, so that the forms'
// own libraries may link qxs_ajustor. The main window keeps the last child made for a code and brings it
// forward while it is open; a modal dialog is made anew and freed on each use.

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "config/contexto.h"
#include "config/janelas_modais.h"

class QWidget;

namespace qxs::config {

// A new child form (the widget that the main window puts in a child window); owned by the caller.
using FabricaFilho = std::function<QWidget *(ContextoAjustor &contexto)>;
// Makes, shows modally and frees a dialog; its answer.
using AbreDialogo = std::function<RespostaModal(ContextoAjustor &contexto, QWidget *pai)>;

struct EntradaMenu {
    enum class Tipo { Filho, Modal };
    Tipo tipo = Tipo::Filho;
    QString formulario;  // "TfrmProcessos"
    FabricaFilho cria;   // Filho
    AbreDialogo abre;    // Modal
};

class TabelaMenu {
public:
    void filho(qint32 codigo, const QString &formulario, FabricaFilho cria);
    void modal(qint32 codigo, const QString &formulario, AbreDialogo abre);
    const EntradaMenu *entrada(qint32 codigo) const;
    QList<qint32> codigos() const { return entradas_.keys(); }

private:
    QMap<qint32, EntradaMenu> entradas_;
};

// The forms of the program (config/formularios_menu.cpp), and the Qt forms of the windows their logic opens.
void registraFormularios(TabelaMenu &tabela);

}  // namespace qxs::config
