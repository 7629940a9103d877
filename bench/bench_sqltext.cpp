// The SQL Server dialect converter: statements per second over a corpus of the statement shapes it meets,
// and how its time grows from 1 KB to 100 KB statements, for statements that grow by length (more plain
// text, the same few conversions) and for statements that grow by the number of conversions.
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "sqltext/compat_banco.h"
#include "sqltext/price_table.h"

namespace {

using qxs::sqltext::compatBanco;
using qxs::sqltext::ConverterBuild;

const std::vector<QString> &corpus() {
    static const std::vector<QString> statements = {
        "SELECT SUM (A.V), COUNT (*) FROM A",
        "SELECT * FROM A JOIN B ON (A.X = B.X) WHERE 1=1",
        "FROM A INNER JOIN B ON A.X = B.X LEFT JOIN C ON C.Y = B.Y AND C.Z = 2, D WHERE D.K = A.K",
        "SELECT CAST(A.D AS DATE) FROM A WHERE A.N = CAST(1 AS NUMBER(5)) AND A.D > CURRENT_DATE",
        "WHERE (SUBSTR(A.X,1,2) = '01')",
        "SELECT A.X\r\nFROM A\r\nWHERE A.Y = 1",
        "SELECT A.NOME || ' - ' || A.CIDADE FROM CLI A",
        "SELECT 'Nota ' || A.NUM || '/' || A.SERIE FROM NF A",
        "SELECT COALESCE(A.X, 'N') || A.Y FROM T A",
        "SELECT MAX((SELECT P.VALOR FROM PEC P WHERE P.ID = A.ID)) MAIOR FROM ITE A WHERE A.X = 1",
        "SELECT A.COD, SUM((SELECT SUM(I.QTD) FROM ITEM I WHERE I.PED = A.PED AND I.TIPO = 'X')) QTD FROM "
        "PED A "
        "INNER JOIN CLI C ON (A.CLI = C.CLI) WHERE A.DAT > 0 GROUP BY A.COD",
        "SELECT I.ITEM_ESTOQUE, I.PRECO_GARANTIA, I.DES_ITEM FROM PEC_ITEM_ESTOQUE I",
        "SELECT I.GRUPO, SUM(I.PRECO_A_VISTA) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I GROUP BY I.GRUPO",
        "SELECT O.NUMERO_OS, O.DATA_ABERTURA, C.NOME, V.CHASSI\r\n  FROM OFI_ORDEM_SERVICO O\r\n  INNER JOIN "
        "FAT_CLIENTE C ON C.CLIENTE = O.CLIENTE\r\n  LEFT JOIN VEI_VEICULO V ON V.VEICULO = O.VEICULO\r\n "
        "WHERE "
        "O.EMPRESA = 1 AND O.REVENDA = 12 AND O.STATUS = 'A'\r\n ORDER BY O.NUMERO_OS",
    };
    return statements;
}

void BM_CorpusStatementsPerSecond(benchmark::State &state) {
    const auto build = static_cast<ConverterBuild>(state.range(0));
    for (auto _ : state)
        for (const QString &statement : corpus())
            benchmark::DoNotOptimize(compatBanco(statement, "SQLSERVER", 12, false, build));
    state.SetItemsProcessed(state.iterations() * qint64(corpus().size()));
    state.SetLabel(build == ConverterBuild::Library    ? "library"
                   : build == ConverterBuild::Colektra ? "colektra"
                                                       : "server");
}
BENCHMARK(BM_CorpusStatementsPerSecond)->Arg(0)->Arg(1)->Arg(2);

// A statement of about `bytes` characters with a fixed handful of conversions: a long select list of plain
// columns and a long WHERE clause around one join, one aggregate over a sub-select and one concatenation.
QString longStatement(int bytes) {
    QString columns, conditions;
    for (int i = 0; columns.size() + conditions.size() < bytes - 300; ++i) {
        columns += QString(", A.COLUNA_%1").arg(i);
        conditions += QString(" AND A.CAMPO_%1 = %1").arg(i);
    }
    return "SELECT A.NOME || ' - ' || A.CIDADE" + columns +
           ", MAX((SELECT P.V FROM PEC P WHERE P.ID = A.ID)) M FROM ITE A INNER JOIN CLI C ON C.K = A.K "
           "WHERE 1=1" +
           conditions;
}

// A statement of about `bytes` characters made of repeated convertible pieces: concatenations, join
// conditions and aggregates over sub-selects (at most kMaxAggregateConversions of these are converted).
QString manyConversions(int bytes) {
    QString select = "SELECT A.ID", joins;
    for (int i = 0; select.size() + joins.size() < bytes - 100; ++i) {
        select +=
            QString(", A.X%1 || ' ' || A.Y%1, SUM((SELECT P.V FROM PEC P WHERE P.ID = A.ID)) S%1").arg(i);
        joins += QString(" LEFT JOIN B%1 ON B%1.K = A.K").arg(i);
    }
    return select + " FROM ITE A" + joins + " WHERE 1=1";
}

void runGrowth(benchmark::State &state, const QString &statement) {
    for (auto _ : state) benchmark::DoNotOptimize(compatBanco(statement, "SQLSERVER", 12, false));
    state.SetBytesProcessed(state.iterations() * statement.size());
    state.SetComplexityN(statement.size());
}

void BM_GrowthByLength(benchmark::State &state) {
    runGrowth(state, longStatement(int(state.range(0)) * 1024));
}
BENCHMARK(BM_GrowthByLength)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(50)->Arg(100)->Complexity();

void BM_GrowthByConversions(benchmark::State &state) {
    runGrowth(state, manyConversions(int(state.range(0)) * 1024));
}
BENCHMARK(BM_GrowthByConversions)
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The shapes whose time grew with the square of their length: each made of one repeated piece up to about
// `bytes` characters.
enum Shape { kBlankRun, kConcatenationChain, kJoinConditions, kPriceColumns, kPriceSelectList, kOpenQuotes };

QString repeated(const QString &head, const QString &piece, const QString &foot, int bytes) {
    QString s = head;
    s.reserve(bytes + foot.size() + piece.size());
    for (int i = 0; s.size() + foot.size() < bytes; ++i) s += QString(piece).replace("#", QString::number(i));
    return s + foot;
}

QString shape(Shape kind, int bytes) {
    switch (kind) {
        case kBlankRun:  // blanks inside an aggregate
            return "SELECT SUM" + QString(bytes - 19, u' ') + "(X) FROM T";
        case kConcatenationChain:
            return repeated("SELECT A.X", " || A.C#", " FROM T A", bytes);
        case kJoinConditions:
            return repeated("SELECT * FROM A", " LEFT JOIN B# ON B#.K = A.K AND B#.Z = 1", " WHERE 1=1",
                            bytes);
        case kPriceColumns:
            return repeated("SELECT I.ITEM_ESTOQUE",
                            ", I.PRECO_A_VISTA, I.PRECO_GARANTIA, PRECO_PUBLICO_ATUAL",
                            " FROM PEC_ITEM_ESTOQUE I", bytes);
        case kPriceSelectList:  // plain and price columns in turn
            return repeated("SELECT I.ITEM_ESTOQUE", ", I.COLUNA_#, I.PRECO_A_VISTA",
                            " FROM PEC_ITEM_ESTOQUE I WHERE I.PRECO_PUBLICO_ATUAL > 0", bytes);
        case kOpenQuotes:  // quotes that never close, with concatenations and conditions after them
            return repeated("SELECT 'X", " || A.C# || '", " FROM T A JOIN B ON A.K = B.K", bytes);
    }
    return QString();
}

const char *shapeName(Shape kind) {
    static const char *const names[] = {"blank run in an aggregate", "|| chain",
                                        "join conditions",           "price columns",
                                        "price-table select list",   "unbalanced quotes"};
    return names[kind];
}

// Each shape at 1 KB, 100 KB and 1 MB; the price-table select list through the price-table step alone.
void BM_Shape(benchmark::State &state) {
    const auto kind = static_cast<Shape>(state.range(0));
    const QString statement = shape(kind, int(state.range(1)));
    for (auto _ : state) {
        if (kind == kPriceSelectList)
            benchmark::DoNotOptimize(qxs::sqltext::verificaTabelaPreco(statement, 12, false));
        else
            benchmark::DoNotOptimize(compatBanco(statement, "SQLSERVER", 12, false));
    }
    state.SetBytesProcessed(state.iterations() * statement.size());
    state.SetLabel(shapeName(kind));
}
BENCHMARK(BM_Shape)
    ->ArgsProduct({{kBlankRun, kConcatenationChain, kJoinConditions, kPriceColumns, kPriceSelectList,
                    kOpenQuotes},
                   {1 << 10, 100 << 10, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
