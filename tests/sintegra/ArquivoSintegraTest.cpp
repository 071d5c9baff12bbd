// The Sintegra file of a month: a hand-computed golden file of two closed days (one uploaded to
// the server, one still on the terminal) and an open one, checked byte for byte and by the
// layout checker; the edge cases of the period and of record 90; the options of each run; a
// writer's failure that leaves no file; the dialog's cursor put back.
#include "base/Emitente.h"
#include "sintegra/ArquivoSintegra.h"

#include "base/ParametrosBD.h"
#include "products/RepositorioProdutos.h"
#include "sintegra/LeiauteSintegra.h"
#include "sintegra/ModuloSintegra.h"
#include "sintegra/VerificaSintegra.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Helper names of this file only: the test build may compile several test files in one unit.
namespace arquivo_sintegra {

using namespace lumivo;
using namespace lumivo::teste;
using lumivo::teste::sintegra::conferirSintegra;

// This serial is exactly 20 characters, so the file carries it whole, unlike the Daruma one. In
// the tests' serial order "BE…" also sorts before "DR…", which decides the order of two printers
// on one date.
const QString kSerieBematech = QStringLiteral("BE091010100011234567");
// 21 characters, as a Daruma serial with its MF letter: the file carries the rightmost 20.
const QString kSerieDaruma = QStringLiteral("XDR0113BR000000123456");

// Every value computed by hand from the layout and the rows below.
const QByteArray kDouradoSintegra =
    "1011222333000181110042490114  Padaria Sao Joao Ltda            "
    "  Sao Paulo                     SP11333344442026110120261130331\r\n"
    "11Rua das Acacias                   00123Loja 2                "
    "Centro         01001000Maria Jose                  011999998888\r\n"
    "60M20261103BE0910101000112345670012D000100000103000041002000000"
    "00000058010000000012345678                                     \r\n"
    "60A20261103BE0910101000112345671800000000003900                "
    "                                                               \r\n"
    "60A20261103BE0910101000112345671200000000000000                "
    "                                                               \r\n"
    "60A20261103BE091010100011234567ISS 000000000500                "
    "                                                               \r\n"
    "60A20261103BE091010100011234567I   000000000000                "
    "                                                               \r\n"
    "60A20261103BE091010100011234567N   000000000000                "
    "                                                               \r\n"
    "60A20261103BE091010100011234567F   000000001251                "
    "                                                               \r\n"
    "60A20261103BE091010100011234567CANC000000002175                "
    "                                                               \r\n"
    "60A20261103BE091010100011234567DESC000000000150                "
    "                                                               \r\n"
    "60D20261103BE091010100011234567789           000000000200000000"
    "00000004000000000000000400018000000000000720                   \r\n"
    "60D20261103BE0910101000112345671001          000000000045500000"
    "000000012510000000000001251F   0000000000000                   \r\n"
    "60I20261103BE0910101000112345672D000101001789           0000000"
    "00200000000000039000000000039001800000000000702                \r\n"
    "60I20261103BE0910101000112345672D0001010021001          0000000"
    "0004550000000001251000000001251F   000000000000                \r\n"
    "60I20261103BE0910101000112345672D0001010031002          0000000"
    "0010000000000000050000000000050CANC000000000000                \r\n"
    "60I20261103BE0910101000112345672D000102001789           0000000"
    "0010000000000002000000000002000CANC000000000000                \r\n"
    "60M20261104DR0113BR0000001234560022D000500000502000017001000000"
    "00000025470000000000987654                                     \r\n"
    "60A20261104DR0113BR0000001234561800000000000897                "
    "                                                               \r\n"
    "60A20261104DR0113BR0000001234561200000000000370                "
    "                                                               \r\n"
    "60A20261104DR0113BR000000123456ISS 000000000000                "
    "                                                               \r\n"
    "60A20261104DR0113BR000000123456I   000000000000                "
    "                                                               \r\n"
    "60A20261104DR0113BR000000123456N   000000000000                "
    "                                                               \r\n"
    "60A20261104DR0113BR000000123456F   000000001280                "
    "                                                               \r\n"
    "60A20261104DR0113BR000000123456CANC000000000000                "
    "                                                               \r\n"
    "60A20261104DR0113BR000000123456DESC000000000000                "
    "                                                               \r\n"
    "60D20261104DR0113BR000000123456555           000000000300000000"
    "00000000897000000000000089718000000000000161                   \r\n"
    "60D20261104DR0113BR000000123456777           000000000270000000"
    "00000000370000000000000037012000000000000044                   \r\n"
    "60D20261104DR0113BR0000001234561001          000000000125000000"
    "000000012500000000000001250F   0000000000000                   \r\n"
    "60I20261104DR0113BR0000001234562D000501001555           0000000"
    "00300000000000008970000000008971800000000000161                \r\n"
    "60I20261104DR0113BR0000001234562D0005010021001          0000000"
    "0012500000000001280000000001280F   000000000000                \r\n"
    "60I20261104DR0113BR0000001234562D000501003777           0000000"
    "00270000000000003700000000003701200000000000044                \r\n"
    "60R112026555           00000000030000000000000000897000000000000"
    "08971800                                                      \r\n"
    "60R112026777           00000000027000000000000000370000000000000"
    "03701200                                                      \r\n"
    "60R112026789           00000000020000000000000004000000000000000"
    "40001800                                                      \r\n"
    "60R1120261001          00000000017050000000000002501000000000000"
    "2501F                                                         \r\n"
    "752026110120261130555           19059090PAO FRANCES            "
    "                              KG    000001800000000000000000000\r\n"
    "752026110120261130777           04012010LEITE INTEGRAL 1L      "
    "                              UN    000001200000000000000000000\r\n"
    "752026110120261130789                   BOLO DE FUBA           "
    "                              UN    000001800000000000000000000\r\n"
    "7520261101202611301001          22021000REFRIGERANTE 2L        "
    "                              UN    000000000000000000000000000\r\n"
    "7520261101202611301002                  SACOLA                 "
    "                              UN    000001200000000000000000000\r\n"
    "9011222333000181110042490114  600000003475000000059900000042   "
    "                                                              1\r\n";

// A file that cannot be opened and an empty file both come back as an empty array, so a test that
// must know whether a file exists asks AmbienteSintegra::arquivos() instead.
QByteArray lerSintegra(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the first differing line, counted from 1, with both versions. The golden comparison
// streams it as its message, so GoogleTest builds it just when that comparison fails.
std::string primeiraDiferencaSintegra(const QByteArray& obtido, const QByteArray& esperado) {
    // Splitting at the line feed alone leaves the carriage return at the end of each piece, so a
    // line that lost its CR counts as different too.
    const QList<QByteArray> o = obtido.split('\n'), e = esperado.split('\n');
    // Running to the longer of the two lists reports missing or extra lines as well: QList::value
    // gives an empty array past the end, where operator[] would be out of range.
    for (qsizetype i = 0; i < std::max(o.size(), e.size()); ++i)
        if (o.value(i) != e.value(i))
            return "linha " + std::to_string(i + 1) + "\n obtida:   " + o.value(i).toStdString() +
                   "\n esperada: " + e.value(i).toStdString();
    // An empty string means that no line differs.
    return {};
}

// ---- Rows in the forms the captures, the sale writers and the day upload leave them ----

QVariant insereCupomSintegra(const QSqlDatabase& db, const QString& serie, const char* coo, qint64 ccf, QDate dia,
                             int status, const char* liquido) {
    // The returned key is what insereItensSintegra needs to tie items to this receipt, so the
    // receipt goes in first. Status 0 is a valid receipt and 1 a cancelled one. SubTotal is stored
    // as 0 in both cases, and the expected files hold without it.
    QSqlQuery q(db);
    // The same helper fills the server (PostgreSQL) and the terminal's local file. They hand back
    // a generated key in different ways, so PostgreSQL gets a RETURNING clause and the other
    // driver is asked for lastInsertId.
    const bool pg = Banco::ehPostgres(db);
    q.prepare(QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Data, Status, SubTotal, Valor_Liquido, MF, Modelo, "
                             "Usuario) VALUES (?, ?, ?, ?, ?, 0, ?, '', 'MP-4000 TH FI', '01')") +
              (pg ? QStringLiteral(" RETURNING Cod_Cupom") : QString()));
    // Positional binding: the order of this list must follow the question marks above. The total
    // is bound as text, so the decimal written in the test reaches the database without passing
    // through a double.
    for (const QVariant& v : QVariantList{serie, QString::fromLatin1(coo), ccf, dia, status, QString::fromLatin1(liquido)})
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // With RETURNING the key is the first column of the result's one row. An insert that failed
    // has no row and gives an invalid QVariant, after the expectation above has already marked the
    // test as failed.
    if (pg)
        return q.next() ? q.value(0) : QVariant();
    return q.lastInsertId();
}

// One sold item as the tests write it. Amounts are decimal text, so 3.699 reaches the database
// with its three places and the rounding is left to the code under test. The pointers refer to
// string literals, and the struct owns nothing.
struct ItemSintegra {
    // Number of the item within its receipt. Record 60I has three positions for it, so 1000 is the
    // first value that does not fit, which ValorDo60IForaDoCampoParaOArquivo uses.
    int id;
    qint64 produto;
    const char* qd;
    const char* preco;
    // The item's value before desconto and acrescimo. Record 60I shows it with both applied: 40.00
    // less 1.00 becomes 39.00, and 12.50 plus 0.30 becomes 12.80.
    const char* liquido;
    // Goes to Tp_ST, for example "T01". When a tax code cannot be mapped the error quotes st and
    // not this one: the item with "T09" here and "XX" in st is reported as "XX".
    const char* tpSt;
    // Goes to ST: a four-digit rate such as "1800", or a letter code such as "F" or "I".
    const char* st;
    // 0 for a sold item, 1 for a cancelled one. A cancelled item keeps its value in record 60I but
    // has CANC in place of the rate and zero tax.
    int status;
    // A null pointer here, or in acrescimo, is stored as SQL NULL and not as zero.
    const char* desconto;
    const char* acrescimo;
};

// Serial, date and CCF are stored again on each item row, so the caller must pass the same ones as
// for the receipt. Passing a different set would leave the items joined by key but disagreeing by
// day or printer.
void insereItensSintegra(const QSqlDatabase& db, const QVariant& cupom, const QString& serie, qint64 ccf, QDate dia,
                         std::initializer_list<ItemSintegra> itens) {
    // Rows are written in the order of the list, not sorted by item number.
    // ItensDo60IEmOrdemDeItemDosDoisLados relies on this to store items as 3, 1, 2.
    for (const ItemSintegra& i : itens)
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                                  "Status, ST, Tp_ST, Valor_Liquido, Desconto_Item, Acres_Item, Data, CCF, Descricao, UN) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'ITEM', 'UN')"),
                   {cupom, serie, i.produto, QString::fromLatin1(i.qd), QString::fromLatin1(i.preco), i.id, i.status,
                    QString::fromLatin1(i.st), QString::fromLatin1(i.tpSt), QString::fromLatin1(i.liquido),
                    i.desconto ? QVariant(QString::fromLatin1(i.desconto)) : QVariant(),
                    i.acrescimo ? QVariant(QString::fromLatin1(i.acrescimo)) : QVariant(), dia, ccf});
}

// Writes one printer day. A null cooFin leaves the day open, and such a day has no place in the
// file. A filled serieNfce marks the row as an NFC-e turn, and left out it is stored as NULL. The
// date mov fills both Data_Z and Data_Mov.
void insereZ(const QSqlDatabase& db, const QString& serie, const char* z, QDate mov, const char* cx, const char* cooIni,
             const QVariant& cooFin, const char* cro, const char* vb, const char* gt, const QVariant& serieNfce = {}) {
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, VB, GT, "
                              "Hora_Emissao, Modelo, MF, Usuario, Serie_NFCe) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "'23:10:00', 'MP-4000 TH FI', '', '01', ?)"),
               {QString::fromLatin1(z), serie, mov, mov, QString::fromLatin1(cx), QString::fromLatin1(cooIni), cooFin,
                QString::fromLatin1(cro), QString::fromLatin1(vb), QString::fromLatin1(gt), serieNfce});
}

// The tax totalizers in the capture's order: the rate slots, then I, IS, N, NS, F, FS, CANC, DESC.
void insere60A(const QSqlDatabase& db, const QString& serie, QDate dia, const char* z,
               std::initializer_list<std::tuple<const char*, const char*, const char*>> linhas) {
    // Each tuple is code, type, value, while the columns are code, value, type. The binding list
    // does the swap, so {"18,00", "T01", "39.00"} puts 39.00 in VT_A and T01 in Tp_ST.
    for (const auto& [st, tp, valor] : linhas)
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) "
                                  "VALUES (?, ?, ?, ?, ?, 'MP-4000 TH FI', '', '01', ?)"),
                   {dia, serie, QString::fromLatin1(st), QString::fromLatin1(valor), QString::fromLatin1(tp),
                    QString::fromLatin1(z)});
}

void insereTotalizadores(const QSqlDatabase& db, const QString& serie, QDate dia, const char* z,
                         std::initializer_list<std::pair<const char*, const char*>> linhas) {
    // Here the pairs are code and value, and the one date goes to both Data_Mov and Data_Z.
    for (const auto& [codigo, valor] : linhas)
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z, Modelo, "
                                  "MF, Usuario) VALUES (?, ?, ?, ?, ?, ?, 'MP-4000 TH FI', '', '01')"),
                   {serie, dia, dia, QString::fromLatin1(codigo), QString::fromLatin1(valor), QString::fromLatin1(z)});
}

void insere60D(const QSqlDatabase& db, const QString& serie, QDate dia,
               std::initializer_list<std::tuple<qint64, const char*, const char*, const char*>> linhas) {
    // A product may appear more than once for a day. The rows are then parts of one sum, which the
    // file has to add up into a single 60D line.
    for (const auto& [produto, st, qd, valor] : linhas)
        executaSql(db, QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES (?, ?, ?, ?, ?, ?)"),
                   {dia, produto, QString::fromLatin1(qd), QString::fromLatin1(valor), QString::fromLatin1(st), serie});
}

const QDate kDia1(2026, 11, 3), kDia2(2026, 11, 4), kDia3(2026, 11, 5);

// 3 November, Bematech (rates captured as "18,00"), closed and uploaded: the server's rows, and
// the local copy the upload had not removed yet (`copiaLocal`).
void diaBematech(const QSqlDatabase& db, bool servidor, QDate dia = QDate(2026, 11, 3)) {
    // Feeds the golden 60M line: "0001" is written as 001, "000002" as 002, 58.01 as 5801 and
    // 123456.78 as 12345678, zero-filled to the width of each field. The COO pair 000100 and
    // 000103 closes the day.
    insereZ(db, kSerieBematech, "000041", dia, "0001", "000100", QStringLiteral("000103"), "000002", "58.01",
            "123456.78");
    // The Z is "41" here and "000041" in Tb_Z, so the two are not equal as text. Of these eleven
    // rows the golden file shows eight 60A lines: S03 appears as ISS with 5.00, and IS, NS and FS
    // get no line, so the 3.00 of FS must not turn up in the 12.51 of F.
    insere60A(db, kSerieBematech, dia, "41",
              {{"18,00", "T01", "39.00"}, {"12,00", "T02", "0.00"}, {"05,00", "S03", "5.00"}, {"I", "IT", "0.00"},
               {"IS", "IS", "0.00"}, {"N", "NT", "0.00"}, {"NS", "NS", "0.00"}, {"F", "FT", "12.51"},
               {"FS", "FS", "3.00"}, {"CANC", "CT", "20.50"}, {"DESC", "DT", "1.00"}});
    // Two of these values are added to totals from Tb_60A: CANC is 20.50 + 1.25 = 21.75 and DESC
    // is 1.00 + 0.50 = 1.50, as the golden 60A lines show. Dropping either row would change those
    // lines.
    insereTotalizadores(db, kSerieBematech, dia, "000041",
                        {{"DS", "0.50"}, {"AT", "0.00"}, {"AS", "0.00"}, {"Can-S", "1.25"}, {"OPNF", "0.00"}});
    // Both forms have to yield the same 60D line for product 789: 1.500 + 0.500 = 2.000 units and
    // 30.00 + 10.00 = 40.00, with 7.20 of tax at 18%. The zero row of 1002 yields neither a 60D
    // nor a 60R line, yet 1002 still gets its record 75.
    if (servidor)
        // Two uploads of the day, each with its part of the product's sum; the cancelled item's
        // sum taken back to nothing.
        insere60D(db, kSerieBematech, dia,
                  {{789, "01", "1.500", "30.000000"}, {789, "01", "0.500", "10.000000"},
                   {1001, "F", "0.455", "12.512500"}, {1002, "02", "0.000", "0.000000"}});
    else
        insere60D(db, kSerieBematech, dia,
                  {{789, "01", "2.000", "40.000000"}, {1001, "F", "0.455", "12.512500"}, {1002, "02", "0.000", "0.000000"}});
    // A valid receipt with an item discount, an F item and a cancelled item; a cancelled receipt.
    const QVariant c1 = insereCupomSintegra(db, kSerieBematech, "000101", 51, dia, 0, "51.01");
    // Item 1 enters record 60I as 40.00 - 1.00 = 39.00 with 7.02 of tax, although the day's 60D
    // line for the same product says 40.00. Item 3 is cancelled inside a valid receipt and is
    // listed with CANC and its 0.50.
    insereItensSintegra(db, c1, kSerieBematech, 51, dia,
                        {{1, 789, "2.000", "20.000", "40.00", "T01", "1800", 0, "1.00", nullptr},
                         {2, 1001, "0.455", "27.500", "12.51", "F", "F", 0, nullptr, nullptr},
                         {3, 1002, "1.000", "0.500", "0.50", "T02", "1200", 1, nullptr, nullptr}});
    // Status 1 on the receipt and on its item: the cancelled sale is still listed in record 60I as
    // COO 000102 with CANC and 20.00, so cancelling does not take the line out of the file.
    const QVariant c2 = insereCupomSintegra(db, kSerieBematech, "000102", 52, dia, 1, "20.00");
    insereItensSintegra(db, c2, kSerieBematech, 52, dia, {{1, 789, "1.000", "20.000", "20.00", "T01", "1800", 1, nullptr, nullptr}});
}

// 4 November, Daruma (rates captured as "1800", the item's value kept whole), closed, not
// uploaded yet.
void diaDaruma(const QSqlDatabase& db, QDate dia = QDate(2026, 11, 4), const char* z = "000017") {
    // The z argument reaches Tb_Z alone, while the two totals tables below keep "0017". With z =
    // "000016" they disagree, and DoisEcfsNoMesmoDia still expects that day's fifteen lines, so
    // totals cannot be matched to their day by the Z number. VB is 8.97 + 3.70 + 12.80 = 25.47.
    insereZ(db, kSerieDaruma, z, dia, "0002", "000500", QStringLiteral("000502"), "000001", "25.47", "9876.54");
    // "1800" here and "18,00" on the Bematech day must both end as 1800 in the file. The F total
    // is 12.80 because it includes the item's surcharge of 0.30.
    insere60A(db, kSerieDaruma, dia, "0017",
              {{"1800", "T01", "8.97"}, {"1200", "T02", "3.70"}, {"0500", "S03", "0.00"}, {"I", "IT", "0.00"},
               {"IS", "IS", "0.00"}, {"N", "NT", "0.00"}, {"NS", "NS", "0.00"}, {"F", "FT", "12.80"},
               {"FS", "FS", "0.00"}, {"CANC", "CT", "0.00"}, {"DESC", "DT", "0.00"}});
    // The 0.30 under AT is the surcharge of item 2 below. It adds nothing to CANC or DESC, which
    // are both zero in this day's golden lines.
    insereTotalizadores(db, kSerieDaruma, dia, "0017",
                        {{"DS", "0.00"}, {"AT", "0.30"}, {"AS", "0.00"}, {"Can-S", "0.00"}, {"OPNF", "0.00"}});
    // Tax is taken on the value already rounded to centavos: 3.699 becomes 3.70, and 12% of that
    // is 0.444, written as 44. The 12.50 of product 1001 leaves out the surcharge that record 60I
    // includes.
    insere60D(db, kSerieDaruma, dia,
              {{555, "01", "3.000", "8.970000"}, {1001, "F", "1.250", "12.500000"}, {777, "02", "2.700", "3.699000"}});
    const QVariant c = insereCupomSintegra(db, kSerieDaruma, "000501", 300, dia, 0, "25.47");
    // Item 2 is written in 60I as 12.50 + 0.30 = 12.80. Item 3 has a third decimal, and its 3.699
    // must come out as 370 in the file.
    insereItensSintegra(db, c, kSerieDaruma, 300, dia,
                        {{1, 555, "3.000", "2.990", "8.970", "T01", "1800", 0, nullptr, nullptr},
                         {2, 1001, "1.250", "10.000", "12.50", "F", "F", 0, nullptr, "0.30"},
                         {3, 777, "2.700", "1.370", "3.699", "T02", "1200", 0, nullptr, nullptr}});
}

// What is never in November's file: the open day, an NFC-e turn, October.
void foraDoArquivo(const QSqlDatabase& db) {
    // A null string as COO_Fin is what makes this day open. It is inside November, so the date
    // alone would let it through.
    insereZ(db, kSerieBematech, "000042", kDia3, "0001", "000104", QVariant(QMetaType(QMetaType::QString)), "000002",
            "0", "0");
    // If the open day leaked in, product 789 would show one more unit and 20.00 more in its lines,
    // so the byte comparison would notice it.
    insere60D(db, kSerieBematech, kDia3, {{789, "01", "1.000", "20.000000"}});
    const QVariant c = insereCupomSintegra(db, kSerieBematech, "000104", 53, kDia3, 0, "20.00");
    insereItensSintegra(db, c, kSerieBematech, 53, kDia3, {{1, 789, "1.000", "20.000", "20.00", "T01", "1800", 0, nullptr, nullptr}});
    // This turn has a final COO and a date in the month, so neither of those can leave it out.
    // Serie_NFCe is filled here, where the printers' rows have it null.
    insereZ(db, QStringLiteral("NFCE0001"), "000003", kDia2, "0001", "000010", QStringLiteral("000020"), "000000", "10.00",
            "10.00", QStringLiteral("001"));
    // The day before the period starts, closed and of the same printer, so a start limit wrong by
    // one day would bring it in.
    insereZ(db, kSerieBematech, "000040", QDate(2026, 10, 31), "0001", "000090", QStringLiteral("000099"), "000002",
            "1.00", "1.00");
}

// A terminal ready to generate the file: company data, three tax rates, a fixed clock and the five
// products the sample days sell. Tests add their days through local() or a server, call rodar() or
// a ModuloSintegra, then read the result at caminho(). Each instance is built afresh, so one
// case's rows do not reach the next.
struct AmbienteSintegra {
    // Order matters here: the company row is written and the parameter cursor pointed at the local
    // file before the company is loaded, and the rates are set before a run needs them.
    AmbienteSintegra() {
        EstadoGlobal& g = a.g;
        g.TituloSistema = QStringLiteral("Lumivo PDV");
        g.TecnologiaECF = QStringLiteral("BEMATECH");
        // The company as a stand-alone terminal reads it: the row of its own file.
        QSqlQuery empresa(local());
        // The row has to exist beforehand, because an UPDATE that matches nothing succeeds as
        // well. Punctuation and accents are deliberate input: the file must carry CNPJ, IE, CEP
        // and phones as digits alone, and names without accents.
        EXPECT_TRUE(empresa.exec(QStringLiteral(
            "UPDATE Tb_Usuario SET RS = 'Padaria São João Ltda', CNPJ = '11.222.333/0001-81', "
            "IE = '110.042.490.114', Cidade = 'São Paulo', UF = 'SP', FAX = '(11) 3333-4444', "
            "End_Sint = 'Rua das Acácias', N_Sint = '123', Compl = 'Loja 2', Bairro = 'Centro', "
            "CEP = '01001-000', Resp = 'Maria José', Fone = '(11) 99999-8888'")))
            << empresa.lastError().text().toStdString();
        // Without this the loader would not be reading the row just written in this test's own
        // file.
        a.form2.Ado_Parametros.apontar(a.pasta.local());
        // A false result is the one expected from a successful load. From here on the company
        // lives in the global state, which is why later tests can change a field there without
        // touching the database.
        EXPECT_FALSE(Funcoes_Genericas::LeEmitente(a.ctx));
        // The rate settings as the loader reads the rows ALIQUOTA1..3.
        for (const auto& [slot, linha] : {std::pair{1, "T18,00"}, std::pair{2, "T12,00"}, std::pair{3, "S05,00"}})
            EXPECT_TRUE(Funcoes_Genericas::LeAliquota(g, slot, QString::fromLatin1(linha)));
        // The date boxes of the dialog take their defaults from this clock: an empty month becomes
        // 12 and an empty year 2026, whatever day the tests run on.
        a.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        // The products the days sell, each code with its record 75.
        for (const auto& [codigo, descricao, st, ncm] :
             {std::tuple{555, "PÃO FRANCÊS", "01", "19059090"}, std::tuple{777, "LEITE INTEGRAL 1L", "02", "04012010"},
              std::tuple{789, "BOLO DE FUBÁ", "01", ""}, std::tuple{1001, "REFRIGERANTE 2L", "14", "22021000"},
              std::tuple{1002, "SACOLA", "02", ""}}) {
            // The rate in record 75 comes from the sales and not from the registered ST. Product
            // 1001 is registered with 14, a slot with no rate loaded, and its golden record 75
            // shows 0000 because it was sold as F.
            ErroBanco e;
            EXPECT_TRUE(Produtos::InsereProduto(local(),
                                                {{QStringLiteral("CODIGO"), codigo},
                                                 {QStringLiteral("DESCRICAO"), QString::fromUtf8(descricao)},
                                                 {QStringLiteral("ST"), QString::fromLatin1(st)},
                                                 {QStringLiteral("QD"), QStringLiteral("10.000")},
                                                 {QStringLiteral("PRECO"), QStringLiteral("1.00")},
                                                 {QStringLiteral("UN"), codigo == 555 ? QStringLiteral("KG") : QStringLiteral("UN")},
                                                 {QStringLiteral("Cod_NCM"), QString::fromLatin1(ncm)}},
                                                &e))
                << e.descricao.toStdString();
        }
    }
    QSqlDatabase local() const { return a.pasta.banco(); }
    // The name is the two-digit month and four-digit year of the period, so the default matches
    // rodar()'s default of November 2026.
    QString caminho(const char* nome = "112026.TXT") const { return a.pasta.arquivo(QString::fromLatin1(nome)); }
    // Only the files a run leaves: no temporary beside them.
    QStringList arquivos() const {
        // Dot files are hidden on Unix, so the pattern ".*" needs QDir::Hidden to find them. A
        // leftover temporary file then makes the list differ from the expected one.
        return QDir(a.pasta.caminho()).entryList({QStringLiteral("*.TXT"), QStringLiteral("*.tmp"), QStringLiteral(".*")},
                                                  QDir::Files | QDir::Hidden);
    }
    // Runs the generator directly, without the dialog, so errors come back in the result and not
    // as message boxes. With no arguments beyond the options it covers November 2026, local rows
    // and the real writers. The writers are taken by value because the list holds unique_ptr and
    // belongs to a single run.
    Sintegra::ResultadoSintegra rodar(const Sintegra::OpcoesSintegra& o, const std::optional<FonteDados>& servidor = {},
                                      QDate inicio = QDate(2026, 11, 1),
                                      std::vector<std::unique_ptr<Sintegra::RegistrosSintegra>> escritores =
                                          Sintegra::escritoresSintegra()) {
        // The source is worked out again on every run, after the test has inserted its rows, so
        // two runs on one instance each see the data of their moment.
        const auto origem = ArquivoFiscal::origemPeriodo(servidor, a.pasta.local(), false);
        EXPECT_TRUE(origem.origem.has_value());
        // inicio must be the first day of a month: the end is that date plus the days of the month
        // less one, so 1 November plus 29 gives the 30th.
        return Sintegra::geraArquivoSintegra(a.ctx, {inicio, inicio.addDays(inicio.daysInMonth() - 1)}, o,
                                             *origem.origem, escritores);
    }
    AmbienteTeste a;
};

// Turns on the item lines, which the golden file contains. Record 61 is not turned on here, so a
// test that wants it sets registro61 itself.
Sintegra::OpcoesSintegra opcoesCompletas() {
    Sintegra::OpcoesSintegra o;
    o.registro60I = true;
    return o;
}

TEST(ArquivoSintegra, DouradoDeDoisDiasServidorELocalConferidoPeloLeiaute) {
    LUMIVO_EXIGE_SERVIDOR();
    AmbienteSintegra s;
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    // The same day exists on both sides. The server has product 789 in two rows and the local file
    // in one, so taking both would double the day's lines, and picking one is the only way to
    // match the golden file.
    diaBematech(servidor.banco(), true);
    diaBematech(s.local(), false); // uploaded, local rows not removed yet: never twice in the file
    diaDaruma(s.local());
    foraDoArquivo(s.local());

    // The golden result: 2 header lines, 15 for each of the two days, 4 of 60R, 5 of 75 and the
    // closing 90 make 42 lines, the total record 90 states.
    const auto r = s.rodar(opcoesCompletas(), servidor.fonte());
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    EXPECT_EQ(r.caminho, s.caminho());
    const QByteArray arquivo = lerSintegra(s.caminho());
    EXPECT_EQ(arquivo, kDouradoSintegra) << primeiraDiferencaSintegra(arquivo, kDouradoSintegra);
    // The checker reads the file on its own terms, so it also tests the checker against a file
    // known byte by byte.
    EXPECT_EQ(conferirSintegra(arquivo), "");
    EXPECT_EQ(s.arquivos(), QStringList{QStringLiteral("112026.TXT")});
    // The generator reports through its result. Boxes belong to ModuloSintegra, so a direct run
    // must leave the message list empty.
    EXPECT_TRUE(s.a.msg.textos().isEmpty()) << s.a.msg.textos().join(u'|').toStdString();
    // The company record stays as the program loaded it.
    EXPECT_EQ(s.a.g.EmitenteRazaoSocial, QStringLiteral("Padaria São João Ltda"));
    // The file has these fields without punctuation, so a writer that normalised them in place
    // would spoil the shared company data for the rest of the program.
    EXPECT_EQ(s.a.g.EmitenteCNPJ, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(s.a.g.EmitenteNumero, QStringLiteral("123"));
    EXPECT_EQ(s.a.g.EmitenteFone, QStringLiteral("(11) 99999-8888"));
    EXPECT_EQ(s.a.g.EmitenteCEP, QStringLiteral("01001-000"));
}

// Stand-alone without a server: the local rows alone, the same lines for the local day.
TEST(ArquivoSintegra, SemServidorLeOsDiasLocais) {
    AmbienteSintegra s;
    diaDaruma(s.local());
    foraDoArquivo(s.local());
    const auto r = s.rodar(opcoesCompletas());
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = lerSintegra(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    // The file ends in CRLF, so the split leaves an empty last piece. That is the final 1 in the
    // expected size of 25.
    const QList<QByteArray> linhas = arquivo.split('\n');
    const QList<QByteArray> dourado = kDouradoSintegra.split('\n');
    // 10, 11, the Daruma day's 15 lines as in the golden file, the 60R of its three codes (1001
    // of this day alone), the 75 of the three codes, and 90.
    ASSERT_EQ(linhas.size(), 2 + 15 + 3 + 3 + 1 + 1);
    // In the golden file the Daruma day starts at index 17, after the 2 headers and the 15
    // Bematech lines. Without that day it starts at index 2.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(linhas[2 + i], dourado[2 + 15 + i]) << i;
    EXPECT_EQ(linhas[17], dourado[32]); // 60R 555
    EXPECT_EQ(linhas[18], dourado[33]); // 60R 777
    // Product 1001 cannot be compared with the golden 60R line, which adds both days: 0.455 +
    // 1.250 = 1.705 units and 25.01. Here the month has just 1.250 and 12.50. The 54 blanks fill
    // the line to 126 characters.
    EXPECT_EQ(linhas[19], "60R1120261001          000000000125000000000000012500000000000001250F   " + QByteArray(54, ' ') +
                              "\r");
    EXPECT_EQ(linhas[20], dourado[36]); // 75 555
    EXPECT_EQ(linhas[21], dourado[37]); // 75 777
    EXPECT_EQ(linhas[22], dourado[39]); // 75 1001
    // Index 30 is position 31, where the pairs of type and count begin: 15 + 3 = 18 lines of 60, 3
    // of 75, and 2 + 18 + 3 + 1 = 24 in all.
    EXPECT_EQ(linhas[23].mid(30, 30), "600000001875000000039900000024");
}

// Two devices on one date, one of them also alone on an earlier date: days by date, then by the
// serial as written, each with all its lines.
TEST(ArquivoSintegra, DoisEcfsNoMesmoDia) {
    // The Bematech day is inserted last but must come before the Daruma day of the same date, so
    // insertion order cannot produce the expected list.
    AmbienteSintegra s;
    diaDaruma(s.local(), kDia1, "000016");
    diaDaruma(s.local(), kDia2, "000017");
    diaBematech(s.local(), false, kDia2);
    const auto r = s.rodar(opcoesCompletas());
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = lerSintegra(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    QList<QByteArray> mestres;
    for (const QByteArray& l : arquivo.split('\n'))
        if (l.startsWith("60M"))
            mestres << l.mid(3, 28);
    // Each entry is the eight digits of the date followed by the 20-character serial, cut from the
    // 60M line right after its type.
    EXPECT_EQ(mestres, (QList<QByteArray>{"20261103DR0113BR000000123456", "20261104BE091010100011234567",
                                          "20261104DR0113BR000000123456"}));
    // 45 day lines and the month's 60R of 555, 777, 789 and 1001.
    EXPECT_EQ(r.contadores.de(60), 49);
}

// Records 10 and 11: numeric fields are the digits of the stored text, zero-filled on the left.
TEST(ArquivoSintegra, CamposNumericosDos10e11) {
    struct Caso {
        const char* cnpj;
        const char* fax;
        const char* numero;
        const char* cep;
        const char* fone;
        const char* campos10; // positions 3-16 and 98-107
        const char* campos11; // positions 37-41, 79-86 and 115-126
    };
    // The second row shows that text without digits, such as "S/N" or an empty field, becomes
    // zeros. The third has a phone of exactly 12 digits, the most its field holds, and drops the
    // point of "1.500" to give 01500.
    const Caso casos[] = {
        {"11.222.333/0001-81", "3333-4444", "12", "1001-000", "3333-4444", "11222333000181|0033334444",
         "00012|01001000|000033334444"},
        {"11222333000181", "", "S/N", "", "1133334444", "11222333000181|0000000000", "00000|00000000|001133334444"},
        {" 11 222 333 0001 81 ", "(11) 3333-4444", "1.500", "01001000", "(011) 9999-88887", "11222333000181|1133334444",
         "01500|01001000|011999988887"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cnpj);
        AmbienteSintegra s;
        // These assignments come after the constructor has loaded the company, so they replace the
        // loaded values. The same fields set before it would be overwritten by the load.
        s.a.g.EmitenteCNPJ = QString::fromLatin1(c.cnpj);
        s.a.g.EmitenteFax = QString::fromLatin1(c.fax);
        s.a.g.EmitenteNumero = QString::fromLatin1(c.numero);
        s.a.g.EmitenteCEP = QString::fromLatin1(c.cep);
        s.a.g.EmitenteFone = QString::fromLatin1(c.fone);
        // No sale is inserted: records 10, 11 and 90 are written even for an empty month, which is
        // enough for these fields.
        ASSERT_TRUE(s.rodar(opcoesCompletas()).gerado);
        const QList<QByteArray> l = lerSintegra(s.caminho()).split('\n');
        // The layout counts positions from 1 and mid() from 0, so positions 3 to 16 are mid(2,
        // 14).
        EXPECT_EQ(l[0].mid(2, 14) + "|" + l[0].mid(97, 10), c.campos10);
        EXPECT_EQ(l[1].mid(36, 5) + "|" + l[1].mid(78, 8) + "|" + l[1].mid(114, 12), c.campos11);
        EXPECT_EQ(conferirSintegra(lerSintegra(s.caminho())), "");
    }
}

// A company CNPJ without digits gives no file (records 10 and 90 would carry zeros), as for R01.
TEST(ArquivoSintegra, CnpjDaEmpresaEmBrancoNaoGeraArquivo) {
    // The last value has characters but no digit, so the test for a blank CNPJ has to look at the
    // digits left after cleaning and not at the length of the text.
    for (const char* cnpj : {"", "  ", "../-"}) {
        SCOPED_TRACE(cnpj);
        AmbienteSintegra s;
        s.a.g.EmitenteCNPJ = QString::fromLatin1(cnpj);
        const auto r = s.rodar(opcoesCompletas());
        EXPECT_FALSE(r.gerado);
        EXPECT_EQ(r.erro, QStringLiteral("Erro CNPJ do Estabelecimento Campo (02) Registro 10\r\nFavor Verificar Parametros Cliente!"));
        EXPECT_TRUE(s.arquivos().isEmpty());
    }
}

// A phone of more digits than its field stops the file naming record and field; nothing is cut.
TEST(ArquivoSintegra, TelefoneLongoDemaisNaoGeraArquivo) {
    AmbienteSintegra s;
    // Thirteen digits, 5511999998888, for a field of twelve. Dropping the leading or the last
    // digit would give a plausible but wrong number.
    s.a.g.EmitenteFone = QStringLiteral("+55 (11) 99999-8888");
    const auto r = s.rodar(opcoesCompletas());
    EXPECT_FALSE(r.gerado);
    EXPECT_TRUE(r.erro.contains(QStringLiteral("11"))) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral("telefone"))) << r.erro.toStdString();
    EXPECT_TRUE(s.arquivos().isEmpty());
}

// ---- Record 90 ----

// Writes `n` lines of a record type with a line of its own layout (the 50 and 60A forms suffice).
class EscritorContado : public Sintegra::RegistrosSintegra {
public:
    EscritorContado(int tipo, int linhas) : m_tipo(tipo), m_linhas(linhas) {}
    int tipo() const override { return m_tipo; }
    // Answers yes whatever the options are, so the run does not leave this writer out.
    bool pedido(const Sintegra::OpcoesSintegra&) const override { return true; }
    Sintegra::ResultadoRegistros escrever(Sintegra::ExecucaoSintegra& e) override {
        // Two fields, 2 + 124, make the 126 characters of a line. The layout is static because all
        // instances can share it: the type is passed as a value, not fixed in the layout.
        static const ArquivoFiscal::LayoutRegistro linha{
            "teste", 126, {{"tipo", 1, 2, ArquivoFiscal::TipoCampo::Contador, ArquivoFiscal::Preenchimento::ZerosEsquerda},
                           {"resto", 3, 124, ArquivoFiscal::TipoCampo::Texto, ArquivoFiscal::Preenchimento::BrancosDireita}}};
        // A type 60 line must look like a real 60A to pass for one: letter A, date, serial padded
        // to 20, rate 1800 and the value 100. Blanks are enough for the other types used here.
        for (int i = 0; i < m_linhas; ++i) {
            // A 60A line of the period for 60, zeros where the other types have numbers.
            const QString resto = m_tipo == 60 ? QStringLiteral("A20261101SERIE               1800000000000100")
                                               : QString(124, u' ');
            // A refused line ends the writer with the file's own error text, so the caller learns
            // which field was at fault.
            if (!e.arquivo.escrever(linha, {qint64{m_tipo}, resto}))
                return Sintegra::ResultadoRegistros::falha(e.arquivo.erro());
            // Counting is the writer's duty, one call for each line written. Record 90 is built
            // from these counters and not from the file, so a missed call would make its totals
            // disagree with the lines.
            e.contadores.mais(m_tipo);
        }
        return Sintegra::ResultadoRegistros::sucesso();
    }

private:
    int m_tipo, m_linhas;
};

TEST(ArquivoSintegra, Registro90) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<int, int>> tipos; // type, lines
        std::vector<QString> pares;             // positions 31-125 of each 90 line, without blanks
    };
    // The total under 99 includes records 10, 11 and the 90 lines themselves: an empty month gives
    // 3, and 40 + 3 lines give 46. One line has room for nine pairs, so ten types spill into a
    // second 90 and the total becomes 10 + 2 + 2 = 14.
    const Caso casos[] = {
        {"mês vazio", {}, {QStringLiteral("9900000003")}},
        {"3 de 50 e 40 de 60", {{60, 40}, {50, 3}}, {QStringLiteral("500000000360000000409900000046")}},
        {"dez tipos: um segundo 90",
         {{50, 1}, {51, 1}, {53, 1}, {54, 1}, {55, 1}, {60, 1}, {61, 1}, {70, 1}, {74, 1}, {75, 1}},
         {QStringLiteral("500000000151000000015300000001540000000155000000016000000001610000000170000000017400000001"),
          QStringLiteral("75000000019900000014")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sintegra::ContadoresSintegra k;
        for (const auto& [tipo, n] : c.tipos)
            k.mais(tipo, n);
        // The pairs come out by ascending type, although the second case counts 60 before 50.
        EXPECT_EQ(Sintegra::totaisRegistro90(k), c.pares);
    }
    // Through the run: 40 lines of 60 and 3 of 50 give one 90 line, 46 lines in all.
    AmbienteSintegra s;
    // The writers are handed over in the order 60, 50 on purpose, to show that the run sorts them
    // by type.
    std::vector<std::unique_ptr<Sintegra::RegistrosSintegra>> e;
    e.push_back(std::make_unique<EscritorContado>(60, 40));
    e.push_back(std::make_unique<EscritorContado>(50, 3));
    ASSERT_TRUE(s.rodar(opcoesCompletas(), {}, QDate(2026, 11, 1), std::move(e)).gerado);
    const QByteArray arquivo = lerSintegra(s.caminho());
    // trimmed() takes away the final CRLF, so there is no empty last piece and the last line has
    // no CR. The other lines keep theirs.
    const QList<QByteArray> linhas = arquivo.trimmed().split('\n');
    ASSERT_EQ(linhas.size(), 46);
    EXPECT_EQ(linhas[2].left(2), "50"); // the layout's order, whatever the list's
    EXPECT_EQ(linhas.last(),
              "9011222333000181110042490114  500000000360000000409900000046" + QByteArray(65, ' ') + "1");
}

// Record 61 through the run: the model-2 invoices' day lines after 60, checked by the layout
// reader, counted in record 90; an empty month gives no 61 line and no 61 pair.
TEST(ArquivoSintegra, Registro61DasNotasModelo2) {
    AmbienteSintegra s;
    diaDaruma(s.local());
    QSqlQuery q(s.local());
    // Quantity, status and product are fixed in the statement, leaving number, date, unit price,
    // total and rate to bind. These notes are dated 5 November, a day without a Z row in this
    // test, and they are still expected in the file.
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO Tb_NF2XItem (NF, Data, CODIGO, Descricao, QD, Valor_Unit, "
                                         "Valor_Total, ST, Status, ID_Prod, UN) VALUES (?, ?, 1, 'PRODUTO', 1, ?, ?, ?, 0, 1, 'UN')")));
    // Notes 118 and 120 share the rate of 17, so they join into one line of 2.000 units and 15.00,
    // while note 119 stays alone with 2.50 at 12. The rate is stored as a plain 17 and written as
    // 1700.
    for (const auto& [nf, valor, st] : {std::tuple{118, "5.00", 17}, std::tuple{119, "2.50", 12}, std::tuple{120, "10.00", 17}}) {
        q.addBindValue(nf);
        q.addBindValue(QDate(2026, 11, 5));
        q.addBindValue(QString::fromLatin1(valor));
        q.addBindValue(QString::fromLatin1(valor));
        q.addBindValue(st);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    ErroBanco e;
    // Product 1 is not among the five of the fixture and needs registering for its record 75. Its
    // ST, 04, has no rate loaded, while the rates in the 61 lines are those of the notes.
    ASSERT_TRUE(Produtos::InsereProduto(s.local(),
                                        {{QStringLiteral("CODIGO"), 1},
                                         {QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO")},
                                         {QStringLiteral("ST"), QStringLiteral("04")},
                                         {QStringLiteral("PRECO"), QStringLiteral("5.00")},
                                         {QStringLiteral("UN"), QStringLiteral("UN")}},
                                        &e))
        << e.descricao.toStdString();
    // opcoesCompletas() does not ask for record 61, so without this the notes would be left out.
    Sintegra::OpcoesSintegra o = opcoesCompletas();
    o.registro61 = true;
    const auto r = s.rodar(o);
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    QByteArray arquivo = lerSintegra(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    QList<QByteArray> linhas = arquivo.trimmed().split('\n');
    QList<QByteArray> de61;
    for (const QByteArray& l : linhas)
        if (l.startsWith("61"))
            de61 << l.left(72);
    // One 61 line per rate of the day, then the month's 61R per product and rate.
    ASSERT_EQ(de61.size(), 4);
    EXPECT_EQ(de61[2], "61R1120261             0000000001000000000000000025000000000000002501200");
    EXPECT_EQ(de61[3], "61R1120261             0000000002000000000000000150000000000000015001700");
    // After every 60 line, before the 75 lines; product 1 has its 75.
    QByteArray tipos;
    // Adds a type just when it differs from the last one added. A type that came back after
    // another would appear twice, so the expected string proves both the order and that each type
    // is in one block.
    for (const QByteArray& l : linhas)
        if (tipos.isEmpty() || !tipos.endsWith(l.left(2)))
            tipos += l.left(2);
    EXPECT_EQ(tipos, "1011606175" "90");
    EXPECT_TRUE(linhas.last().contains("6100000004")) << linhas.last().toStdString();
    // A record 75 line starts with its type, both dates of the period and the code padded with
    // blanks. The literal is cut in two to keep the code 1 apart from the date before it.
    EXPECT_TRUE(arquivo.contains("752026110120261130" "1             "));

    // The second run writes to the same path, so it also shows that an existing file is replaced.
    // The option stays on, and having no notes must give no line and not a line of zeros.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM Tb_NF2XItem")));
    ASSERT_TRUE(s.rodar(o).gerado);
    arquivo = lerSintegra(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    linhas = arquivo.trimmed().split('\n');
    EXPECT_FALSE(std::any_of(linhas.begin(), linhas.end(), [](const QByteArray& l) { return l.startsWith("61"); }));
    // A type without lines gets no pair in record 90, not a pair with zero.
    EXPECT_FALSE(linhas.last().contains("61000000")) << linhas.last().toStdString();
}

// ---- The period ----

TEST(ArquivoSintegra, PeriodoDoMesEAno) {
    // Runs through the dialog's button, so it covers both the reading of the two boxes and the
    // messages, which a direct rodar() does not show.
    struct Caso {
        const char* mes;
        const char* ano;
        const char* arquivo; // empty: "Período Invalido"
        const char* periodo; // record 10's positions 108-123
    };
    // February is tried in a leap year and in a common one, ending on the 29th and the 28th. A
    // month of one digit is accepted, while a year of two digits is refused and not completed. In
    // the last case the year has a letter O in place of the zero.
    const Caso casos[] = {
        {"02", "2024", "022024.TXT", "2024020120240229"}, {"2", "2023", "022023.TXT", "2023020120230228"},
        {"04", "2025", "042025.TXT", "2025040120250430"}, {"12", "2026", "122026.TXT", "2026120120261231"},
        {"00", "2024", "", ""},  {"13", "2024", "", ""},  {"ab", "2024", "", ""}, {"03", "24", "", ""},
        {"03", "", "", ""},      {"", "2024", "", ""},    {"-1", "2024", "", ""}, {"03", "2O24", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.mes) + "/" + c.ano);
        AmbienteSintegra s;
        bool focou = false;
        ModuloSintegra m(s.a.ctx);
        // The module asks for the focus through this callback, so the test can see the request
        // without a window.
        m.focaMes = [&] { focou = true; };
        m.Text1 = QString::fromLatin1(c.mes);
        m.Text2 = QString::fromLatin1(c.ano);
        m.cmdGerarRelSintegra_Click();
        // An empty expected name marks a refused period: one box, both fields cleared, focus back
        // on the month and no file left in the folder.
        if (*c.arquivo == 0) {
            ASSERT_EQ(s.a.msg.caixas.size(), 1);
            EXPECT_EQ(s.a.msg.caixas[0], (Caixa{QStringLiteral("ILVO PAF-ECF"), QStringLiteral("Período Invalido"),
                                                Icone::Critico, Botoes::Ok, 1}));
            EXPECT_TRUE(m.Text1.isEmpty());
            EXPECT_TRUE(m.Text2.isEmpty());
            EXPECT_TRUE(focou);
            EXPECT_TRUE(s.arquivos().isEmpty());
            continue;
        }
        const QByteArray arquivo = lerSintegra(s.caminho(c.arquivo));
        ASSERT_FALSE(arquivo.isEmpty()) << s.a.msg.textos().join(u'|').toStdString();
        // Index 107 is position 108 of the first line, where record 10 has the start and end
        // dates, eight digits each.
        EXPECT_EQ(arquivo.mid(107, 16), c.periodo);
        EXPECT_EQ(conferirSintegra(arquivo), "");
        // An empty month: record 60's notice, then the success box with the path.
        EXPECT_EQ(s.a.msg.textos(), (QStringList{QStringLiteral("Não Existe Movimento no Período Informado!"),
                                                 QStringLiteral("Arquivo Gerado com Sucesso !\r\n") + s.caminho(c.arquivo)}));
        EXPECT_EQ(m.Lbl_Msg_Sintegra, QStringLiteral("OK"));
        // A line takes 126 characters plus CRLF, so 128 * 2 skips records 10 and 11. What follows
        // must be the 90 line alone, with a total of 3.
        EXPECT_EQ(arquivo.mid(128 * 2), "9011222333000181110042490114  9900000003" + QByteArray(85, ' ') + "1\r\n");
    }
}

TEST(ArquivoSintegra, MesEAnoAoPerderOFoco) {
    AmbienteSintegra s;
    ModuloSintegra m(s.a.ctx);
    // One digit gets a leading zero, an empty box gets the month of the fixed clock, and text that
    // is not a number stays as typed, to be refused later by the button.
    const std::pair<const char*, const char*> meses[] = {{"3", "03"}, {"", "12"}, {"11", "11"}, {"x", "x"}};
    for (const auto& [digitado, fica] : meses) {
        m.Text1 = QString::fromLatin1(digitado);
        m.Text1_LostFocus();
        EXPECT_EQ(m.Text1, QString::fromLatin1(fica)) << digitado;
    }
    m.Text2.clear();
    m.Text2_LostFocus();
    EXPECT_EQ(m.Text2, QStringLiteral("2026"));
    // A two-digit year is left alone when the field loses focus. The button then refuses it, as
    // the case "03", "24" of PeriodoDoMesEAno shows.
    m.Text2 = QStringLiteral("24");
    m.Text2_LostFocus();
    EXPECT_EQ(m.Text2, QStringLiteral("24"));
}

// ---- Options, failures and the cursor ----

qsizetype contaSubtipo(const QByteArray& arquivo, const char* inicio) {
    qsizetype n = 0;
    for (const QByteArray& l : arquivo.split('\n'))
        n += l.startsWith(inicio) ? 1 : 0;
    return n;
}

// Each run writes what its boxes ask: a type 74 run leaves the next run's 60D alone, and a 60I
// request does not carry over.
TEST(ArquivoSintegra, OpcoesDeCadaExecucaoVemDasCaixas) {
    // One ModuloSintegra serves both runs. With a new one for each run, a setting carried over
    // from the first could not show.
    AmbienteSintegra s;
    diaDaruma(s.local());
    ModuloSintegra m(s.a.ctx);
    // Sets both boxes on every call, so each run's options depend on its arguments. Both runs
    // write 112026.TXT, so the content is read before the next one replaces it.
    const auto gera = [&](bool c1, bool c6) {
        m.Text1 = QStringLiteral("11");
        m.Text2 = QStringLiteral("2026");
        m.Check1 = c1;
        m.Check6 = c6;
        m.cmdGerarRelSintegra_Click();
        return lerSintegra(s.caminho());
    };
    QByteArray a = gera(true, true);
    EXPECT_EQ(contaSubtipo(a, "60D"), 3);
    EXPECT_EQ(contaSubtipo(a, "60I"), 3);
    // Check1 turns record 75 off for the run and leaves the 60D lines in place, while Check6 is
    // what adds the 60I lines.
    EXPECT_FALSE(m.ultimasOpcoes.registro75());
    a = gera(false, false);
    EXPECT_EQ(contaSubtipo(a, "60D"), 3);
    EXPECT_EQ(contaSubtipo(a, "60I"), 0);
    EXPECT_TRUE(m.ultimasOpcoes.registro75());
    // The layout check is applied to the second file alone: the first has 60D lines without record
    // 75 asked for, and the checker reports a 60D code that has no 75.
    EXPECT_EQ(conferirSintegra(a), "");
}

// Fails on purpose without writing a line. Its type, 61, places it after record 60, so part of the
// file has already been produced when the failure comes and has to be discarded.
class EscritorQueFalha : public Sintegra::RegistrosSintegra {
public:
    int tipo() const override { return 61; }
    bool pedido(const Sintegra::OpcoesSintegra&) const override { return true; }
    Sintegra::ResultadoRegistros escrever(Sintegra::ExecucaoSintegra&) override {
        return Sintegra::ResultadoRegistros::falha(QStringLiteral("Registro 61: falha de teste"));
    }
};

// A writer's failure: its message, no success box, no new file and the earlier one intact.
TEST(ArquivoSintegra, FalhaDeUmRegistroNaoDeixaArquivo) {
    AmbienteSintegra s;
    diaDaruma(s.local());
    {
        // The inner block closes this file before the run. Its content is a marker: finding it
        // unchanged afterwards proves that the old file was neither emptied nor replaced.
        QFile f(s.caminho());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("arquivo anterior\r\n");
    }
    ModuloSintegra m(s.a.ctx);
    // The module takes a function that makes the writers and not the writers themselves, because
    // the list is moved into a run and each run needs a new one.
    m.escritores = [] {
        auto e = Sintegra::escritoresSintegra();
        e.push_back(std::make_unique<EscritorQueFalha>());
        return e;
    };
    m.Text1 = QStringLiteral("11");
    m.Text2 = QStringLiteral("2026");
    m.cmdGerarRelSintegra_Click();
    EXPECT_EQ(s.a.msg.textos(), QStringList{QStringLiteral("Registro 61: falha de teste")});
    EXPECT_EQ(s.a.msg.caixas.value(0).icone, Icone::Critico);
    EXPECT_NE(m.Lbl_Msg_Sintegra, QStringLiteral("OK"));
    EXPECT_EQ(lerSintegra(s.caminho()), "arquivo anterior\r\n");
    // The folder still has just the earlier file, so the unfinished output was removed and not
    // left beside it.
    EXPECT_EQ(s.arquivos(), QStringList{QStringLiteral("112026.TXT")});
}

// A 60D slot without a rate in the settings, or an item tax code nothing maps: the file stops
// naming the row, never a guessed rate.
TEST(ArquivoSintegra, SituacaoSemAliquotaParaOArquivo) {
    struct Caso {
        const char* nome;
        std::function<void(const QSqlDatabase&)> linhas;
        const char* trecho;
    };
    // The first case fails in a day's sums, with slot 09 while just 1 to 3 are loaded. The second
    // fails in an item, and the message quotes its ST, "XX", and not its "T09".
    const Caso casos[] = {
        {"slot vazio", [](const QSqlDatabase& db) { insere60D(db, kSerieDaruma, kDia2, {{321, "09", "1.000", "1.000000"}}); },
         "produto 321: situação tributária \"09\""},
        {"item desconhecido",
         [](const QSqlDatabase& db) {
             const QVariant c = insereCupomSintegra(db, kSerieDaruma, "000502", 301, kDia2, 0, "1.00");
             insereItensSintegra(db, c, kSerieDaruma, 301, kDia2, {{1, 321, "1.000", "1.000", "1.00", "T09", "XX", 0, nullptr, nullptr}});
         },
         "COO 000502, item 1: situação tributária \"XX\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteSintegra s;
        diaDaruma(s.local());
        // The bad row joins a day that generates correctly in other tests, so the refusal can be
        // put down to that row.
        c.linhas(s.local());
        const auto r = s.rodar(opcoesCompletas());
        EXPECT_FALSE(r.gerado);
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.trecho))) << r.erro.toStdString();
        EXPECT_TRUE(s.arquivos().isEmpty());
    }
}

// A code that only cancelled receipts sell has no 60D: its record 75 takes the tax code of its
// first item by day, then item number, whether the 60I lines read every item (all days in the
// local file, or all on the server) or record 75 reads them itself (closed days on both sides);
// an open day's items are not listed, and a first item whose tax code maps to no rate stops the
// file.
TEST(ArquivoSintegra, Registro75DoPrimeiroItemDoCodigo) {
    const auto vendas = [](const QSqlDatabase& db, const char* stPrimeiro) {
        insereZ(db, kSerieDaruma, "000016", kDia1, "0002", "000500", QStringLiteral("000501"), "000001", "0", "1.00");
        insereZ(db, kSerieDaruma, "000017", kDia2, "0002", "000502", QStringLiteral("000503"), "000001", "0", "1.00");
        insereZ(db, kSerieDaruma, "000018", kDia3, "0002", "000504", QVariant(QMetaType(QMetaType::QString)), "000001",
                "0", "1.00");
        const QVariant a = insereCupomSintegra(db, kSerieDaruma, "000500", 300, kDia1, 1, "0.00");
        insereItensSintegra(db, a, kSerieDaruma, 300, kDia1,
                            {{1, 555, "1.000", "1.00", "1.00", "T01", "1800", 1, nullptr, nullptr},
                             {3, 1002, "1.000", "1.00", "1.00", "F", "F", 1, nullptr, nullptr}});
        const QVariant b = insereCupomSintegra(db, kSerieDaruma, "000501", 301, kDia1, 1, "0.00");
        insereItensSintegra(db, b, kSerieDaruma, 301, kDia1,
                            {{2, 1002, "1.000", "1.00", "1.00", "T02", stPrimeiro, 1, nullptr, nullptr}});
        const QVariant c = insereCupomSintegra(db, kSerieDaruma, "000502", 302, kDia2, 1, "0.00");
        insereItensSintegra(db, c, kSerieDaruma, 302, kDia2,
                            {{1, 1002, "1.000", "1.00", "1.00", "IT", "I", 1, nullptr, nullptr},
                             {2, 777, "1.000", "1.00", "1.00", "T02", "1200", 1, nullptr, nullptr}});
        // Product 789 is sold on the open day and nowhere else, so it must be missing from the
        // list of records 75.
        const QVariant d = insereCupomSintegra(db, kSerieDaruma, "000504", 303, kDia3, 1, "0.00");
        insereItensSintegra(db, d, kSerieDaruma, 303, kDia3,
                            {{1, 789, "1.000", "1.00", "1.00", "T01", "1800", 1, nullptr, nullptr}});
    };
    // A closed day of another device in the local file, without sales.
    const auto outroDia = [](const QSqlDatabase& db) {
        // With the sales on the server, this row gives the local file a closed day too. That alone
        // is what separates the "ambos" case from the "servidor" one.
        insereZ(db, kSerieBematech, "000041", kDia1, "0001", "000100", QStringLiteral("000100"), "000002", "0", "1.00");
    };
    enum class Lados { Local, Servidor, Ambos };
    for (const Lados lados : {Lados::Local, Lados::Servidor, Lados::Ambos}) {
        SCOPED_TRACE(lados == Lados::Local ? "arquivo local" : (lados == Lados::Servidor ? "servidor" : "ambos"));
        const bool noServidor = lados != Lados::Local;
        std::optional<BancoServidor> servidor;
        if (noServidor) {
            LUMIVO_EXIGE_SERVIDOR();
            servidor.emplace();
            ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        }
        // Returns an empty optional for the local case, which is how rodar() is told that there is
        // no server. It asks the current object each time, so it stays right after the server is
        // replaced below.
        const auto fonte = [&] { return servidor ? std::optional(servidor->fonte()) : std::nullopt; };
        {
            // This block ends the first terminal before the server object it used is replaced.
            AmbienteSintegra s;
            vendas(servidor ? servidor->banco() : s.local(), "1200");
            if (lados == Lados::Ambos)
                outroDia(s.local());
            const auto r = s.rodar(opcoesCompletas(), fonte());
            ASSERT_TRUE(r.gerado) << r.erro.toStdString();
            const QByteArray arquivo = lerSintegra(s.caminho());
            EXPECT_EQ(conferirSintegra(arquivo), "");
            QStringList codigos;
            // Builds code=rate from each 75 line: the code at positions 19 to 32 and the rate at
            // 105 to 108. The expected order is numeric, as 1002 would come before 555 if codes
            // were compared as text.
            for (const QByteArray& l : arquivo.split('\n'))
                if (l.startsWith("75"))
                    codigos << QString::fromLatin1(l.mid(18, 14)).trimmed() + u'=' + QString::fromLatin1(l.mid(104, 4));
            EXPECT_EQ(codigos, (QStringList{"555=1800", "777=1200", "1002=1200"}));
        }
        // emplace destroys the server object and constructs another. The second half inserts the
        // same receipts with a different tax code, and the earlier rows would otherwise answer for
        // product 1002.
        if (servidor)
            servidor.emplace();
        AmbienteSintegra s;
        vendas(servidor ? servidor->banco() : s.local(), "XX");
        if (lados == Lados::Ambos)
            outroDia(s.local());
        const auto r = s.rodar(opcoesCompletas(), fonte());
        EXPECT_FALSE(r.gerado);
        EXPECT_TRUE(r.erro.contains(QStringLiteral("Produto Código: 1002: situação tributária \"XX\""))) << r.erro.toStdString();
        EXPECT_TRUE(s.arquivos().isEmpty());
    }
}

// A 60I value that does not fit its field stops the file naming record and field, as any line
// of the writer does.
TEST(ArquivoSintegra, ValorDo60IForaDoCampoParaOArquivo) {
    struct Caso {
        const char* nome;
        int item;
        const char* desconto;
        const char* trecho;
    };
    // Item 1000 needs four digits where the field has three. In the second case 1.00 less a
    // discount of 1.50 gives -0.50, and the amount field takes no sign.
    const Caso casos[] = {
        {"item 1000 do cupom", 1000, nullptr, "Registro 60I, campo número do item: valor \"1000\" não cabe em 3 posições"},
        {"desconto maior que o item", 1, "1.50", "Registro 60I, campo valor da mercadoria: valor \"-0,50\" negativo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteSintegra s;
        diaDaruma(s.local());
        // The receipt falls on the day diaDaruma closed, so its item is read for record 60I. On a
        // day without a Z row it would be left out and nothing would fail.
        const QVariant cupom = insereCupomSintegra(s.local(), kSerieDaruma, "000502", 301, kDia2, 0, "1.00");
        insereItensSintegra(s.local(), cupom, kSerieDaruma, 301, kDia2,
                            {{c.item, 555, "1.000", "1.000", "1.00", "T01", "1800", 0, c.desconto, nullptr}});
        const auto r = s.rodar(opcoesCompletas());
        EXPECT_FALSE(r.gerado);
        EXPECT_TRUE(r.erro.startsWith(QStringLiteral("Registro 60I, campo "))) << r.erro.toStdString();
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.trecho))) << r.erro.toStdString();
        EXPECT_TRUE(s.arquivos().isEmpty());
    }
}

// 60I lists each receipt's items in item order whatever order the server's rows come in; a receipt
// uploaded and still in the local file comes once, as the server holds it; a receipt not uploaded
// yet comes in its place among the server's.
TEST(ArquivoSintegra, ItensDo60IEmOrdemDeItemDosDoisLados) {
    LUMIVO_EXIGE_SERVIDOR();
    AmbienteSintegra s;
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    const QSqlDatabase pg = servidor.banco();
    // Everything but number and product is fixed, because this test looks at order and source
    // alone.
    const auto item = [](int id, qint64 produto) {
        return ItemSintegra{id, produto, "1.000", "1.00", "1.00", "T01", "1800", 0, nullptr, nullptr};
    };
    insereZ(pg, kSerieDaruma, "000017", kDia2, "0002", "000500", QStringLiteral("000504"), "000001", "4.00", "9.00");
    // Rows stored out of item order, as an item changed after the next ones were written lies.
    const QVariant a = insereCupomSintegra(pg, kSerieDaruma, "000502", 301, kDia2, 0, "3.00");
    insereItensSintegra(pg, a, kSerieDaruma, 301, kDia2, {item(3, 1002), item(1, 555), item(2, 777)});
    const QVariant c = insereCupomSintegra(pg, kSerieDaruma, "000504", 303, kDia2, 0, "2.00");
    insereItensSintegra(pg, c, kSerieDaruma, 303, kDia2, {item(2, 555), item(1, 777)});
    // The local copy of receipt 000502 has product 789, which the server's version lacks. Seeing
    // 789 in the result would mean that the local copy was used.
    const QVariant copia = insereCupomSintegra(s.local(), kSerieDaruma, "000502", 301, kDia2, 0, "1.00");
    insereItensSintegra(s.local(), copia, kSerieDaruma, 301, kDia2, {item(1, 789)});
    // This receipt exists in the local file alone and its COO lies between the server's two, so
    // the rows of both sides have to be merged, not put one after the other.
    const QVariant b = insereCupomSintegra(s.local(), kSerieDaruma, "000503", 302, kDia2, 0, "2.00");
    insereItensSintegra(s.local(), b, kSerieDaruma, 302, kDia2, {item(2, 1002), item(1, 555)});

    const auto r = s.rodar(opcoesCompletas(), servidor.fonte());
    ASSERT_TRUE(r.gerado) << r.erro.toStdString();
    const QByteArray arquivo = lerSintegra(s.caminho());
    EXPECT_EQ(conferirSintegra(arquivo), "");
    QStringList itens;
    // In a 60I line the COO is at index 33, the item number at 39 and the code at 42. Joining them
    // shows the order in one list.
    for (const QByteArray& l : arquivo.split('\n'))
        if (l.startsWith("60I"))
            itens << QString::fromLatin1(l.mid(33, 6) + '/' + l.mid(39, 3) + '/' + l.mid(42, 14).trimmed());
    EXPECT_EQ(itens, (QStringList{"000502/001/555", "000502/002/777", "000502/003/1002", "000503/001/555",
                                  "000503/002/1002", "000504/001/777", "000504/002/555"}));
}

// Two reductions of one printer's day each list the day's receipts in 60I, and the month's next
// days follow with theirs, in the local file and on the server.
TEST(ArquivoSintegra, DuasReducoesDoMesmoDiaNo60I) {
    const auto item = [](int id, qint64 produto) {
        return ItemSintegra{id, produto, "1.000", "1.00", "1.00", "T01", "1800", 0, nullptr, nullptr};
    };
    // The second Z covers COO 000503 alone, yet both Z numbers of 4 November are expected to list
    // receipts 000502 and 000503. Receipts are therefore chosen by printer and date and not by the
    // COO range of the Z.
    const auto mes = [&](const QSqlDatabase& db) {
        insereZ(db, kSerieDaruma, "000017", kDia2, "0002", "000500", QStringLiteral("000502"), "000001", "1.00", "9.00");
        insereZ(db, kSerieDaruma, "000018", kDia2, "0002", "000503", QStringLiteral("000503"), "000001", "1.00", "10.00");
        insereZ(db, kSerieDaruma, "000019", kDia3, "0002", "000504", QStringLiteral("000504"), "000001", "1.00", "11.00");
        insereItensSintegra(db, insereCupomSintegra(db, kSerieDaruma, "000502", 301, kDia2, 0, "1.00"), kSerieDaruma,
                            301, kDia2, {item(1, 555)});
        insereItensSintegra(db, insereCupomSintegra(db, kSerieDaruma, "000503", 302, kDia2, 0, "1.00"), kSerieDaruma,
                            302, kDia2, {item(1, 777)});
        insereItensSintegra(db, insereCupomSintegra(db, kSerieDaruma, "000504", 303, kDia3, 0, "1.00"), kSerieDaruma,
                            303, kDia3, {item(1, 1002)});
    };
    for (const bool noServidor : {false, true}) {
        SCOPED_TRACE(noServidor ? "servidor" : "arquivo local");
        std::optional<BancoServidor> servidor;
        if (noServidor) {
            LUMIVO_EXIGE_SERVIDOR();
            servidor.emplace();
            ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        }
        AmbienteSintegra s;
        // The days go to one side alone, so the same expectation checks the local query and the
        // server query separately.
        mes(servidor ? servidor->banco() : s.local());
        const auto r = s.rodar(opcoesCompletas(), servidor ? std::optional(servidor->fonte()) : std::nullopt);
        ASSERT_TRUE(r.gerado) << r.erro.toStdString();
        QStringList linhas;
        // Keeps the 60M lines with their Z number and the 60I lines with COO and product, in file
        // order, so the list shows which items follow which master line.
        for (const QByteArray& l : lerSintegra(s.caminho()).split('\n'))
            if (l.startsWith("60M"))
                linhas << QString::fromLatin1(l.left(11) + " Z " + l.mid(48, 6));
            else if (l.startsWith("60I"))
                linhas << QString::fromLatin1(l.left(11) + ' ' + l.mid(33, 6) + '/' + l.mid(42, 14).trimmed());
        EXPECT_EQ(linhas, (QStringList{"60M20261104 Z 000017", "60I20261104 000502/555", "60I20261104 000503/777",
                                       "60M20261104 Z 000018", "60I20261104 000502/555", "60I20261104 000503/777",
                                       "60M20261105 Z 000019", "60I20261105 000504/1002"}));
    }
}

// Rates as the settings and the captures store them, in the one four-digit form.
TEST(ArquivoSintegra, AliquotasEmQuatroDigitos) {
    // One or two digits, or a number with a separator, are read as a percentage: "7" is 0700 and
    // "4,5" is 0450. Three or four digits are already hundredths: "750" is 0750. More than 100%
    // and text such as "ISS" give no value.
    const std::pair<const char*, std::optional<QString>> taxas[] = {
        {"18,00", QStringLiteral("1800")}, {"18", QStringLiteral("1800")},    {"1800", QStringLiteral("1800")},
        {"T18,00", QStringLiteral("1800")}, {"7", QStringLiteral("0700")},    {"4,5", QStringLiteral("0450")},
        {"750", QStringLiteral("0750")},   {"05.00", QStringLiteral("0500")}, {"", std::nullopt},
        {"ISS", std::nullopt},             {"100,01", std::nullopt},
    };
    for (const auto& [texto, quatro] : taxas)
        EXPECT_EQ(Sintegra::aliquotaQuatroDigitos(QString::fromLatin1(texto)), quatro) << texto;
    EstadoGlobal g;
    // The loader takes a rate with or without the comma after its letter, "T18,00" or "T1200".
    for (const auto& [slot, linha] : {std::pair{1, "T18,00"}, std::pair{2, "T1200"}, std::pair{3, "S05,00"}})
        ASSERT_TRUE(Funcoes_Genericas::LeAliquota(g, slot, QString::fromLatin1(linha)));
    // With true as last argument a number is a slot in the loaded rates: 01 is 1800, and 3 works
    // without its leading zero. Slot 04 was not loaded and gives nothing, which callers turn into
    // an error. With false, "1700" is itself the rate.
    EXPECT_EQ(Sintegra::situacaoTributaria(QStringLiteral("01"), g, true), QStringLiteral("1800"));
    EXPECT_EQ(Sintegra::situacaoTributaria(QStringLiteral("02"), g, true), QStringLiteral("1200"));
    EXPECT_EQ(Sintegra::situacaoTributaria(QStringLiteral("3"), g, true), QStringLiteral("0500"));
    EXPECT_EQ(Sintegra::situacaoTributaria(QStringLiteral("04"), g, true), std::nullopt);
    EXPECT_EQ(Sintegra::situacaoTributaria(QStringLiteral("F"), g, true), QStringLiteral("F"));
    EXPECT_EQ(Sintegra::situacaoTributaria(QStringLiteral("1700"), g, false), QStringLiteral("1700"));
    // Both the value and the result are whole centavos: 897 * 17% is 152.49 and rounds down to
    // 152.
    EXPECT_EQ(Sintegra::icmsCentavos(897, QStringLiteral("1700")), 152); // 152,49 centavos
    EXPECT_EQ(Sintegra::icmsCentavos(250, QStringLiteral("1800")), 45);
    EXPECT_EQ(Sintegra::icmsCentavos(25, QStringLiteral("1800")), 5); // 4,5 rounds away from zero
}

// In network mode the load points Form2.BD at the data folder; leaving puts it back.
TEST(ArquivoSintegra, CursorBDVoltaAoSair) {
    AmbienteSintegra s;
    s.a.g.ModoRede = true;
    s.a.g.PathDados = QStringLiteral("dados");
    // The folder is created first because the load is going to point the cursor at it.
    QDir(s.a.pasta.caminho()).mkpath(QStringLiteral("dados"));
    // Remembered so that leaving can be checked against the exact source the cursor had, and not
    // just against some valid one.
    const FonteDados antes = s.a.pasta.local();
    s.a.form2.BD.apontar(antes);
    bool fechou = false;
    {
        ModuloSintegra m(s.a.ctx);
        // The module closes its window through this callback, which lets the test follow
        // Sair_Click without one.
        m.fechar = [&] { fechou = true; };
        m.Form_Load();
        EXPECT_FALSE(s.a.form2.BD.fonte() == antes);
        m.Sair_Click();
        EXPECT_TRUE(fechou);
        EXPECT_TRUE(s.a.form2.BD.fonte() == antes);
    }
    // A queued cancellation ran since start-up: the load leaves the cursor alone.
    s.a.g.CancelamentoEmFila = 1;
    // A new module on the same environment, with the cursor back at its first source. With the
    // queue flag set, Form_Load must not move it even in network mode.
    ModuloSintegra m(s.a.ctx);
    m.Form_Load();
    EXPECT_TRUE(s.a.form2.BD.fonte() == antes);
}

} // namespace arquivo_sintegra
} // namespace

namespace {
namespace arquivo_sintegra {

// The checker itself: each fault of the layout in a copy of the golden file is told.
TEST(VerificaSintegra, AcusaCadaDefeito) {
    // linha counts from 0, as the list does, while posicao counts from 1, as the layout does,
    // hence the subtraction. Replacing as many characters as it inserts keeps the line at its
    // length, so the fault reported is the content and not the size.
    const auto troca = [](int linha, int posicao, const QByteArray& por) {
        QList<QByteArray> l = kDouradoSintegra.split('\n');
        l[linha].replace(posicao - 1, por.size(), por);
        return l.join('\n');
    };
    const std::pair<const char*, QByteArray> defeitos[] = {
        {"tem 125 caracteres", QByteArray(kDouradoSintegra).replace("331\r\n", "33\r\n")},
        {"não é numérico", troca(1, 37, " 0123")},          // street number blank-filled
        {"não é numérico", troca(2, 58, "        5801")},  // 60M gross sales
        {"não é uma data", troca(3, 4, "20261131")},
        {"situação", troca(4, 32, "18  ")},
        {"fora da ordem", [] {
             QList<QByteArray> l = kDouradoSintegra.split('\n');
             // After the two header lines, index 2 is the first day's 60M and index 3 its first
             // 60A.
             l.swapItemsAt(2, 3); // a 60A before its 60M
             return l.join('\n');
         }()},
        {"totais do registro 90", troca(41, 33, "00000035")}, // one 60 line more than the file holds
        {"total 99", troca(41, 51, "00000038")},
        {"posição 126", troca(41, 126, "2")},
        {"código \"555\" do registro 60D sem registro 75", troca(36, 19, "556")},
        {"sem CR", QByteArray(kDouradoSintegra).replace("331\r\n", "331 \n")},
    };
    // The intact golden file has to pass first. Otherwise a complaint found below could come from
    // the file itself and not from the change made to it.
    ASSERT_EQ(conferirSintegra(kDouradoSintegra), "");
    // The expected text is searched for inside the whole answer, so a change that causes several
    // complaints still passes when the named one is among them.
    for (const auto& [trecho, arquivo] : defeitos)
        EXPECT_NE(conferirSintegra(arquivo).find(trecho), std::string::npos)
            << trecho << " -> " << conferirSintegra(arquivo);
}

} // namespace arquivo_sintegra
} // namespace
