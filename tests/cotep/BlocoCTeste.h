/*
 * Fills the sale and purchase tables with one small December 2026 and states the bytes that month
 * must export to. Small insert helpers take their arguments as literals, and compras, modelo2 and
 * diasDoEcf call them to build the purchases, the model-2 invoices and the printers' days. The
 * three share the database and the product codes: an item of a receipt copies its CFOP from
 * PRODUTOS as it is inserted, so the products compras registers have to be there before diasDoEcf
 * runs. Rows and expected text are one unit, so a changed amount has to be carried through to the
 * detail lines, the totals and the closing count in kDourado.
 */
#pragma once
// Block C's fixture, shared by the block's own tests and the whole-file test: rows in the forms
// the purchase windows, the model-2 windows, the captures and the sale writers leave them, and
// the golden block they give, computed by hand from the layout.

#include "support/VendaTeste.h"

#include <QByteArray>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo::teste::bloco_c {

// Kept as text, since the leading zero has to survive. It also sorts before kFornB, which is why
// invoices 123, 125 and 126 come ahead of 124 in the golden block.
inline const QString kFornA = QStringLiteral("04252011000110");
inline const QString kFornB = QStringLiteral("60746948000112");
// The two serials have different lengths, 20 and 12 characters, and both appear in C400 exactly as
// written here.
inline const QString kSerieA = QStringLiteral("BE091010100011234567");
inline const QString kSerieB = QStringLiteral("DR0123456789");

// Every header carries freight 1.50 and other costs 0.25 on top of valor, so the expected document
// total is valor plus 1.75: 60.00 gives 61,75. Both date columns get the same day, and series '1'
// comes out as 001.
inline void nota(const QSqlDatabase& db, qint64 nf, const QString& cnpj, QDate data, const char* uf,
                 const char* modelo, const char* status, const char* valor, const char* base,
                 const char* icms) {
    // Amounts are bound as text, so the test's literal reaches the database without passing
    // through a double.
    executaSql(db,
               QStringLiteral(
                   "INSERT INTO Tb_Entrada (NF, CNPJ, IE, Data, Data_Entrada, UF, CFOP, Modelo, Serie, Tipo, "
                   "Status, Emitente, Valor_NF, b_Calculo, V_ICMS, IF, Frete, Desconto, IPI, b_CalculoIF, "
                   "Outras_Desp, Valor_Seguro, Validada) VALUES (?, ?, 'ISENTO', ?, ?, ?, '1102', ?, '1', "
                   "'ENTRADA', ?, 'TERCEIROS', ?, ?, ?, 0, 1.5, 0, 0, 0, 0.25, 0, 0)"),
               {nf, cnpj, data, data, QString::fromLatin1(uf), QString::fromLatin1(modelo),
                QString::fromLatin1(status), QString::fromLatin1(valor), QString::fromLatin1(base),
                QString::fromLatin1(icms)});
}

// One purchase line in the order the tests read best, which is not the column order: itens binds
// taxa to ST_Compra ahead of the CFOP and the CST.
struct Item {
    // The number as stored, gaps allowed. The golden block renumbers from 1, so 3, 5 and 9 become
    // 1, 2 and 3.
    int n;
    qint64 codigo;
    // Goes to both QD_Item_NF and QD. More than five decimals are rounded on output: 3.123456 is
    // expected as 3,12346.
    const char* qd;
    const char* total;
    // May be shorter than three digits; "0", "20" and "40" are expected as 000, 020 and 040.
    const char* cst;
    const char* cfop; // nullptr: Null
    const char* base;
    // A percentage as text, with or without decimals: "12" and "12.00" both come out as 12,00 and
    // fall into the same C190 total.
    const char* taxa;
    const char* icms;
};

// The nf, cnpj and data must repeat those given to nota, as they are what the line has in common
// with its header. The description holds a pipe, the export's field separator, which the golden
// block shows replaced by a space: hence three spaces in "ITEM 123   COMPRADO".
inline void itens(const QSqlDatabase& db, qint64 nf, const QString& cnpj, QDate data,
                  std::initializer_list<Item> lista) {
    // The ICMS-ST columns are not named in the insert, so they keep the table's default. A null
    // cfop is bound as a typed Null, not as an empty string.
    for (const Item& i : lista)
        executaSql(
            db,
            QStringLiteral(
                "INSERT INTO Tb_EntradaXItem (NF, CNPJ, Data, N_Item, Codigo, Descricao, QD_Item_NF, "
                "Vlr_Item_NF, Valor_Total, ST_Compra, CFOP, CST, B_Calc_ICMS, Valor_ICMS, QD, UN_Entrada, "
                "Tipo) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 'UN', 1)"),
            {nf, cnpj, data, i.n, i.codigo, QStringLiteral("ITEM %1 | COMPRADO").arg(i.codigo),
             QString::fromLatin1(i.qd), QString::fromLatin1(i.total), QString::fromLatin1(i.taxa),
             i.cfop ? QVariant(QString::fromLatin1(i.cfop)) : QVariant(QMetaType(QMetaType::QString)),
             QString::fromLatin1(i.cst), QString::fromLatin1(i.base), QString::fromLatin1(i.icms),
             QString::fromLatin1(i.qd)});
}

inline void compras(const QSqlDatabase& db) {
    // Three items numbered 3, 5, 9; CST 40; a Null CFOP; Null ICMS-ST columns; a product not registered.
    nota(db, 123, kFornA, QDate(2026, 12, 5), "SP", "1", "NORMAL", "60.00", "50.00", "6.00");
    // The goods add up to the header's 60.00: 10.00 under CST 040 and 50.00 under 000. The 1.75 of
    // costs is shared in that proportion, 0.29 and 1.46, giving the C190 values 10,29 and 51,46,
    // which add up to 61,75.
    itens(db, 123, kFornA, QDate(2026, 12, 5),
          {{3, 123, "2.5", "10.00", "40", nullptr, "0", "0", "0"},
           {5, 1002, "1", "20.00", "000", "1102", "20.00", "12", "2.40"},
           {9, 9999, "3.123456", "30.00", "0", "1102", "30.00", "12.00", "3.60"}});
    // The CST 020 example at rate 7,5, an electronic invoice of another state (its item without CFOP: 2102).
    nota(db, 124, kFornB, QDate(2026, 12, 6), "RJ", "NF-e", "NORMAL", "100.00", "80.00", "6.00");
    // The tax is 80.00 at 7.5%, or 6.00. The reduction expected in C190 is 100.00 less 80.00,
    // 20,00, and not 21,75, although the operation value there is 101,75.
    itens(db, 124, kFornB, QDate(2026, 12, 6),
          {{1, 1002, "1", "100.00", "20", nullptr, "80.00", "7.5", "6.00"}});
    // Cancelled: identified only, no items.
    nota(db, 125, kFornA, QDate(2026, 12, 7), "SP", "1", "CANCELADA", "5.00", "5.00", "0.85");
    // The line is stored although the invoice is cancelled, so the test shows that the export
    // skips items that do exist.
    itens(db, 125, kFornA, QDate(2026, 12, 7), {{1, 1002, "1", "5.00", "000", "1102", "5.00", "17", "0.85"}});
    // A header saved before any item.
    nota(db, 126, kFornA, QDate(2026, 12, 8), "SP", "1", "NORMAL", "0.00", "0.00", "0.00");
    // Another month.
    nota(db, 99, kFornA, QDate(2026, 11, 30), "SP", "1", "NORMAL", "1.00", "1.00", "0.18");
    // Complete with its item, so that only the date can keep it out of December.
    itens(db, 99, kFornA, QDate(2026, 11, 30), {{1, 1002, "1", "1.00", "000", "1102", "1.00", "18", "0.18"}});
    // Registers the product whose unit the export prefers: the golden lines of 123 say KG although
    // the purchase row says UN. Product 9999 stays unregistered and keeps the row's UN.
    produtoVenda(db, 123, QStringLiteral("ARROZ"), QStringLiteral("01"));
    produtoVenda(db, 1002, QStringLiteral("FEIJAO"), QStringLiteral("01"));
    // Has to follow the registration of 1002, or it would update no row. PCT differs from the UN
    // written in the item rows, so the output shows which of the two was used.
    executaSql(db, QStringLiteral("UPDATE PRODUTOS SET UN = 'PCT' WHERE CODIGO = 1002"));
}

// A status of 1 marks the invoice as cancelled. An invalid QVariant as doc leaves the customer's
// document empty, and a formatted one is expected as digits only.
inline void notaModelo2(const QSqlDatabase& db, qint64 nf, QDate dia, const QVariant& doc, const char* total,
                        const char* desc, const char* valor, int status) {
    executaSql(
        db,
        QStringLiteral("INSERT INTO Tb_NF2 (NF, DATA, NOME, Doc, STATUS, TOTAL_NF, DESCONTO, VALOR_NF) "
                       "VALUES (?, ?, 'CLIENTE', ?, ?, ?, ?, ?)"),
        {nf, dia, doc, status, QString::fromLatin1(total), QString::fromLatin1(desc),
         QString::fromLatin1(valor)});
}

// The total is bound to both Valor_Unit and Valor_Total; the expected C370 shows only the line
// total. The pair st and tpSt describes the taxation: "18" with "01T1800" leads to CST 000, "F1"
// to 060 and "I1" to 040.
inline void itemModelo2(const QSqlDatabase& db, qint64 nf, QDate dia, qint64 codigo, const char* qd,
                        const char* un, const char* total, const char* st, const char* tpSt, int idProd,
                        int status) {
    executaSql(db,
               QStringLiteral(
                   "INSERT INTO Tb_NF2XItem (NF, Data, CODIGO, Descricao, QD, Valor_Unit, Valor_Total, ST, "
                   "Status, ID_Prod, UN, Tp_ST) VALUES (?, ?, ?, 'PRODUTO', ?, ?, ?, ?, ?, ?, ?, ?)"),
               {nf, dia, codigo, QString::fromLatin1(qd), QString::fromLatin1(total),
                QString::fromLatin1(total), QString::fromLatin1(st), status, idProd, QString::fromLatin1(un),
                QString::fromLatin1(tpSt)});
}

inline void modelo2(const QSqlDatabase& db) {
    const QDate d7(2026, 12, 7), d8(2026, 12, 8);
    notaModelo2(db, 10, d7, QStringLiteral("123.456.789-09"), "30.00", "0", "30.00", 0);
    // Two items entered in two showings of the item window: both ID_Prod 1.
    itemModelo2(db, 10, d7, 1001, "2.5", "KG", "12.50", "18", "01T1800", 1, 0);
    // With both lines at ID_Prod 1, that column cannot number or tell them apart; the golden block
    // numbers them 1 and 2. The totals 12.50 and 17.50 make the invoice's 30.00, and the first is
    // taxed 18%, 2,25.
    itemModelo2(db, 10, d7, 1002, "3", "UN", "17.50", "0", "F1", 1, 0);
    notaModelo2(db, 11, d7, QVariant(), "9.00", "0", "9.00", 1);
    itemModelo2(db, 11, d7, 1002, "1", "UN", "9.00", "0", "F1", 1, 1);
    // Gross 50.00 less 12.50 gives 37.50. C350 shows all three, while C390 keeps the gross 50,00.
    notaModelo2(db, 12, d8, QVariant(), "50.00", "12.5", "37.50", 0);
    itemModelo2(db, 12, d8, 1003, "1", "UN", "50.00", "0", "I1", 1, 0);
}

// The serial is stored twice, trimmed in Serie_IF and as given in S_Fiscal, so a padded serial can
// be tested. The scenarios below do not call this: a test registers both printers itself, with the
// models and register numbers the C400 lines show.
inline void ecf(const QSqlDatabase& db, const QString& serie, const char* modelo, const char* cx,
                const char* tipo) {
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Marca, Modelo, Serie_IF, S_Fiscal, CX, Tp_ECF) "
                              "VALUES ('060101', 'X', ?, ?, ?, ?, ?)"),
               {QString::fromLatin1(modelo), serie.trimmed(), serie, QString::fromLatin1(cx),
                QString::fromLatin1(tipo)});
}

// Takes the day of movement before the day of issue, while the insert lists them the other way
// round. The two differ when a Z runs after midnight, and C405 carries the movement. A valid
// serieNfce marks the row as an NFC-e turn; left out, the column is Null.
inline void reducaoZ(const QSqlDatabase& db, const QString& serie, const char* z, QDate mov, QDate emissao,
                     const QVariant& ini, const QVariant& fim, const char* cro, const char* gt,
                     const char* vb, const QVariant& serieNfce = {}) {
    executaSql(
        db,
        QStringLiteral(
            "INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_INI, COO_Fin, CRO, GT, VB, "
            "Hora_Emissao, Modelo, MF, Usuario, Serie_NFCe) VALUES (?, ?, ?, ?, '0001', ?, ?, ?, ?, ?, "
            "'23:00:00', 'M', '', '1', ?)"),
        {QString::fromLatin1(z), serie, emissao, mov, ini, fim, QString::fromLatin1(cro),
         QString::fromLatin1(gt), QString::fromLatin1(vb),
         serieNfce.isValid() ? serieNfce : QVariant(QMetaType(QMetaType::QString))});
}

// Here tp is the totalizer's name and st its rate or letter, in the spelling of the capture that
// wrote it. The number z is padded to six digits, whereas Tb_Z holds "41", so the export has to
// match the two forms.
inline void total60A(const QSqlDatabase& db, const QString& serie, const char* z, QDate dia,
                     const QVariant& tp, const char* st, const char* valor) {
    executaSql(
        db,
        QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) "
                       "VALUES (?, ?, ?, ?, ?, 'M', '', '1', ?)"),
        {dia, serie, QString::fromLatin1(st), QString::fromLatin1(valor), tp, QString::fromLatin1(z)});
}

// Holds the totalizers known by code alone, without a rate; the codes used below appear unchanged
// in C420. The serial goes in NFiscal here.
inline void totalizador(const QSqlDatabase& db, const QString& serie, const char* z, QDate dia,
                        const char* codigo, const char* valor) {
    executaSql(
        db,
        QStringLiteral(
            "INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z, Modelo, "
            "MF, Usuario) VALUES (?, ?, ?, ?, ?, ?, 'M', '', '1')"),
        {serie, dia, dia, QString::fromLatin1(codigo), QString::fromLatin1(valor), QString::fromLatin1(z)});
}

// Returns the key of the new receipt, which itemCupom needs for its lines. That is why it runs its
// own query instead of executaSql. The subtotal also serves as the net value.
inline QVariant cupom(const QSqlDatabase& db, const QString& serie, const char* coo, qint64 ccf, QDate dia,
                      int status, const char* subtotal, const QVariant& nome = {}, const QVariant& doc = {}) {
    QSqlQuery q(db);
    // PostgreSQL hands the key back as a result row through RETURNING; other databases are asked
    // for the last inserted id.
    const bool pg = Banco::ehPostgres(db);
    q.prepare(
        QStringLiteral(
            "INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Data, Status, SubTotal, Valor_Liquido, Nome, Doc, "
            "MF, Modelo, Usuario) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', 'M', '1')") +
        (pg ? QStringLiteral(" RETURNING Cod_Cupom") : QString()));
    // The list must keep the order of the placeholders, since binding is by position. A missing
    // name or document becomes a typed Null.
    for (const QVariant& v : QVariantList{serie, QString::fromLatin1(coo), ccf, dia, status,
                                          QString::fromLatin1(subtotal), QString::fromLatin1(subtotal),
                                          nome.isValid() ? nome : QVariant(QMetaType(QMetaType::QString)),
                                          doc.isValid() ? doc : QVariant(QMetaType(QMetaType::QString))})
        q.addBindValue(v);
    // Does not stop on failure: the test is marked as failed and the function still returns,
    // possibly with an invalid key.
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // The query stands before its first row after exec, so next() must come before value().
    if (pg)
        return q.next() ? q.value(0) : QVariant();
    return q.lastInsertId();
}

// The CFOP is looked up in PRODUTOS during the insert, and an unregistered product leaves it Null.
// Tp_ST stays empty, so the taxation can only be read from st.
inline void itemCupom(const QSqlDatabase& db, const QVariant& cupom, const QString& serie, int n,
                      qint64 produto, const char* qd, const char* un, const char* liquido, const char* st,
                      int status, QDate dia) {
    executaSql(db,
               QStringLiteral(
                   "INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                   "Status, ST, Descricao, UN, Valor_Liquido, IAT, IPPT, Tp_ST, Data, MF, Modelo, Usuario, CFOP_ECF) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'PRODUTO', ?, ?, 'A', 'T', '', ?, '', 'M', '1', "
                   "(SELECT CFOP_ECF FROM PRODUTOS WHERE CODIGO = ?))"),
               {cupom, serie, produto, QString::fromLatin1(qd), QString::fromLatin1(liquido), n, status,
                QString::fromLatin1(st), QString::fromLatin1(un), QString::fromLatin1(liquido), dia, produto});
}

// Device A (a Bematech capture, rates "18,00"): two reductions on 01/12. Device B (a Daruma
// capture, rates "1800"): one reduction whose Z ran after midnight.
inline void diasDoEcf(const QSqlDatabase& db) {
    const QDate d1(2026, 12, 1), d2(2026, 12, 2), d3(2026, 12, 3), d30(2026, 11, 30);
    // The day before the month, with its own total and receipt further down, so that a wrong lower
    // limit would show as an extra C405.
    reducaoZ(db, kSerieA, "40", d30, d30, QStringLiteral("000090"), QStringLiteral("000099"), "000002",
             "900.00", "9.00");
    reducaoZ(db, kSerieA, "41", d1, d1, QStringLiteral("000100"), QStringLiteral("000103"), "000002",
             "1000.00", "35.00");
    reducaoZ(db, kSerieA, "42", d1, d1, QStringLiteral("000104"), QStringLiteral("000106"), "000002",
             "1010.00", "10.00");
    // A reduction with no final counter and zero totals; the golden block has no C405 for it.
    reducaoZ(db, kSerieA, "43", d2, d2, QStringLiteral("000107"), QVariant(QMetaType(QMetaType::QString)),
             "000002", "0", "0");
    // An NFC-e turn: no reduction of a printer.
    reducaoZ(db, kSerieA, "44", d2, d2, QStringLiteral("000001"), QStringLiteral("000009"), "000002", "1.00",
             "1.00", QStringLiteral("1"));
    // A rate with nothing sold: the golden block omits it, as it does S03 below. Totals without a
    // rate, such as I, DESC and Can-S, are kept at 0,00.
    total60A(db, kSerieA, "000041", d1, QStringLiteral("T01"), "07,00", "0.00");
    // The name's number, its letter and the rate without the comma make the expected code: T02 and
    // "18,00" give 02T1800, as S04 and "02,00" give 04S0200. This 30.00 and the 5.00 under F add
    // up to the reduction's gross 35.00.
    total60A(db, kSerieA, "000041", d1, QStringLiteral("T02"), "18,00", "30.00");
    total60A(db, kSerieA, "000041", d1, QStringLiteral("FT"), "F", "5.00");
    total60A(db, kSerieA, "000041", d1, QStringLiteral("IT"), "I", "0.00");
    total60A(db, kSerieA, "000041", d1, QStringLiteral("CT"), "CANC", "2.00");
    total60A(db, kSerieA, "000041", d1, QStringLiteral("DT"), "DESC", "0.00");
    total60A(db, kSerieA, "000041", d1, QStringLiteral("S03"), "05,00", "0.00");
    total60A(db, kSerieA, "000041", d1, QStringLiteral("S04"), "02,00", "1.00");
    totalizador(db, kSerieA, "000041", d1, "Can-S", "0.00");
    totalizador(db, kSerieA, "000041", d1, "OPNF", "3.00");
    total60A(db, kSerieA, "000042", d1, QStringLiteral("T01"), "07,00", "0.00");
    total60A(db, kSerieA, "000042", d1, QStringLiteral("T02"), "18,00", "10.00");
    totalizador(db, kSerieA, "000042", d1, "DS", "0.00");
    total60A(db, kSerieA, "000040", d30, QStringLiteral("T02"), "18,00", "9.00");

    // Counter 99 lies just below the 100 to 103 of reduction 41.
    const QVariant c99 = cupom(db, kSerieA, "000099", 9, d30, 0, "9.00");
    itemCupom(db, c99, kSerieA, 1, 123, "1", "UN", "9.00", "1800", 0, d30);
    const QVariant c100 = cupom(db, kSerieA, "000100", 10, d1, 0, "20.00");
    itemCupom(db, c100, kSerieA, 1, 123, "1", "UN", "18.00", "1800", 0, d1);
    // A cancelled line in a valid receipt: C460 keeps the 20,00, but only the line of 18.00 gets a
    // C470. The C490 of 30,00 equals the printer's total for the rate, not the sum of these lines.
    itemCupom(db, c100, kSerieA, 2, 124, "1", "UN", "2.00", "1800", 1, d1);
    // The receipt is cancelled while its line is not. The receipt's status decides: C460 carries
    // only the number, and no C470 follows.
    const QVariant c101 = cupom(db, kSerieA, "000101", 11, d1, 1, "7.00");
    itemCupom(db, c101, kSerieA, 1, 123, "1", "UN", "7.00", "1800", 0, d1);
    const QVariant c102 = cupom(db, kSerieA, "000102", 12, d1, 0, "4.00");
    // The opposite case: the receipt is valid and its only line is cancelled, so a C460 of 4,00
    // stands without a C470.
    itemCupom(db, c102, kSerieA, 1, 123, "2", "UN", "4.00", "1800", 1, d1);
    // The accented name tests the encoding: É is expected as the single Latin-1 byte C9, not as
    // the two bytes of UTF-8.
    const QVariant c103 = cupom(db, kSerieA, "000103", 13, d1, 0, "5.00", QStringLiteral("JOSÉ DA SILVA"),
                                QStringLiteral("123.456.789-09"));
    itemCupom(db, c103, kSerieA, 1, 1001, "0.455", "KG", "5.00", "F", 0, d1);
    // Counter 104 puts this in reduction 42 although the day is the same as that of 41, so the
    // date alone could not choose between them.
    const QVariant c104 = cupom(db, kSerieA, "000104", 14, d1, 0, "10.00");
    itemCupom(db, c104, kSerieA, 1, 123, "1", "UN", "10.00", "1800", 0, d1);
    // The same counter on device B: never under device A.
    const QVariant outro = cupom(db, kSerieB, "000100", 10, d1, 0, "1.00");
    itemCupom(db, outro, kSerieB, 1, 123, "1", "UN", "1.00", "1800", 0, d1);

    // Moved on the 2nd and issued on the 3rd. Receipt 51, dated the 3rd, still belongs here
    // because its counter is within 50 to 51.
    reducaoZ(db, kSerieB, "7", d2, d3, QStringLiteral("000050"), QStringLiteral("000051"), "000001", "500.00",
             "15.00");
    // The rate has no comma here, yet the expected code has the same form as device A's: 01T1800.
    total60A(db, kSerieB, "000007", d2, QStringLiteral("T01"), "1800", "12.00");
    total60A(db, kSerieB, "000007", d2, QStringLiteral("NT"), "N", "3.00");
    const QVariant c50 = cupom(db, kSerieB, "000050", 5, d2, 0, "12.00");
    itemCupom(db, c50, kSerieB, 1, 1002, "1", "UN", "12.00", "1800", 0, d2);
    const QVariant c51 = cupom(db, kSerieB, "000051", 6, d3, 0, "3.00");
    itemCupom(db, c51, kSerieB, 1, 1003, "1", "UN", "3.00", "N", 0, d3);
}

// Compared byte by byte, so spacing, decimal commas and the CR LF endings count. C990 closes with
// 58, the number of lines from C001 to C990 with both included; adding or removing a line means
// changing it. Long records are split over several literals that the compiler joins, so only \r\n
// ends a record. In the name, the space after \xc9 also ends the escape, which would otherwise
// take in any hex digit that followed.
inline const QByteArray kDourado =
    "|C001|0|\r\n"
    // Purchases: supplier A's invoices by number, then supplier B's.
    "|C100|0|1|04252011000110|01|00|001|123||05122026|05122026|61,75|0|0,00|0,00|60,00|9|1,50|0,00|0,25|50,"
    "00|6,00|0,00|"
    "0,00|0,00|0,00|0,00|0,00|0,00|\r\n"
    "|C170|1|00000000000123|ITEM 123   "
    "COMPRADO|2,50000|KG|10,00|0,00|1|040|1102|1102|0,00|0,00|0,00|0,00|0,00|0,00|0|49||"
    "0,00|0,00|0,00|98|0,00|0,00|0,000|0,0000|0,00|98|0,00|0,00|0,000|0,0000|0,00||\r\n"
    "|C170|2|00000000001002|ITEM 1002   "
    "COMPRADO|1,00000|PCT|20,00|0,00|1|000|1102|1102|20,00|12,00|2,40|0,00|0,00|0,00|0|"
    "49||0,00|0,00|0,00|98|0,00|0,00|0,000|0,0000|0,00|98|0,00|0,00|0,000|0,0000|0,00||\r\n"
    "|C170|3|00000000009999|ITEM 9999   "
    "COMPRADO|3,12346|UN|30,00|0,00|1|000|1102|1102|30,00|12,00|3,60|0,00|0,00|0,00|0|"
    "49||0,00|0,00|0,00|98|0,00|0,00|0,000|0,0000|0,00|98|0,00|0,00|0,000|0,0000|0,00||\r\n"
    // The freight and other costs, 1,75, shared by the goods: the lines add up to VL_DOC.
    "|C190|000|1102|12,00|51,46|50,00|6,00|0,00|0,00|0,00|0,00||\r\n"
    "|C190|040|1102|0,00|10,29|0,00|0,00|0,00|0,00|0,00|0,00||\r\n"
    "|C100|0|1||01|02|001|125||||||||||||||||||||||\r\n"
    "|C100|0|1|04252011000110|01|00|001|126||08122026|08122026|1,75|0|0,00|0,00|0,00|9|1,50|0,00|0,25|0,00|0,"
    "00|0,00|0,00|"
    "0,00|0,00|0,00|0,00|0,00|\r\n"
    "|C100|0|1|60746948000112|55|00|001|124||06122026|06122026|101,75|0|0,00|0,00|100,00|9|1,50|0,00|0,25|80,"
    "00|6,00|0,00|"
    "0,00|0,00|0,00|0,00|0,00|0,00|\r\n"
    "|C170|1|00000000001002|ITEM 1002   "
    "COMPRADO|1,00000|PCT|100,00|0,00|1|020|2102|2102|80,00|7,50|6,00|0,00|0,00|0,00|0|"
    "49||0,00|0,00|0,00|98|0,00|0,00|0,000|0,0000|0,00|98|0,00|0,00|0,000|0,0000|0,00||\r\n"
    // The reduction is the goods' value less the base, the costs left out.
    "|C190|020|2102|7,50|101,75|80,00|6,00|0,00|0,00|20,00|0,00||\r\n"
    // Model 2: the cancelled invoice 11 is left out.
    "|C350|D1|2|10|07122026|12345678909|30,00|30,00||0,00|0,00||\r\n"
    "|C370|1|00000000001001|2,500|KG|12,50||\r\n"
    "|C370|2|00000000001002|3,000|PCT|17,50||\r\n"
    "|C390|000|5102|18,00|12,50|12,50|2,25|||\r\n"
    "|C390|060|5102|0,00|17,50|0,00|0,00|||\r\n"
    "|C350|D1|2|12|08122026||50,00|37,50|12,50|0,00|0,00||\r\n"
    "|C370|1|00000000001003|1,000|UN|50,00||\r\n"
    "|C390|040|5102|0,00|50,00|0,00|0,00|||\r\n"
    // Device A: two reductions of one day, each with its own receipts.
    "|C400|2D|MP-4000 TH FI|BE091010100011234567|001|\r\n"
    "|C405|01122026|002|000041|000103|1000,00|35,00|\r\n"
    "|C410|0,00|0,00|\r\n"
    "|C420|02T1800|30,00|02||\r\n"
    "|C420|F1|5,00|||\r\n"
    "|C420|I1|0,00|||\r\n"
    "|C420|Can-T|2,00|||\r\n"
    "|C420|DT|0,00|||\r\n"
    "|C420|04S0200|1,00|04||\r\n"
    "|C420|Can-S|0,00|||\r\n"
    "|C420|OPNF|3,00|||\r\n"
    "|C460|2D|00|000100|01122026|20,00|0,00|0,00|||\r\n"
    "|C470|00000000000123|1,000||KG|18,00|000|5102|18,00|0,00|0,00|\r\n"
    "|C460|2D|02|000101|||||||\r\n"
    "|C460|2D|00|000102|01122026|4,00|0,00|0,00|||\r\n"
    "|C460|2D|00|000103|01122026|5,00|0,00|0,00|12345678909|JOS\xc9 DA SILVA|\r\n"
    "|C470|00000000001001|0,455||KG|5,00|060|5405|0,00|0,00|0,00|\r\n"
    "|C490|000|5102|18,00|30,00|30,00|5,40||\r\n"
    "|C490|060|5405|0,00|5,00|0,00|0,00||\r\n"
    "|C405|01122026|002|000042|000106|1010,00|10,00|\r\n"
    "|C410|0,00|0,00|\r\n"
    "|C420|02T1800|10,00|02||\r\n"
    "|C420|DS|0,00|||\r\n"
    "|C460|2D|00|000104|01122026|10,00|0,00|0,00|||\r\n"
    "|C470|00000000000123|1,000||KG|10,00|000|5102|18,00|0,00|0,00|\r\n"
    "|C490|000|5102|18,00|10,00|10,00|1,80||\r\n"
    // Device B: its receipt after midnight belongs to its reduction; the NFC-e device has no C400.
    "|C400|2D|FS700|DR0123456789|002|\r\n"
    "|C405|02122026|001|000007|000051|500,00|15,00|\r\n"
    "|C410|0,00|0,00|\r\n"
    "|C420|01T1800|12,00|01||\r\n"
    "|C420|N1|3,00|||\r\n"
    "|C460|2D|00|000050|02122026|12,00|0,00|0,00|||\r\n"
    "|C470|00000000001002|1,000||PCT|12,00|000|5102|18,00|0,00|0,00|\r\n"
    "|C460|2D|00|000051|03122026|3,00|0,00|0,00|||\r\n"
    "|C470|00000000001003|1,000||UN|3,00|041|5102|0,00|0,00|0,00|\r\n"
    "|C490|000|5102|18,00|12,00|12,00|2,16||\r\n"
    "|C490|041|5102|0,00|3,00|0,00|0,00||\r\n"
    "|C990|58|\r\n";

} // namespace lumivo::teste::bloco_c
