// The period-sales file in the Convênio 57/95 layout: a hand-computed golden file over two months
// (closed days, model-2 invoices, a hand-typed day row, staged products, a product at two
// rates), checked byte for byte up to the EAD line, by the layout checker and by openssl; every
// early end leaves no file, the staging empty and the cursors put back; the dialog's cases.
#include "sintegra/VendasPeriodo.h"
#include "sintegra/VendasPeriodoDialogo.h"
#include "sintegra/ui/Frm_VendaPeriodo.h"

#include "base/ParametrosBD.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "salerecord/Grava_Item.h"
#include "sintegra/VerificaSintegra.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

namespace {
// Helper names of this file only: the test build may compile several test files in one unit.
namespace vendas_periodo {

using namespace lumivo;
using namespace lumivo::teste;
using lumivo::teste::ead::chave;
using lumivo::teste::ead::conferirAssinatura;
using lumivo::teste::sintegra::conferirSintegra;

// Twenty characters, the full width of the serial field in the 60M, 60A, 60D and 60I lines, so it
// prints with no padding. The rows below and the golden text share this serial; a change here
// needs the same change in each of those golden lines.
const QString kSeriePeriodo = QStringLiteral("BE091010100011234567");
// Neighbouring days in different months: a period of two days is enough to make the monthly totals
// split, as 60R112026 and 60R122026 or 61R112026 and 61R122026 do in the golden text.
const QDate kNov30(2026, 11, 30), kDez01(2026, 12, 1);
// Built from the report number LAU1234, the day 16122026 and the time 090000. The last two come
// from the clock AmbientePeriodo fixes at 16/12/2026 09:00, so moving that clock changes the name
// looked for here.
const char* const kNomePeriodo = "LAU123416122026090000.TXT";

// Every value computed by hand from the public layout and the rows below.
const QByteArray kDouradoPeriodo =
    "1011222333000181110042490114  Padaria Sao Joao Ltda            "
    "  Sao Paulo                     SP11333344442026113020261201331\r\n"
    "11Rua das Acacias                   00123Loja 2                "
    "Centro         01001000Maria Jose                  011999998888\r\n"
    "60M20261130BE0910101000112345670012D000100000101000041002000000"
    "00000040000000000000100000                                     \r\n"
    "60A20261130BE0910101000112345671800000000003000                "
    "                                                               \r\n"
    "60A20261130BE091010100011234567F   000000001000                "
    "                                                               \r\n"
    "60D20261130BE091010100011234567789           000000000100000000"
    "00000003000000000000000300018000000000000540                   \r\n"
    "60D20261130BE0910101000112345671001          000000000050000000"
    "000000010000000000000001000F   0000000000000                   \r\n"
    "60I20261130BE0910101000112345672D000101001789           0000000"
    "00100000000000030000000000030001800000000000540                \r\n"
    "60I20261130BE0910101000112345672D0001010021001          0000000"
    "0005000000000001000000000001000F   000000000000                \r\n"
    "60M20261201BE0910101000112345670012D000102000102000042002000000"
    "00000036000000000000103600                                     \r\n"
    "60A20261201BE0910101000112345671800000000003600                "
    "                                                               \r\n"
    "60D20261201BE091010100011234567789           000000000120000000"
    "00000003600000000000000360018000000000000648                   \r\n"
    "60I20261201BE0910101000112345672D000102001789           0000000"
    "00120000000000036000000000036001800000000000648                \r\n"
    "60R112026789           0000000001000000000000000300000000000000"
    "030001800                                                      \r\n"
    "60R1120261001          0000000000500000000000000100000000000000"
    "01000F                                                         \r\n"
    "60R122026789           0000000001200000000000000360000000000000"
    "036001800                                                      \r\n"
    "61                            2026113002     000010000010000000"
    "00032000000000001200000000000144000000000000000000000000001200 \r\n"
    "61                            2026113002     000010000010000000"
    "00032000000000002000000000000360000000000000000000000000001800 \r\n"
    "61                            2026120102     000011000011000000"
    "00010000000000001000000000000180000000000000000000000000001800 \r\n"
    "61                            2026120102     000020000021000000"
    "00000000000000000000000000000000000000000000000000000000000000 \r\n"
    "61R112026555           0000000001000000000000000120000000000000"
    "012001200                                                      \r\n"
    "61R112026555           0000000002000000000000000200000000000000"
    "020001800                                                      \r\n"
    "61R122026555           0000000001000000000000000100000000000000"
    "010001800                                                      \r\n"
    "7420261216555           000000001000000000000100001000000000000"
    "00              SP                                             \r\n"
    "7420261216789           000000000000000000000000001000000000000"
    "00              SP                                             \r\n"
    "74202612161001          000000000350000000000070001000000000000"
    "00              SP                                             \r\n"
    "752026113020261201555                   QUEIJO MINAS           "
    "                              KG    000001800000000000000000000\r\n"
    "752026113020261201789                   PAO FRANCES            "
    "                              KG    000001800000000000000000000\r\n"
    "7520261130202612011001                  CAFE 500G              "
    "                              UN    000000000000000000000000000\r\n"
    "9011222333000181110042490114  600000001461000000077400000003750"
    "00000039900000030                                             1\r\n";

// ---- Rows as the captures, the sale writers, the invoice window and the staging leave them ----

void zPeriodo(const QSqlDatabase& db, const char* z, QDate dia, const char* cooIni, const char* cooFin, const char* vb,
              const char* gt) {
    // Each day uses till 0001 and restart counter 000002, printed in 60M as 001 and 002. A filled
    // COO_Fin is what makes the day count as closed: the case that sets it to NULL gets the "no
    // movement" message.
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, VB, GT, "
                              "Hora_Emissao, Modelo, MF, Usuario) VALUES (?, ?, ?, ?, '0001', ?, ?, '000002', ?, ?, "
                              "'23:10:00', 'MP-4000 TH FI', '', '01')"),
               {QString::fromLatin1(z), kSeriePeriodo, dia, dia, QString::fromLatin1(cooIni), QString::fromLatin1(cooFin),
                QString::fromLatin1(vb), QString::fromLatin1(gt)});
}

void a60Periodo(const QSqlDatabase& db, QDate dia, const char* z,
                std::initializer_list<std::tuple<const char*, const char*, const char*>> linhas) {
    // The tuple is (rate or F, slot, amount), but the statement wants the amount before the slot,
    // so the last two are bound in the opposite order. Swapping them would store T01 as the day's
    // total.
    for (const auto& [st, tp, valor] : linhas)
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) "
                                  "VALUES (?, ?, ?, ?, ?, 'MP-4000 TH FI', '', '01', ?)"),
                   {dia, kSeriePeriodo, QString::fromLatin1(st), QString::fromLatin1(valor), QString::fromLatin1(tp),
                    QString::fromLatin1(z)});
}

void d60Periodo(const QSqlDatabase& db, QDate dia, std::initializer_list<std::tuple<qint64, const char*, const char*, const char*>> linhas) {
    // ST holds the slot and not the rate: "01" prints as 1800 in 60D because slot 1 is loaded with
    // 18,00 in AmbientePeriodo. For 30.00 the line then carries a tax of 5.40, printed 540; an F
    // row prints zero tax.
    for (const auto& [produto, st, qd, valor] : linhas)
        executaSql(db, QStringLiteral("INSERT INTO Tb_60D (Data_Mov, Cod_Prod, QD, Val_Liq, ST, Serie_IF) VALUES (?, ?, ?, ?, ?, ?)"),
                   {dia, produto, QString::fromLatin1(qd), QString::fromLatin1(valor), QString::fromLatin1(st), kSeriePeriodo});
}

// A receipt and its items (id, product, quantity, price, net value, slot, rate).
void cupomPeriodo(const QSqlDatabase& db, const char* coo, qint64 ccf, QDate dia,
                  std::initializer_list<std::tuple<int, qint64, const char*, const char*, const char*, const char*, const char*>> itens) {
    // The receipt is inserted with a query of its own, not through executaSql, because its
    // generated id is needed afterwards for the items.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Data, Status, SubTotal, Valor_Liquido, MF, Modelo, "
                             "Usuario) VALUES (?, ?, ?, ?, 0, 0, 0, '', 'MP-4000 TH FI', '01')"));
    // Positional binding: the list must keep the order of the four question marks, which is
    // serial, COO, CCF and date.
    for (const QVariant& v : QVariantList{kSeriePeriodo, QString::fromLatin1(coo), ccf, dia})
        q.addBindValue(v);
    // A failed assertion leaves only this helper, not the calling test; the items are then not
    // inserted, since they would have no receipt to point to.
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // Must be read from the same query object right after the insert; it becomes Cod_Cupom, the
    // link from each item to its receipt.
    const QVariant cupom = q.lastInsertId();
    // Serial, date and CCF are repeated in every item beside Cod_Cupom. Status starts at 0, a
    // valid item; DialogoComEstagioReal later sets it to 1 to cancel one. As in a60Periodo, slot
    // and rate are bound in the opposite order to the tuple.
    for (const auto& [id, produto, qd, preco, liquido, tp, st] : itens)
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                                  "Status, ST, Tp_ST, Valor_Liquido, Data, CCF, Descricao, UN) "
                                  "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 'ITEM', 'UN')"),
                   {cupom, kSeriePeriodo, produto, QString::fromLatin1(qd), QString::fromLatin1(preco), id,
                    QString::fromLatin1(st), QString::fromLatin1(tp), QString::fromLatin1(liquido), dia, ccf});
}

void itemNF2Periodo(const QSqlDatabase& db, qint64 nf, QDate dia, qint64 codigo, const char* qd, const char* total,
                    const char* st, int status) {
    // Valor_Unit is always 0 here, so the golden amounts can come only from the total given. The
    // rate is text with a point, "18.00", unlike the "1800" of receipt items, and a status of 1
    // marks a cancelled item.
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_NF2XItem (NF, Data, CODIGO, Descricao, QD, Valor_Unit, Valor_Total, ST, Status, "
                              "UN) VALUES (?, ?, ?, 'ITEM', ?, 0, ?, ?, ?, 'KG')"),
               {nf, dia, codigo, QString::fromLatin1(qd), QString::fromLatin1(total), QString::fromLatin1(st), status});
}

void produtoPeriodo(const QSqlDatabase& db, qint64 codigo, const char* descricao, const char* un, const char* qd,
                    const char* preco) {
    // The quantity may be negative, and periodoCompleto uses that. Register 74 prints stock and
    // stock times price: 3.500 at 20.00 gives 3500 and 7000, that is 70.00, while a stock of
    // -2.000 prints as zeros in both fields.
    executaSql(db, QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ST, UN, DEP, PRECO, QD) VALUES (?, ?, '01', ?, 1, ?, ?)"),
               {codigo, QString::fromLatin1(descricao), QString::fromLatin1(un), QString::fromLatin1(preco),
                QString::fromLatin1(qd)});
}

// Rows as Prepara_Tb_75 leaves them: the code and the rate text the files print.
void estagiaPeriodo(const QSqlDatabase& db, std::initializer_list<std::pair<qint64, const char*>> codigos) {
    // Writes straight into the staging table, so a test can call the writer without the dialog. A
    // code staged here must also be in PRODUTOS, otherwise the run ends with the "Cadastro de
    // Produtos" message, as the case with 4242 shows.
    for (const auto& [codigo, st] : codigos)
        executaSql(db, QStringLiteral("INSERT INTO Tb_75 (CODIGO, ST) VALUES (?, ?)"), {codigo, QString::fromLatin1(st)});
}

// Returns the first column of each row as text, in the order the query gives them.
QStringList linhasSqlPeriodo(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    QStringList r;
    // An SQL error comes back as the only line of the result, so the comparison in the test fails
    // and prints the reason instead of showing an empty list.
    if (!q.exec(sql))
        return {q.lastError().text()};
    while (q.next())
        r << q.value(0).toString();
    return r;
}

qint64 contaTb75(const QSqlDatabase& db) {
    QSqlQuery q(db);
    // A failed query gives -1, which can never pass for an empty table when the tests compare with
    // 0.
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_75")) && q.next() ? q.value(0).toLongLong() : -1;
}

QByteArray lerPeriodo(const QString& caminho) {
    QFile f(caminho);
    // A file that cannot be opened reads as empty bytes, so a comparison with the golden text
    // fails normally instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file up to its EAD line.
QByteArray semEad(const QByteArray& arquivo) {
    // Searched from the end, because the signature is the last line, and together with the line
    // break before it, so that letters EAD inside a field do not match.
    const qsizetype i = arquivo.lastIndexOf("\r\nEAD");
    // The + 2 keeps the CRLF that ends the last layout line, as the golden text ends in CRLF too.
    // Without an EAD line the whole content is returned.
    return i < 0 ? arquivo : arquivo.left(i + 2);
}

// Keys go to the window and not to a given box, so the focus decides who receives them, as with a
// real keyboard. The box wanted must therefore have the focus before the call.
void teclarPeriodo(QWindow* w, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(w, c.toLatin1());
}

// Tab to "&OK" as a keyboard user does, then Space.
void okPeloTecladoPeriodo(QWindow* w, QWidget* janela) {
    auto* ok = janela->findChild<QPushButton*>(QStringLiteral("Command1"));
    // Stops as soon as the button has the focus and gives up after four Tabs, so a broken tab
    // order ends in a failed assertion and not in an endless loop. It works from either date box.
    for (int i = 0; i < 4 && !ok->hasFocus(); ++i)
        QTest::keyClick(w, Qt::Key_Tab);
    ASSERT_TRUE(ok->hasFocus());
    // Space presses the focused button, which runs the whole validation and writing before this
    // call returns; the tests can look at the results on the next line.
    QTest::keyClick(w, Qt::Key_Space);
}

// Every product code of 60D, 60I, 60R, 61R and 74 has its 75 line (public layout): empty when so.
std::string codigosSem75Periodo(const QByteArray& arquivo) {
    // Codes are cut from fixed columns, counted from 0. In 75 the type (2) and two dates (8 each)
    // put the code at 18; in 60D the type (3), date (8) and serial (20) put it at 31.
    QSet<QByteArray> com75, usados;
    for (const QByteArray& l : arquivo.split('\n')) {
        if (l.startsWith("75"))
            com75.insert(l.mid(18, 14).trimmed());
        else if (l.startsWith("60D"))
            usados.insert(l.mid(31, 14).trimmed());
        else if (l.startsWith("60I"))
            usados.insert(l.mid(42, 14).trimmed());
        else if (l.startsWith("60R") || l.startsWith("61R"))
            usados.insert(l.mid(9, 14).trimmed());
        else if (l.startsWith("74"))
            usados.insert(l.mid(10, 14).trimmed());
    }
    std::string faltam;
    // Only the used codes are checked. A 75 line whose product appears in no other register is not
    // reported here; the byte comparison and the counts cover that side.
    for (const QByteArray& c : usados)
        if (!com75.contains(c))
            faltam += " " + c.toStdString();
    return faltam;
}

// Names the first differing line, counted from 1, with both texts. It serves only as the failure
// message of the byte comparison, which is what decides the result.
std::string diferencaPeriodo(const QByteArray& obtido, const QByteArray& esperado) {
    const QList<QByteArray> o = obtido.split('\n'), e = esperado.split('\n');
    // Runs to the longer of the two lists; value(i) past the end gives empty bytes, so a file that
    // stops early shows an empty line against the expected one.
    for (qsizetype i = 0; i < std::max(o.size(), e.size()); ++i)
        if (o.value(i) != e.value(i))
            return "linha " + std::to_string(i + 1) + "\n obtida:   " + o.value(i).toStdString() + "\n esperada: " +
                   e.value(i).toStdString();
    return {};
}

// Everything one run of the writer needs: the company data, the signing key, a fixed clock, the
// replaced steps and a count of reconnections. Each test builds its own, fills the tables, usually
// through periodoCompleto, then calls rodar or hands the steps to the dialog and inspects folder,
// messages and tables.
struct AmbientePeriodo {
    AmbientePeriodo() {
        EstadoGlobal& g = a.g;
        const auto& k = chave();
        g.ChavePublicaEAD = k.modulo;
        // The private exponent goes to the vault and the modulus to the global state. Both come
        // from chave(), the same pair conferirAssinatura checks with, so they must change
        // together.
        EXPECT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
        g.TituloSistema = QStringLiteral("Lumivo PDV");
        g.TecnologiaECF = QStringLiteral("BEMATECH");
        g.NumeroLaudo = QStringLiteral("LAU1234");
        // Accents and punctuation are deliberate: the golden header has "Padaria Sao Joao Ltda",
        // 11222333000181 and 110042490114, so plain values here would no longer show that the
        // writer converts them. The contact phone is also padded to twelve digits, 011999998888.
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
        // A date and time unlike both the period and the clock, so that a test can tell whether a
        // run has overwritten the printer's values.
        g.DataECF = QStringLiteral("01/01/2026");
        g.HoraECF = QStringLiteral("08:00:00");
        // Slot 1 is 18% and slot 2 is 12%. The day rows refer to slots, "01" or T01, and print the
        // right rate only if this table is loaded before the run.
        for (const auto& [slot, linha] : {std::pair{1, "T18,00"}, std::pair{2, "T12,00"}})
            EXPECT_TRUE(Funcoes_Genericas::LeAliquota(g, slot, QString::fromLatin1(linha)));
        // Beyond the file name, this date is printed as the stock date in every 74 line
        // (20261216), which is why it lies after the period.
        a.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        // Counts instead of reconnecting. The lambda holds a pointer to this object, so the object
        // must stay where it was built: a copy would go on increasing the counter of the first
        // one.
        etapas.ConectaBancos = [this](Contexto&) { ++conexoes; };
    }
    QSqlDatabase local() const { return a.pasta.banco(); }
    QString caminho() const { return a.pasta.arquivo(QString::fromLatin1(kNomePeriodo)); }
    QStringList arquivos() const {
        // Temporary and hidden names are listed along with the TXT files, so an unfinished file
        // left in the folder makes the comparison fail. The Hidden flag is needed for the ".*"
        // pattern to find anything on systems where a leading dot hides a file.
        return QDir(a.pasta.caminho()).entryList({QStringLiteral("*.TXT"), QStringLiteral("*.tmp"), QStringLiteral(".*")},
                                                  QDir::Files | QDir::Hidden);
    }
    // Calls the writer directly for 30/11 to 01/12, both days included. No staging happens on this
    // path, so Tb_75 must already hold the codes.
    PAF::ResultadoVendasPeriodo rodar() { return PAF::Vendas_Periodo_Convenio_57_95(a.ctx, kNov30, kDez01, etapas); }

    // The whole period of the golden file.
    void periodoCompleto() {
        const QSqlDatabase db = local();
        // The gross sale 40.00 is the 30.00 taxed plus the 10.00 of F below, and prints as 4000 in
        // cents. The grand total 1000.00 grows by the next day's 36.00 to 1036.00.
        zPeriodo(db, "000041", kNov30, "000100", "000101", "40.00", "1000.00");
        a60Periodo(db, kNov30, "41", {{"18,00", "T01", "30.00"}, {"F", "FT", "10.00"}});
        // These day rows repeat what the receipt below sells: 0.500 of product 1001 at 20.00 is
        // 10.00. Changing one side means changing the other, and the 60D, 60I and 60R lines of the
        // golden text.
        d60Periodo(db, kNov30, {{789, "01", "1.000", "30.000000"}, {1001, "F", "0.500", "10.000000"}});
        cupomPeriodo(db, "000101", 51, kNov30,
                     {{1, 789, "1.000", "30.000", "30.00", "T01", "1800"}, {2, 1001, "0.500", "20.000", "10.00", "F", "F"}});
        zPeriodo(db, "000042", kDez01, "000102", "000102", "36.00", "1036.00");
        a60Periodo(db, kDez01, "42", {{"18,00", "T01", "36.00"}});
        // 1.200 at 30.00 gives 36.00, and 18% of it is 6.48, the 648 that ends the 60D and 60I
        // lines of this day.
        d60Periodo(db, kDez01, {{789, "01", "1.200", "36.000000"}});
        cupomPeriodo(db, "000102", 52, kDez01, {{1, 789, "1.200", "30.000", "36.00", "T01", "1800"}});
        // A receipt of another day with the same serial and CCF: its item belongs to it alone.
        cupomPeriodo(db, "000050", 51, QDate(2026, 10, 15), {{1, 999, "1.000", "5.000", "5.00", "T01", "1800"}});
        // Model-2 invoices: a product at two rates, a cancelled item, the next month.
        itemNF2Periodo(db, 10, kNov30, 555, "2.000", "20.00", "18.00", 0);
        // A second rate in the same invoice makes a second 61 line. Both lines show the invoice
        // total of 32.00, but each has its own base and tax: 12.00 with 1.44 and 20.00 with 3.60.
        itemNF2Periodo(db, 10, kNov30, 555, "1.000", "12.00", "12.00", 0);
        // Cancelled, so its 5.00 is in neither the total of 32.00 nor the 61R lines, and product
        // 777 gets no 75 line since it is not staged here.
        itemNF2Periodo(db, 10, kNov30, 777, "1.000", "5.00", "18.00", 1);
        itemNF2Periodo(db, 11, kDez01, 555, "1.000", "10.00", "18.00", 0);
        // A day row typed by hand for a day the receipts covered.
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_61 (Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, Valor_ICMS, IFF, Outras) "
                                  "VALUES (?, 20, 21, 'SIM ', 50.00, 50.00, 18.00, 9.00, 0, 0)"),
                   {kDez01});
        // Stock of 10.000 at 10.00 prints as 10000 and 10000 in register 74: the first with three
        // decimals, the second, 100.00, with two.
        produtoPeriodo(db, 555, "QUEIJO MINAS", "KG", "10.000", "10.00");
        produtoPeriodo(db, 789, "PAO FRANCES", "KG", "-2.000", "30.00");
        produtoPeriodo(db, 1001, "CAFE 500G", "UN", "3.500", "20.00");
        // Staged out of order on purpose of the output: the golden 74 and 75 lines come as 555,
        // 789, 1001, by rising code. The rate text feeds register 75, where 1800 is printed as it
        // is and F becomes 0000.
        estagiaPeriodo(db, {{789, "1800"}, {1001, "F"}, {555, "1800"}});
    }

    AmbienteTeste a;
    PAF::EtapasVendasPeriodo etapas;
    int conexoes = 0;
};

// The only test that checks the signature as well as the content. The trailer in the golden text
// sums the lines: 14 of type 60, 7 of 61, 3 of 74 and 3 of 75, plus registers 10, 11 and 90, make
// 30. The day row typed by hand keeps its 61 line, with numbers 20 to 21 and all amounts zero.
TEST(VendasPeriodo, DouradoDeDoisMesesAssinadoEConferido) {
    AmbientePeriodo p;
    p.periodoCompleto();
    const auto r = p.rodar();
    ASSERT_TRUE(r.gerado) << p.a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(r.caminho, p.caminho());
    const QByteArray arquivo = lerPeriodo(p.caminho());
    const QByteArray corpo = semEad(arquivo);
    EXPECT_EQ(corpo, kDouradoPeriodo) << diferencaPeriodo(corpo, kDouradoPeriodo);
    EXPECT_EQ(conferirSintegra(corpo), "");
    EXPECT_EQ(codigosSem75Periodo(corpo), "");
    {
        LUMIVO_EXIGE_OPENSSL();
        // Takes the whole file, EAD line included, while the layout checks above take only the
        // part before it.
        EXPECT_EQ(conferirAssinatura(arquivo, chave()), "");
    }
    EXPECT_EQ(p.a.msg.textos(),
              QStringList{QStringLiteral("Arquivo Gerado com Sucesso !\r\n") + QDir::toNativeSeparators(p.caminho())});
    EXPECT_EQ(p.arquivos(), QStringList{QString::fromLatin1(kNomePeriodo)});
    // A successful run uses up the staging, so a second run needs the codes staged again.
    EXPECT_EQ(contaTb75(p.local()), 0);
    EXPECT_EQ(p.conexoes, 1);
    // The shared company record and the printer's date and time stay as they were.
    EXPECT_EQ(p.a.g.EmitenteRazaoSocial, QStringLiteral("Padaria São João Ltda"));
    // The file has this number without punctuation; finding it unchanged here shows that the
    // cleaning did not touch the global state other screens read.
    EXPECT_EQ(p.a.g.EmitenteCNPJ, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(p.a.g.EmitenteFone, QStringLiteral("(11) 99999-8888"));
    EXPECT_EQ(p.a.g.DataECF, QStringLiteral("01/01/2026"));
    EXPECT_EQ(p.a.g.HoraECF, QStringLiteral("08:00:00"));
}

// One item of a device's day as the item sale records it (Tb_ItemXCupom, Tb_60D, Movimento).
void vendePeriodo(AmbienteTeste& a, const QString& tecnologia, const QString& serie, QDate dia, qint64 codigo,
                  const char* quantidade, const char* preco, const char* situacao) {
    // The sale takes its input from the global state, so every field it needs is set here first.
    // Serial, item fields and receipt code keep their last values afterwards; only the technology
    // and the printer's date are put back.
    EstadoGlobal& g = a.g;
    // The sale writes through these two objects, so both must point at the test's local database
    // before Grava_Item runs.
    a.vendaItem.Ado_Item.apontar(a.pasta.local());
    a.form2.BD.apontar(a.pasta.local());
    const QString tecnologiaAntes = g.TecnologiaECF;
    g.TecnologiaECF = tecnologia;
    g.NumeroSerieECF = serie;
    g.DataECF = dia.toString(QStringLiteral("dd/MM/yyyy"));
    g.ItemCodigo = QString::number(codigo);
    // The text depends on the technology: the callers give one unit of 789 at 30.00 as "1,000" and
    // "30,000" for NFC-e, but as "1000" and "30000" for the printer.
    g.ItemQuantidade = QString::fromLatin1(quantidade);
    g.ItemPrecoUnitario = QString::fromLatin1(preco);
    g.CodigoSituacaoTributaria = QString::fromLatin1(situacao);
    g.EstoqueJaMovimentado = 0;
    g.NumeroItem = QStringLiteral("1");
    // Derived from the product, so 4242 gets 5142. Product 789 gets 1689 on both devices, and the
    // serial keeps the two sales apart.
    g.CodigoCupom = 900 + codigo;
    ASSERT_TRUE(Sintegra::Grava_Item(a.ctx)) << a.msg.textos().join(u'|').toStdString();
    g.TecnologiaECF = tecnologiaAntes;
    g.DataECF = QStringLiteral("01/01/2026");
}

// Beside the golden period: an NFC-e till's closed turn of 30/11 and a second printer's day of
// 01/12 not reduced yet, each with sales of a product of its own and of one the period has. 60R
// takes neither (it covers the closed printer days of 60D), so the file is the golden one.
TEST(VendasPeriodo, SemTurnoNFCeNemDiaSemReducao) {
    AmbientePeriodo p;
    p.periodoCompleto();
    const QSqlDatabase db = p.local();
    // These two products are registered but not staged, so they may appear in neither 74 nor 75.
    // Product 789 already has a negative stock, so a further drop would still print as zeros.
    produtoPeriodo(db, 4242, "SUCO DE UVA", "UN", "5.000", "8.00");
    produtoPeriodo(db, 4343, "BISCOITO", "UN", "5.000", "4.00");
    vendePeriodo(p.a, QStringLiteral("NFC-e"), QStringLiteral("NFCE0001"), kNov30, 4242, "2,000", "8,000", "01");
    vendePeriodo(p.a, QStringLiteral("NFC-e"), QStringLiteral("NFCE0001"), kNov30, 789, "1,000", "30,000", "01");
    // The turn as the NFC-e till records it, opened and closed.
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, VB, GT, "
                              "Modelo, Usuario, CCF_INI, Serie_NFCe) VALUES ('000007', 'NFCE0001', ?, ?, '0002', "
                              "'000001', '000002', '000001', '46.00', '46.00', 'NFC-e', '1', '000001', '1')"),
               {kNov30, kNov30});
    // This printer gets no row in Tb_Z, which is what leaves its day open; the NFC-e turn above
    // has one, with a final COO, and is still left out.
    vendePeriodo(p.a, QStringLiteral("BEMATECH"), QStringLiteral("BE0910101000199999"), kDez01, 4343, "3000",
                 "4000", "01");
    vendePeriodo(p.a, QStringLiteral("BEMATECH"), QStringLiteral("BE0910101000199999"), kDez01, 789, "1000",
                 "30000", "01");
    // Three day rows come from the golden period and four from the sales above. Without this check
    // the test would also pass if the sales had recorded nothing.
    ASSERT_EQ(linhasSqlPeriodo(db, QStringLiteral("SELECT COUNT(*) FROM Tb_60D")), QStringList{"7"});

    const auto r = p.rodar();
    ASSERT_TRUE(r.gerado) << p.a.msg.textos().join(u'|').toStdString();
    const QByteArray corpo = semEad(lerPeriodo(p.caminho()));
    EXPECT_EQ(corpo, kDouradoPeriodo) << diferencaPeriodo(corpo, kDouradoPeriodo);
    EXPECT_EQ(conferirSintegra(corpo), "");
    EXPECT_EQ(codigosSem75Periodo(corpo), "");
}

// Every early end: its one message, no new file (an earlier one of the name intact, nothing
// unsigned beside it), Tb_75 empty and the cursors put back.
TEST(VendasPeriodo, FinsAntecipadosNaoDeixamArquivo) {
    // Each case starts from the complete period and spoils one thing, so the message can come only
    // from that change.
    struct Caso {
        const char* nome;
        std::function<void(AmbientePeriodo&)> prepara;
        QString mensagem;
    };
    // The cases cover different points of the run: the server, the company data, the closed days,
    // the staging, the product record and the signature. The blank CNPJ is made of a space and
    // punctuation only, so it is not an empty text but has no digit.
    const std::vector<Caso> casos{
        {"sem dia fechado",
         [](AmbientePeriodo& p) {
             executaSql(p.local(), QStringLiteral("UPDATE Tb_Z SET COO_Fin = NULL"));
         },
         QStringLiteral("Não Existe Movimento no Período Informado!")},
        {"Tb_75 vazia", [](AmbientePeriodo& p) { executaSql(p.local(), QStringLiteral("DELETE FROM Tb_75")); },
         QStringLiteral("Não Exite movimento no período informado !")},
        {"produto ausente", [](AmbientePeriodo& p) { estagiaPeriodo(p.local(), {{4242, "1800"}}); },
         QStringLiteral("ERRO ao gerar Registro Vendas por Período !\r\nCadastro de Produtos")},
        {"assinatura recusada",
         [](AmbientePeriodo& p) { EXPECT_TRUE(p.a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), QStringLiteral("12"))); },
         QStringLiteral("Erro ao Assinar Arquivo !")},
        {"servidor mudo em rede",
         [](AmbientePeriodo& p) {
             // Both parts are set: the network mode, and a server step that reports its result
             // through StatusServidor in the global state.
             p.a.g.ModoRede = true;
             p.etapas.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = 11010; };
         },
         QStringLiteral("Sem Comunicação com o Servidor !")},
        {"CNPJ da empresa em branco", [](AmbientePeriodo& p) { p.a.g.EmitenteCNPJ = QStringLiteral(" ./- "); },
         QStringLiteral("Erro CNPJ do Estabelecimento Campo (02) Registro 10\r\nFavor Verificar Parametros Cliente!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new environment for every case, since the run empties the staging and the messages add
        // up.
        AmbientePeriodo p;
        p.periodoCompleto();
        c.prepara(p);
        // The fixed clock gives every run the same name, so this older file sits exactly where the
        // new one would go. It must survive each early end byte for byte.
        QFile anterior(p.caminho());
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("ANTERIOR\r\n");
        // Closed before the run so that its bytes are on disk and no open handle stands in the
        // way.
        anterior.close();
        const auto r = p.rodar();
        EXPECT_FALSE(r.gerado);
        EXPECT_EQ(p.a.msg.textos(), QStringList{c.mensagem});
        EXPECT_EQ(lerPeriodo(p.caminho()), QByteArray("ANTERIOR\r\n"));
        EXPECT_EQ(p.arquivos(), QStringList{QString::fromLatin1(kNomePeriodo)});
        // Holds even though the file was not written: an early end also consumes the staging, so a
        // retry has to stage again.
        EXPECT_EQ(contaTb75(p.local()), 0);
        EXPECT_EQ(p.conexoes, 1);
    }
}

// The dialog's checks, through its logic: each refusal's words, and what reaches the writer.
TEST(VendasPeriodo, DialogoValidaDatas) {
    // Refusals follow the kind of error: seven digits or an empty box get the format message,
    // eight digits that are no real day (30/02, 32/01, month 13) the shorter one, and a start
    // after the end its own. Equal dates are accepted.
    struct Caso {
        const char* inicio;
        const char* fim;
        QString mensagem; // empty: accepted
    };
    const QString formato = QStringLiteral("Favor Informar Datas Validas!\r\nInformar as Datas no Formato ddmmaaaa");
    const std::vector<Caso> casos{
        {"3011202", "01122026", formato},
        {"30112026", "", formato},
        {"30022026", "01032026", QStringLiteral("Favor Informar Datas Validas!")},
        {"01012026", "32012026", QStringLiteral("Favor Informar Datas Validas!")},
        {"01132026", "01012027", QStringLiteral("Favor Informar Datas Validas!")},
        {"02122026", "01122026", QStringLiteral("Data Inicial maior que Data Final!")},
        {"31122026", "31122026", QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.inicio) + " " + c.fim);
        AmbientePeriodo p;
        // Stays empty unless the staging step is called, which tells a refusal before the staging
        // from one after it.
        std::optional<std::pair<QDate, QDate>> estagiado;
        Frm_VendaPeriodoLogica::Etapas e;
        e.Prepara_Tb_75 = [&](Contexto&, const QDate& i, const QDate& f) {
            estagiado = {i, f};
            return true;
        };
        e.vendas = p.etapas;
        Frm_VendaPeriodoLogica l(p.a.ctx, e);
        const bool aceito = l.valida_dados(QString::fromLatin1(c.inicio), QString::fromLatin1(c.fim));
        // The return value speaks only of the dates: the accepted case returns true although its
        // run finds nothing to write.
        EXPECT_EQ(aceito, c.mensagem.isEmpty());
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(p.a.msg.textos(), QStringList{c.mensagem});
            EXPECT_EQ(p.a.msg.caixas.value(0).icone, Icone::Critico);
            EXPECT_FALSE(estagiado.has_value());
        } else {
            // A one-day period: staged and run (no closed day there: the writer says so).
            ASSERT_TRUE(estagiado.has_value());
            EXPECT_EQ(estagiado->first, QDate(2026, 12, 31));
            EXPECT_EQ(estagiado->second, QDate(2026, 12, 31));
            // The tables are empty here, so this message comes from the writer and proves that it
            // was reached after the staging.
            EXPECT_EQ(p.a.msg.textos(), QStringList{QStringLiteral("Não Existe Movimento no Período Informado!")});
        }
    }
}

// A silent server in network mode: only the staging's word, no file, no writer.
TEST(VendasPeriodo, DialogoServidorMudoSoAvisaUmaVez) {
    AmbientePeriodo p;
    p.periodoCompleto();
    p.a.g.ModoRede = true;
    Frm_VendaPeriodoLogica::Etapas e;
    // The replaced staging gives the message itself and returns false, which must stop the dialog
    // before the writer.
    e.Prepara_Tb_75 = [](Contexto& ctx, const QDate&, const QDate&) {
        ctx.g->StatusServidor = 11010;
        ctx.msg->aviso(QStringLiteral("Sem Comunicação com o Servidor !"), ctx.g->TituloSistema, Icone::Critico);
        return false;
    };
    e.vendas = p.etapas;
    Frm_VendaPeriodoLogica l(p.a.ctx, e);
    EXPECT_TRUE(l.valida_dados(QStringLiteral("30112026"), QStringLiteral("01122026")));
    // The writer uses the same words for a silent server, so comparing the whole list also catches
    // a message given twice.
    EXPECT_EQ(p.a.msg.textos(), QStringList{QStringLiteral("Sem Comunicação com o Servidor !")});
    EXPECT_EQ(p.arquivos(), QStringList());
}

// The COTEP option without its writer says so and writes nothing; with one, it runs that writer.
TEST(VendasPeriodo, DialogoAtoCotepPelaCostura) {
    AmbientePeriodo p;
    p.periodoCompleto();
    Frm_VendaPeriodoLogica::Etapas e;
    e.vendas = p.etapas;
    Frm_VendaPeriodoLogica l(p.a.ctx, e);
    // Set directly on the logic; in the window this choice belongs to the radio buttons.
    l.layout = Frm_VendaPeriodoLogica::Layout::AtoCotepe09_08;
    // The writer is registered outside the dialog object, so it is cleared first: one left by
    // another test would make the "without its writer" half meaningless.
    PAF::definirVendasPeriodoAtoCotepe({});
    EXPECT_TRUE(l.valida_dados(QStringLiteral("30112026"), QStringLiteral("01122026")));
    EXPECT_EQ(p.a.msg.textos().size(), 1);
    EXPECT_EQ(p.arquivos(), QStringList());
    std::optional<std::pair<QDate, QDate>> pedido;
    // The lambda refers to a local variable, so the registration must be removed before this test
    // returns.
    PAF::definirVendasPeriodoAtoCotepe(
        [&](Contexto&, const QDate& i, const QDate& f, const std::optional<ArquivoFiscal::ResultadoOrigem>&) {
            pedido = {i, f};
        });
    EXPECT_TRUE(l.valida_dados(QStringLiteral("30112026"), QStringLiteral("01122026")));
    // Done before the assertions below, because a failed ASSERT leaves the test at once and would
    // skip it.
    PAF::definirVendasPeriodoAtoCotepe({});
    ASSERT_TRUE(pedido.has_value());
    EXPECT_EQ(pedido->first, kNov30);
    EXPECT_EQ(pedido->second, kDez01);
}

// The window from the keyboard: the Convênio layout chosen at opening, only digits and Backspace
// in the date boxes, "&OK" writes the file, Esc then No keeps the dialog with the focus in the
// first box, Esc then Yes leaves with the cursors put back; ECFInicializado 0 either way.
TEST(VendasPeriodo, JanelaPeloTeclado) {
    AmbientePeriodo p;
    p.periodoCompleto();
    Frm_VendaPeriodoLogica::Etapas e;
    // The rows are already staged by periodoCompleto, so this step only has to report success.
    e.Prepara_Tb_75 = [](Contexto&, const QDate&, const QDate&) { return true; };
    e.vendas = p.etapas;
    // Shares the counter with the writer's own reconnection, so later checks compare with a value
    // taken just before and not with a fixed number.
    e.ConectaBancos = [&](Contexto&) { ++p.conexoes; };
    Frm_VendaPeriodo janela(p.a.ctx, nullptr, e);
    janela.show();
    // Keys sent before the window is active could miss the focused box, so nothing is typed until
    // then.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    auto* text2 = janela.findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* text3 = janela.findChild<QLineEdit*>(QStringLiteral("Text3"));
    auto* text1 = janela.findChild<QLineEdit*>(QStringLiteral("Text1"));
    ASSERT_TRUE(text2 && text3 && text1);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Vendas no Período"));
    EXPECT_TRUE(janela.findChild<QRadioButton*>(QStringLiteral("Option1"))->isChecked());
    EXPECT_FALSE(janela.findChild<QRadioButton*>(QStringLiteral("Option2"))->isChecked());
    EXPECT_TRUE(text2->hasFocus());
    // Letters, slash and hyphen are dropped one by one, which leaves 3011. The Backspace below
    // makes it 301, and 12026 completes 30112026.
    teclarPeriodo(w, QStringLiteral("3a0/1-1x"));
    EXPECT_EQ(text2->text(), QStringLiteral("3011"));
    QTest::keyClick(w, Qt::Key_Backspace);
    teclarPeriodo(w, QStringLiteral("12026"));
    EXPECT_EQ(text2->text(), QStringLiteral("30112026"));
    QTest::keyClick(w, Qt::Key_Tab);
    teclarPeriodo(w, QStringLiteral("01122026"));
    EXPECT_EQ(text3->text(), QStringLiteral("01122026"));
    okPeloTecladoPeriodo(w, &janela);
    EXPECT_TRUE(QFile::exists(p.caminho())) << p.a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(text2->text(), QStringLiteral("30112026")); // the dates stay after a run
    EXPECT_FALSE(text1->isVisible());
    EXPECT_TRUE(text2->isEnabled());

    // Set to 1 so that the 0 expected after Esc can only have been written by the dialog.
    p.a.g.ECFInicializado = 1;
    p.a.msg.responder(Resposta::Nao);
    // The focus is moved away from the first box; otherwise finding it there after "No" would
    // prove nothing.
    text3->setFocus();
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_TRUE(text2->hasFocus());
    EXPECT_EQ(p.a.msg.caixas.last().texto, QStringLiteral("Deseja sair ?"));
    EXPECT_EQ(p.a.msg.caixas.last().icone, Icone::Nenhum);
    EXPECT_EQ(p.a.g.ECFInicializado, 0);
    // The run above has already counted, so only the difference shows that leaving with "Yes"
    // reconnects once.
    const int antes = p.conexoes;
    p.a.msg.responder(Resposta::Sim);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(p.conexoes, antes + 1);
}

// A refused date from the window: both boxes emptied, the focus back in the first.
TEST(VendasPeriodo, JanelaDataRecusadaEsvaziaCaixas) {
    AmbientePeriodo p;
    Frm_VendaPeriodo janela(p.a.ctx);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QWindow* w = janela.windowHandle();
    auto* text2 = janela.findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* text3 = janela.findChild<QLineEdit*>(QStringLiteral("Text3"));
    // Only seven digits, so the refusal is about the format and comes before the check of whether
    // the day exists.
    teclarPeriodo(w, QStringLiteral("3002202"));
    QTest::keyClick(w, Qt::Key_Tab);
    teclarPeriodo(w, QStringLiteral("01032026"));
    okPeloTecladoPeriodo(w, &janela);
    EXPECT_EQ(p.a.msg.textos(),
              QStringList{QStringLiteral("Favor Informar Datas Validas!\r\nInformar as Datas no Formato ddmmaaaa")});
    EXPECT_TRUE(text2->text().isEmpty());
    EXPECT_TRUE(text3->text().isEmpty());
    EXPECT_TRUE(text2->hasFocus());
}

// Through the dialog with the real staging: the period's sold and invoiced codes are staged,
// written in 74 and 75, and the staging is empty afterwards.
TEST(VendasPeriodo, DialogoComEstagioReal) {
    AmbientePeriodo p;
    p.periodoCompleto();
    // The rows staged by hand are removed, so every code in 74 and 75 must come from the real
    // staging step, which is left unreplaced below.
    executaSql(p.local(), QStringLiteral("DELETE FROM Tb_75"));
    // The product of the cancelled model-2 item is staged too: the shop has it registered.
    produtoPeriodo(p.local(), 777, "DOCE DE LEITE", "UN", "1.000", "5.00");
    // A product whose only sale of a closed day was cancelled: no 60D, a "CANC" 60I, and its 75.
    produtoPeriodo(p.local(), 888, "BOLO DE FUBA", "UN", "1.000", "12.00");
    cupomPeriodo(p.local(), "000103", 53, kDez01, {{1, 888, "1.000", "12.000", "12.00", "T01", "1800"}});
    // Cancelled after the insert, since cupomPeriodo writes every item with status 0. No day row
    // is added for 888, so only 60I can bring its code into the file.
    executaSql(p.local(), QStringLiteral("UPDATE Tb_ItemXCupom SET Status = 1 WHERE Cod_Produto = 888"));
    Frm_VendaPeriodoLogica::Etapas e;
    e.vendas = p.etapas;
    Frm_VendaPeriodoLogica l(p.a.ctx, e);
    EXPECT_TRUE(l.valida_dados(QStringLiteral("30112026"), QStringLiteral("01122026")));
    ASSERT_TRUE(l.ultimoResultado().gerado) << p.a.msg.textos().join(u'|').toStdString();
    const QByteArray corpo = semEad(lerPeriodo(p.caminho()));
    EXPECT_EQ(conferirSintegra(corpo), "");
    EXPECT_EQ(codigosSem75Periodo(corpo), "");
    bool canc888 = false;
    // In 60I the rate is at column 94: the code at 42 (14 wide), then quantity (13), value (13)
    // and base (12). A cancelled item has CANC there instead of a rate.
    for (const QByteArray& linha : corpo.split('\n'))
        canc888 |= linha.startsWith("60I") && linha.mid(42, 14).trimmed() == "888" && linha.mid(94, 4) == "CANC";
    EXPECT_TRUE(canc888) << corpo.toStdString();
    // The five are 555, 777, 789, 888 and 1001. The line break in the pattern limits the count to
    // line starts, and 999, sold in October, stays out.
    EXPECT_EQ(corpo.count("\r\n75"), 5);
    EXPECT_EQ(contaTb75(p.local()), 0);
}

// Pictures for scripts/screenshot-venda-periodo.sh: the dialog with a period typed, and with its
// wait box shown while the file is being written.
TEST(VendasPeriodo, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    // Without the folder there is nowhere to save pictures, so an ordinary run reports this test
    // as skipped.
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    AmbientePeriodo p;
    Frm_VendaPeriodoLogica::Etapas e;
    // Declared before the steps because the staging lambda needs the window, while the window
    // needs the finished steps in its constructor; the pointer is filled in between.
    Frm_VendaPeriodo* janela = nullptr;
    // The staging step runs while the wait box is on screen, so the picture is taken from inside
    // it. Returning false ends the run there, with no file written.
    e.Prepara_Tb_75 = [&](Contexto&, const QDate&, const QDate&) {
        EXPECT_TRUE(janela->grab().save(pasta + QStringLiteral("/Frm_VendaPeriodo-aguarde.png")));
        return false;
    };
    Frm_VendaPeriodo w(p.a.ctx, nullptr, e);
    janela = &w;
    w.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("01112026"));
    w.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("31122026"));
    w.show();
    // Lets the pending paint events run before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(pasta + QStringLiteral("/Frm_VendaPeriodo.png")));
    // The click runs the staging step above before it returns, and that is what takes the second
    // picture.
    w.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
}

} // namespace vendas_periodo
} // namespace
