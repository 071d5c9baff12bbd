// Sintegra records 50, 54, 74 and 75 and the period product staging Tb_75: a hand-computed golden
// file of the month's purchase invoices (a cancelled one, one covered by receipts, three rates with
// freight, one number from two suppliers) checked byte for byte and by the layout checker; 74 and
// 75 over a product set with negative and fractional stock, a missing NCM, a missing product and a
// tax index without a rate; the staging of sales, purchases and model-2 items stand-alone and in
// network mode with and without the server; the slot-to-rate mapping as a table.
#include "sintegra/ArquivoSintegra.h"

#include "base/ConectaBancos.h"
#include "base/ParametrosBD.h"
#include "fiscalmenu/ArquivosProdutos.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "products/RepositorioProdutos.h"
#include "salerecord/Cancela_Cupom.h"
#include "salerecord/Estoque_Servidor.h"
#include "sintegra/Registro50_54.h"
#include "sintegra/Registro74_75.h"
#include "sintegra/Tb75.h"
#include "purchases/LojaCompras.h"
#include "sintegra/VerificaSintegra.h"
#include "support/Fixtures.h"
#include "support/LinhasBanco.h"
#include "support/VendaTeste.h"

#include <QFile>

namespace {
// Helper names of this file only: the test build may compile several test files in one unit.
namespace compras_sintegra {

using namespace lumivo;
using namespace lumivo::teste;
using lumivo::teste::sintegra::conferirSintegra;

// Bare CNPJ digits, as Tb_Entrada stores them and as the 14-digit field of the file shows them.
// The third is the issuer's own number, the digits of EmitenteCNPJ in AmbienteCompras, and stands
// on the outgoing invoice.
const QString kFornA = QStringLiteral("04252011000110");
const QString kFornB = QStringLiteral("60746948000112");
const QString kProprio = QStringLiteral("11222333000181");

// Records 10 and 11 as they must come out of the settings made in AmbienteCompras; a setting
// changed there has to be changed here too. Accents are folded (São gives Sao), punctuation leaves
// the numbers, text is padded with blanks on the right and numbers with zeros on the left, so
// house number 123 is written 00123. Each line is 126 bytes plus CRLF.
const QByteArray kCabecalho =
    "1011222333000181110042490114  Padaria Sao Joao Ltda            "
    "  Sao Paulo                     SP11333344442026110120261130331\r\n"
    "11Rua das Acacias                   00123Loja 2                "
    "Centro         01001000Maria Jose                  011999998888\r\n";

// Six records 50, seven 54 and four 75 for the invoices of notasDoMes. An invoice has one 50 line
// per rate, lowest rate first. The cancelled invoice and the one covered by receipts have zero
// amounts in 50; the cancelled one ends in S and still lists its item in 54, the other has no 54.
// Item 991 has no product code and carries the freight, 15,50, in the discount field. Record 75
// shows 1001 at 0700, the rate of its first purchase, not the 12 % of its second.
const QByteArray kDouradoCompras =
    "5004252011000110123456789110  20261105SP01   0001231102T00000000"
    "0110700000000010000000000000070000000000000000000000001070700N\r\n"
    "5004252011000110123456789110  20261105SP01   0001231102T00000000"
    "0553600000000050000000000000600000000000000000000000005361200N\r\n"
    "5004252011000110123456789110  20261105SP01   0001231102T00000000"
    "1140700000000100000000000001700000000000000000000000014071700N\r\n"
    "5060746948000112ISENTO        20261106RJ01   0001232102T0000000"
    "00080000000000008000000000000096000000000000000000000000001200N\r\n"
    "5004252011000110123456789110  20261107SP01   0001241102T0000000"
    "00000000000000000000000000000000000000000000000000000000000000S\r\n"
    "5011222333000181110042490114  20261110SP01   0002005929P0000000"
    "00000000000000000000000000000000000000000000000000000000000000N\r\n"
    "540425201100011001   00012311020000011001          000000025000"
    "000000010000000000000000000000010000000000000000000000000000700\r\n"
    "540425201100011001   00012311020000021002          000000010000"
    "000000020000000000000000000000020000000000000000000000000001200\r\n"
    "540425201100011001   00012311020000031003          000000030000"
    "000000030000000000000000000000030000000000000000000000000001200\r\n"
    "540425201100011001   00012311020000041004          000000010000"
    "000000100000000000001500000000100000000000000000000000005001700\r\n"
    "540425201100011001   0001231102000991              000000000000"
    "000000000000000000015500000000000000000000000000000000000000000\r\n"
    "546074694800011201   00012321020000011001          000000010000"
    "000000008000000000000000000000008000000000000000000000000001200\r\n"
    "540425201100011001   00012411020000011002          000000010000"
    "000000005000000000000000000000005000000000000000000000000001700\r\n"
    "7520261101202611301001          10063021ARROZ TIPO 1 5KG       "
    "                              PCT   000000700000000000000000000\r\n"
    "7520261101202611301002                  FEIJAO CARIOCA 1KG     "
    "                              KG    000001200000000000000000000\r\n"
    "7520261101202611301003          15079011OLEO DE SOJA 900ML     "
    "                              UN    000001200000000000000000000\r\n"
    "7520261101202611301004          17019900ACUCAR CRISTAL 5KG     "
    "                              PCT   000001700000000000000000000\r\n";

// Text for a failure message: the first line that differs, counted from 1, with both versions. The
// byte comparison in the test decides, not this function.
std::string diferencaCompras(const QByteArray& obtido, const QByteArray& esperado) {
    const QList<QByteArray> o = obtido.split('\n'), e = esperado.split('\n');
    // Runs to the longer of the two, since value() gives an empty array past the end and a cut
    // file then still shows where it stops. The price is that a difference of only a final line
    // break goes unnamed: both sides read as empty there.
    for (qsizetype i = 0; i < std::max(o.size(), e.size()); ++i)
        if (o.value(i) != e.value(i))
            return "linha " + std::to_string(i + 1) + "\n obtida:   " + o.value(i).toStdString() +
                   "\n esperada: " + e.value(i).toStdString();
    return {};
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here. Tests that need to tell them apart ask QFile::exists.
QByteArray leCompras(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A purchase invoice header as the purchase window stores it (CNPJ digits, amounts as NUMERIC).
void notaCompra(const QSqlDatabase& db, qint64 nf, const QString& cnpj, const char* ie, QDate data, const char* uf,
                const char* cfop, const char* emitente, const char* status, const QString& tipo, const char* isento,
                const char* frete) {
    // One date fills both Data and Data_Entrada, so invoices made here fall in the same month by
    // either. Valor_NF is stored as 0, which means the totals in the expected records come from
    // the items plus the header's charges. The parameter isento goes to the column IF, where the
    // purchase window stores the ICMS-ST value.
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_Entrada (NF, CNPJ, IE, Data, Data_Entrada, UF, CFOP, Modelo, Serie, Tipo, "
                              "Status, Emitente, Valor_NF, b_Calculo, V_ICMS, IF, Frete, Desconto, IPI, b_CalculoIF, "
                              "Outras_Desp, Valor_Seguro, Validada) VALUES (?, ?, ?, ?, ?, ?, ?, '01', '', ?, ?, ?, 0, 0, "
                              "0, ?, ?, 0, 0, 0, 0, 0, 1)"),
               {nf, cnpj, QString::fromUtf8(ie), data, data, QString::fromLatin1(uf), QString::fromLatin1(cfop), tipo,
                QString::fromLatin1(status), QString::fromLatin1(emitente), QString::fromLatin1(isento),
                QString::fromLatin1(frete)});
}

// One purchase item, its amounts as decimal text with a point, bound as they stand. The tests fill
// it by position, so the order of the fields is part of its use.
struct ItemCompra {
    int n;
    qint64 codigo;
    // Stored both as the invoice quantity and as the stock quantity. Record 54 writes it with
    // three decimals: "2.500" becomes 2500.
    const char* qd;
    // Value of the goods before the item's discount and IPI; both are stored apart from it.
    const char* total;
    // Purchase rate in percent, not a slot number. Records 50 and 54 group and print by it, and a
    // product not yet registered gets its tax index from it.
    const char* stCompra;
    // ICMS base of the item. What a 50 line has beyond its base goes to isenta or outras.
    const char* base;
    const char* icms;
    const char* ipi;
    const char* desconto;
};

// Number, CNPJ and date repeat those of the header, since two suppliers may use the same number.
// The description and the price 9,90 set here are what a product registered from the purchase must
// later show, and the CST is fixed at 000, fully taxed.
void itensCompra(const QSqlDatabase& db, qint64 nf, const QString& cnpj, QDate data, const char* cfop,
                 std::initializer_list<ItemCompra> itens) {
    for (const ItemCompra& i : itens)
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_EntradaXItem (NF, CNPJ, Data, N_Item, Codigo, Descricao, QD_Item_NF, "
                                  "Vlr_Item_NF, Valor_Total, ST_Compra, Preco_Venda, CFOP, CST, B_Calc_ICMS, Valor_ICMS, "
                                  "Valor_IPI, QD, VL_Desconto, UN_Entrada, Tipo) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, "
                                  "'9.90', ?, '000', ?, ?, ?, ?, ?, 'UN', 0)"),
                   {nf, cnpj, data, i.n, i.codigo, QStringLiteral("ITEM %1 COMPRADO").arg(i.codigo),
                    QString::fromLatin1(i.qd), QString::fromLatin1(i.total), QString::fromLatin1(i.stCompra),
                    QString::fromLatin1(cfop), QString::fromLatin1(i.base), QString::fromLatin1(i.icms),
                    QString::fromLatin1(i.ipi), QString::fromLatin1(i.qd), QString::fromLatin1(i.desconto)});
}

// A product registered through the product repository, as the product window does.
void produtoSintegra(const QSqlDatabase& db, qint64 codigo, const QString& descricao, const char* st, const char* qd,
                     const char* preco, const char* un, const char* ncm) {
    // Filled by the repository when the insert fails, and printed with the assertion.
    ErroBanco e;
    // A failed ASSERT leaves only this helper, as gtest does in any subroutine; the calling test
    // goes on without the product and fails later on its own checks.
    ASSERT_TRUE(Produtos::InsereProduto(db,
                                        {{QStringLiteral("CODIGO"), codigo},
                                         {QStringLiteral("DESCRICAO"), descricao},
                                         {QStringLiteral("ST"), QString::fromLatin1(st)},
                                         {QStringLiteral("QD"), QString::fromLatin1(qd)},
                                         {QStringLiteral("PRECO"), QString::fromLatin1(preco)},
                                         {QStringLiteral("UN"), QString::fromLatin1(un)},
                                         {QStringLiteral("Cod_NCM"), QString::fromLatin1(ncm)}},
                                        &e))
        << e.descricao.toStdString();
}

// Writes the day's closing in Tb_Z. An open day is one whose final counter COO_Fin is NULL; its
// sales must stay out of the staging. The default serial is the one venda60D uses, so the two rows
// belong together by machine and date.
void zFechado(const QSqlDatabase& db, QDate dia, bool fechado, const QString& serie = QStringLiteral("BE0910101000112345")) {
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, VB, GT, "
                              "Hora_Emissao, Modelo, MF, Usuario) VALUES ('000041', ?, ?, ?, '0001', '000100', ?, "
                              "'000002', '10.00', '1000.00', '23:10:00', 'MP-4000 TH FI', '', '01')"),
               {serie, dia, dia, fechado ? QVariant(QStringLiteral("000103")) : QVariant(QMetaType(QMetaType::QString))});
}

// One product's sales on one day. The code in ST may be a slot such as "01" or a letter such as
// "F", and the net value is always 10, so only date, code, rate and quantity tell one row from
// another.
void venda60D(const QSqlDatabase& db, QDate dia, qint64 codigo, const char* st, const char* qd,
              const QString& serie = QStringLiteral("BE0910101000112345")) {
    executaSql(db, QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES (?, ?, ?, '10.000000', ?, ?)"),
               {dia, codigo, QString::fromLatin1(qd), QString::fromLatin1(st), serie});
}

// An item of a model-2 invoice. Here st is a whole percentage, not a slot: 7 must be staged as
// 0700 and 0 as 0000.
void itemModelo2(const QSqlDatabase& db, qint64 nf, QDate dia, qint64 codigo, int st) {
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_NF2XItem (NF, Data, CODIGO, Descricao, QD, Valor_Unit, Valor_Total, ST, "
                              "Status, ID_Prod, UN) VALUES (?, ?, ?, 'PRODUTO', 1, '5.00', '5.00', ?, 0, 1, 'UN')"),
               {nf, dia, codigo, st});
}

// The environment the tests below start from: issuer, rates and data folder, with shortcuts to run
// the generator and read its results. Each test makes its own, so rows and messages do not pass
// from one to the next.
struct AmbienteCompras {
    AmbienteCompras() {
        // The issuer's data is entered the way a shop types it, with accents, dots and brackets,
        // so that the golden header also proves the folding and the stripping.
        EstadoGlobal& g = a.g;
        // This title and the one on the next line are kept different on purpose of the checks: the
        // notice of an unregistered item appears under DesenvolvedorResponsavel, the message that
        // stops the staging under TituloSistema.
        g.TituloSistema = QStringLiteral("Lumivo PDV");
        g.DesenvolvedorResponsavel = QStringLiteral("Suporte Lumivo");
        g.EmitenteRazaoSocial = QStringLiteral("Padaria São João Ltda");
        g.EmitenteCNPJ = QStringLiteral("11.222.333/0001-81");
        g.EmitenteIE = QStringLiteral("110.042.490.114");
        g.EmitenteCidade = QStringLiteral("São Paulo");
        g.EmitenteUF = QStringLiteral("SP");
        g.EmitenteFax = QStringLiteral("(11) 3333-4444");
        g.EmitenteEndereco = QStringLiteral("Rua das Acácias");
        g.EmitenteNumero = QStringLiteral("123");
        g.EmitenteComplemento = QStringLiteral("Loja 2");
        g.EmitenteBairro = QStringLiteral("Centro");
        g.EmitenteCEP = QStringLiteral("01001-000");
        g.EmitenteResponsavel = QStringLiteral("Maria José");
        g.EmitenteFone = QStringLiteral("(11) 99999-8888");
        // The rate settings as the loader reads the rows ALIQUOTA1..5.
        for (const auto& [slot, linha] : {std::pair{1, "T18,00"}, std::pair{2, "T12,00"}, std::pair{3, "S05,00"},
                                          std::pair{4, "T07,00"}, std::pair{5, "T25,00"}})
            EXPECT_TRUE(Funcoes_Genericas::LeAliquota(g, slot, QString::fromLatin1(linha)));
    }
    // The program folder's database. It holds everything when stand-alone, while in network mode
    // it keeps Tb_75 and this terminal's own sales.
    QSqlDatabase local() const { return a.pasta.banco(); }
    // The file name depends on the month, so a test that runs another month must pass the same
    // date here as to rodar.
    QString caminho(const QDate& mes = QDate(2026, 11, 1)) const {
        return a.pasta.arquivo(Sintegra::nomeArquivoSintegra(mes));
    }
    // Runs the whole generator for one month. Without servidor the data is the local one; a test
    // that wants another month stand-alone passes {} in its place.
    Sintegra::ResultadoSintegra rodar(const Sintegra::OpcoesSintegra& o, const std::optional<FonteDados>& servidor = {},
                                      const QDate& mes = QDate(2026, 11, 1)) {
        // The source is chosen from the server, the local folder and ModoRede, so a network test
        // has to set ModoRede before it calls rodar.
        const auto origem = ArquivoFiscal::origemPeriodo(servidor, a.pasta.local(), a.g.ModoRede);
        EXPECT_TRUE(origem.origem.has_value()) << origem.erro.toStdString();
        // A fresh set of writers for each run, so that a second run in the same test does not
        // share writers with the first.
        auto escritores = Sintegra::escritoresSintegra();
        // mes has to be the first of its month: adding daysInMonth() - 1 then gives the last day,
        // 1 + 29 = 30 for November.
        return Sintegra::geraArquivoSintegra(a.ctx, {mes, mes.addDays(mes.daysInMonth() - 1)}, o, *origem.origem,
                                             escritores);
    }
    // Rows come as "code|rate", ordered by code so that the lists compared in the tests do not
    // depend on the order of insertion.
    QStringList tb75() const { return linhasSql(local(), QStringLiteral("SELECT CODIGO, ST FROM Tb_75 ORDER BY CODIGO")); }
    AmbienteTeste a;
};

// The month of the golden file: a supplier's invoice at three rates with freight, the same number
// from a second supplier, a cancelled invoice, an outgoing invoice covered by receipts, and
// October's invoice that is not in the file.
void notasDoMes(const QSqlDatabase& db) {
    const QString entrada = QStringLiteral("ENTRADA");
    // The total is 160,00 of goods + 5,00 + 15,50 of freight = 180,50. The lines themselves bring
    // 10,00, 50,00 and 103,50 (100,00 less 1,50 of discount plus 5,00 of IPI), which leaves 17,00
    // to spread over net goods of 158,50: 1,07, 5,36 and, for the last line, the remaining 10,57.
    // Hence 11,07, 55,36 and 114,07 in the golden lines.
    notaCompra(db, 123, kFornA, "123.456.789.110", QDate(2026, 11, 5), "SP", "1102", "TERCEIROS", "NORMAL", entrada,
               "5.00", "15.50");
    itensCompra(db, 123, kFornA, QDate(2026, 11, 5), "1102",
                {{1, 1001, "2.500", "10.00", "7.00", "10.00", "0.70", "0.00", "0.00"},
                 {2, 1002, "1.000", "20.00", "12.00", "20.00", "2.40", "0.00", "0.00"},
                 {3, 1003, "3.000", "30.00", "12.00", "30.00", "3.60", "0.00", "0.00"},
                 {4, 1004, "1.000", "100.00", "17.00", "100.00", "17.00", "5.00", "1.50"}});
    // Same number, other supplier, and 1001 again at another rate. Matching items by number alone
    // would mix the two invoices, and 75 has to settle for one rate for the product.
    notaCompra(db, 123, kFornB, "ISENTO", QDate(2026, 11, 6), "RJ", "2102", "TERCEIROS", "NORMAL", entrada, "0.00",
               "0.00");
    itensCompra(db, 123, kFornB, QDate(2026, 11, 6), "2102", {{1, 1001, "1.000", "8.00", "12.00", "8.00", "0.96", "0.00", "0.00"}});
    // Cancelled: 50 must have zeros and S, although the item below has a value and ICMS.
    notaCompra(db, 124, kFornA, "123.456.789.110", QDate(2026, 11, 7), "SP", "1102", "TERCEIROS", "CANCELADA", entrada,
               "0.00", "0.00");
    itensCompra(db, 124, kFornA, QDate(2026, 11, 7), "1102", {{1, 1002, "1.000", "5.00", "17.00", "5.00", "0.85", "0.00", "0.00"}});
    // Issued by the shop itself for a sale already recorded by receipts. Its 50,00 must not be
    // declared a second time, so the golden line has zeros and no item in 54.
    notaCompra(db, 200, kProprio, "110.042.490.114", QDate(2026, 11, 10), "SP", "5929", "PROPRIO", "NORMAL",
               QStringLiteral("SAÍDA COM CUPOM FISCAL"), "0.00", "0.00");
    itensCompra(db, 200, kProprio, QDate(2026, 11, 10), "5929", {{1, 1004, "1.000", "50.00", "17.00", "50.00", "8.50", "0.00", "0.00"}});
    // The day before the period begins. Its product 1005 is not registered, so taking this invoice
    // in by mistake would add lines to the file or stop it.
    notaCompra(db, 99, kFornA, "123.456.789.110", QDate(2026, 10, 31), "SP", "1102", "TERCEIROS", "NORMAL", entrada,
               "0.00", "0.00");
    itensCompra(db, 99, kFornA, QDate(2026, 10, 31), "1102", {{1, 1005, "1.000", "1.00", "17.00", "1.00", "0.17", "0.00", "0.00"}});
    // The index registered here, slot 2 at 12 %, differs from the 7 % of the first purchase. The
    // golden 75 has 0700, which shows the rate comes from the purchase and not from the product.
    produtoSintegra(db, 1001, QStringLiteral("ARROZ TIPO 1 5KG"), "02", "10.000", "25.90", "PCT", "10063021");
    // No NCM: record 75 has eight blanks in its place.
    produtoSintegra(db, 1002, QStringLiteral("FEIJAO CARIOCA 1KG"), "02", "4.000", "8.50", "KG", "");
    // The accents here and in the next product must be folded in 75: OLEO, ACUCAR.
    produtoSintegra(db, 1003, QStringLiteral("ÓLEO DE SOJA 900ML"), "01", "6.000", "7.20", "UN", "15079011");
    produtoSintegra(db, 1004, QStringLiteral("AÇÚCAR CRISTAL 5KG"), "01", "2.000", "21.00", "PCT", "17019900");
}

// Record 54 is optional and off by default; with it on, the products bought go into 75 as well.
Sintegra::OpcoesSintegra com54() {
    Sintegra::OpcoesSintegra o;
    o.registro54 = true;
    return o;
}

TEST(Sintegra50e54, DouradoDasNotasDoMesConferidoPeloLeiaute) {
    AmbienteCompras s;
    notasDoMes(s.local());
    const auto r = s.rodar(com54());
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    // The trailer counts the lines: 6 of 50, 7 of 54, 4 of 75 and 20 in total, which takes in
    // records 10 and 11 and the trailer itself (2 + 6 + 7 + 4 + 1).
    const QByteArray esperado = kCabecalho + kDouradoCompras +
                                "9011222333000181110042490114  5000000006540000000775000000049900000020             "
                                "                                          1\r\n";
    // The bytes are compared raw, so a wrong line end or a file cut short fails as well.
    const QByteArray arquivo = leCompras(s.caminho());
    EXPECT_EQ(arquivo, esperado) << diferencaCompras(arquivo, esperado);
    // A second opinion on the layout: an empty text means no complaint. It guards against a golden
    // text that is itself malformed.
    EXPECT_EQ(conferirSintegra(arquivo), "");
    // The staging is working data of one run and must be empty after it.
    EXPECT_TRUE(s.tb75().isEmpty());
    // Only record 60's notice of a month without closed days.
    EXPECT_EQ(s.a.msg.textos(), QStringList{QStringLiteral("Não Existe Movimento no Período Informado!")});
}

TEST(Sintegra50e54, SemO54SoOs50ESemProdutosComprados) {
    AmbienteCompras s;
    notasDoMes(s.local());
    // Default options: the invoices are still declared in 50, but their products are not
    // collected, and with no closed sales either there is nothing for 75.
    const auto r = s.rodar({});
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = leCompras(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    EXPECT_EQ(r.contadores.de(50), 6);
    EXPECT_EQ(r.contadores.de(54), 0);
    EXPECT_EQ(r.contadores.de(75), 0);
}

// An invoice without items, a rate that is no rate, or a total below its items' bases stops the
// run: no file, an earlier file of the month as it was, and never a success over a cut file.
TEST(Sintegra50e54, NotaSemItensOuAliquotaInvalidaParaSemArquivo) {
    // One way to make invoice 321 invalid, and the beginning of the message that must name it.
    struct Caso {
        const char* nome;
        const char* stCompra; // nullptr: no item
        QString erro;
        // Most cases need no discount; the last one sets 0,50 to bring the total below the base.
        const char* desconto = "0.00";
    };
    // The rate field has four digits, two of them decimals, so 99,99 is the most it holds and
    // 150,00 cannot be written. In the last case goods of 1,00 less a discount of 0,50 make a
    // total of 0,50 under a base of 1,00.
    const Caso casos[] = {
        {"sem itens", nullptr, QStringLiteral("Erro! Não existe Produtos Cadastrados para a NF: 321")},
        {"alíquota acima de 99,99", "150.00", QStringLiteral("NF 321 do CNPJ 04252011000110: alíquota")},
        {"desconto da nota além do que fica fora da base", "17.00",
         QStringLiteral("NF 321 do CNPJ 04252011000110: o total da nota (0,50) é menor que as bases"), "0.50"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteCompras s;
        // The valid invoices of the month come first by date, so the run meets the bad one of the
        // 20th after it has had good records to write.
        notasDoMes(s.local());
        {
            // The inner block closes and flushes this file before the generator runs; its content
            // stands for a file made earlier in the month.
            QFile f(s.caminho());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("ANTERIOR\r\n");
        }
        notaCompra(s.local(), 321, kFornA, "123.456.789.110", QDate(2026, 11, 20), "SP", "1102", "TERCEIROS", "NORMAL",
                   QStringLiteral("ENTRADA"), "0.00", "0.00");
        if (c.stCompra)
            itensCompra(s.local(), 321, kFornA, QDate(2026, 11, 20), "1102",
                        {{1, 1001, "1.000", "1.00", c.stCompra, "1.00", "0.17", "0.00", "0.00"}});
        // notaCompra always stores a discount of 0, hence this update of the header.
        executaSql(s.local(), QStringLiteral("UPDATE Tb_Entrada SET Desconto = ? WHERE NF = 321"),
                   {QString::fromLatin1(c.desconto)});
        const auto r = s.rodar(com54());
        // Failure has to show in three ways: the result, the untouched file and the emptied
        // staging.
        EXPECT_FALSE(r.gerado);
        // Only the beginning is compared; the message goes on with details after it.
        EXPECT_TRUE(r.erro.startsWith(c.erro)) << r.erro.toStdString();
        EXPECT_EQ(leCompras(s.caminho()), QByteArray("ANTERIOR\r\n"));
        EXPECT_TRUE(s.tb75().isEmpty());
    }
}

// ---- 74 and 75 ----

void produtosInventario(const QSqlDatabase& db) {
    // The values for record 74: 12,500 x 3,20 = 40,00 for this product and 30,000 x 0,55 = 16,50
    // for product 13.
    produtoSintegra(db, 10, QStringLiteral("ARROZ AGULHINHA"), "01", "12.500", "3.20", "KG", "10063021");
    produtoSintegra(db, 11,
                    QStringLiteral("DESCRIÇÃO MUITO LONGA DE UM PRODUTO QUE PASSA DO LIMITE DO CAMPO DE CINQUENTA E TRES"),
                    "14", "-3.000", "5.00", "UN", "");
    // The blanks around the NCM are part of the test: they must be trimmed before the field is
    // padded to eight places.
    produtoSintegra(db, 12, QStringLiteral("AGUA MINERAL 500ML"), "02", "0.000", "1.99", "UN", " 2201100 ");
    produtoSintegra(db, 13, QStringLiteral("OVOS"), "15", "30.000", "0.55", "DZ", "04072100");
    produtoSintegra(db, 14, QStringLiteral("LIVRO"), "16", "1.333", "10.01", "UN", "49019900");
}

// An NF-e of 9 digits entered through the purchase window's logic, with ICMS-ST on it: records 50
// and 54 carry model 55, its series and the number's last 6 digits; the ICMS-ST value goes to
// "outras" with the goods of CST 060, never to "isenta ou não tributada".
TEST(Sintegra50e54, NotaEletronicaDigitadaComSubstituicao) {
    AmbienteCompras s;
    lojaCompras(s.a);
    s.a.g.TecnologiaECF = QStringLiteral("BEMATECH");
    produtoSintegra(s.local(), 1001, QStringLiteral("ARROZ TIPO 1 5KG"), "01", "0.000", "25.90", "PCT", "10063021");
    NotaEntrada n(s.a.ctx);
    // The calls follow the order of a user at the window: open it, leave the CNPJ, leave the
    // number, fill in the rest, store the header and only then open the items.
    ASSERT_TRUE(n.Form_Activate()) << s.a.msg.textos().join(u'|').toStdString();
    n.cnpj = FornecedorComprasA;
    n.Msk_CNPJ_LostFocus();
    n.numero = QStringLiteral("123456789");
    n.Txt_NF_LostFocus();
    n.dataEmissao = n.dataEntrada = QStringLiteral("05112026");
    n.cfop = QStringLiteral("1403");
    n.tipo = QStringLiteral("ENTRADA");
    n.modelo = QStringLiteral("NF-e");
    // The series is a single character and must reach the file padded to three.
    n.serie = QStringLiteral("2");
    n.baseST = QStringLiteral("120,00");
    // 4 x 25,00 = 100,00 of goods plus this 12,34 make the 112,34 expected as both total and
    // outras.
    n.valorST = QStringLiteral("12,34");
    ASSERT_TRUE(n.Cmd_Grava_NF_Click()) << s.a.msg.textos().join(u'|').toStdString();
    ASSERT_TRUE(n.Cmd_Produto_Click());
    // The item window works on the header window given to it, so the header has to outlive it.
    ItemEntrada i(s.a.ctx, n);
    i.codigo = QStringLiteral("1001");
    // The product must be found by its code first; it was registered above, in the same database.
    ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
    i.codFornecedor = QStringLiteral("55");
    i.ncm = QStringLiteral("10063021");
    i.qdEmbalagem = QStringLiteral("1,0000");
    i.cst = QStringLiteral("060");
    i.cfop = QStringLiteral("1403");
    i.qd = QStringLiteral("4");
    i.valorUnit = QStringLiteral("25,00");
    i.Txt_Val_Unit_LostFocus();
    ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << s.a.msg.textos().join(u'|').toStdString();
    s.a.msg.caixas.clear();

    const auto r = s.rodar(com54());
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = leCompras(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    const QList<QByteArray> linhas = arquivo.split('\n');
    // The first line of a record type, or an empty array when there is none. Cutting fields from
    // an empty array gives empty text, so a missing record fails the comparison instead of reading
    // out of range.
    const auto linha = [&](const char* tipo) {
        for (const QByteArray& l : linhas)
            if (l.startsWith(tipo))
                return l;
        return QByteArray();
    };
    const QByteArray r50 = linha("50"), r54 = linha("54");
    // Fields of record 50 counted from 0: model at 40, series at 42, number at 45. Number
    // 123456789 has nine digits for a field of six, so 456789 remains.
    EXPECT_EQ(r50.mid(40, 2) + "|" + r50.mid(42, 3) + "|" + r50.mid(45, 6), "55|2  |456789");
    // Total at 56, isenta at 95, outras at 108.
    EXPECT_EQ(r50.mid(56, 13) + "|" + r50.mid(95, 13) + "|" + r50.mid(108, 13),
              "0000000011234|0000000000000|0000000011234");
    // The same three fields stand earlier in record 54, at 16, 18 and 21, and have to agree with
    // record 50 for the item to be matched to its invoice.
    EXPECT_EQ(r54.mid(16, 2) + "|" + r54.mid(18, 3) + "|" + r54.mid(21, 6), "55|2  |456789");
}

// An NF-e issued on 30/11 and received on 01/12, typed in the purchase windows: an item at 18 %,
// an ICMS-ST item (CST 060, CFOP 1403, its ST typed with it) and an exempt one (CST 040). The
// invoice total takes the ST in; the invoice is December's, dated on its receipt; each 50 line is
// its base + isenta + outras, the ST in the outras of its own line, and the lines add up to the
// invoice total.
TEST(Sintegra50e54, NotaRecebidaNoMesSeguinteComSubstituicaoEIsento) {
    AmbienteCompras s;
    lojaCompras(s.a);
    produtoSintegra(s.local(), 1001, QStringLiteral("ARROZ TIPO 1 5KG"), "01", "0.000", "25.90", "PCT", "10063021");
    produtoSintegra(s.local(), 1002, QStringLiteral("REFRIGERANTE 2L"), "14", "0.000", "9.99", "UN", "22021000");
    produtoSintegra(s.local(), 1003, QStringLiteral("OVOS BRANCOS DZ"), "15", "0.000", "11.50", "DZ", "04072100");
    NotaEntrada n(s.a.ctx);
    ASSERT_TRUE(n.Form_Activate());
    n.cnpj = FornecedorComprasA;
    n.Msk_CNPJ_LostFocus();
    n.numero = QStringLiteral("7654");
    n.Txt_NF_LostFocus();
    // The two dates lie on either side of a month's end; this is what decides between the November
    // and the December file.
    n.dataEmissao = QStringLiteral("30112026");
    n.dataEntrada = QStringLiteral("01122026");
    n.cfop = QStringLiteral("1102");
    n.tipo = QStringLiteral("ENTRADA");
    ASSERT_TRUE(n.Cmd_Grava_NF_Click()) << s.a.msg.textos().join(u'|').toStdString();
    // What is typed for each item. The ICMS amount is not among the fields: 18 % of 180,00 has to
    // come out as 32,40 by itself.
    const struct {
        qint64 codigo;
        const char *valor, *cst, *cfop, *base, *taxa, *baseSt, *st;
    } itens[] = {{1001, "180,00", "000", "1102", "180,00", "18,00", "0,00", "0,00"},
                 {1002, "156,00", "060", "1403", "0,00", "0,00", "187,17", "33,69"},
                 {1003, "100,00", "040", "1102", "0,00", "0,00", "0,00", "0,00"}};
    for (const auto& c : itens) {
        // The item window is asked for again for each item and a new one is made, so nothing typed
        // for one item is left for the next.
        ASSERT_TRUE(n.Cmd_Produto_Click());
        ItemEntrada i(s.a.ctx, n);
        i.codigo = QString::number(c.codigo);
        ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
        i.codFornecedor = QStringLiteral("55");
        i.ncm = QStringLiteral("10063021");
        i.qdEmbalagem = QStringLiteral("1,0000");
        i.cst = QString::fromLatin1(c.cst);
        i.cfop = QString::fromLatin1(c.cfop);
        i.qd = QStringLiteral("1");
        i.valorUnit = QString::fromLatin1(c.valor);
        i.Txt_Val_Unit_LostFocus();
        // Base and rate are set after the unit value has been left, so that the typed figures are
        // the ones in place when the ICMS amount is worked out.
        i.bcICMS = QString::fromLatin1(c.base);
        i.icms = QString::fromLatin1(c.taxa);
        i.Txt_VL_ICMS_GotFocus();
        i.bcST = QString::fromLatin1(c.baseSt);
        i.icmsST = QStringLiteral("18,00");
        // Here the ST amount is typed as printed on the supplier's invoice and not worked out by
        // the window.
        i.vlST = QString::fromLatin1(c.st);
        ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << s.a.msg.textos().join(u'|').toStdString();
    }
    n.baseST = QStringLiteral("187,17");
    n.valorST = QStringLiteral("33,69");
    // The header's ST fields were filled by hand just above, so the total has to be worked out
    // again: 180,00 + 156,00 + 100,00 + 33,69 = 469,69.
    n.Totaliza_NF();
    EXPECT_EQ(n.totalNota, QStringLiteral("469,69"));
    s.a.msg.caixas.clear();
    n.Cmd_Finalizar_Click();
    // No message box on closing means the header and its items agreed.
    EXPECT_TRUE(s.a.msg.caixas.isEmpty()) << s.a.msg.textos().join(u'|').toStdString();
    // Validada is 0 here, while notaCompra stores 1; the December run below declares the invoice
    // all the same.
    EXPECT_EQ(linhasSql(s.local(), QStringLiteral("SELECT Valor_NF, Validada FROM Tb_Entrada WHERE NF = 7654")),
              QStringList{"469.69|0"});

    // November, the month it was issued in, does not book it.
    const auto novembro = s.rodar(com54());
    ASSERT_TRUE(novembro.gerado) << novembro.erro.toStdString();
    EXPECT_EQ(novembro.contadores.de(50), 0);
    EXPECT_EQ(novembro.contadores.de(54), 0);

    const QDate dezembro(2026, 12, 1);
    // The second argument stays empty: this is stand-alone, and only the month changes.
    const auto r = s.rodar(com54(), {}, dezembro);
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = leCompras(s.caminho(dezembro));
    EXPECT_EQ(conferirSintegra(arquivo), "");
    QStringList de50;
    qint64 soma = 0;
    for (const QByteArray& l : arquivo.split('\n'))
        if (l.startsWith("50")) {
            // date | CFOP | total | base | ICMS | isenta | outras | rate
            de50 << QString::fromLatin1(l.mid(30, 8) + "|" + l.mid(51, 4) + "|" + l.mid(56, 13) + "|" + l.mid(69, 13) +
                                        "|" + l.mid(82, 13) + "|" + l.mid(95, 13) + "|" + l.mid(108, 13) + "|" +
                                        l.mid(121, 4));
            // Adds up the cents of the totals, 10000 + 18000 + 18969, to compare with the 469,69
            // of the window.
            soma += l.mid(56, 13).toLongLong();
        }
    // Lines are ordered by CFOP and then by rate, so the exempt one comes before the one at 18 %.
    // The ST line is 156,00 + 33,69 = 189,69, all of it in outras.
    EXPECT_EQ(de50, (QStringList{
                        "20261201|1102|0000000010000|0000000000000|0000000000000|0000000010000|0000000000000|0000",
                        "20261201|1102|0000000018000|0000000018000|0000000003240|0000000000000|0000000000000|1800",
                        "20261201|1403|0000000018969|0000000000000|0000000000000|0000000000000|0000000018969|0000"}));
    EXPECT_EQ(soma, 46969);
    EXPECT_EQ(r.contadores.de(54), 3);
    EXPECT_EQ(r.contadores.de(75), 3);
}

// A 9-digit NF-e typed as a shop does, the header's amounts as the windows leave them: 10 at 18 %,
// 5 exempt (CST 040) and 24 with ICMS-ST (CST 010, CFOP 1403) whose ST the item window computes.
// The header takes the items' ST, so the invoice closes without a divergence and is stored with
// it; its 50 lines are each base + isenta + outras, none negative, adding up to that total.
TEST(Sintegra50e54, NotaComStCalculadoNoItemFechaEDeclaraOSt) {
    AmbienteCompras s;
    lojaCompras(s.a);
    // Two products in slot 1 and one with index 14 for the ST item.
    for (const auto& [codigo, st] : {std::pair{7001, "01"}, std::pair{7003, "01"}, std::pair{7004, "14"}})
        produtoSintegra(s.local(), codigo, QStringLiteral("PRODUTO %1").arg(codigo), st, "0.000", "9.99", "UN",
                        "22021000");
    NotaEntrada n(s.a.ctx);
    ASSERT_TRUE(n.Form_Activate());
    n.cnpj = FornecedorComprasA;
    n.Msk_CNPJ_LostFocus();
    n.numero = QStringLiteral("123456789");
    n.Txt_NF_LostFocus();
    n.dataEmissao = QStringLiteral("15122026");
    n.dataEntrada = QStringLiteral("16122026");
    n.cfop = QStringLiteral("1102");
    n.tipo = QStringLiteral("ENTRADA");
    ASSERT_TRUE(n.Cmd_Grava_NF_Click()) << s.a.msg.textos().join(u'|').toStdString();
    ASSERT_TRUE(n.Cmd_Produto_Click());
    // A single item window serves the three items, as when the user stays in it; fields left from
    // one item must therefore not disturb the next.
    ItemEntrada i(s.a.ctx, n);
    // baseSt is null for items without ST, and the ST fields are then not touched at all.
    const struct {
        qint64 codigo;
        const char *cst, *cfop, *qd, *unit, *base, *baseSt;
    } itens[] = {{7001, "000", "1102", "10,0000", "20,000000", "200,00", nullptr},
                 {7003, "040", "1102", "5,0000", "12,000000", "0,00", nullptr},
                 {7004, "010", "1403", "24,0000", "6,500000", "156,00", "187,20"}};
    for (const auto& c : itens) {
        i.codigo = QString::number(c.codigo);
        ASSERT_EQ(i.Cmd_Confirma_Prod_Click(), ItemEntrada::Busca::Achou);
        i.codFornecedor = QString::number(c.codigo);
        i.ncm = QStringLiteral("22021000");
        i.qdEmbalagem = QStringLiteral("1,0000");
        i.cst = QString::fromLatin1(c.cst);
        i.cfop = QString::fromLatin1(c.cfop);
        i.qd = QString::fromLatin1(c.qd);
        i.Txt_Qd_LostFocus();
        i.valorUnit = QString::fromLatin1(c.unit);
        i.Txt_Val_Unit_LostFocus();
        i.nVenda = QStringLiteral("9,99");
        i.bcICMS = QString::fromLatin1(c.base);
        // Leaving the field comes before the rate is set, as in the tab order a user follows.
        i.Txt_BC_ICMS_LostFocus();
        // An exempt item has base 0,00 and takes rate 0,00; the others are at 18 %.
        i.icms = QLatin1String(c.base) == QLatin1String("0,00") ? QStringLiteral("0,00") : QStringLiteral("18,00");
        i.Txt_VL_ICMS_GotFocus();
        // The ST item's amount is left to the window: 18 % of 187,20 is 33,696, less 28,08 leaves
        // 5,616, and cutting, not rounding, gives 5,61.
        if (c.baseSt) {
            i.bcST = QString::fromLatin1(c.baseSt);
            i.Txt_BC_ICMS_ST_LostFocus();
            i.icmsST = QStringLiteral("18,00");
            i.Txt_VL_ICMS_ST_GotFocus();
            // 18 % of 187,20 less the 28,08 of the item's own ICMS, cut to the cent.
            EXPECT_EQ(i.vlST, QStringLiteral("5,61"));
        }
        ASSERT_TRUE(i.Cmd_Confirma_Venda_Click()) << s.a.msg.textos().join(u'|').toStdString();
    }
    // The header's ST fields were not typed in this test; they come from the item. The total is
    // 200,00 + 60,00 + 156,00 + 5,61 = 421,61.
    EXPECT_EQ(n.baseST + u'|' + n.valorST + u'|' + n.totalNota, QStringLiteral("187,20|5,61|421,61"));
    s.a.msg.caixas.clear();
    n.Cmd_Finalizar_Click();
    EXPECT_TRUE(s.a.msg.caixas.isEmpty()) << s.a.msg.textos().join(u'|').toStdString();
    // The columns IF and b_CalculoIF hold the ST amount and its base. They are read back as
    // numbers, so 187,20 shows as 187.2.
    EXPECT_EQ(linhasSql(s.local(), QStringLiteral("SELECT Valor_NF, IF, b_CalculoIF, Validada FROM Tb_Entrada "
                                                  "WHERE NF = 123456789")),
              QStringList{"421.61|5.61|187.2|0"});

    const QDate dezembro(2026, 12, 1);
    const auto r = s.rodar(com54(), {}, dezembro);
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = leCompras(s.caminho(dezembro));
    EXPECT_EQ(conferirSintegra(arquivo), "");
    QStringList de50;
    for (const QByteArray& l : arquivo.split('\n'))
        if (l.startsWith("50")) // CFOP | total | base | ICMS | isenta | outras | rate
            de50 << QString::fromLatin1(l.mid(51, 4) + "|" + l.mid(56, 13) + "|" + l.mid(69, 13) + "|" +
                                        l.mid(82, 13) + "|" + l.mid(95, 13) + "|" + l.mid(108, 13) + "|" + l.mid(121, 4));
    // The ST line has both parts: base 156,00 with 28,08 of ICMS, and the 5,61 of ST in outras,
    // 161,61 in all.
    EXPECT_EQ(de50, (QStringList{
                        "1102|0000000006000|0000000000000|0000000000000|0000000006000|0000000000000|0000",
                        "1102|0000000020000|0000000020000|0000000003600|0000000000000|0000000000000|1800",
                        "1403|0000000016161|0000000015600|0000000002808|0000000000000|0000000000561|1800"}));
}

// The 50 lines of one invoice's items: the goods net of their discount outside the base by CST,
// the charges beyond the items spread by the lines' goods (an exempt line takes its share as
// exempt), the cents left on the last line; a total below the items' taken from what the lines
// have outside their bases; every line base + isenta + outras, none negative.
TEST(Sintegra50e54, LinhasPorCstComDespesasRateadas) {
    // Amounts are given in cents: 10000 is 100,00.
    const auto c = [](qint64 centavos) { return Dinheiro::centavos(centavos); };
    // Calls the line builder directly, with no database or file. An item is written as CFOP, rate,
    // CST, goods, discount, base, ICMS, ST and IPI, and {} stands for zero.
    struct Caso {
        const char* nome;
        std::vector<Sintegra::ItemRegistro50> itens;
        Dinheiro totalNota;
        QStringList linhas; // CFOP/rate: total base icms isenta outras
        // Set only in the last case, where the lines add up to more than the invoice.
        std::optional<Dinheiro> soma = std::nullopt; // the lines' sum when it cannot be the invoice total
    };
    // Freight of 10,00 over goods of 50,00 and 150,00 is shared as 2,50 and 7,50. A freight of
    // 1,00 over three equal lines gives 33, 33 and 34 cents. Where the header lacks the 5,61 of
    // ST, that sum is taken in proportion from the 60,00 exempt and the 5,61 itself: 5,13 from the
    // first, which leaves 54,87, and 0,48 from the second, which leaves 5,13.
    const Caso casos[] = {
        {"base reduzida", {{"1102", "1800", "020", c(10000), {}, c(8000), c(1440), {}, {}}}, c(10000),
         {"1102/1800: 10000 8000 1440 2000 0"}},
        {"frete sobre isento e tributado",
         {{"1102", "0000", "040", c(5000), {}, {}, {}, {}, {}},
          {"1102", "1800", "000", c(15000), {}, c(15000), c(2700), {}, {}}},
         c(21000),
         {"1102/0000: 5250 0 0 5250 0", "1102/1800: 15750 15000 2700 0 750"}},
        {"descontos dos itens, IPI e frete com os centavos na última",
         {{"1102", "0700", "000", c(1000), c(10), c(990), c(69), {}, {}},
          {"1102", "1200", "000", c(1000), c(10), c(990), c(118), {}, c(100)},
          {"1102", "1800", "000", c(1000), c(10), c(990), c(178), {}, {}}},
         c(3000 - 30 + 100 + 100),
         {"1102/0700: 1023 990 69 0 33", "1102/1200: 1123 990 118 0 133", "1102/1800: 1024 990 178 0 34"}},
        {"desconto da nota sobre isento e tributado: só do isento",
         {{"1102", "0000", "040", c(5000), {}, {}, {}, {}, {}},
          {"1102", "1800", "000", c(15000), {}, c(15000), c(2700), {}, {}}},
         c(19000),
         {"1102/0000: 4000 0 0 4000 0", "1102/1800: 15000 15000 2700 0 0"}},
        {"cabeçalho sem o ST dos itens: do que fica fora das bases, nunca abaixo de zero",
         {{"1102", "1800", "000", c(20000), {}, c(20000), c(3600), {}, {}},
          {"1102", "0000", "040", c(6000), {}, {}, {}, {}, {}},
          {"1403", "1800", "010", c(15600), {}, c(15600), c(2808), c(561), {}}},
         c(41600),
         {"1102/0000: 5487 0 0 5487 0", "1102/1800: 20000 20000 3600 0 0", "1403/1800: 16113 15600 2808 0 513"}},
        {"desconto além do que fica fora das bases: as linhas não descem abaixo delas",
         {{"1102", "1800", "000", c(10000), {}, c(10000), c(1800), {}, {}}},
         c(9000),
         {"1102/1800: 10000 10000 1800 0 0"},
         c(10000)},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        QStringList linhas;
        Dinheiro soma;
        // The result is keyed by CFOP and rate and comes in the order of the key, so the expected
        // lines are not always in the order of the items.
        for (const auto& [chave, v] : Sintegra::linhasRegistro50(k.itens, k.totalNota)) {
            // Must hold for each line by itself; a right grand total could hide cents put on the
            // wrong line.
            EXPECT_EQ(v.total, v.base + v.isenta + v.outras);
            soma += v.total;
            linhas << QStringLiteral("%1/%2: %3 %4 %5 %6 %7")
                          .arg(chave.first, chave.second)
                          .arg(v.total.emCentavos())
                          .arg(v.base.emCentavos())
                          .arg(v.icms.emCentavos())
                          .arg(v.isenta.emCentavos())
                          .arg(v.outras.emCentavos());
        }
        EXPECT_EQ(linhas, k.linhas);
        // The lines must add up to the invoice total to the cent. With 90,00 of total over a base
        // of 100,00 that is impossible, and the lines stay at 100,00.
        EXPECT_EQ(soma, k.soma.value_or(k.totalNota));
    }
}

TEST(Sintegra74e75, InventarioComEstoqueNegativoEFracionado) {
    AmbienteCompras s;
    produtosInventario(s.local());
    Sintegra::OpcoesSintegra o;
    o.registro74 = true;
    const auto r = s.rodar(o);
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = leCompras(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected lines end in one, and an empty piece after the last line, which is the final 1 in
    // the count below.
    const QList<QByteArray> linhas = arquivo.split('\n');
    // 10, 11, five 74, five 75, 90.
    ASSERT_EQ(linhas.size(), 2 + 5 + 5 + 1 + 1);
    // Builds the expected record 74, dated on the last day of the month. The 1 is followed by 14
    // zeros and 14 blanks where another holder's CNPJ and IE would stand, then by the issuer's
    // state.
    const auto l74 = [](const char* codigo, const char* qtd, const char* valor) -> QByteArray {
        return QByteArray("7420261130") + QByteArray(codigo).leftJustified(14, ' ') + qtd + valor + "1" +
               QByteArray(14, '0') + QByteArray(14, ' ') + "SP" + QByteArray(45, ' ') + "\r";
    };
    // Quantities have three decimals and values two: 12500 is 12,500 and 4000 is 40,00.
    EXPECT_EQ(linhas[2], l74("10", "0000000012500", "0000000004000"));
    EXPECT_EQ(linhas[3], l74("11", "0000000000000", "0000000000000")); // negative stock as zero
    EXPECT_EQ(linhas[4], l74("12", "0000000000000", "0000000000000"));
    EXPECT_EQ(linhas[5], l74("13", "0000000030000", "0000000001650"));
    EXPECT_EQ(linhas[6], l74("14", "0000000001333", "0000000001334")); // 1,333 x 10,01 = 13,34333
    // Builds the expected record 75. leftJustified with true also cuts, so the long description
    // given for product 11 ends after 53 characters, at LIMI.
    const auto l75 = [](const char* codigo, const char* ncm, const QByteArray& descricao, const char* un,
                        const char* aliquota) -> QByteArray {
        return QByteArray("752026110120261130") + QByteArray(codigo).leftJustified(14, ' ') +
               QByteArray(ncm).leftJustified(8, ' ') + descricao.leftJustified(53, ' ', true) +
               QByteArray(un).leftJustified(6, ' ') + "00000" + aliquota + "00000" + QByteArray(13, '0') + "\r";
    };
    // Without sales or purchases the rate comes from the product's own index: slot 1 is 1800 and
    // slot 2 is 1200.
    EXPECT_EQ(linhas[7], l75("10", "10063021", "ARROZ AGULHINHA", "KG", "1800"));
    EXPECT_EQ(linhas[8], l75("11", "", "DESCRICAO MUITO LONGA DE UM PRODUTO QUE PASSA DO LIMITE", "UN", "0000"));
    EXPECT_EQ(linhas[9], l75("12", "2201100", "AGUA MINERAL 500ML", "UN", "1200"));
    EXPECT_EQ(linhas[10], l75("13", "04072100", "OVOS", "DZ", "0000"));
    EXPECT_EQ(linhas[11], l75("14", "49019900", "LIVRO", "UN", "0000"));
    EXPECT_EQ(r.contadores.de(74), 5);
    EXPECT_EQ(r.contadores.de(75), 5);
}

// Record 74 at the month's end, stand-alone: 100 of each at the start, receipt items sold (one of
// them cancelled) and a purchase, each through its own writer; the inventory is the opening less
// what was sold plus what was bought, and the PAF stock file says the same.
TEST(Sintegra74e75, InventarioSegueVendasECompras) {
    AmbienteCompras s;
    lojaCompras(s.a);
    produtoSintegra(s.local(), 1001, QStringLiteral("ARROZ TIPO 1 5KG"), "01", "100.000", "25.90", "PCT", "10063021");
    produtoSintegra(s.local(), 1002, QStringLiteral("FEIJAO CARIOCA 1KG"), "02", "100.000", "8.50", "KG", "07133319");
    const QDate dia(2026, 11, 10);
    // Items 1, 2 and 3 of receipt 1; the third is cancelled below, and its unit of 1002 must
    // return to stock.
    vendeCompras(s.a, 1001, dia, QStringLiteral("2"), QStringLiteral("25,90"), 1, 1);
    vendeCompras(s.a, 1002, dia, QStringLiteral("3"), QStringLiteral("8,50"), 1, 2);
    vendeCompras(s.a, 1002, dia, QStringLiteral("1"), QStringLiteral("8,50"), 1, 3);
    // The cancellation takes no arguments for these: the receipt and the item are read from the
    // shared state, which has to be set before the call.
    s.a.g.CodigoCupom = 1;
    s.a.g.ItemCancelamento = 3;
    ASSERT_TRUE(Sintegra::Cancela_Item(s.a.ctx)) << s.a.msg.textos().join(u'|').toStdString();
    // Checked besides the return value, so that the test does not go on with item 3 still sold.
    ASSERT_TRUE(s.a.g.ItemCancelado);
    // The purchase is later than the sales but inside the month, so its 10 units count in the
    // closing stock.
    notaCompras(s.a, FornecedorComprasA, QStringLiteral("501"), QStringLiteral("ENTRADA"), QStringLiteral("12112026"),
                1001, QStringLiteral("10"), QStringLiteral("20,00"));

    Sintegra::OpcoesSintegra o;
    o.registro74 = true;
    const auto r = s.rodar(o);
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = leCompras(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    QStringList estoque;
    for (const QByteArray& l : arquivo.split('\n'))
        if (l.startsWith("74"))
            estoque << QString::fromLatin1(l.mid(10, 14).trimmed() + "=" + l.mid(24, 13));
    // 1001: 100 - 2 + 10 = 108. 1002: 100 - 3 - 1 + 1 = 97. Both are written with three decimals.
    EXPECT_EQ(estoque, (QStringList{"1001=0000000108000", "1002=0000000097000"}));

    // The PAF stock file is made with the EAD key pair, so both halves have to be in place before
    // it is asked for.
    const auto& k = ead::chave();
    s.a.g.ChavePublicaEAD = k.modulo;
    ASSERT_TRUE(s.a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
    const auto e = PAF::gravaArquivoEstoque(s.a.ctx, {s.a.pasta.local(), false, true});
    ASSERT_EQ(e.fim, PAF::FimArquivoProdutos::Gerado) << e.erro.toStdString();
    QFile f(PAF::ArquivoEstoque(s.a.ctx));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList paf;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("E2"))
            paf << QString::fromLatin1(l.mid(16, 14) + "=" + l.mid(86, 9));
    EXPECT_EQ(paf, (QStringList{"00000000001001=000010800", "00000000001002=000009700"}));
}

// Network mode: the server holds the product master; a purchase in the purchase windows (its
// file the data folder's) and the copy of the receipts' sales move the server product's stock,
// which record 74 declares.
TEST(Sintegra74e75, InventarioDoServidorSegueComprasEVendas) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    AmbienteCompras s;
    lojaCompras(s.a);
    PastaDados dados;
    // These settings have to be made before the purchase below, since the window finds its
    // databases through them.
    s.a.g.ModoRede = true;
    s.a.g.PathDados = dados.caminho();
    s.a.g.ServidorBD = servidor.config();
    s.a.g.IPServidor = QStringLiteral("127.0.0.1");
    // The products are registered in the server and in the data folder with the same opening stock
    // of 100.
    for (const QSqlDatabase& db : {servidor.banco(), dados.banco()}) {
        produtoSintegra(db, 1001, QStringLiteral("ARROZ TIPO 1 5KG"), "01", "100.000", "25.90", "PCT", "10063021");
        produtoSintegra(db, 1002, QStringLiteral("FEIJAO CARIOCA 1KG"), "02", "100.000", "8.50", "KG", "07133319");
    }
    // Tb_Estoque is the stock used at the time of sale, a separate figure from the product's own,
    // also opened at 100.
    executaSql(servidor.banco(), QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD) VALUES (1001, 100), (1002, 100)"));
    notaCompras(s.a, FornecedorComprasA, QStringLiteral("502"), QStringLiteral("ENTRADA"), QStringLiteral("12112026"),
                1001, QStringLiteral("10"), QStringLiteral("20,00"));
    // What the copy of a receipt of 2 x 1001 and 3 x 1002 takes out of the server.
    ASSERT_TRUE(Sintegra::MoveEstoques(servidor.banco(), {{1001, -2'000'000}, {1002, -3'000'000}}, QDate(2026, 11, 13)));

    Sintegra::OpcoesSintegra o;
    o.registro74 = true;
    const auto r = s.rodar(o, servidor.fonte());
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = leCompras(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    QStringList estoque;
    for (const QByteArray& l : arquivo.split('\n'))
        if (l.startsWith("74"))
            estoque << QString::fromLatin1(l.mid(10, 14).trimmed() + "=" + l.mid(24, 13));
    // The same figures as stand-alone: 100 + 10 - 2 = 108 and 100 - 3 = 97, this time from the
    // server's products.
    EXPECT_EQ(estoque, (QStringList{"1001=0000000108000", "1002=0000000097000"}));
    // The sale-time stock beside it is moved by the sales as before.
    EXPECT_EQ(linhasSql(servidor.banco(), QStringLiteral("SELECT Codigo, QD FROM Tb_Estoque ORDER BY Codigo")),
              (QStringList{"1001|98", "1002|97"}));
}

// A tax index with no rate in the settings stops the file naming the product, never the rate of
// the product before it.
TEST(Sintegra74e75, IndiceSemAliquotaParaNomeandoOProduto) {
    AmbienteCompras s;
    produtosInventario(s.local());
    // No rate was loaded for slot 7. The code follows 14, so a rate carried over from the product
    // before would show up as a file made without complaint.
    produtoSintegra(s.local(), 15, QStringLiteral("SEM ALIQUOTA"), "07", "1.000", "1.00", "UN", "");
    Sintegra::OpcoesSintegra o;
    o.registro74 = true;
    const auto r = s.rodar(o);
    EXPECT_FALSE(r.gerado);
    EXPECT_TRUE(r.erro.startsWith(QStringLiteral("Produto Código: 15: situação tributária \"07\""))) << r.erro.toStdString();
    // The folder held no file of the month, so a failed run must not leave one behind.
    EXPECT_FALSE(QFile::exists(s.caminho()));
}

// Without 74: the codes of the closed days' sales and, with 54, of the purchases; a code missing
// from PRODUTOS stops the file and Tb_75 is emptied all the same.
TEST(Sintegra75, CodigosDasVendasDeDiasFechadosEDasCompras) {
    AmbienteCompras s;
    const QSqlDatabase db = s.local();
    zFechado(db, QDate(2026, 11, 3), true);
    zFechado(db, QDate(2026, 11, 4), false);
    // With 74 off, 75 lists only what was moved in the period, not all products; 11, 13 and 14 are
    // registered and must not appear.
    venda60D(db, QDate(2026, 11, 3), 10, "01", "2.000");
    venda60D(db, QDate(2026, 11, 3), 1001, "F", "1.000"); // also bought: keeps the sale's code
    venda60D(db, QDate(2026, 11, 4), 12, "02", "1.000");  // open day: no 75
    produtosInventario(db);
    notasDoMes(db);
    const auto r = s.rodar(com54());
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = leCompras(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    // In record 75 the code is at 18 and the rate at 104, counted from 0.
    QStringList codigos;
    for (const QByteArray& l : arquivo.split('\n'))
        if (l.startsWith("75"))
            codigos << QString::fromLatin1(l.mid(18, 14)).trimmed() + u'=' + QString::fromLatin1(l.mid(104, 4));
    // 1001 was sold as F and bought at 7 % and 12 %; the sale comes first, and F is written 0000.
    // The other bought codes show their purchase rates.
    EXPECT_EQ(codigos, (QStringList{"10=1800", "1001=0000", "1002=1200", "1003=1200", "1004=1700"}));
    EXPECT_TRUE(s.tb75().isEmpty());

    // 1003 is still on an invoice of the month but no longer registered. The generator stops at
    // it, while Prepara_Tb_75, tested below, registers such a code.
    executaSql(db, QStringLiteral("DELETE FROM PRODUTOS WHERE CODIGO = 1003"));
    const auto falta = s.rodar(com54());
    EXPECT_FALSE(falta.gerado);
    EXPECT_EQ(falta.erro, QStringLiteral("Produto Código: 1003  Não Encontrado"));
    EXPECT_TRUE(s.tb75().isEmpty());
    EXPECT_EQ(leCompras(s.caminho()), arquivo); // the earlier file as it was
}

// Network mode: the products of 74 and 75 are the server's, the purchases of 54 the data
// folder's; the program folder's copies are not read.
TEST(Sintegra75, RedeLeProdutosDoServidorEComprasDaPastaDeDados) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    AmbienteCompras s;
    PastaDados dados;
    s.a.g.ModoRede = true;
    s.a.g.PathDados = dados.caminho();
    s.a.g.ServidorBD = servidor.config();
    // Puts both the invoices and a copy of their products in the data folder; the copy is there to
    // show that it is not the one read.
    notasDoMes(dados.banco());
    produtoSintegra(servidor.banco(), 1001, QStringLiteral("ARROZ DO SERVIDOR"), "02", "1.000", "1.00", "UN", "");
    // The remaining bought codes must exist on the server too, or the run would stop at the first
    // one missing.
    for (const qint64 codigo : {1002, 1003, 1004})
        produtoSintegra(servidor.banco(), codigo, QStringLiteral("PRODUTO %1").arg(codigo), "01", "1.000", "1.00", "UN", "");
    produtoSintegra(s.local(), 1001, QStringLiteral("ARROZ DO TERMINAL"), "02", "1.000", "1.00", "UN", "");

    // The 6 and 7 expected below are the counts of the golden file: the same invoices, read from
    // another place.
    const auto r = s.rodar(com54(), servidor.fonte());
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = leCompras(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    EXPECT_EQ(r.contadores.de(50), 6);
    EXPECT_EQ(r.contadores.de(54), 7);
    EXPECT_TRUE(arquivo.contains("ARROZ DO SERVIDOR"));
    EXPECT_FALSE(arquivo.contains("ARROZ DO TERMINAL"));
    EXPECT_FALSE(arquivo.contains("ARROZ TIPO 1")); // the data folder's product copy

    // With 74 on, the inventory lists the server's four products, and 75 follows it.
    Sintegra::OpcoesSintegra o;
    o.registro74 = true;
    const auto inventario = s.rodar(o, servidor.fonte());
    ASSERT_TRUE(inventario.gerado) << inventario.erro.toStdString();
    EXPECT_EQ(inventario.contadores.de(74), 4);
    EXPECT_EQ(inventario.contadores.de(75), 4);
}

// ---- Tb_75 ----

TEST(Tb75, MapaDeAliquotas) {
    // Two directions of the same setting. A product's index gives a rate text, with or without a
    // leading zero; a purchase percentage gives an index. An empty result means that nothing fits,
    // and the callers stop on it.
    AmbienteCompras s;
    const struct {
        const char* st;
        std::optional<QString> texto;
    } produtos[] = {{"01", "1800"}, {"1", "1800"}, {"02", "1200"}, {"04", "0700"}, {"05", "2500"},
                    {"14", "F"},    {"15", "I"},   {"16", "N"},    {"07", {}},     {"", {}},       {"X", {}}};
    for (const auto& c : produtos)
        EXPECT_EQ(PAF::textoAliquotaProduto(s.a.g, QString::fromLatin1(c.st)), c.texto) << c.st;
    // "0" gives index 14, the one whose text is F. "5" finds nothing although slot 3 is at 5 %,
    // because that slot was loaded as S05,00 and not as a T rate; "17" matches no slot.
    const struct {
        const char* stCompra;
        std::optional<int> indice;
    } compras[] = {{"18", 1}, {"12.00", 2}, {"7", 4}, {"25", 5}, {"0", 14}, {"5", {}}, {"17", {}}, {"", {}}};
    for (const auto& c : compras)
        EXPECT_EQ(PAF::indiceDaCompra(s.a.g, QString::fromLatin1(c.stCompra)), c.indice) << c.stCompra;
}

// Stand-alone: sales of closed days with QD above 0, purchases (a missing code registered after
// the notice, in one transaction with its row), model-2 items; a code keeps its first source's rate.
TEST(Tb75, PreparaIsoladoVendasComprasEModelo2) {
    AmbienteCompras s;
    const QSqlDatabase db = s.local();
    // A row left by an interrupted run; it must be gone from the result.
    executaSql(db, QStringLiteral("INSERT INTO Tb_75 (CODIGO, ST) VALUES (777, '1800')")); // a run cut short
    zFechado(db, QDate(2026, 11, 3), true);
    zFechado(db, QDate(2026, 11, 4), false);
    venda60D(db, QDate(2026, 11, 3), 10, "01", "2.000");
    venda60D(db, QDate(2026, 11, 3), 13, "02", "0.000"); // nothing sold
    venda60D(db, QDate(2026, 11, 4), 14, "01", "1.000"); // day not closed
    produtosInventario(db);
    notaCompra(db, 500, kFornA, "123.456.789.110", QDate(2026, 11, 8), "SP", "1102", "TERCEIROS", "NORMAL",
               QStringLiteral("ENTRADA"), "0.00", "0.00");
    // 10 was already sold, 12 is registered, and 5000 and 5001 are unknown. These two are
    // registered from the purchase: 25,00 is slot 5 and 0,00 is index 14.
    itensCompra(db, 500, kFornA, QDate(2026, 11, 8), "1102",
                {{1, 10, "1.000", "1.00", "12.00", "1.00", "0.12", "0.00", "0.00"},
                 {2, 12, "1.000", "1.00", "12.00", "1.00", "0.12", "0.00", "0.00"},
                 {3, 5000, "1.000", "1.00", "25.00", "1.00", "0.25", "0.00", "0.00"},
                 {4, 5001, "1.000", "1.00", "0.00", "1.00", "0.00", "0.00", "0.00"}});
    itemModelo2(db, 7, QDate(2026, 11, 9), 6000, 7);
    itemModelo2(db, 7, QDate(2026, 11, 9), 6001, 0);
    itemModelo2(db, 7, QDate(2026, 11, 9), 12, 17); // bought first: keeps the purchase's rate
    itemModelo2(db, 8, QDate(2026, 12, 1), 6002, 17); // December

    // Unlike the generator, this leaves its rows in place for whoever called it; Limpa_Tb_75 at
    // the end of the test removes them.
    ASSERT_TRUE(PAF::Prepara_Tb_75(s.a.ctx, QDate(2026, 11, 1), QDate(2026, 11, 30)));
    // 12 stays at 1200 although the model-2 item has 17. 13 and 14 are left out, one for its zero
    // quantity, the other for its open day. The model-2 rates are whole percentages turned into
    // four digits: 7 gives 0700.
    EXPECT_EQ(s.tb75(), (QStringList{"10|1800", "12|1200", "5000|2500", "5001|F", "6000|0700", "6001|0000"}));
    EXPECT_EQ(s.a.msg.textos(),
              (QStringList{QStringLiteral("Item não cadastrado: 5000\r\nO Sistema ira cadastra-lo automaticamente"),
                           QStringLiteral("Item não cadastrado: 5001\r\nO Sistema ira cadastra-lo automaticamente")}));
    EXPECT_EQ(s.a.msg.caixas.value(0).titulo, QStringLiteral("Suporte Lumivo"));
    // The new product takes its description, price and unit from the purchase item and its index
    // from the rate paid; the description also serves as abbreviation. The price 9,90 reads back
    // as 9.9.
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT CODIGO, DESCRICAO, ABREVIACAO, ST, PRECO, UN, DEP, Tp_ST, Tipo_Prod "
                                           "FROM PRODUTOS WHERE CODIGO >= 5000 ORDER BY CODIGO")),
              (QStringList{"5000|ITEM 5000 COMPRADO|ITEM 5000 COMPRADO|05|9.9|UN|1|ICMS|MERCADORIA PARA REVENDA",
                           "5001|ITEM 5001 COMPRADO|ITEM 5001 COMPRADO|14|9.9|UN|1|ICMS|MERCADORIA PARA REVENDA"}));

    ASSERT_TRUE(PAF::Limpa_Tb_75(s.a.ctx));
    EXPECT_TRUE(s.tb75().isEmpty());
}

// A purchase rate no slot holds, or a product whose index maps to no rate: the message, nothing
// registered, Tb_75 empty.
TEST(Tb75, CompraSemAliquotaCadastradaPara) {
    struct Caso {
        const char* nome;
        qint64 codigo;
        const char* stCompra;
        QString mensagem;
    };
    // 19 % is no slot, so the unknown product 5100 cannot be given an index. Product 15 is
    // registered, so its own index 07 is used and fails, although the 12 % paid does have a slot.
    const Caso casos[] = {
        {"sem slot de 19 %", 5100, "19.00", QStringLiteral("Favor Cadastrar Aliquotas")},
        {"índice sem alíquota", 15, "12.00", QStringLiteral("Produto Código: 15: situação tributária \"07\" sem alíquota cadastrada.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteCompras s;
        const QSqlDatabase db = s.local();
        produtoSintegra(db, 15, QStringLiteral("SEM ALIQUOTA"), "07", "1.000", "1.00", "UN", "");
        notaCompra(db, 500, kFornA, "123.456.789.110", QDate(2026, 11, 8), "SP", "1102", "TERCEIROS", "NORMAL",
                   QStringLiteral("ENTRADA"), "0.00", "0.00");
        itensCompra(db, 500, kFornA, QDate(2026, 11, 8), "1102",
                    {{1, c.codigo, "1.000", "1.00", c.stCompra, "1.00", "0.19", "0.00", "0.00"}});
        // A model-2 item that is valid by itself, so that a staging left half filled would show.
        itemModelo2(db, 7, QDate(2026, 11, 9), 6000, 7);
        EXPECT_FALSE(PAF::Prepara_Tb_75(s.a.ctx, QDate(2026, 11, 1), QDate(2026, 11, 30)));
        // Only the last message is compared, since a notice about an unregistered item may come
        // before it.
        EXPECT_EQ(s.a.msg.textos().value(s.a.msg.textos().size() - 1), c.mensagem);
        EXPECT_EQ(s.a.msg.caixas.last().titulo, QStringLiteral("Lumivo PDV"));
        EXPECT_TRUE(s.tb75().isEmpty());
        // The product may not remain registered when its row in Tb_75 could not be made.
        EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE CODIGO = 5100")), QStringList{"0"});
    }
}

// Network mode: sales from the server and the local files, purchases from the data folder,
// model-2 items and the registered product on the server; a silent server changes nothing.
TEST(Tb75, RedeComESemServidor) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    AmbienteCompras s;
    PastaDados dados;
    s.a.g.ModoRede = true;
    s.a.g.PathDados = dados.caminho();
    s.a.g.ServidorBD = servidor.config();
    const QSqlDatabase srv = servidor.banco();
    // Each database has its own closing: the day of the 3rd is closed on the server and the 4th in
    // this terminal, and the sales of both have to be found.
    zFechado(srv, QDate(2026, 11, 3), true);
    venda60D(srv, QDate(2026, 11, 3), 10, "01", "2.000");
    zFechado(s.local(), QDate(2026, 11, 4), true);
    venda60D(s.local(), QDate(2026, 11, 4), 12, "02", "1.000");
    produtosInventario(srv);
    notaCompra(dados.banco(), 500, kFornA, "123.456.789.110", QDate(2026, 11, 8), "SP", "1102", "TERCEIROS",
               "NORMAL", QStringLiteral("ENTRADA"), "0.00", "0.00");
    itensCompra(dados.banco(), 500, kFornA, QDate(2026, 11, 8), "1102",
                {{1, 13, "1.000", "1.00", "12.00", "1.00", "0.12", "0.00", "0.00"},
                 {2, 5000, "1.000", "1.00", "7.00", "1.00", "0.07", "0.00", "0.00"}});
    notaCompra(s.local(), 501, kFornA, "123.456.789.110", QDate(2026, 11, 8), "SP", "1102", "TERCEIROS", "NORMAL",
               QStringLiteral("ENTRADA"), "0.00", "0.00");
    itensCompra(s.local(), 501, kFornA, QDate(2026, 11, 8), "1102", // not the purchases' home in this mode
                {{1, 5999, "1.000", "1.00", "12.00", "1.00", "0.12", "0.00", "0.00"}});
    itemModelo2(srv, 7, QDate(2026, 11, 9), 6000, 12);

    // Clearing the address is how the server is made unreachable, and the row put in next shows
    // whether the staging was touched: 777 must survive the refusal.
    s.a.g.IPServidor.clear(); // silent
    executaSql(s.local(), QStringLiteral("INSERT INTO Tb_75 (CODIGO, ST) VALUES (777, '1800')"));
    EXPECT_FALSE(PAF::Prepara_Tb_75(s.a.ctx, QDate(2026, 11, 1), QDate(2026, 11, 30)));
    EXPECT_EQ(s.a.msg.textos(), QStringList{QStringLiteral("Sem Comunicação com o Servidor !")});
    EXPECT_EQ(s.tb75(), QStringList{"777|1800"});

    s.a.g.IPServidor = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(PAF::Prepara_Tb_75(s.a.ctx, QDate(2026, 11, 1), QDate(2026, 11, 30)));
    // 777 is gone now that the run goes through, and 5999, bought in the program folder's
    // database, does not appear.
    EXPECT_EQ(s.tb75(), (QStringList{"10|1800", "12|1200", "13|I", "5000|0700", "6000|1200"}));
    // The new product goes to the server, where the product master is in this mode, and not to the
    // terminal's own file.
    EXPECT_EQ(linhasSql(srv, QStringLiteral("SELECT ST FROM PRODUTOS WHERE CODIGO = 5000")), QStringList{"04"});
    EXPECT_EQ(linhasSql(s.local(), QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE CODIGO = 5000")), QStringList{"0"});
}

} // namespace compras_sintegra
} // namespace
