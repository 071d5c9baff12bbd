// NFC-e close arithmetic on a fresh if.db: each item's taxes and the receipt's totals, and the
// subtotal discount spread over the items.
#include "nfce/CalculoNFCe.h"
#include "support/Fixtures.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <functional>

using namespace lumivo;
using namespace lumivo::teste;
namespace NFCe = lumivo::Funcoes_NFCe;

namespace {

// A Null that still carries the type Double: isValid() is true for it, unlike a
// default-constructed QVariant. cupom() relies on that difference, since only an invalid argument
// counts there as left out.
const QVariant Nulo = QVariant(QMetaType(QMetaType::Double));

// The five taxes by their column stems, in the order the item rows carry them.
enum Tributo { ICMS, ICMS_ST, IPI, PIS, Cofins };
// Indexed by Tributo, like the three arrays below, so the five entries of each must keep the order
// of the enum. SetUp() also builds the item table's columns from these names, so a stem changed
// here changes the schema the tests run on.
const std::array<const char*, 5> Percentuais{"BC_ICMS", "BC_ICMS_ST", "BC_IPI", "BC_PIS", "BC_Cofins"};
const std::array<const char*, 5> Aliquotas{"Aliquota_ICMS", "Aliquota_ICMS_ST", "Aliquota_IPI", "Aliquota_PIS",
                                           "Aliquota_Cofins"};
const std::array<const char*, 5> Bases{"Valor_BC_ICMS", "Valor_BC_ICMS_ST", "Valor_BC_IPI", "Valor_BC_PIS",
                                       "Valor_BC_Cofins"};
const std::array<const char*, 5> Valores{"Valor_ICMS", "Valor_ICMS_ST", "Valor_IPI", "Valor_PIS", "Valor_Cofins"};

// One item row to insert. A tax that com() never sets keeps a Null percentage and rate, which is
// how a product without that tax is stored.
struct ItemCalculo {
    QVariant liquido;
    int status = 0;
    QString cfop = QStringLiteral("5102");
    std::array<QVariant, 5> percentual{Nulo, Nulo, Nulo, Nulo, Nulo};
    std::array<QVariant, 5> aliquota{Nulo, Nulo, Nulo, Nulo, Nulo};

    // Both figures are percentages as written, so 61.11 and 18 mean 61.11% and 18%. The reference
    // returned lets several taxes be chained on one item; on a temporary from item() the result
    // has to be copied within the same expression, as the tests do.
    ItemCalculo& com(Tributo t, double base, double taxa) {
        percentual[t] = base;
        aliquota[t] = taxa;
        return *this;
    }
};

// Status 0 is a live item and 1 a cancelled one. The CFOP stays 5102 unless the test overwrites
// it.
ItemCalculo item(double liquido, int status = 0) { return ItemCalculo{liquido, status}; }

// The members are public because the preparation lambdas of the refusal tests reach the fixture
// through a CalculoNFCe&, and C++ refuses protected access through a base reference from a derived
// test class.
class CalculoNFCe : public ::testing::Test {
public:
    AmbienteTeste t;

    void SetUp() override {
        // The receipt is looked up by this number, so cupom(57, ...) inserts the current one and
        // another number stands for some other sale. Tests that loop over several receipts move it
        // along with the row they insert.
        t.g.ContadorCCF = 57;
        // Only Tb_Cupom is tested, and both tables are created together when it is absent.
        if (!Banco::tabelaExiste(t.pasta.banco(), QStringLiteral("Tb_Cupom"))) {
            QStringList impostos;
            // Four columns per tax, in the order percentage, rate, base, value, which gives the
            // twenty tax columns put in place of %1 in the item table below.
            for (int k = 0; k < 5; ++k)
                impostos << QStringLiteral("%1 DOUBLE PRECISION, %2 DOUBLE PRECISION, %3 DOUBLE PRECISION, "
                                           "%4 DOUBLE PRECISION")
                                .arg(QString::fromLatin1(Percentuais[k]), QString::fromLatin1(Aliquotas[k]),
                                     QString::fromLatin1(Bases[k]), QString::fromLatin1(Valores[k]));
            // CCF has no unique constraint, which lets a test insert two receipts with the same
            // number and see them refused. Cod_Cupom is left to the database, as cupom() inserts
            // no value for it.
            sql(QStringLiteral("CREATE TABLE Tb_Cupom (Cod_Cupom INTEGER PRIMARY KEY, S_Fiscal VARCHAR(21), "
                               "CCF INTEGER, SubTotal DOUBLE PRECISION, Tp_Desc VARCHAR(1), Desconto_ST DOUBLE PRECISION, "
                               "Valor_Desconto DOUBLE PRECISION, Base_Calculo_ICMS DOUBLE PRECISION, "
                               "Valor_ICMS DOUBLE PRECISION, Base_Calculo_ICMS_ST DOUBLE PRECISION, "
                               "Valor_ICMS_ST DOUBLE PRECISION, Valor_IPI DOUBLE PRECISION, Valor_PIS DOUBLE PRECISION, "
                               "Valor_Cofins DOUBLE PRECISION, Valor_Total_Tributos DOUBLE PRECISION, "
                               "Valor_Total_NFCe DOUBLE PRECISION, CFOP_Descricao VARCHAR(255))"));
            // Desconto_Item is never filled by itens(), so it reads Null until the spreading
            // writes it; confere() uses this to tell an untouched row from one given a discount of
            // 0.00.
            sql(QStringLiteral("CREATE TABLE Tb_ItemXCupom (Código INTEGER PRIMARY KEY, Cod_Cupom INTEGER, "
                               "S_Fiscal VARCHAR(21), Desconto_Item DOUBLE PRECISION, Id_Item INTEGER, "
                               "Status INTEGER DEFAULT 0, Descricao VARCHAR(80), Valor_Liquido DOUBLE PRECISION, "
                               "CFOP_ECF VARCHAR(4), %1)")
                    .arg(impostos.join(QStringLiteral(", "))));
        }
    }

    // Runs a statement with its binds; a failure fails the test.
    QSqlQuery sql(const QString& texto, const QVariantMap& binds = {}) {
        QSqlQuery q(t.pasta.banco());
        // EXPECT and not ASSERT, because a GoogleTest ASSERT can only be used in a function
        // returning void. After a failure the function therefore goes on and still returns the
        // query.
        EXPECT_TRUE(q.prepare(texto)) << texto.toStdString();
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(it.key(), it.value());
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q;
    }

    QVariant cupom(qint64 ccf, const QVariant& subTotal, const QVariant& tpDesc = {}, const QVariant& descontoST = {},
                   const QVariant& valorDesconto = {}) {
        // Only the last three arguments have the Null fallback. The subtotal is bound as given, so
        // a test that wants it Null passes Nulo. The text column gets a Null of type QString and
        // the money columns one of type Double.
        sql(QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, CCF, SubTotal, Tp_Desc, Desconto_ST, Valor_Desconto) "
                           "VALUES ('NFCE01', :ccf, :sub, :tp, :dst, :vd)"),
            {{QStringLiteral(":ccf"), ccf},
             {QStringLiteral(":sub"), subTotal},
             {QStringLiteral(":tp"), tpDesc.isValid() ? tpDesc : QVariant(QMetaType(QMetaType::QString))},
             {QStringLiteral(":dst"), descontoST.isValid() ? descontoST : Nulo},
             {QStringLiteral(":vd"), valorDesconto.isValid() ? valorDesconto : Nulo}});
        // The row just inserted is taken to be the one with the largest key, which holds as long
        // as keys are assigned in rising order. itens() finds its own keys in the same way.
        return valor(QStringLiteral("SELECT MAX(Cod_Cupom) FROM Tb_Cupom"));
    }

    // Adds the item rows of a receipt in the order given (the order of sale); their keys.
    QVariantList itens(const QVariant& codCupom, const std::vector<ItemCalculo>& lista) {
        // The keys come back in the order of the list, so chaves[i] belongs to lista[i] in the
        // checks.
        QVariantList chaves;
        int n = 0;
        for (const ItemCalculo& i : lista) {
            QStringList colunas{QStringLiteral("Cod_Cupom"), QStringLiteral("S_Fiscal"), QStringLiteral("Id_Item"),
                                QStringLiteral("Descricao"), QStringLiteral("Status"), QStringLiteral("Valor_Liquido"),
                                QStringLiteral("CFOP_ECF")};
            // Braced initialisers are evaluated from left to right, so the ++n of Id_Item has
            // already happened when Descricao uses n. The first row is item 1, PRODUTO 1, and the
            // expected refusal messages quote both.
            QVariantMap binds{{QStringLiteral(":Cod_Cupom"), codCupom},
                              {QStringLiteral(":S_Fiscal"), QStringLiteral("NFCE01")},
                              {QStringLiteral(":Id_Item"), ++n},
                              {QStringLiteral(":Descricao"), QStringLiteral("PRODUTO %1").arg(n)},
                              {QStringLiteral(":Status"), i.status},
                              {QStringLiteral(":Valor_Liquido"), i.liquido},
                              {QStringLiteral(":CFOP_ECF"), i.cfop}};
            // Only the percentages and rates are inserted. The base and value columns stay Null,
            // so a figure found there later was written by the calculation.
            for (int k = 0; k < 5; ++k) {
                colunas << QString::fromLatin1(Percentuais[k]) << QString::fromLatin1(Aliquotas[k]);
                binds.insert(QStringLiteral(":") + QString::fromLatin1(Percentuais[k]), i.percentual[k]);
                binds.insert(QStringLiteral(":") + QString::fromLatin1(Aliquotas[k]), i.aliquota[k]);
            }
            // Each placeholder is the column name after a colon, so the keys put in binds above
            // must be spelt exactly like the entries of colunas.
            QStringList marcas;
            for (const QString& c : colunas)
                marcas << QStringLiteral(":") + c;
            sql(QStringLiteral("INSERT INTO Tb_ItemXCupom (%1) VALUES (%2)").arg(colunas.join(u','), marcas.join(u',')),
                binds);
            chaves << valor(QStringLiteral("SELECT MAX(Código) FROM Tb_ItemXCupom"));
        }
        return chaves;
    }

    QVariant valor(const QString& consulta, const QVariantMap& binds = {}) {
        QSqlQuery q = sql(consulta, binds);
        // No row gives an invalid QVariant, while a row holding a Null gives a valid one whose
        // isNull() is true.
        return q.next() ? q.value(0) : QVariant();
    }

    // A money column read back exactly; nothing for a Null.
    std::optional<Dinheiro> item_(const QVariant& chave, const char* coluna) {
        // The column name is put into the text because SQL can bind values but not identifiers;
        // the callers pass only names fixed in the tests.
        return Dinheiro::deVariant(valor(QStringLiteral("SELECT %1 FROM Tb_ItemXCupom WHERE Código = :k")
                                             .arg(QString::fromLatin1(coluna)),
                                         {{QStringLiteral(":k"), chave}}));
    }
    // Returns the raw value and not money, since CFOP_Descricao is read through it too; callers
    // wrap the money columns in Dinheiro::deVariant.
    QVariant doCupom(const QVariant& codCupom, const char* coluna) {
        return valor(QStringLiteral("SELECT %1 FROM Tb_Cupom WHERE Cod_Cupom = :k").arg(QString::fromLatin1(coluna)),
                     {{QStringLiteral(":k"), codCupom}});
    }

    // Every row of both tables (or of one receipt), to show what a step left alone.
    QStringList retrato(const QVariant& codCupom = {}) {
        QStringList linhas;
        for (const char* tabela : {"Tb_Cupom", "Tb_ItemXCupom"}) {
            QSqlQuery q(t.pasta.banco());
            EXPECT_TRUE(q.prepare(QStringLiteral("SELECT * FROM %1 WHERE :todos = 1 OR Cod_Cupom = :cupom")
                                      .arg(QString::fromLatin1(tabela))));
            q.bindValue(QStringLiteral(":todos"), codCupom.isValid() ? 0 : 1);
            q.bindValue(QStringLiteral(":cupom"), codCupom.isValid() ? codCupom : QVariant(0));
            EXPECT_TRUE(q.exec());
            while (q.next()) {
                QStringList campos;
                // A Null gets its own mark, because toString() would make it look like an empty
                // text and a change from one to the other would go unseen.
                for (int i = 0; i < q.record().count(); ++i)
                    campos << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                linhas << campos.join(u'|');
            }
        }
        return linhas;
    }
};

// The text has a decimal point and must be a valid amount, as the parsed result is dereferenced
// without a check. Expected values are written as text so that they never pass through a double.
Dinheiro R(const char* texto) { return *Dinheiro::deTexto(QString::fromLatin1(texto)); }

// ---- Item taxes ----------------------------------------------------------------------------------

TEST_F(CalculoNFCe, BaseEValorDeCadaImpostoEmCentavos) {
    struct Caso {
        Tributo tributo;
        double liquido, percentual, aliquota;
        const char* base;
        const char* valor;
    };
    // The halves fix the rounding rule: 0.50 at 25% is 0.125 and must give 0.13, and 33.33 at 50%
    // is 16.665 and must give 16.67, where rounding halves to even would give 0.12 and 16.66. The
    // last two rows show that a zero percentage or a zero rate is computed as zero and is not
    // refused.
    const Caso casos[] = {
        {ICMS, 10.00, 61.11, 18, "6.11", "1.10"}, // the value from the base already in cents
        {ICMS, 10.00, 100, 18, "10.00", "1.80"},
        {ICMS_ST, 0.50, 100, 25, "0.50", "0.13"}, // a half goes away from zero
        {PIS, 1.25, 100, 7, "1.25", "0.09"},     // 0.0875
        {Cofins, 3.70, 100, 7.6, "3.70", "0.28"},
        {IPI, 33.33, 50, 15, "16.67", "2.50"},  // 16.665 and 2.5005
        {ICMS, 10.00, 0, 18, "0.00", "0.00"},
        {ICMS, 10.00, 100, 0, "10.00", "0.00"},
    };
    qint64 ccf = 100;
    for (const auto& c : casos) {
        // Rows from earlier cases stay in the tables, so each case needs a number of its own, from
        // 101 up. A repeated number would be refused as two receipts.
        t.g.ContadorCCF = static_cast<double>(++ccf);
        const QVariant cod = cupom(ccf, c.liquido);
        const QVariant chave = itens(cod, {item(c.liquido).com(c.tributo, c.percentual, c.aliquota)}).first();
        // The subtotal argument can stay empty because the receipt row has a positive SubTotal of
        // its own.
        const ResultadoOperacao r = NFCe::Calcula_Impostos(t.ctx, {});
        ASSERT_TRUE(r.ok()) << r.mensagem.toStdString();
        const std::string onde = std::string(Percentuais[c.tributo]) + " " + std::to_string(c.liquido) + " at " +
                                 std::to_string(c.percentual) + "% / " + std::to_string(c.aliquota) + "%";
        EXPECT_EQ(item_(chave, Bases[c.tributo]), R(c.base)) << onde;
        EXPECT_EQ(item_(chave, Valores[c.tributo]), R(c.valor)) << onde;
        // The taxes the product does not have (Null percentage and rate) come out as 0.
        for (int k = 0; k < 5; ++k)
            if (k != c.tributo) {
                EXPECT_EQ(item_(chave, Bases[k]), Dinheiro{}) << onde << " " << Bases[k];
                EXPECT_EQ(item_(chave, Valores[k]), Dinheiro{}) << onde << " " << Valores[k];
            }
    }
}

TEST_F(CalculoNFCe, TotaisDoCupomSobreItensVivos) {
    // An older receipt left in the local file, with its note issued: never recomputed.
    const QVariant antigo = cupom(56, 20.00);
    const QVariant itemAntigo = itens(antigo, {item(20.00).com(ICMS, 100, 18)}).first();
    // 9.99 is a marker: recomputing this receipt would give 3.60 (18% of 20.00) and replace the
    // description, so either change would show.
    sql(QStringLiteral("UPDATE Tb_Cupom SET Valor_ICMS = 9.99, CFOP_Descricao = 'ANTIGA' WHERE Cod_Cupom = :k"),
        {{QStringLiteral(":k"), antigo}});

    const QVariant cod = cupom(57, 52.75);
    // Large amounts on the cancelled item make a mistake plain: counted in, it would add 18.00 to
    // the ICMS total and 10.00 to the IPI.
    ItemCalculo cancelado = item(100.00, 1).com(ICMS, 100, 18).com(IPI, 100, 10);
    cancelado.cfop = QStringLiteral("5405"); // the first row, but cancelled: not the note's CFOP
    // Its taxes are 0.63 (12% of 5.25) and 0.26 (5% of 5.25, 0.2625 before rounding). The totals
    // add these rounded cents.
    ItemCalculo combustivel = item(5.25).com(ICMS, 100, 12).com(IPI, 100, 5);
    combustivel.cfop = QStringLiteral("5656");
    const QVariantList chaves = itens(cod, {
        cancelado,
        item(10.00).com(ICMS, 61.11, 18).com(PIS, 100, 1.65).com(Cofins, 100, 7.6),
        item(37.50).com(ICMS_ST, 100, 18).com(IPI, 100, 10),
        combustivel,
    });
    const QStringList antigoAntes = retrato(antigo);
    // A description left over from another sale, which the calculation has to replace with the one
    // for this receipt.
    t.g.DescricaoCFOP = QStringLiteral("DE OUTRA VENDA");

    // 99.99 differs on purpose from the row's SubTotal of 52.75. The total expected below is
    // 56.76, which shows that the argument is ignored when the row has a value.
    const ResultadoOperacao r = NFCe::Calcula_Impostos(t.ctx, R("99.99"));
    ASSERT_TRUE(r.ok()) << r.mensagem.toStdString();

    // The cancelled item is computed and written, but adds nothing to the totals.
    EXPECT_EQ(item_(chaves[0], "Valor_ICMS"), R("18.00"));
    EXPECT_EQ(item_(chaves[0], "Valor_IPI"), R("10.00"));
    EXPECT_EQ(item_(chaves[2], "Valor_ICMS_ST"), R("6.75"));
    EXPECT_EQ(item_(chaves[2], "Valor_IPI"), R("3.75"));

    const auto totalDe = [&](const char* coluna) { return Dinheiro::deVariant(doCupom(cod, coluna)); };
    EXPECT_EQ(totalDe("Base_Calculo_ICMS"), R("11.36"));   // 6.11 + 5.25
    EXPECT_EQ(totalDe("Valor_ICMS"), R("1.73"));           // 1.10 + 0.63
    EXPECT_EQ(totalDe("Base_Calculo_ICMS_ST"), R("37.50"));
    EXPECT_EQ(totalDe("Valor_ICMS_ST"), R("6.75"));
    EXPECT_EQ(totalDe("Valor_IPI"), R("4.01"));            // 3.75 + 0.26
    EXPECT_EQ(totalDe("Valor_PIS"), R("0.17"));            // 0.165
    EXPECT_EQ(totalDe("Valor_Cofins"), R("0.76"));
    // 1.73 + 6.75 + 4.01 + 0.17 + 0.76, the five totals checked above.
    EXPECT_EQ(totalDe("Valor_Total_Tributos"), R("13.42")); // ICMS-ST included
    // IPI raises the note's total by exactly its sum; the other taxes leave it alone.
    EXPECT_EQ(totalDe("Valor_Total_NFCe"), R("52.75") + R("4.01"));
    // This is the text for 5102, the CFOP of the second row, which is the first live one. The 5405
    // of the cancelled row and the 5656 of the last must not decide it.
    EXPECT_EQ(doCupom(cod, "CFOP_Descricao").toString(),
              QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros"));
    EXPECT_EQ(t.g.DescricaoCFOP, QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros"));

    // The older receipt's rows are as they were.
    EXPECT_EQ(retrato(antigo), antigoAntes);
    // This item has a percentage and a rate, so a calculation that reached it would have left 3.60
    // here and not a Null.
    EXPECT_FALSE(item_(itemAntigo, "Valor_ICMS").has_value());
}

// The description is the note's nature of the operation, which holds 60 characters.
TEST_F(CalculoNFCe, DescricaoDoCFOPCabeNaNaturezaDaOperacao) {
    ItemCalculo st = item(4.00);
    // The spaces have to be trimmed before the lookup, or the code would not be found. The
    // description for 5405 is longer than the limit and is cut in the middle of a word, and the
    // same cut text must reach both the row and the global.
    st.cfop = QStringLiteral(" 5405 ");
    itens(cupom(57, 4.00), {st});
    ASSERT_TRUE(NFCe::Calcula_Impostos(t.ctx, {}).ok());
    EXPECT_EQ(t.g.DescricaoCFOP, QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros em op"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CFOP_Descricao FROM Tb_Cupom")).toString(), t.g.DescricaoCFOP);
}

TEST_F(CalculoNFCe, SubTotalSemValorUsaOSubTotalDoDispositivo) {
    // Zero, Null and a negative subtotal all count as absent, so the total starts from the
    // argument: 12.00 plus 10% IPI of 1.20 gives 13.20.
    for (const QVariant& subTotal : {QVariant(0.0), Nulo, QVariant(-1.0)}) {
        // Each pass reuses number 57, so the previous receipt has to go first or the next call
        // would find two.
        sql(QStringLiteral("DELETE FROM Tb_ItemXCupom"));
        sql(QStringLiteral("DELETE FROM Tb_Cupom"));
        const QVariant cod = cupom(57, subTotal);
        itens(cod, {item(12.00).com(IPI, 100, 10)});
        ASSERT_TRUE(NFCe::Calcula_Impostos(t.ctx, R("12.00")).ok());
        EXPECT_EQ(Dinheiro::deVariant(doCupom(cod, "Valor_Total_NFCe")), R("13.20"))
            << "SubTotal " << subTotal.toString().toStdString();
    }
}

TEST_F(CalculoNFCe, RecusasNaoGravamNada) {
    struct Caso {
        const char* nome;
        std::function<void(CalculoNFCe&)> prepara;
        const char* mensagem;
    };
    // Puts a valid item before the faulty one, so the refusal must name item 2 and the first item
    // must not have been written by then. The item is captured by value because the returned
    // lambda runs later, in the loop.
    const auto umItem = [](ItemCalculo i) {
        return [i](CalculoNFCe& f) { f.itens(f.cupom(57, 10.00), {item(1.00), i}); };
    };
    ItemCalculo semValor = item(0).com(ICMS, 100, 18);
    semValor.liquido = Nulo;
    ItemCalculo semCfop = item(2.00);
    semCfop.cfop = QStringLiteral("  ");
    ItemCalculo cfopDesconhecido = item(2.00);
    cfopDesconhecido.cfop = QStringLiteral("5929");
    // In the case without a CFOP the cancelled first row is passed over, the blank second row is
    // refused, and the valid CFOP of the third is not used in its place.
    const Caso casos[] = {
        {"sem cupom", [](CalculoNFCe& f) { f.itens(f.cupom(58, 10.00), {item(10.00)}); },
         "Cupom 57 não encontrado: NFC-e não emitida!"},
        {"dois cupons", [](CalculoNFCe& f) {
             f.itens(f.cupom(57, 10.00), {item(10.00)});
             f.itens(f.cupom(57, 5.00), {item(5.00)});
         },
         "Há 2 cupons com o número 57: NFC-e não emitida!"},
        {"todos cancelados", [](CalculoNFCe& f) { f.itens(f.cupom(57, 10.00), {item(10.00, 1), item(2.00, 1)}); },
         "Cupom sem itens: NFC-e não emitida!"},
        {"valor líquido Null", umItem(semValor), "Item 2 (PRODUTO 2) sem valor líquido: NFC-e não emitida!"},
        {"primeiro item vivo sem CFOP",
         [semCfop](CalculoNFCe& f) { f.itens(f.cupom(57, 10.00), {item(1.00, 1), semCfop, item(3.00)}); },
         "Item 2 (PRODUTO 2) sem CFOP: NFC-e não emitida!"},
        {"CFOP fora da tabela", [cfopDesconhecido](CalculoNFCe& f) { f.itens(f.cupom(57, 10.00), {cfopDesconhecido}); },
         "CFOP 5929 não cadastrado: NFC-e não emitida!"},
    };
    for (const auto& c : casos) {
        sql(QStringLiteral("DELETE FROM Tb_ItemXCupom"));
        sql(QStringLiteral("DELETE FROM Tb_Cupom"));
        c.prepara(*this);
        // Taken after the preparation, so that any difference found later comes from the call
        // itself.
        const QStringList antes = retrato();
        t.g.DescricaoCFOP = QStringLiteral("ANTERIOR");
        const ResultadoOperacao r = NFCe::Calcula_Impostos(t.ctx, R("10.00"));
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(retrato(), antes) << c.nome;
        // A refusal must leave the global description alone as well as the tables.
        EXPECT_EQ(t.g.DescricaoCFOP, QStringLiteral("ANTERIOR")) << c.nome;
    }
}

// ---- Subtotal discount apportioning ----------------------------------------------------------

class RateioDesconto : public CalculoNFCe {
protected:
    // The discount state the dialog leaves: the subtotal before it and the discount in money.
    void desconto(const char* subTotal, const char* valor) {
        // Sets only the state in memory; the receipt row gets its own Desconto_ST through cupom(),
        // and a test may give the two different amounts.
        t.g.BaseDescontoSubTotal = R(subTotal);
        t.g.ValorAuxiliar = R(valor).reais();
        t.g.DescontoSubTotalValor = R(valor).reais();
        t.g.DescontoSubTotalPercentual =
            *Decimal::deDouble(R(valor).reais() / R(subTotal).reais() * 100); // a double, as the dialog has it
        // A leftover cent from an earlier spreading, so that estadoLimpo() can tell a real reset
        // from a field that was zero all along.
        t.g.DescontoRateado = R("0.01");
    }
    // Checked after a spreading that succeeds, one that finds nothing to do and one that is
    // refused: the discount state is cleared in all three.
    void estadoLimpo() {
        EXPECT_EQ(t.g.BaseDescontoSubTotal, Dinheiro{});
        EXPECT_EQ(t.g.DescontoSubTotalValor, 0.0);
        EXPECT_EQ(t.g.DescontoSubTotalPercentual, Decimal{});
        EXPECT_EQ(t.g.DescontoRateado, Dinheiro{});
    }
    // The expected lists run parallel to the keys and need an entry for each. A discount of -9
    // stands for a Null column, that is, a row the spreading did not touch.
    void confere(const QVariantList& chaves, const std::vector<const char*>& descontos,
                 const std::vector<const char*>& liquidos) {
        for (int i = 0; i < chaves.size(); ++i) {
            EXPECT_EQ(item_(chaves[i], "Desconto_Item").value_or(R("-9")), R(descontos[i])) << "item " << i + 1;
            EXPECT_EQ(item_(chaves[i], "Valor_Liquido"), R(liquidos[i])) << "item " << i + 1;
        }
    }
};

TEST_F(RateioDesconto, ProporcionalOUltimoLevaORestante) {
    const QVariant cod = cupom(57, 30.00, QStringLiteral("V"), 1.00, 1.00);
    const QVariantList chaves = itens(cod, {item(10.00), item(15.00), item(5.00)});
    desconto("30.00", "1.00");
    ASSERT_TRUE(NFCe::Rateia_Desconto_SubTotal(t.ctx).ok());
    // 1.00 × 10/30 rounds to 0.33 and 1.00 × 15/30 is 0.50; the last item takes the 0.17 that is
    // left, not a share of its own.
    confere(chaves, {"0.33", "0.50", "0.17"}, {"9.67", "14.50", "4.83"});
    // The shares add up to the discount the receipt row holds, which the spreading leaves alone.
    EXPECT_EQ(Dinheiro::deVariant(valor(QStringLiteral("SELECT SUM(Desconto_Item) FROM Tb_ItemXCupom"))),
              Dinheiro::deVariant(doCupom(cod, "Valor_Desconto")));
    EXPECT_EQ(Dinheiro::deVariant(doCupom(cod, "Valor_Desconto")), R("1.00"));
    EXPECT_EQ(Dinheiro::deVariant(doCupom(cod, "Desconto_ST")), R("1.00"));
    estadoLimpo();
}

TEST_F(RateioDesconto, CasosDeRateio) {
    struct Caso {
        const char* nome;
        std::vector<ItemCalculo> itens;
        // Goes into the receipt row, while valor goes into the state in memory. They differ only
        // in the single-item case, where 2.35 is expected and not 3.50, so the row decides.
        const char* descontoST;
        const char* subTotal;
        const char* valor;
        std::vector<const char*> descontos, liquidos;
    };
    // Four items of 0.50 sharing 0.02 would each round 0.005 up to 0.01; the first two use up the
    // discount and the others get 0.00. In the 0.28 case the shares of 0.0542 round to 0.05, five
    // of them make 0.25, and the last item can hold only 0.01 of the remaining 0.03. The other two
    // cents go to the first two items, which end at 0.06.
    const Caso casos[] = {
        {"um só item leva o desconto do cupom", {item(7.00)}, "2.35", "7.00", "3.50", {"2.35"}, {"4.65"}},
        {"cancelados ficam como estão; o último vivo leva o resto",
         {item(10.00), item(4.00, 1), item(20.00), item(6.00, 1)}, "3.00", "30.00", "3.00",
         {"1.00", "-9", "2.00", "-9"}, {"9.00", "4.00", "18.00", "6.00"}},
        {"nenhuma parcela negativa", {item(0.50), item(0.50), item(0.50), item(0.50)}, "0.02", "2.00", "0.02",
         {"0.01", "0.01", "0.00", "0.00"}, {"0.49", "0.49", "0.50", "0.50"}},
        {"o que o último não comporta volta aos primeiros",
         {item(0.06), item(0.06), item(0.06), item(0.06), item(0.06), item(0.01)}, "0.28", "0.31", "0.28",
         {"0.06", "0.06", "0.05", "0.05", "0.05", "0.01"}, {"0.00", "0.00", "0.01", "0.01", "0.01", "0.00"}},
        {"desconto de todo o subtotal", {item(1.99), item(0.01)}, "2.00", "2.00", "2.00",
         {"1.99", "0.01"}, {"0.00", "0.00"}},
    };
    qint64 ccf = 200;
    for (const auto& c : casos) {
        t.g.ContadorCCF = static_cast<double>(++ccf);
        const QVariant cod = cupom(ccf, R(c.subTotal).reais(), QStringLiteral("V"), R(c.descontoST).reais());
        const QVariantList chaves = itens(cod, c.itens);
        desconto(c.subTotal, c.valor);
        const ResultadoOperacao r = NFCe::Rateia_Desconto_SubTotal(t.ctx);
        ASSERT_TRUE(r.ok()) << c.nome << ": " << r.mensagem.toStdString();
        // confere() reports only an item number, so the trace adds the name of the case to its
        // failures.
        SCOPED_TRACE(c.nome);
        confere(chaves, c.descontos, c.liquidos);
        estadoLimpo();
    }
}

TEST_F(RateioDesconto, SemCupomComDescontoNadaMuda) {
    struct Caso {
        const char* nome;
        std::function<void(CalculoNFCe&)> prepara;
    };
    // A discount amount in the row is not enough: Tp_Desc must be set, exactly one receipt must
    // have the current number, and it must have a live item.
    const Caso casos[] = {
        {"sem cupom", [](CalculoNFCe& f) { f.itens(f.cupom(58, 10.00, QStringLiteral("V"), 1.00), {item(10.00)}); }},
        {"Tp_Desc Null", [](CalculoNFCe& f) { f.itens(f.cupom(57, 10.00, {}, 1.00), {item(10.00)}); }},
        {"dois cupons", [](CalculoNFCe& f) {
             f.itens(f.cupom(57, 10.00, QStringLiteral("V"), 1.00), {item(10.00)});
             f.itens(f.cupom(57, 10.00, QStringLiteral("V"), 1.00), {item(10.00)});
         }},
        {"todos os itens cancelados",
         [](CalculoNFCe& f) { f.itens(f.cupom(57, 10.00, QStringLiteral("V"), 1.00), {item(6.00, 1), item(4.00, 1)}); }},
    };
    for (const auto& c : casos) {
        sql(QStringLiteral("DELETE FROM Tb_ItemXCupom"));
        sql(QStringLiteral("DELETE FROM Tb_Cupom"));
        c.prepara(*this);
        const QStringList antes = retrato();
        desconto("10.00", "1.00");
        // Finding nothing to spread counts as success, unlike Calcula_Impostos, which refuses a
        // missing or duplicated receipt.
        EXPECT_TRUE(NFCe::Rateia_Desconto_SubTotal(t.ctx).ok()) << c.nome;
        EXPECT_EQ(retrato(), antes) << c.nome;
        estadoLimpo();
    }
}

TEST_F(RateioDesconto, RecusasNaoGravamNada) {
    ItemCalculo semValor = item(0);
    semValor.liquido = Nulo;
    struct Caso {
        std::vector<ItemCalculo> itens;
        const char* valor;
        const char* mensagem;
    };
    // The discount limit is tested one cent past the items' total of 5.00 + 3.00. A discount equal
    // to the total is accepted, as the last case of CasosDeRateio shows.
    const Caso casos[] = {
        {{item(5.00), semValor}, "1.00", "Item 2 (PRODUTO 2) sem valor líquido: desconto não rateado!"},
        {{item(5.00), item(-1.00)}, "1.00", "Item 2 (PRODUTO 2) com valor negativo: desconto não rateado!"},
        {{item(5.00), item(3.00)}, "8.01", "Desconto de R$ 8,01 fora do total dos itens (R$ 8,00): desconto não rateado!"},
    };
    for (const auto& c : casos) {
        sql(QStringLiteral("DELETE FROM Tb_ItemXCupom"));
        sql(QStringLiteral("DELETE FROM Tb_Cupom"));
        itens(cupom(57, 8.00, QStringLiteral("V"), R(c.valor).reais()), c.itens);
        const QStringList antes = retrato();
        desconto("8.00", c.valor);
        EXPECT_EQ(NFCe::Rateia_Desconto_SubTotal(t.ctx).mensagem, QString::fromUtf8(c.mensagem));
        // The first item is valid in each of these cases, so this also shows that its share was
        // not written before the refusal.
        EXPECT_EQ(retrato(), antes) << c.mensagem;
        estadoLimpo();
    }
}

// The spread discount is what the taxes are computed on.
TEST_F(RateioDesconto, ImpostosSobreOValorComDesconto) {
    const QVariant cod = cupom(57, 30.00, QStringLiteral("V"), 1.00, 1.00);
    const QVariantList chaves =
        itens(cod, {item(10.00).com(ICMS, 100, 18), item(15.00).com(ICMS, 100, 18), item(5.00).com(ICMS, 100, 18)});
    desconto("30.00", "1.00");
    // The spreading has to come first, because it lowers the Valor_Liquido that the taxes are then
    // computed on. In the other order the first item would keep a base of 10.00 and an ICMS of
    // 1.80.
    ASSERT_TRUE(NFCe::Rateia_Desconto_SubTotal(t.ctx).ok());
    ASSERT_TRUE(NFCe::Calcula_Impostos(t.ctx, {}).ok());
    EXPECT_EQ(item_(chaves[0], "Valor_BC_ICMS"), R("9.67"));
    // 18% of 9.67 is 1.7406.
    EXPECT_EQ(item_(chaves[0], "Valor_ICMS"), R("1.74"));
    // 9.67 + 14.50 + 4.83, which is the subtotal of 30.00 less the discount of 1.00.
    EXPECT_EQ(Dinheiro::deVariant(doCupom(cod, "Base_Calculo_ICMS")), R("29.00"));
}

} // namespace
