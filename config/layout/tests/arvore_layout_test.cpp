// The output tree's and the lists' edits without widgets, and the item model's drop handling.

#include <gtest/gtest.h>

#include <QMimeData>
#include <memory>

#include "config_layout/arvore_layout.h"
#include "config_layout/modelo_arvore_saida.h"

namespace qxs::config {
namespace {

using common::LayoutDocument;

// "ID:parent:order" of every node in tree order.
QStringList arvore(const LayoutDocument &d, int pai = 0) {
    QStringList linhas;
    for (int id : FilhosDe(d, pai)) {
        const common::NoSaida *no = NoPorId(d, id);
        linhas.append(QStringLiteral("%1:%2:%3").arg(no->id).arg(no->idPai).arg(no->ordem));
        // Children follow their parent directly, so the list shows the nesting as well as the
        // order.
        linhas += arvore(d, id);
    }
    return linhas;
}

// Node 1 is the root with children 2 and 3, and node 4 sits under 3. The counter equals the
// highest id, so the next node gets 5.
LayoutDocument tresNiveis() {
    LayoutDocument d;
    d.nos = {{1, 0, 0, "Raiz", "", 0, "S", "", {}, {}}, {2, 1, 0, "A", "", 0, "S", "", {}, {}},
             {3, 1, 1, "B", "", 0, "S", "", {}, {}}, {4, 3, 0, "B1", "", 0, "S", "", {}, {}}};
    d.novoIdSaida = 4;
    return d;
}

TEST(ArvoreLayout, ANewNodeIsTheLastSiblingOfTheFocusedOneWithTheNextId) {
    LayoutDocument d = tresNiveis();
    d.nos[2].ordem = 7;  // orders with gaps are renumbered
    // Focusing 2 puts the new node under parent 1. The siblings' orders 0 and 7 become 0 and 1,
    // and the new node takes 2.
    const int novo = InsereNo(d, 2);
    EXPECT_EQ(novo, 5);
    EXPECT_EQ(arvore(d), (QStringList{"1:0:0", "2:1:0", "3:1:1", "4:3:0", "5:1:2"}));
    const common::NoSaida *no = NoPorId(d, 5);
    EXPECT_EQ(no->ocorrencia, 0);
    EXPECT_EQ(no->obrigatorio, "S");

    LayoutDocument vazio;
    // With no nodes and no focus, the first node lands at the top level with id 1.
    EXPECT_EQ(InsereNo(vazio, std::nullopt), 1);
    EXPECT_EQ(arvore(vazio), QStringList{"1:0:0"});
}

TEST(ArvoreLayout, DropsMoveUnderTheReceivingParentAndRenumberBothParents) {
    struct Caso {
        const char *nome;
        int id, pai, posicao;
        bool move;
        QStringList depois;
    };
    // Position -1 appends: node 2 goes behind 4 under parent 3, and node 3 moves up to order 0
    // under its old parent. Node 1 cannot go under 4, because 4's parents lead through 3 back to
    // 1. The refused cases expect an unchanged tree.
    const QList<Caso> casos{
        {"para o fim de outro pai", 2, 3, -1, true, {"1:0:0", "3:1:0", "4:3:0", "2:3:1"}},
        {"antes do primeiro irmao", 3, 1, 0, true, {"1:0:0", "3:1:0", "4:3:0", "2:1:1"}},
        {"para a raiz", 4, 0, 0, true, {"4:0:0", "1:0:1", "2:1:0", "3:1:1"}},
        {"para dentro de si", 1, 4, 0, false, {"1:0:0", "2:1:0", "3:1:1", "4:3:0"}},
        {"no desconhecido", 9, 1, 0, false, {"1:0:0", "2:1:0", "3:1:1", "4:3:0"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        LayoutDocument d = tresNiveis();
        EXPECT_EQ(MoveNo(d, caso.id, caso.pai, caso.posicao), caso.move);
        EXPECT_EQ(arvore(d), caso.depois);
    }
}

TEST(ArvoreLayout, TheModelsDropHandlingMovesTheNodeAndRefusesWhileEditing) {
    LayoutDocument d = tresNiveis();
    ModeloArvoreSaida modelo(d);
    int movido = 0;
    QObject::connect(&modelo, &ModeloArvoreSaida::noMovido, [&movido](int id) { movido = id; });
    ASSERT_EQ(modelo.rowCount(modelo.indiceDoId(1)), 2);
    const QModelIndex b1 = modelo.indiceDoId(4);
    EXPECT_EQ(modelo.parent(b1), modelo.indiceDoId(3));
    EXPECT_EQ(modelo.data(b1, Qt::DisplayRole).toString(), "B1");

    // mimeData hands over a new object, so the test takes ownership of it.
    std::unique_ptr<QMimeData> dados(modelo.mimeData({b1}));
    modelo.setPermiteArrastar(false);
    EXPECT_FALSE(modelo.canDropMimeData(dados.get(), Qt::MoveAction, 0, 0, modelo.indiceDoId(1)));
    // dropMimeData returns false even after a move, so the test looks at the noMovido signal and
    // the tree instead of the result.
    modelo.dropMimeData(dados.get(), Qt::MoveAction, 0, 0, modelo.indiceDoId(1));
    EXPECT_EQ(movido, 0);
    modelo.setPermiteArrastar(true);
    modelo.dropMimeData(dados.get(), Qt::MoveAction, 0, 0, modelo.indiceDoId(1));
    EXPECT_EQ(movido, 4);
    // Node 4 enters at row 0 under parent 1, pushing 2 and 3 to orders 1 and 2.
    EXPECT_EQ(arvore(d), (QStringList{"1:0:0", "4:1:0", "2:1:1", "3:1:2"}));
    EXPECT_EQ(modelo.rowCount(modelo.indiceDoId(1)), 3);
    EXPECT_EQ(modelo.rowCount(modelo.indiceDoId(3)), 0);
}

TEST(ArvoreLayout, SwitchingOccurrenceClearsWhatTheOtherKindDoesNotWrite) {
    common::NoSaida no{1, 0, 0, "N", "<OU>A</OU>", 0, "S", "0", {{"a", "1"}}, {"X"}};
    TrocaOcorrencia(no, 1);
    EXPECT_EQ(no.valor, "");
    EXPECT_EQ(no.valorCasoNulo, "");
    EXPECT_EQ(no.obrigatorio, "N");
    EXPECT_TRUE(no.atributos.isEmpty());
    // Columns belong to occurrence 1, so they survive this switch and go only with the switch back
    // to 0.
    EXPECT_EQ(no.colunas, QStringList{"X"});
    TrocaOcorrencia(no, 0);
    EXPECT_TRUE(no.colunas.isEmpty());
}

TEST(ArvoreLayout, ANodeWithChildrenIsNotDeletedAndALeafGoesWithItsRows) {
    LayoutDocument d = tresNiveis();
    // Node 4 still hangs under 3, so the deletion is refused and the four nodes remain.
    EXPECT_EQ(ExcluiNo(d, 3), std::optional<QString>(kExcluaFilhos));
    EXPECT_EQ(d.nos.size(), 4);
    EXPECT_EQ(ExcluiNo(d, 2), std::nullopt);
    // Removing 2 closes the gap: node 3 goes from order 1 to 0.
    EXPECT_EQ(arvore(d), (QStringList{"1:0:0", "3:1:0", "4:3:0"}));
}

TEST(ArvoreLayout, VariablesMovedUpAndDownKeepDistinctOrdersAndChangeTheWriteOrder) {
    LayoutDocument d;
    // A and B share order 1. Moving C up first numbers them 1, 2, 3 and then swaps C with B,
    // giving A, C, B; moving A down gives C, A, B.
    d.entradas = {{1, "A", "//a", "", "", 1, "N"}, {2, "B", "//b", "", "", 1, "N"}, {3, "C", "//c", "", "", 2, "N"}};
    EXPECT_TRUE(MoveVariavel(d, 3, -1));
    EXPECT_TRUE(MoveVariavel(d, 1, +1));
    // B is already last, so there is no neighbour to swap with.
    EXPECT_FALSE(MoveVariavel(d, 2, +1));
    QStringList ordem;
    // Writing and reading back shows that the saved sequence follows ordem, since the list itself
    // still holds A, B, C.
    const QString texto = common::MontaConfiguracao(d);
    for (const common::VariavelEntrada &v : common::CarregaLayout(texto).entradas) ordem.append(v.variavel);
    EXPECT_EQ(ordem, (QStringList{"C", "A", "B"}));
    QList<int> ordens;
    for (const common::VariavelEntrada &v : d.entradas) ordens.append(v.ordem);
    std::sort(ordens.begin(), ordens.end());
    EXPECT_EQ(ordens, (QList<int>{1, 2, 3}));
    EXPECT_FALSE(MoveVariavel(d, 3, -1));
}

TEST(ArvoreLayout, CommandsAndFunctionsAreAppendedWithTheNextId) {
    LayoutDocument d;
    d.comandos = {{4, "PRINCIPAL", "select 1"}};
    // The only command has id 4, so the next is 5; the empty function and variable lists below
    // start at 1.
    EXPECT_EQ(InsereComando(d), 5);
    EXPECT_EQ(d.comandos.last().id, 5);
    EXPECT_EQ(CopiaFuncao(d, "function Hoje: string;\r\nbegin Result := 'x'; end;"), 1);
    // The name is the header without the word function and without the body.
    EXPECT_EQ(d.funcoes.last().nome, "Hoje: string;");
    EXPECT_EQ(InsereVariavel(d), 1);
}

}  // namespace
}  // namespace qxs::config
