// The Movimento por ECF file: a hand-computed golden file checked byte for byte and signed, every
// line checked against the public R-file layout by a reader written from that layout, the merge
// of the server's rows with the local ones, the failures that must leave no file, and the dialog.
#include "fiscalmenu/MovimentoECF.h"

#include "base/Utilidades.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "fiscalmenu/LeituraPeriodo.h"
#include "fiscalmenu/Dt_MovECF.h"
#include "fiscalmenu/LeiauteRTeste.h"
#include "fiscalmenu/ui/Frm_Dt_MovECF.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <map>

namespace {

using namespace lumivo;
using namespace lumivo::teste;
using namespace lumivo::teste::ead;
using lumivo::teste::leiauteR::conferirLeiaute;

// The serial is 20 characters and fills its record field exactly. File names take only its last
// 14, so 10100011234567 is the part to look for in the expected names below.
const QString kSerieMov = QStringLiteral("BE091010100011234567");
const QString kModeloMov = QStringLiteral("MP-4000 TH FI");

// The file the golden rows give: computed by hand from the public layout, up to the EAD line.
const QByteArray kDourado =
    "R01BE091010100011234567 ECF-IF BEMATECH            MP-4000 TH FI       01.00.01  201005101"
    "4300000111222333000181123456789     998887770001661234567       7654321       LUMIVO SISTE"
    "MAS LTDA                    Lumivo PDV                              2026      0123456789AB"
    "CDEF0123456789ABCDEF20261201202612020104\r\n"
    "R02BE091010100011234567 MP-4000 TH FI       0100004100012000000220261201202612012310050000"
    "0000123450S\r\n"
    "R02BE091010100011234567 MP-4000 TH FI       0100004200013000000220261202202612030800000000"
    "0000010000S\r\n"
    "R03BE091010100011234567 MP-4000 TH FI       0100004101T18000000000100000\r\n"
    "R03BE091010100011234567 MP-4000 TH FI       01000041F1     0000000020000\r\n"
    "R03BE091010100011234567 MP-4000 TH FI       01000041Can-T  0000000003450\r\n"
    "R03BE091010100011234567 MP-4000 TH FI       01000041DT     0000000001000\r\n"
    "R03BE091010100011234567 MP-4000 TH FI       0100004102S05000000000005000\r\n"
    "R03BE091010100011234567 MP-4000 TH FI       01000041Can-S  0000000000000\r\n"
    "R03BE091010100011234567 MP-4000 TH FI       01000041OPNF   0000000001500\r\n"
    "R03BE091010100011234567 MP-4000 TH FI       0100004201T18000000000010000\r\n"
    "R03BE091010100011234567 MP-4000 TH FI       01000042DS     0000000000000\r\n"
    "R04BE091010100011234567 MP-4000 TH FI       0100005000011820261201000000000040000000000001"
    "000P0000000000200V00000000003800S0000000000200DJOSE DA SILVA                           000"
    "12345678909\r\n"
    "R04BE091010100011234567 MP-4000 TH FI       0100005100011920261201000000000012510000000000"
    "000 0000000000000 00000000001251N0000000000000                                         000"
    "00000000000\r\n"
    "R05BE091010100011234567 MP-4000 TH FI       01000118000050001789           ARROZ 5KG      "
    "                                                                                     00002"
    "00UN 0000200000000000000000000000000000400001T1700N000000000000000000000000000000000AT22\r\n"
    "R05BE091010100011234567 MP-4000 TH FI       010001190000510011001          QUEIJO MINAS   "
    "                                                                                     00004"
    "55KG 00002750000000000000000000000000001251F1     N000000000000000000000000000000000TT32\r\n"
    "R05BE091010100011234567 MP-4000 TH FI       010001190000510021002          PAO FRANCES UNI"
    "DADE                                                                                 00001"
    "00UNI0000005000000000000000000000000000005002T0700S000010000000000000500000000000000AT22\r\n"
    "R06BE091010100011234567 MP-4000 TH FI       010001210000070000030000RG20261201230500\r\n"
    "R07BE091010100011234567 MP-4000 TH FI       01000118000050000000Dinheiro       00000000040"
    "00S0000000004000\r\n"
    "R07BE091010100011234567 MP-4000 TH FI       01000119000051000000Cartao Credito 00000000012"
    "51N0000000000000\r\n";

// Cuts before the signature line but keeps i + 2 bytes, so the CR LF that closes the last data
// record stays and the result can be compared with kDourado whole. A file without an EAD line
// comes back unchanged, and the comparison then still shows its content.
QByteArray semEad(const QByteArray& arquivo) {
    const qsizetype i = arquivo.lastIndexOf("\r\nEAD");
    return i < 0 ? arquivo : arquivo.left(i + 2);
}

// ---- Rows in the forms the captures and the sale writers leave them ----

void linhaEcf(const QSqlDatabase& db, const QString& serie, const QString& cx, const QString& codigo) {
    // The values follow the column order, not the parameter order: code, model, serial, till.
    // DataSB and HoraSB are text in day/month/year form, and the golden R01 shows them turned
    // round: 10/05/2010 and 14:30:00 come out as 20100510143000, followed by the till as 001.
    executaSql(db,
               QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Marca, Modelo, Serie_IF, CX, Versao, DataSB, HoraSB, "
                              "MF_Adicional) VALUES (?, 'BEMATECH', ?, ?, ?, '01.00.01', '10/05/2010', '14:30:00', '')"),
               {codigo, kModeloMov, serie, cx});
}

// The values are QVariants so that a test can write a real Null, which the missing CNPJ and
// missing IE cases depend on. There is no WHERE: every company row in the database gets them.
void empresa(const QSqlDatabase& db, const QVariant& cnpj, const QVariant& ie) {
    executaSql(db, QStringLiteral("UPDATE Tb_Usuario SET CNPJ = ?, IE = ?"), {cnpj, ie});
}

// Which pieces of the golden data a database receives, so that the merge tests can split one
// golden file between server and local file. The tests fill it by position, so the field order
// must not change. diasDourados reads only the first two flags and cuponsDourados only the last
// three; {true, false, true, false, false} passed to the first means reduction 41 alone.
struct Partes {
    bool z41 = true, z42 = true, cupom50 = true, cupom51 = true, documentos = true;
};

// The golden day rows: two reductions, the Bematech capture's "18,00", an ISS slot, an open day.
void diasDourados(const QSqlDatabase& db, const Partes& p = {}) {
    // The period of the golden file is d1 to d2. d3 lies outside it and is used as the emission
    // day of reduction 42 and of the open day.
    const QDate d1(2026, 12, 1), d2(2026, 12, 2), d3(2026, 12, 3);
    // Writes one reduction. The emission day goes to Data_Z and the day of movement to Data_Mov.
    // The number is stored bare, as "41", and the file widens it to 000041; "1234.50" becomes
    // 00000000123450, in cents without a separator. The COO is a QVariant because an open day has
    // none yet.
    const auto z = [&](const char* n, const QVariant& coo, QDate mov, QDate emissao, const char* hora, const char* vb) {
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, Data_Mov, CX, COO_Fin, CRO, VB, Hora_Emissao, "
                                  "Modelo, MF, Usuario) VALUES (?, ?, ?, ?, '0001', ?, '000002', ?, ?, ?, '', '1')"),
                   {QString::fromLatin1(n), kSerieMov, emissao, mov, coo, QString::fromLatin1(vb),
                    QString::fromLatin1(hora), kModeloMov});
    };
    // Writes one rate total of a reduction. Here Data_Z holds the day of movement, unlike Tb_Z
    // where it holds the emission day: for reduction 42 these rows carry 02/12 and the Tb_Z row
    // 03/12. The reduction number is six digits here and two there, and the file must still bring
    // them together.
    const auto a = [&](QDate dia, const char* zz, const char* st, const QVariant& tp, const char* v) {
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) "
                                  "VALUES (?, ?, ?, ?, ?, ?, '', '1', ?)"),
                   {dia, kSerieMov, QString::fromLatin1(st), QString::fromLatin1(v), tp, kModeloMov, QString::fromLatin1(zz)});
    };
    // Writes one of the totals that are not rates. The serial goes into NFiscal, and both date
    // columns take the day of movement. In the golden file these lines come after the rate totals
    // of the same reduction, as Can-S and OPNF do for 41.
    const auto t = [&](QDate dia, const char* zz, const char* codigo, const char* v) {
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z, "
                                  "Modelo, MF, Usuario) VALUES (?, ?, ?, ?, ?, ?, ?, '', '1')"),
                   {kSerieMov, dia, dia, QString::fromLatin1(codigo), QString::fromLatin1(v), QString::fromLatin1(zz),
                    kModeloMov});
    };
    if (p.z41) {
        // Issued late on its own day, so both dates in R02 are 20261201 and the time is 231005.
        z("41", QStringLiteral("000120"), d1, d1, "23:10:05", "1234.50");
        a(d1, "000041", "18,00", QStringLiteral("T01"), "1000.00");
        a(d1, "000041", "F", QStringLiteral("FT"), "200.00");
        a(d1, "000041", "CANC", QStringLiteral("CT"), "34.50");
        a(d1, "000041", "DESC", QStringLiteral("DT"), "10.00");
        // The ISS slot written with a comma: S02 and 05,00 give the code 02S0500, and 50.00 gives
        // 0000000005000.
        a(d1, "000041", "05,00", QStringLiteral("S02"), "50.00");
        t(d1, "000041", "Can-S", "0.00");
        t(d1, "000041", "OPNF", "15.00");
    }
    if (p.z42) {
        // Issued at 08:00 on 03/12 for the movement of 02/12. It belongs to a period ending on
        // 02/12, so reductions have to be chosen by the day of movement; choosing by emission day
        // would lose the line.
        z("42", QStringLiteral("000130"), d2, d3, "08:00:00", "100.00");
        a(d2, "000042", "18,00", QStringLiteral("T01"), "100.00");
        t(d2, "000042", "DS", "0.00");
        // The next day, still open: never in the file.
        z("43", QVariant(QMetaType(QMetaType::QString)), d2, d3, "", "0");
    }
}

// Writes the golden receipts with their items and payments, plus rows the file must leave out. The
// database may be the local file or the PostgreSQL server, since the same rows are used on both
// sides of the merge.
void cuponsDourados(const QSqlDatabase& db, const Partes& p = {}) {
    const QDate d1(2026, 12, 1);
    // Inserts a receipt and returns the key its items will point to. The list must hold exactly 14
    // values in column order; the model is bound as the fifteenth. The key differs between
    // databases, so it can't be used to recognise the same receipt on both sides: serial, COO and
    // CCF do that.
    const auto cupom = [&](const QVariantList& v) {
        QSqlQuery q(db);
        // PostgreSQL hands the new key back through RETURNING, read as the first row of the insert
        // itself; SQLite gives it through lastInsertId.
        const bool pg = Banco::ehPostgres(db);
        q.prepare(QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Data, Status, SubTotal, Desconto_ST, Tp_Desc, "
                                 "Acre_SubTotal, Tp_Acre, Valor_Liquido, ID_Mov, Nome, Doc, MF, Modelo, Usuario) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, '1')") +
                  (pg ? QStringLiteral(" RETURNING Cod_Cupom") : QString()));
        for (const QVariant& x : v)
            q.addBindValue(x);
        q.addBindValue(kModeloMov);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        if (pg)
            return q.next() ? q.value(0) : QVariant();
        return q.lastInsertId();
    };
    // Writes one item, tied to its receipt by Cod_Cupom only: the CCF column is left unset, which
    // matters to any statement that looks items up by CCF. tp goes to Tp_ST and gives slot and
    // letter, st goes to ST and gives the rate, so T01 with 1700 comes out as 01T1700.
    const auto item = [&](const QVariant& cod, int n, qint64 produto, const char* desc, const char* qd, const char* un,
                          const char* preco, const char* liq, const char* tp, const char* st, int status, const char* iat) {
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                                  "Status, ST, Descricao, UN, Valor_Liquido, IAT, IPPT, Tp_ST, Data, MF, Modelo, Usuario) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'T', ?, ?, '', ?, '1')"),
                   {cod, kSerieMov, produto, QString::fromLatin1(qd), QString::fromLatin1(preco), n, status,
                    QString::fromLatin1(st), QString::fromLatin1(desc), QString::fromLatin1(un), QString::fromLatin1(liq),
                    QString::fromLatin1(iat), QString::fromLatin1(tp), d1, kModeloMov});
    };
    // Writes one payment. It has no receipt key: serial, COO and CCF are its only tie to the
    // receipt. The numbers are bound as integers here, while the receipt keeps its COO as the text
    // 000118.
    const auto pagamento = [&](int coo, int ccf, const char* nome, const char* valor, int estorno, const QVariant& vEst) {
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, COO, CCF, Finalizadora, Valor, Data, "
                                  "Modelo, MF, Usuario, ID_Estorno, Valor_Estorno) VALUES (?, ?, ?, ?, ?, ?, ?, '', '1', ?, ?)"),
                   {kSerieMov, coo, ccf, QString::fromLatin1(nome), QString::fromLatin1(valor), d1, kModeloMov, estorno, vEst});
    };
    // An invalid QVariant is bound as Null. Receipt 51 uses it for discount, surcharge and
    // customer, which the file must fill with zeros and blanks.
    const QVariant nulo;
    // The amounts agree with each other: 10 percent of 40.00 is 4.00, and 40.00 - 4.00 + 2.00
    // gives the net 38.00. The R04 line keeps the discount as it was stored, 0000000001000 with P,
    // not as the 4.00 it amounts to.
    if (p.cupom50) {
        // Cancelled, with a percent discount and a surcharge, the customer's CPF typed with punctuation.
        const QVariant c = cupom({kSerieMov, QStringLiteral("000118"), 50, d1, 1, "40.00", "10.00", "P", "2.00", "V",
                                  "38.00", "D", QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("123.456.789-09")});
        // The item itself is not cancelled although its receipt is, and the golden R05 line ends
        // its code with N accordingly. The quantity 2.000 is written with two decimals, 0000200,
        // and the line closes with AT22.
        item(c, 1, 789, "ARROZ 5KG", "2.000", "UN", "20.000", "40.00", "T01", "1700", 0, "A");
        // Reversed in full: the R07 line shows S and repeats 40.00 as the reversed value.
        pagamento(118, 50, "Dinheiro", "40.00", 1, QStringLiteral("40.00"));
    }
    if (p.cupom51) {
        const QVariant c = cupom({kSerieMov, QStringLiteral("000119"), 51, d1, 0, "12.51", nulo, nulo, nulo, nulo,
                                  "12.51", nulo, nulo, nulo});
        // A fraction of a kilo keeps three decimals, 0000455, and the line closes with TT32
        // instead of AT22. 0.455 times 27.50 is 12.5125, cut to 12.51.
        item(c, 1, 1001, "QUEIJO MINAS", "0.455", "KG", "27.500", "12.51", "F", "F", 0, "T");
        // A cancelled item: its quantity and value are repeated in the cancelled fields and its
        // code ends in S. It is not part of the receipt's 12.51. The unit UNID is one character
        // too long for the field and comes out as UNI.
        item(c, 2, 1002, "PAO FRANCES UNIDADE", "1.000", "UNID", "0.500", "0.50", "T02", "0700", 1, "A");
        pagamento(119, 51, "Cartao Credito", "12.51", 0, nulo);
    }
    if (p.documentos) {
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_NFiscal (N_Fiscal, MF_Adicional, Modelo_IF, N_Usuario, COO, GNF, GRG, CDC, "
                                  "Denominacao, Data_Fim, Hora_Fim) VALUES (?, '', ?, '1', '000121', 7, 3, 0, 'RG', ?, '23:05:00')"),
                   {kSerieMov, kModeloMov, d1});
        // Another day and another device: never in the file.
        cupom({kSerieMov, QStringLiteral("000200"), 80, QDate(2026, 12, 3), 0, "1.00", nulo, nulo, nulo, nulo, "1.00",
               nulo, nulo, nulo});
        // The same COO and CCF as golden receipt 50 under another serial. A query that left the
        // serial out would pick it up beside the real one.
        cupom({QStringLiteral("OUTROECF000000000001"), QStringLiteral("000118"), 50, d1, 0, "1.00", nulo, nulo, nulo,
               nulo, "1.00", nulo, nulo, nulo});
    }
}

// A ready environment: signing keys, program data, one registered device and company, and a clock
// set to 03/12/2026. Tests add the movement rows they need and then run the writer.
struct MovimentoAmbiente {
    MovimentoAmbiente() {
        const ChaveEad& k = chave();
        EstadoGlobal& g = a.g;
        // The public modulus lives in the shared state and the private exponent in the vault. Both
        // must come from the same test key, or conferirAssinatura would reject a file the writer
        // signed properly.
        g.ChavePublicaEAD = k.modulo;
        EXPECT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
        g.TituloSistema = QStringLiteral("Lumivo PDV");
        g.VersaoPAF = QStringLiteral("2026");
        g.MD5Programa = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        g.DesenvolvedorCNPJ = QStringLiteral("99888777000166");
        g.DesenvolvedorIE = QStringLiteral("1234567");
        g.DesenvolvedorIM = QStringLiteral("7654321");
        g.DesenvolvedorRazaoSocial = QStringLiteral("LUMIVO SISTEMAS LTDA");
        g.CodigoNacionalECF = QStringLiteral("060101");
        g.NumeroSerieECF = kSerieMov;
        // From here on the values are deliberately not those the file should carry. The golden
        // file shows the company's CNPJ from the database, a blank after the serial and user 01,
        // so a writer that took them from the shared state would differ at once. They also serve
        // as marks that the run leaves the state as it was.
        g.EmitenteCNPJ = QStringLiteral("antes");
        g.EmitenteIE = QStringLiteral("antes");
        g.MFAdicional = QStringLiteral("Z");
        g.RetornoModeloECF = QStringLiteral("modelo antes");
        g.NumeroUsuarioECF = QStringLiteral("9");
        g.TipoDescontoSubTotal = QStringLiteral("V");
        linhaEcf(a.pasta.banco(), kSerieMov, QStringLiteral("001"), QStringLiteral("060101"));
        // Stored with punctuation, as a user would type it; the golden R01 holds only the digits,
        // 11222333000181 and 123456789.
        empresa(a.pasta.banco(), QStringLiteral("11.222.333/0001-81"), QStringLiteral("123.456.789"));
        a.relogio.definir(QDateTime(QDate(2026, 12, 3), QTime(9, 0)));
    }
    // The golden run: first and last day, serial, national code and the day that goes into the
    // file name. Tests copy it and change what they need, such as the number of readers.
    PAF::ExecucaoMovimento periodo() const {
        return {QDate(2026, 12, 1), QDate(2026, 12, 2), kSerieMov, QStringLiteral("060101"), QDate(2026, 12, 3), {}};
    }
    // National code 060101, the last 14 characters of the serial, then the day as ddmmyyyy.
    QString caminho() const { return a.pasta.arquivo(QStringLiteral("06010110100011234567") + QStringLiteral("03122026.TXT")); }
    // Only what this file leaves: the name and no temporary beside it.
    QStringList arquivosTxt() const {
        // The patterns include names that start with a dot, which QDir lists only with the Hidden
        // flag. A test that finds exactly one name here has therefore also shown that no temporary
        // was left behind.
        return QDir(a.pasta.caminho()).entryList({QStringLiteral("*.TXT"), QStringLiteral("*.tmp"), QStringLiteral(".*TXT*")},
                                                  QDir::Files | QDir::Hidden);
    }
    QString log() const {
        // The log is ANSI text.
        return QString::fromLatin1(lerArquivo(Funcoes_Genericas::arquivoLog(a.pasta.caminho(), a.relogio.hoje())));
    }
    // Runs the writer over the golden period through the same choice of source the program uses.
    // Without arguments it reads only the local file; with a server and rede set, both sides are
    // merged.
    PAF::ResultadoMovimento rodar(const std::optional<FonteDados>& servidor = std::nullopt, bool rede = false) {
        const auto o = ArquivoFiscal::origemPeriodo(servidor, a.pasta.local(), rede);
        EXPECT_TRUE(o.origem.has_value()) << o.erro.toStdString();
        PAF::ExecucaoMovimento e = periodo();
        return PAF::gravaMovimentoECF(a.ctx, e, *o.origem);
    }
    AmbienteTeste a;
};

// Turns a failed byte comparison into one readable line pair, since the whole file would be too
// long to read. QList::value gives an empty array past the end, so a file that is merely shorter
// or longer is reported at the first line the other lacks. The CR stays on each line, and equal
// files give an empty text.
std::string primeiraDiferenca(const QByteArray& obtido, const QByteArray& esperado) {
    const QList<QByteArray> o = obtido.split('\n'), e = esperado.split('\n');
    for (qsizetype i = 0; i < std::max(o.size(), e.size()); ++i)
        if (o.value(i) != e.value(i))
            return "linha " + std::to_string(i + 1) + "\n obtida:   " + o.value(i).toStdString() +
                   "\n esperada: " + e.value(i).toStdString();
    return {};
}

TEST(MovimentoEcf, ArquivoDouradoAssinadoEConferidoPeloLeiaute) {
    LUMIVO_EXIGE_OPENSSL();
    MovimentoAmbiente m;
    diasDourados(m.a.pasta.banco());
    cuponsDourados(m.a.pasta.banco());
    const auto r = m.rodar();
    ASSERT_EQ(r.fim, PAF::FimMovimento::Gerado) << r.erro.toStdString();
    EXPECT_EQ(r.caminho, m.caminho());
    const QByteArray arquivo = lerArquivo(m.caminho());
    // Compared without the signature line, which depends on the key and can't be computed by hand.
    // The signature and the layout are then checked separately on the whole file.
    EXPECT_EQ(semEad(arquivo), kDourado) << primeiraDiferenca(semEad(arquivo), kDourado);
    EXPECT_EQ(conferirAssinatura(arquivo, chave()), "");
    EXPECT_EQ(conferirLeiaute(arquivo), "");
    EXPECT_EQ(m.arquivosTxt(), QStringList{QFileInfo(m.caminho()).fileName()});
    EXPECT_EQ(m.a.status.historico.first(), QStringLiteral("GERANDO REGISTRO PAF-ECF"));
    // The shared state is the program's, not the writer's.
    const EstadoGlobal& g = m.a.g;
    // These must still hold the marks set by MovimentoAmbiente, although the file carries the real
    // values.
    EXPECT_EQ(g.EmitenteCNPJ, QStringLiteral("antes"));
    EXPECT_EQ(g.EmitenteIE, QStringLiteral("antes"));
    EXPECT_EQ(g.TituloSistema, QStringLiteral("Lumivo PDV"));
    EXPECT_EQ(g.NumeroSerieECF, kSerieMov);
    EXPECT_EQ(g.MFAdicional, QStringLiteral("Z"));
    EXPECT_EQ(g.RetornoModeloECF, QStringLiteral("modelo antes"));
    EXPECT_EQ(g.NumeroUsuarioECF, QStringLiteral("9"));
    EXPECT_EQ(g.TipoDescontoSubTotal, QStringLiteral("V"));
}

// Null DataSB and HoraSB give zeros, never a short line; a serial shorter than 14 is zero-filled in the name.
TEST(MovimentoEcf, DataDoSoftwareBasicoNulaDaZeros) {
    LUMIVO_EXIGE_OPENSSL();
    MovimentoAmbiente m;
    executaSql(m.a.pasta.banco(), QStringLiteral("UPDATE Tb_ECF SET DataSB = NULL, HoraSB = NULL"));
    diasDourados(m.a.pasta.banco());
    ASSERT_EQ(m.rodar().fim, PAF::FimMovimento::Gerado);
    const QByteArray arquivo = lerArquivo(m.caminho());
    // Offset 81 is where the date starts in R01: 3 for the type, 20 for the serial, 1 after it, 7
    // for ECF-IF with its blank, 20 for the brand, 20 for the model and 10 for the version. The 14
    // characters are the date and the time.
    EXPECT_EQ(arquivo.mid(81, 14), "00000000000000");
    EXPECT_EQ(conferirLeiaute(arquivo), "");

    QString erro;
    // The national code is filled with blanks on the right to 6 characters, while the serial loses
    // its trailing blanks and is zero-filled on the left to 14: AB123 becomes 000000000AB123.
    EXPECT_EQ(PAF::nomeArquivoMovimento(QStringLiteral("0601"), QStringLiteral("AB123  "), QDate(2026, 12, 3), &erro),
              QStringLiteral("0601  000000000AB12303122026.TXT"));
    // A serial that holds path separators gives no name at all, because the name is joined to a
    // folder and could otherwise point outside it.
    EXPECT_EQ(PAF::nomeArquivoMovimento(QStringLiteral("060101"), QStringLiteral("../../x/y"), QDate(2026, 12, 3), &erro),
              std::nullopt);
}

// The device row holds the model its installer typed; the rows the printer's own: the file names
// the printer's model throughout, R01 too, and stays laid out and signed.
TEST(MovimentoEcf, UmModeloEmTodoOArquivoODoProprioEcf) {
    LUMIVO_EXIGE_OPENSSL();
    MovimentoAmbiente m;
    // Only the device row changes. The movement rows keep kModeloMov, so the expected file is the
    // golden one to the byte.
    executaSql(m.a.pasta.banco(), QStringLiteral("UPDATE Tb_ECF SET Modelo = 'MP-4000 TH FI II L'"));
    diasDourados(m.a.pasta.banco());
    cuponsDourados(m.a.pasta.banco());
    ASSERT_EQ(m.rodar().fim, PAF::FimMovimento::Gerado);
    const QByteArray arquivo = lerArquivo(m.caminho());
    EXPECT_EQ(conferirLeiaute(arquivo), "");
    EXPECT_EQ(conferirAssinatura(arquivo, chave()), "");
    EXPECT_EQ(semEad(arquivo), kDourado) << primeiraDiferenca(semEad(arquivo), kDourado);
}

TEST(MovimentoEcf, CodigosR03DasTresCapturas) {
    EstadoGlobal g;
    // The rate settings as the loader reads them.
    for (const auto& [slot, linha] : {std::pair{1, "T18,00"}, std::pair{2, "T07,00"}, std::pair{3, "S05,00"}})
        ASSERT_TRUE(Funcoes_Genericas::LeAliquota(g, slot, QString::fromLatin1(linha)));
    // One pair of stored columns and the code it must give. An absent code means the writer can't
    // classify the total and has to stop, which is not the same as an empty code.
    struct Caso {
        const char* tpSt;
        const char* stIf;
        std::optional<QString> codigo;
    };
    // With a Tp_ST such as T01, the slot and letter come from it and the rate from ST_IF, where
    // 18,00 and 1800 mean the same. Without one, the rate is looked up among the three settings
    // above: 0500 is found in slot 3, which is an S slot, and gives 03S0500.
    const Caso casos[] = {
        {"T01", "18,00", QStringLiteral("01T1800")}, // Bematech capture
        {"T01", "1800", QStringLiteral("01T1800")},  // Daruma capture
        {"T02", "0700", QStringLiteral("02T0700")},
        {"S03", "0500", QStringLiteral("03S0500")},
        {"FT", "F", QStringLiteral("F1")},
        {"IT", "I", QStringLiteral("I1")},
        {"NT", "N", QStringLiteral("N1")},
        {"FS", "FS", QStringLiteral("FS1")},
        {"IS", "IS", QStringLiteral("IS1")},
        {"NS", "NS", QStringLiteral("NS1")},
        {"CT", "CANC", QStringLiteral("Can-T")},
        {"DT", "DESC", QStringLiteral("DT")},
        // A return-file day: no Tp_ST, the code from ST_IF and the rate settings.
        {"", "1800", QStringLiteral("01T1800")},
        {"", "0700", QStringLiteral("02T0700")},
        {"", "0500", QStringLiteral("03S0500")},
        {"", "F", QStringLiteral("F1")},
        {"", "CANC", QStringLiteral("Can-T")},
        {"", "DESC", QStringLiteral("DT")},
        // A rate no slot holds, and codes nothing maps: the file stops.
        {"", "1200", std::nullopt},
        {"", "ISS", std::nullopt},
        {"ISS", "ISS", std::nullopt},
        {"XX", "F", std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(PAF::codigoTotalizadorR03(QString::fromLatin1(c.tpSt), QString::fromLatin1(c.stIf), g), c.codigo)
            << c.tpSt << " / " << c.stIf;

    // Items: the rate zero-filled on the left, never a "0" appended.
    EXPECT_EQ(PAF::codigoTotalizadorR05(QStringLiteral("T01"), QStringLiteral("700")), QStringLiteral("01T0700"));
    EXPECT_EQ(PAF::codigoTotalizadorR05(QStringLiteral("T01"), QStringLiteral("1700")), QStringLiteral("01T1700"));
    // The comma is dropped before the rate is placed, so S04 with 18,00 gives 04S1800.
    EXPECT_EQ(PAF::codigoTotalizadorR05(QStringLiteral("S04"), QStringLiteral("18,00")), QStringLiteral("04S1800"));
    EXPECT_EQ(PAF::codigoTotalizadorR05(QStringLiteral("F"), QStringLiteral("F")), QStringLiteral("F1"));
    // Items have no fallback: the function receives no rate settings, so an empty Tp_ST can't be
    // resolved here as it is for R03.
    EXPECT_EQ(PAF::codigoTotalizadorR05(QStringLiteral(""), QStringLiteral("1700")), std::nullopt);
}

// A rate no slot holds, a refused signature: no file, the earlier one intact, told on the status line and in the log.
TEST(MovimentoEcf, FalhaNaoDeixaArquivoEGuardaOAnterior) {
    LUMIVO_EXIGE_OPENSSL();
    // mensagem need only be part of the returned error, whereas caixa is the complete text of the
    // one message box expected. A null caixa means that the run must show no box and leave the
    // telling to its caller.
    struct Caso {
        const char* nome;
        std::function<void(MovimentoAmbiente&)> preparar;
        const char* mensagem;
        const char* caixa;
    };
    const Caso casos[] = {
        {"alíquota sem posição",
         [](MovimentoAmbiente& m) {
             // Without Tp_ST the code has to come from the rate settings, and no slot holds 18,00
             // in this environment. Both reductions have such a row; the error names 41 because it
             // comes first in the file.
             executaSql(m.a.pasta.banco(), QStringLiteral("UPDATE Tb_60A SET Tp_ST = NULL WHERE ST_IF = '18,00'"));
         },
         "redução Z 41 de 01/12/2026", nullptr},
        {"situação do item desconhecida",
         [](MovimentoAmbiente& m) {
             // Of the golden items only the second one of receipt 51 has number 2, so the error
             // must name COO 000119.
             executaSql(m.a.pasta.banco(), QStringLiteral("UPDATE Tb_ItemXCupom SET Tp_ST = 'Q' WHERE Id_Item = 2"));
         },
         "Item 2 do COO 000119", nullptr},
        // An item's value the line built in place cannot hold: the writer refuses it, naming the field.
        {"valor unitário largo demais",
         [](MovimentoAmbiente& m) {
             // In cents 1000000.00 is 100000000, nine digits for a field of eight. Cutting it
             // would give a well-formed line with a wrong price, so the run has to fail.
             executaSql(m.a.pasta.banco(), QStringLiteral("UPDATE Tb_ItemXCupom SET Valor_Venda = 1000000.00 WHERE Id_Item = 2"));
         },
         "Registro R05, campo valor unitário: valor \"1000000\" não cabe em 8 posições.", nullptr},
        {"quantidade negativa",
         [](MovimentoAmbiente& m) {
             // The field has no place for a sign. The message shows -100 because the quantity is
             // already scaled to two decimals when it is checked.
             executaSql(m.a.pasta.banco(), QStringLiteral("UPDATE Tb_ItemXCupom SET QD = -1 WHERE Id_Item = 2"));
         },
         "Registro R05, campo quantidade: valor \"-100\" negativo num campo sem sinal.", nullptr},
        {"assinatura recusada",
         [](MovimentoAmbiente& m) { EXPECT_TRUE(m.a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), QStringLiteral("12"))); },
         "Erro ao Assinar Registro de movimentação de ECF!", "Erro ao Assinar Registro de movimentação de ECF!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        MovimentoAmbiente m;
        diasDourados(m.a.pasta.banco());
        cuponsDourados(m.a.pasta.banco());
        m.a.g.DataMovimentoECF = QStringLiteral("03/12/2026");
        // Stands at the very name the run will write to. Finding it unchanged afterwards shows
        // that the target is replaced only after success, never opened and emptied first.
        gravarArquivo(m.caminho(), "arquivo anterior\r\n");
        c.preparar(m);
        // The day-end road of one day, which holds no row here; the run itself over the period.
        PAF::ExecucaoMovimento e = m.periodo();
        // The source is built by hand with no server and the local file, so neither the choice of
        // source nor a notice about the server can add messages to those checked below.
        const auto r = PAF::gravaMovimentoECF(m.a.ctx, e, {std::nullopt, m.a.pasta.local()});
        EXPECT_EQ(r.fim, PAF::FimMovimento::Falhou);
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.mensagem))) << r.erro.toStdString();
        EXPECT_EQ(lerArquivo(m.caminho()), "arquivo anterior\r\n");
        // One name only: the earlier file is there and the temporary of the failed run is gone.
        EXPECT_EQ(m.arquivosTxt(), QStringList{QFileInfo(m.caminho()).fileName()});
        EXPECT_EQ(m.a.msg.textos(), c.caixa ? QStringList{QString::fromUtf8(c.caixa)} : QStringList{});
    }
}

// Items the line built in place does not take (a letter to fold, a control character, a Null
// text) sit between usual ones and come out as the writer makes them.
TEST(MovimentoEcf, ItensForaDoComumEntreOsComuns) {
    LUMIVO_EXIGE_OPENSSL();
    MovimentoAmbiente m;
    diasDourados(m.a.pasta.banco());
    cuponsDourados(m.a.pasta.banco());
    const QSqlDatabase db = m.a.pasta.banco();
    // Copies key, serial, date and model from receipt 51. CCF 51 occurs once in the golden data,
    // so each call adds exactly one item; a CCF shared with another device would add two.
    const auto item = [&](int n, const QString& desc, const QVariant& un) {
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                                  "Status, ST, Descricao, UN, Valor_Liquido, IAT, IPPT, Tp_ST, Data, MF, Modelo, Usuario) "
                                  "SELECT Cod_Cupom, S_Fiscal, 1003, '1.000', '3.000', ?, 0, '1700', ?, ?, '3.00', 'A', 'T', "
                                  "'T01', Data, '', Modelo, '1' FROM Tb_Cupom WHERE CCF = 51"),
                   {n, desc, un});
    };
    // The accented letters must come out as plain ones: PAO DE ACUCAR.
    item(3, QStringLiteral("PÃO DE AÇÚCAR"), QStringLiteral("UN"));
    // The control character becomes a question mark and keeps its place, so the columns after it
    // don't move. The Null unit becomes three blanks.
    item(4, QStringLiteral("CAFE\x01MOIDO"), QVariant(QMetaType(QMetaType::QString)));
    // An ordinary item after the two unusual ones, to show that the quick way of building lines is
    // taken up again with nothing left over from them.
    item(5, QStringLiteral("ACUCAR"), QStringLiteral("KG"));
    const auto r = m.rodar();
    ASSERT_EQ(r.fim, PAF::FimMovimento::Gerado) << r.erro.toStdString();
    const QByteArray arquivo = lerArquivo(m.caminho());
    EXPECT_EQ(conferirLeiaute(arquivo), "");
    // Builds the expected R05 line by field: product in 14 characters, description in 100,
    // quantity, unit, price 3.00, 16 zeros for discount and surcharge, the total in 14, the code
    // and 33 zeros for the cancelled fields. The description must be plain ASCII, since
    // leftJustified counts bytes.
    const auto linha = [](const char* n, const char* desc, const char* un) -> QByteArray {
        return QByteArray("R05BE091010100011234567 MP-4000 TH FI       01000119000051") + n + "1003          " +
               QByteArray(desc).leftJustified(100, ' ') + "0000100" + un +
               "00000300" + QByteArray(16, '0') + "00000000000300" + "01T1700N" + QByteArray(33, '0') + "AT22\r\n";
    };
    const QByteArray esperado = linha("003", "PAO DE ACUCAR", "UN ") + linha("004", "CAFE?MOIDO", "   ") +
                                linha("005", "ACUCAR", "KG ");
    // The three lines are searched for as one block, which checks their order and that nothing
    // stands between them as well as their content.
    EXPECT_TRUE(arquivo.contains(esperado)) << arquivo.toStdString();
}

// The day-end road: its messages, the status line and the log.
TEST(MovimentoEcf, RodadaAposAReducao) {
    LUMIVO_EXIGE_OPENSSL();
    {
        // Without network mode the run goes on with the local rows alone, but has to say so on the
        // status line and in the log. Its period is the single day in DataMovimentoECF, and that
        // day also goes into the file name: 02122026 although the clock says 03/12.
        SCOPED_TRACE("sucesso");
        MovimentoAmbiente m;
        diasDourados(m.a.pasta.banco());
        m.a.g.DataMovimentoECF = QStringLiteral("02/12/2026");
        PAF::GeraMovimentoECFDiario(m.a.ctx);
        const QString caminho = m.a.pasta.arquivo(QStringLiteral("0601011010001123456702122026.TXT"));
        ASSERT_TRUE(QFile::exists(caminho));
        EXPECT_EQ(m.a.msg.textos(), QStringList{QStringLiteral("Registro Gerado com Sucesso!  \r\n") +
                                                QDir::toNativeSeparators(caminho)});
        EXPECT_TRUE(m.a.status.historico.contains(
            QStringLiteral("Servidor não lido: Movimento por ECF gerado com os registros locais")));
        EXPECT_TRUE(m.log().contains(QStringLiteral("Servidor não lido")));
        // One day: only reduction 42.
        const QByteArray a = lerArquivo(caminho);
        // R01 is the first line, so each R02 follows a CR LF and the count misses none. Reduction
        // 41 is in the database but belongs to the day before.
        EXPECT_EQ(a.count("\r\nR02"), 1);
        EXPECT_TRUE(a.contains("000042000130")) << a.toStdString();
    }
    {
        SCOPED_TRACE("período vazio");
        // Having no movement is not an error: an information box, the status back to OK and the
        // file of an earlier run left untouched.
        MovimentoAmbiente m;
        m.a.g.DataMovimentoECF = QStringLiteral("02/12/2026");
        gravarArquivo(m.a.pasta.arquivo(QStringLiteral("0601011010001123456702122026.TXT")), "anterior");
        PAF::GeraMovimentoECFDiario(m.a.ctx);
        EXPECT_EQ(m.a.msg.textos(), QStringList{QStringLiteral("No Período informado não existe Movimento para o ECF Selecionado")});
        EXPECT_EQ(m.a.msg.caixas.value(0).icone, Icone::Informacao);
        EXPECT_EQ(m.a.status.texto(), QStringLiteral("OK"));
        EXPECT_EQ(lerArquivo(m.a.pasta.arquivo(QStringLiteral("0601011010001123456702122026.TXT"))), "anterior");
    }
    {
        SCOPED_TRACE("código nacional vazio");
        MovimentoAmbiente m;
        diasDourados(m.a.pasta.banco());
        // Blanks only count as not registered. The movement rows are there, so the missing code is
        // the sole reason for stopping before a file is made.
        m.a.g.CodigoNacionalECF = QStringLiteral("   ");
        m.a.g.DataMovimentoECF = QStringLiteral("02/12/2026");
        PAF::GeraMovimentoECFDiario(m.a.ctx);
        EXPECT_EQ(m.a.msg.textos(), QStringList{QStringLiteral("Código Nacional de Identificação do ECF não Cadastrado")});
        EXPECT_TRUE(m.arquivosTxt().isEmpty());
    }
    {
        SCOPED_TRACE("empresa sem CNPJ e sem IE");
        // The CNPJ is checked before the IE: with both Null only the CNPJ is reported, and the IE
        // message appears once the CNPJ is filled in.
        for (const auto& [cnpj, texto] : {std::pair{QVariant(), "Erro CNPJ do Usuário Campo (12) Registro R1"},
                                          std::pair{QVariant(QStringLiteral("11222333000181")), "Erro IE do Usuário Campo (13) Registro R1"}}) {
            MovimentoAmbiente m;
            diasDourados(m.a.pasta.banco());
            empresa(m.a.pasta.banco(), cnpj, QVariant());
            m.a.g.DataMovimentoECF = QStringLiteral("02/12/2026");
            PAF::GeraMovimentoECFDiario(m.a.ctx);
            EXPECT_EQ(m.a.msg.textos(), QStringList{QString::fromUtf8(texto) + QStringLiteral("\r\nFavor Verificar Parametros Cliente!")});
            EXPECT_EQ(m.a.status.texto(), QStringLiteral("OK"));
            EXPECT_TRUE(m.arquivosTxt().isEmpty());
        }
    }
    {
        SCOPED_TRACE("servidor calado em modo rede");
        // In network mode a silent server stops the run, even though the local file has rows for
        // the day: a file from those alone could lack receipts already moved to the server. The
        // reason goes to the status line and the log, without a box that would hold up the
        // day-end.
        MovimentoAmbiente m;
        diasDourados(m.a.pasta.banco());
        m.a.g.ModoRede = true;
        m.a.g.ServidorBD.host = QStringLiteral("127.0.0.1");
        m.a.g.ServidorBD.porta = 1; // nothing listens there
        m.a.g.ServidorBD.banco = QStringLiteral("nenhum");
        m.a.g.ServidorBD.usuario = QStringLiteral("nenhum");
        m.a.g.ServidorBD.timeoutSegundos = 1;
        m.a.g.DataMovimentoECF = QStringLiteral("02/12/2026");
        PAF::GeraMovimentoECFDiario(m.a.ctx);
        EXPECT_TRUE(m.arquivosTxt().isEmpty());
        EXPECT_TRUE(m.a.msg.textos().isEmpty());
        EXPECT_TRUE(m.a.status.texto().startsWith(QStringLiteral("Servidor não respondeu"))) << m.a.status.texto().toStdString();
        EXPECT_TRUE(m.log().contains(QStringLiteral("Servidor não respondeu")));
    }
}

// The server holds what was uploaded, the local file what was not yet; a receipt in both is written once.
// The server sends a receipt's items in no set order (here: stored out of order, one moved by an
// update): the file lists them in item order, the golden lines unchanged.
TEST(MovimentoEcf, ItensDoServidorEmOrdemDeItem) {
    LUMIVO_EXIGE_OPENSSL();
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s;
    ASSERT_TRUE(s.ok()) << s.erro().toStdString();
    MovimentoAmbiente m;
    // With the local row gone, the device can be found only on the server. All the movement is
    // there too, so the item order depends entirely on how the server's rows are read.
    executaSql(m.a.pasta.banco(), QStringLiteral("DELETE FROM Tb_ECF"));
    linhaEcf(s.banco(), kSerieMov, QStringLiteral("001"), QStringLiteral("060101"));
    executaSql(s.banco(), QStringLiteral("INSERT INTO Tb_Usuario (CNPJ, IE) VALUES ('11222333000181', '123456789')"));
    diasDourados(s.banco());
    cuponsDourados(s.banco());
    // Inserted from last to first, so reading in storage order would give 5, 4, 3.
    for (const int n : {5, 4, 3})
        executaSql(s.banco(),
                   QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                                  "Status, ST, Descricao, UN, Valor_Liquido, IAT, IPPT, Tp_ST, Data, MF, Modelo, Usuario) "
                                  "SELECT Cod_Cupom, S_Fiscal, 1003, 1.000, 3.000, ?, 0, '1700', 'ACUCAR', 'KG', 3.00, 'A', "
                                  "'T', 'T01', Data, '', Modelo, '1' FROM Tb_Cupom WHERE CCF = 51 AND S_Fiscal = ?"),
                   {n, kSerieMov});
    // Changes no value, but PostgreSQL writes an updated row as a new version, usually in another
    // place of the table. Item 1 is therefore no longer stored before the others.
    executaSql(s.banco(), QStringLiteral("UPDATE Tb_ItemXCupom SET IAT = IAT WHERE Id_Item = 1"));
    // Read as a large month is, without an index giving the items in order (the writer's own connections).
    QSqlQuery q(s.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT current_database()")) && q.next());
    const QString base = q.value(0).toString();
    // A setting made on the database applies to connections opened afterwards. The connection used
    // here keeps its own plans, while those the writer opens must do without index scans and so
    // get no order by accident.
    for (const char* plano : {"enable_indexscan", "enable_bitmapscan"})
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER DATABASE \"%1\" SET %2 = off").arg(base, QLatin1String(plano))))
            << q.lastError().text().toStdString();
    const auto r = m.rodar(s.fonte(), true);
    ASSERT_EQ(r.fim, PAF::FimMovimento::Gerado) << r.erro.toStdString();
    const QByteArray arquivo = lerArquivo(m.caminho());
    EXPECT_EQ(conferirLeiaute(arquivo), "");
    // Position 46 follows type, serial, the character after it, model and user (3 + 20 + 1 + 20 +
    // 2). The 15 characters from there are COO, CCF and item number, enough to show the order.
    QByteArrayList itens;
    for (const QByteArray& l : arquivo.split('\n'))
        if (l.startsWith("R05"))
            itens.append(l.mid(46, 15));
    EXPECT_EQ(itens, (QByteArrayList{"000118000050001", "000119000051001", "000119000051002", "000119000051003",
                                     "000119000051004", "000119000051005"}));
    const QByteArray dourado = kDourado.left(kDourado.indexOf("R06"));
    // An R05 line with its CR LF is 270 bytes, so the compared part ends after item 1 of receipt
    // 51. The list above covers the order of the rest.
    EXPECT_TRUE(arquivo.startsWith(dourado.left(dourado.size() - 270))) << arquivo.toStdString();
}

TEST(MovimentoEcf, JuntaServidorELocalSemRepetir) {
    LUMIVO_EXIGE_OPENSSL();
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s;
    ASSERT_TRUE(s.ok()) << s.erro().toStdString();
    MovimentoAmbiente m;
    // The device row only on the server: the local file has another terminal's.
    executaSql(m.a.pasta.banco(), QStringLiteral("DELETE FROM Tb_ECF"));
    linhaEcf(s.banco(), kSerieMov, QStringLiteral("001"), QStringLiteral("060101"));
    executaSql(s.banco(), QStringLiteral("INSERT INTO Tb_Usuario (CNPJ, IE) VALUES ('11222333000181', '123456789')"));
    // Reduction 41 exists only on the server and 42 only here. Each side alone would give an
    // incomplete file, and the golden bytes can come only from both, in order of reduction.
    diasDourados(s.banco(), {true, false, true, false, false});
    diasDourados(m.a.pasta.banco(), {false, true, false, false, false});
    // Receipt 50 copied and not yet removed here; receipt 51 and the documents only here.
    cuponsDourados(s.banco(), {true, true, true, false, false});
    cuponsDourados(m.a.pasta.banco(), {true, true, true, true, true});
    const auto r = m.rodar(s.fonte(), true);
    ASSERT_EQ(r.fim, PAF::FimMovimento::Gerado) << r.erro.toStdString();
    const QByteArray arquivo = lerArquivo(m.caminho());
    // A receipt written twice, or one missing, would show as the first differing line. Receipt 50
    // has different keys in the two databases, so the merge can't lean on Cod_Cupom.
    EXPECT_EQ(semEad(arquivo), kDourado) << primeiraDiferenca(semEad(arquivo), kDourado);
    EXPECT_EQ(conferirAssinatura(arquivo, chave()), "");
}

// Receipt 51 copied to the server and removed here (another connection, as the copy does) while
// the receipts' reader (R04) is opening its sides: the file still shows it once.
TEST(MovimentoEcf, CupomQueMudaDeLadoNaAberturaSaiUmaVez) {
    LUMIVO_EXIGE_OPENSSL();
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s;
    ASSERT_TRUE(s.ok()) << s.erro().toStdString();
    MovimentoAmbiente m;
    executaSql(m.a.pasta.banco(), QStringLiteral("DELETE FROM Tb_ECF"));
    linhaEcf(s.banco(), kSerieMov, QStringLiteral("001"), QStringLiteral("060101"));
    executaSql(s.banco(), QStringLiteral("INSERT INTO Tb_Usuario (CNPJ, IE) VALUES ('11222333000181', '123456789')"));
    diasDourados(s.banco(), {true, false, true, false, false});
    diasDourados(m.a.pasta.banco(), {false, true, false, false, false});
    // The server starts with receipt 50 only, and the local file with 51 and the documents. The
    // hook below then moves 51 across during the run.
    cuponsDourados(s.banco(), {true, true, true, false, false});
    cuponsDourados(m.a.pasta.banco(), {false, false, false, true, true});
    int aberturas = 0;
    // The hook sees the SQL of each reader as it is opened. It acts only on the first query over
    // the receipts; later matches are merely counted, because a second move would insert receipt
    // 51 on the server twice.
    ArquivoFiscal::defineGanchoAbertura([&](const QString& sql) {
        if (!sql.contains(QLatin1String("FROM Tb_Cupom WHERE")) || ++aberturas > 1)
            return;
        // Copied first and deleted afterwards, so the receipt is at every moment in at least one
        // database. A reader may see it twice or find it moved, but never has reason to miss it.
        cuponsDourados(s.banco(), {false, false, false, true, false});
        const QString nome = QStringLiteral("copia-outra-conexao");
        {
            // A connection of its own under a separate name, so the change is not made through the
            // one the test reads with. The inner block ends the life of connection and query
            // before removeDatabase, which Qt requires to release the name.
            QSqlDatabase outra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            outra.setDatabaseName(m.a.pasta.arquivo(QStringLiteral("if.db")));
            ASSERT_TRUE(outra.open());
            QSqlQuery q(outra);
            // Items go first: their CCF is unset, so they are found through the receipt's key, and
            // the subquery would return nothing once the receipt was deleted.
            for (const char* apaga : {"DELETE FROM Tb_ItemXCupom WHERE CCF = 51 OR Cod_Cupom IN "
                                    "(SELECT Cod_Cupom FROM Tb_Cupom WHERE CCF = 51)",
                                    "DELETE FROM Tb_FinalizadoraXCupom WHERE CCF = 51",
                                    "DELETE FROM Tb_Cupom WHERE CCF = 51"})
                EXPECT_TRUE(q.exec(QLatin1String(apaga))) << q.lastError().text().toStdString();
            outra.close();
        }
        QSqlDatabase::removeDatabase(nome);
    });
    const auto r = m.rodar(s.fonte(), true);
    // The hook holds references to locals of this test and stays installed until replaced. It is
    // taken out before the first ASSERT after the run that could return early, or a later test
    // would call it with dead references.
    ArquivoFiscal::defineGanchoAbertura({});
    ASSERT_EQ(r.fim, PAF::FimMovimento::Gerado) << r.erro.toStdString();
    ASSERT_GE(aberturas, 1);
    // Proves that the move really took place, since an unchanged local file would also have given
    // the golden bytes.
    EXPECT_EQ(linhasVenda(m.a.pasta.banco(), QStringLiteral("SELECT * FROM Tb_Cupom WHERE CCF = 51")).size(), 0);
    const QByteArray arquivo = lerArquivo(m.caminho());
    EXPECT_EQ(semEad(arquivo), kDourado) << primeiraDiferenca(semEad(arquivo), kDourado);
}

// ---- A period read in ranges of receipts side by side ----

// Receipts of CCF `de` to `ate` (COO 100 + CCF) of 1 to 3 items each and one payment, on
// 01/12/2026; `tambem` gives a second receipt of the same CCF (another COO) for the CCFs it
// names. `marca` goes into the descriptions, so a copy read from the wrong database shows.
void cuponsEmFaixas(const QSqlDatabase& db, int de, int ate, const char* marca, std::initializer_list<int> tambem = {}) {
    const bool pg = Banco::ehPostgres(db);
    // Inserts one receipt with its items and payment. CCF and COO are separate parameters so that
    // two receipts can share a CCF. Each CCF divisible by 7 is cancelled, and the value equals the
    // CCF, which makes a misplaced line easy to recognise.
    const auto cupom = [&](int ccf, int coo) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, COO, CCF, Data, Status, SubTotal, Valor_Liquido, MF, "
                                 "Modelo, Usuario) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, '1')") +
                  (pg ? QStringLiteral(" RETURNING Cod_Cupom") : QString()));
        for (const QVariant& x : QVariantList{kSerieMov, QStringLiteral("%1").arg(coo, 6, 10, QLatin1Char('0')), ccf,
                                              QDate(2026, 12, 1), ccf % 7 == 0 ? 1 : 0, QStringLiteral("%1.00").arg(ccf),
                                              QStringLiteral("%1.00").arg(ccf), kModeloMov})
            q.addBindValue(x);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        const QVariant cod = pg ? (q.next() ? q.value(0) : QVariant()) : q.lastInsertId();
        // The number of items follows from the CCF: 9 gives one, 10 gives two and 11 gives three.
        // The test of the merge repeats this formula to count lines, so both must change together.
        // Item 2 has accents and a fraction; item 3 is cancelled and has no unit.
        for (int n = 1; n <= 1 + ccf % 3; ++n)
            executaSql(db,
                       QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                                      "Status, ST, Descricao, UN, Valor_Liquido, IAT, IPPT, Tp_ST, Data, MF, Modelo, Usuario) "
                                      "VALUES (?, ?, ?, ?, '2.500', ?, ?, '1700', ?, ?, ?, 'A', 'T', 'T01', ?, '', ?, '1')"),
                       {cod, kSerieMov, 1000 + n, n == 2 ? QStringLiteral("0.455") : QStringLiteral("1.000"), n,
                        n == 3 ? 1 : 0,
                        // Accents the writer folds, between lines built in place.
                        QStringLiteral("%1 ITEM %2 DO CUPOM %3%4")
                            .arg(QString::fromUtf8(marca))
                            .arg(n)
                            .arg(ccf)
                            .arg(n == 2 ? QStringLiteral(" AÇÚCAR") : QString()),
                        n == 3 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("UN")),
                        QStringLiteral("%1.%2").arg(n).arg(ccf % 100, 2, 10, QLatin1Char('0')), QDate(2026, 12, 1),
                        kModeloMov});
        // Payments carry no receipt key, so for a shared CCF only the COO tells the two payments
        // apart.
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, COO, CCF, Finalizadora, Valor, Data, "
                                  "Modelo, MF, Usuario, ID_Estorno) VALUES (?, ?, ?, 'Dinheiro', ?, ?, ?, '', '1', 0)"),
                   {kSerieMov, coo, ccf, QStringLiteral("%1.00").arg(ccf), QDate(2026, 12, 1), kModeloMov});
    };
    for (int ccf = de; ccf <= ate; ++ccf) {
        cupom(ccf, 100 + ccf);
        // The second receipt gets COO 500 + CCF: for CCF 9 the pair is 000109 and 000509.
        if (std::find(tambem.begin(), tambem.end(), ccf) != tambem.end())
            cupom(ccf, 500 + ccf);
    }
}

// The result of a run with the bytes found at the target afterwards. After a failed run those are
// the bytes of the earlier file, not a partial new one.
struct Rodada {
    PAF::ResultadoMovimento r;
    QByteArray arquivo;
};

// The file of the period read by `leitores` threads in ranges of `porFaixa` receipts.
Rodada rodarEmFaixas(MovimentoAmbiente& m, const std::optional<FonteDados>& servidor, int leitores, int porFaixa = 3) {
    // Network mode follows from whether a server is given, so the two can't contradict each other.
    const auto o = ArquivoFiscal::origemPeriodo(servidor, m.a.pasta.local(), servidor.has_value());
    EXPECT_TRUE(o.origem.has_value()) << o.erro.toStdString();
    PAF::ExecucaoMovimento e = m.periodo();
    // With one reader nothing is read side by side. The small default range of 3 splits the 40
    // receipts of these tests into many parts, which a range of normal size would not do.
    e.leitores = leitores;
    e.cuponsPorFaixa = porFaixa;
    Rodada x{PAF::gravaMovimentoECF(m.a.ctx, e, *o.origem), {}};
    x.arquivo = lerArquivo(m.caminho());
    return x;
}

// Server and local file as a day's upload leaves them (receipts 1-30 uploaded, 21-30 not yet
// removed here, 31-40 only here), or the local file alone. Two receipts share CCF 9 where a
// range would start, and two CCF 33 in the local file: each pair stays in one range.
TEST(MovimentoEcf, EmFaixasOsMesmosBytesQueNumaSo) {
    LUMIVO_EXIGE_OPENSSL();
    for (const bool comServidor : {false, true}) {
        SCOPED_TRACE(comServidor ? "servidor e banco local" : "banco local");
        // Without a test server the second round is skipped, while the local round has already run
        // and counts.
        if (comServidor && !servidorDeTeste())
            continue;
        // Created only in the round that needs it, but declared outside the block because the
        // source taken from it is used by all the runs below.
        std::optional<BancoServidor> s;
        MovimentoAmbiente m;
        diasDourados(m.a.pasta.banco());
        std::optional<FonteDados> servidor;
        if (comServidor) {
            s.emplace();
            ASSERT_TRUE(s->ok()) << s->erro().toStdString();
            executaSql(s->banco(), QStringLiteral("INSERT INTO Tb_Usuario (CNPJ, IE) VALUES ('11222333000181', '123456789')"));
            cuponsEmFaixas(s->banco(), 1, 30, "SERVIDOR", {9});
            cuponsEmFaixas(m.a.pasta.banco(), 21, 40, "LOCAL", {33});
            servidor = s->fonte();
            // A server whose documents' date is a timestamp, a kind only Qt reads: that part is
            // read on the program's connection, in its place.
            QSqlQuery alterar(s->banco());
            ASSERT_TRUE(alterar.exec(QStringLiteral("ALTER TABLE Tb_NFiscal ALTER COLUMN Data_Fim TYPE timestamp")))
                << alterar.lastError().text().toStdString();
            executaSql(s->banco(),
                       QStringLiteral("INSERT INTO Tb_NFiscal (N_Fiscal, MF_Adicional, Modelo_IF, N_Usuario, COO, GNF, GRG, "
                                      "CDC, Denominacao, Data_Fim, Hora_Fim) VALUES (?, '', ?, '1', '000121', 7, 3, 0, 'RG', "
                                      "'2026-12-01 10:00:00', '23:05:00')"),
                       {kSerieMov, kModeloMov});
        } else {
            cuponsEmFaixas(m.a.pasta.banco(), 1, 40, "LOCAL", {9, 33});
        }
        // The reference: one reader, no part side by side. Its layout is checked here, so the
        // later runs need only give the same bytes.
        const Rodada uma = rodarEmFaixas(m, servidor, 1);
        ASSERT_EQ(uma.r.fim, PAF::FimMovimento::Gerado) << uma.r.erro.toStdString();
        EXPECT_EQ(uma.r.partesLadoALado, 0);
        EXPECT_EQ(conferirLeiaute(uma.arquivo), "");
        // A range of 1 is the hard case, since the two receipts of CCF 9 must still stay together.
        // 3 and 7 move the limits to other receipts, so an error at a limit can't hide behind one
        // lucky size.
        for (const int porFaixa : {1, 3, 7}) {
            SCOPED_TRACE(porFaixa);
            const Rodada varias = rodarEmFaixas(m, servidor, 3, porFaixa);
            ASSERT_EQ(varias.r.fim, PAF::FimMovimento::Gerado) << varias.r.erro.toStdString();
            // Makes sure the ranges were really read side by side. If the writer fell back to one
            // reader, the bytes would agree and the test would prove nothing.
            EXPECT_GT(varias.r.partesLadoALado, 6);
            EXPECT_EQ(varias.arquivo, uma.arquivo) << primeiraDiferenca(varias.arquivo, uma.arquivo);
        }
        EXPECT_EQ(conferirAssinatura(uma.arquivo, chave()), "");
        // The document was stored only on the server and cuponsEmFaixas writes none, so the line
        // is expected in that round alone.
        EXPECT_EQ(uma.arquivo.contains("\r\nR06BE091010100011234567 MP-4000 TH FI       01000121000007000003000"
                                       "0RG20261201230500\r\n"),
                  comServidor);
        // The merge: a receipt in both databases from the server, the others from where they are.
        const auto itens = [](int de, int ate) {
            // Counts items by the formula of cuponsEmFaixas. With a server, receipts 1 to 30 give
            // 60 items and the second CCF 9 one more, so 61. All receipts together give 80 + 1 + 1
            // = 82, which leaves 21 for the local file; without a server all 82 are local.
            int n = 0;
            for (int ccf = de; ccf <= ate; ++ccf)
                n += 1 + ccf % 3;
            return n;
        };
        const int doServidor = comServidor ? itens(1, 30) + itens(9, 9) : 0;
        EXPECT_EQ(uma.arquivo.count(" SERVIDOR ITEM "), doServidor);
        EXPECT_EQ(uma.arquivo.count(" LOCAL ITEM "), itens(1, 40) + itens(9, 9) + itens(33, 33) - doServidor);
    }
}

// A refusal in a later range fails the file as one range does: the first in file order wins
// (R04's lines come before every R05 line), no file, the earlier one kept.
TEST(MovimentoEcf, RecusaNumaFaixaComoNumaSo) {
    LUMIVO_EXIGE_OPENSSL();
    struct Caso {
        const char* nome;
        const char* sql;
        const char* mensagem;
    };
    // The second case breaks receipts 12 and 35 in different ways and expects the error of 12. In
    // the third, 1000000000000.00 needs 15 digits in cents, one more than the field, and receipt
    // 38 must win over the bad items of receipt 2, although a reader of items may well meet its
    // error sooner.
    const Caso casos[] = {
        {"situação de um item do último cupom",
         "UPDATE Tb_ItemXCupom SET Tp_ST = 'Q' WHERE Cod_Cupom IN (SELECT Cod_Cupom FROM Tb_Cupom WHERE CCF = 40)",
         "Item 1 do COO 000140"},
        {"dois itens recusados: o primeiro do arquivo",
         "UPDATE Tb_ItemXCupom SET Valor_Venda = CASE WHEN Cod_Cupom IN (SELECT Cod_Cupom FROM Tb_Cupom WHERE CCF = 12) "
         "THEN 1000000.00 ELSE Valor_Venda END, Tp_ST = CASE WHEN Cod_Cupom IN (SELECT Cod_Cupom FROM Tb_Cupom WHERE "
         "CCF = 35) THEN 'Q' ELSE Tp_ST END",
         "Registro R05, campo valor unitário: valor \"1000000\" não cabe em 8 posições."},
        {"um cupom do fim recusado antes dos itens do começo",
         "UPDATE Tb_Cupom SET SubTotal = CASE WHEN CCF = 38 THEN 1000000000000.00 ELSE SubTotal END; "
         "UPDATE Tb_ItemXCupom SET Tp_ST = 'Q' WHERE Cod_Cupom IN (SELECT Cod_Cupom FROM Tb_Cupom WHERE CCF = 2)",
         "Registro R04, campo subtotal"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        MovimentoAmbiente m;
        diasDourados(m.a.pasta.banco());
        cuponsEmFaixas(m.a.pasta.banco(), 1, 40, "LOCAL");
        // A case may hold two statements, and they are run one at a time.
        for (const QString& sql : QString::fromUtf8(c.sql).split(QStringLiteral("; ")))
            executaSql(m.a.pasta.banco(), sql);
        gravarArquivo(m.caminho(), "arquivo anterior\r\n");
        // The run with one reader sets the expected error. The run with three must return the same
        // text, whichever thread fails first in time.
        const Rodada uma = rodarEmFaixas(m, std::nullopt, 1);
        EXPECT_EQ(uma.r.fim, PAF::FimMovimento::Falhou);
        EXPECT_TRUE(uma.r.erro.contains(QString::fromUtf8(c.mensagem))) << uma.r.erro.toStdString();
        const Rodada varias = rodarEmFaixas(m, std::nullopt, 3);
        EXPECT_EQ(varias.r.fim, PAF::FimMovimento::Falhou);
        EXPECT_GT(varias.r.partesLadoALado, 6);
        EXPECT_EQ(varias.r.erro, uma.r.erro);
        EXPECT_EQ(varias.arquivo, "arquivo anterior\r\n");
        EXPECT_EQ(m.arquivosTxt(), QStringList{QFileInfo(m.caminho()).fileName()});
    }
}

// ---- The dialog ----

struct DialogoAmbiente : MovimentoAmbiente {
    // The base has already registered the device and the company, so the dialog finds a till 001
    // with golden movement behind it.
    DialogoAmbiente() {
        diasDourados(a.pasta.banco());
        cuponsDourados(a.pasta.banco());
    }
};

TEST(DtMovECF, CasosDeEntrada) {
    // The three fields as typed and the one message they must give. datasMantidas tells the two
    // kinds of refusal apart: wrong input empties the dates, while an unknown till leaves them for
    // another attempt.
    struct Caso {
        const char* inicio;
        const char* fim;
        const char* ecf;
        const char* caixa; // nullptr: no input message
        bool datasMantidas;
    };
    // One digit too few, month 13, 31 February, day 0, the first day after the last, a till of
    // blanks and a till nobody registered. 2024 is a leap year, so the third shows that the length
    // of the month is really checked.
    const Caso casos[] = {
        {"0112202", "02122026", "1", "Datas Incorretas!\r\nFavor Informar as Datas no Formato ddmmaaaa", false},
        {"01132026", "02122026", "1", "Favor Informar Datas Validas!", false},
        {"31022024", "02122026", "1", "Favor Informar Datas Validas!", false},
        {"00122026", "02122026", "1", "Favor Informar Datas Validas!", false},
        {"03122026", "02122026", "1", "Data Inicial maior que Data Final!", false},
        {"01122026", "02122026", "  ", "Número do ECF não Informado", false},
        {"01122026", "02122026", "7", "ECF não Autorizado no Sistema !", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.inicio);
        DialogoAmbiente m;
        Dt_MovECF d(m.a.ctx);
        d.Text2 = QString::fromLatin1(c.inicio);
        d.Text3 = QString::fromLatin1(c.fim);
        d.Text1 = QString::fromLatin1(c.ecf);
        d.Command1_Click();
        EXPECT_EQ(m.a.msg.textos(), QStringList{QString::fromUtf8(c.caixa)});
        EXPECT_EQ(m.a.msg.caixas.value(0).icone, Icone::Critico);
        EXPECT_EQ(d.Text2.isEmpty(), !c.datasMantidas);
        // A refusal must leave the dialog open and usable: not waiting, not closed, and the shared
        // mark of a running generation back at 0. A mark left set would outlive this dialog.
        EXPECT_FALSE(d.aguardando);
        EXPECT_FALSE(d.fechado);
        EXPECT_EQ(m.a.g.GerandoMovimentoECF, 0);
        EXPECT_TRUE(m.arquivosTxt().isEmpty());
    }
}

TEST(DtMovECF, GeraOArquivoDoCaixaComADataDeHoje) {
    LUMIVO_EXIGE_OPENSSL();
    DialogoAmbiente m;
    // Used on the 15th for the 1st to the 2nd: the name carries the 15th.
    m.a.relogio.definir(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    Dt_MovECF d(m.a.ctx);
    d.Text2 = QStringLiteral("01122026");
    d.Text3 = QStringLiteral("02122026");
    d.Text1 = QStringLiteral("1");
    // Called by hand, as the form does when the field loses focus; it widens 1 to 0001.
    d.Text1_LostFocus();
    EXPECT_EQ(d.Text1, QStringLiteral("0001"));
    // The till's row holds "001": the lookup asks for "0001" and finds it, as a number.
    d.Command1_Click();
    const QString caminho = m.a.pasta.arquivo(QStringLiteral("0601011010001123456715122026.TXT"));
    ASSERT_TRUE(QFile::exists(caminho)) << m.a.status.texto().toStdString();
    EXPECT_EQ(m.a.msg.textos(), QStringList{QStringLiteral("Registro Gerado com Sucesso!   ") + QDir::toNativeSeparators(caminho)});
    EXPECT_EQ(m.a.status.historico.mid(m.a.status.historico.size() - 2), (QStringList{QStringLiteral("OK"), QStringLiteral("OK")}));
    EXPECT_TRUE(d.fechado);
    EXPECT_FALSE(d.aguardando);
    // Skips R01, which is 310 characters plus CR LF, and compares from the first R02 line up to
    // the signature.
    EXPECT_EQ(semEad(lerArquivo(caminho)).mid(310 + 2), kDourado.mid(310 + 2));
    // The serial in the shared state stays that of the program's own device after the dialog has
    // run.
    EXPECT_EQ(m.a.g.NumeroSerieECF, kSerieMov);
}

// The till found as a number whatever width its registration kept ("1", "01", "0001").
TEST(DtMovECF, CaixaComparadoComoNumero) {
    for (const char* gravado : {"1", "01", "0001"}) {
        SCOPED_TRACE(gravado);
        DialogoAmbiente m;
        executaSql(m.a.pasta.banco(), QStringLiteral("DELETE FROM Tb_ECF"));
        linhaEcf(m.a.pasta.banco(), kSerieMov, QString::fromLatin1(gravado), QStringLiteral("060101"));
        // A second till numbered 10, whose text also begins with 1. It is there to catch a lookup
        // by the beginning of the text or by trimming zeros on the wrong side.
        linhaEcf(m.a.pasta.banco(), QStringLiteral("OUTRASERIE000000001"), QStringLiteral("10"), QStringLiteral("060101"));
        Dt_MovECF d(m.a.ctx);
        d.Text2 = QStringLiteral("01122026");
        d.Text3 = QStringLiteral("02122026");
        d.Text1 = QStringLiteral("1");
        d.Text1_LostFocus();
        d.Command1_Click();
        EXPECT_FALSE(m.a.msg.textos().contains(QStringLiteral("ECF não Autorizado no Sistema !"))) << m.a.msg.textos().join(" | ").toStdString();
    }
}

TEST(DtMovECF, SairPergunta) {
    DialogoAmbiente m;
    Dt_MovECF d(m.a.ctx);
    bool focou = false;
    d.focaDataInicial = [&] { focou = true; };
    // Queues a single answer. No keeps the dialog open and sends the focus back to the first date;
    // the next call finds no queued answer and gets the default.
    m.a.msg.responder(Resposta::Nao);
    EXPECT_FALSE(d.Command6_Click());
    EXPECT_TRUE(focou);
    EXPECT_TRUE(d.Command6_Click()); // Yes is the default
    EXPECT_EQ(m.a.msg.caixas.value(1), (Caixa{QStringLiteral("Lumivo PDV"), QStringLiteral("Deseja sair ?"), Icone::Nenhum, Botoes::SimNao, 1}));
}

// Keys to the window as a keyboard sends them: letters dropped, the till number zero-filled on leaving.
TEST(FrmDtMovECF, TeclasNaJanela) {
    DialogoAmbiente m;
    Frm_Dt_MovECF janela(m.a.ctx);
    janela.show();
    // Key events reach a field only when its window is active and has the focus, so everything
    // below depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // Keys are sent to the window and not to a field. Qt then routes them as it does real ones,
    // which puts tab order, the Escape key and the filters of the fields to the test.
    QWindow* w = janela.windowHandle();
    const auto teclar = [w](const QString& texto) {
        for (const QChar c : texto)
            QTest::keyClick(w, c.toLatin1());
    };
    auto* Text1 = janela.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* Text2 = janela.findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* Text3 = janela.findChild<QLineEdit*>(QStringLiteral("Text3"));
    ASSERT_TRUE(Text1 && Text2 && Text3);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Registro de Movimento po ECF"));
    EXPECT_TRUE(Text2->hasFocus());
    // The letter is dropped as it is typed and leaves eight digits. They form 31 February, a date
    // the field accepts and only the OK button refuses.
    teclar(QStringLiteral("31a022024"));
    EXPECT_EQ(Text2->text(), QStringLiteral("31022024"));
    // The tab order runs from first date to last date, till and OK; each Tab below relies on it.
    QTest::keyClick(w, Qt::Key_Tab);
    teclar(QStringLiteral("02122026"));
    QTest::keyClick(w, Qt::Key_Tab);
    teclar(QStringLiteral("7"));
    QTest::keyClick(w, Qt::Key_Tab);
    EXPECT_EQ(Text1->text(), QStringLiteral("0007"));
    QTest::keyClick(w, Qt::Key_Space); // on "&OK"
    // The dates are checked before the till: 0007 is not registered either, but only the date
    // message appears.
    EXPECT_EQ(m.a.msg.textos(), QStringList{QStringLiteral("Favor Informar Datas Validas!")});
    EXPECT_TRUE(Text2->text().isEmpty());
    EXPECT_TRUE(Text3->text().isEmpty());
    // The refusal empties both dates and keeps the till number, then returns the focus to where
    // typing starts again.
    EXPECT_EQ(Text1->text(), QStringLiteral("0007"));
    EXPECT_TRUE(Text2->hasFocus());
    // Escape asks the same question as the exit button: after No the window stays, after Yes it
    // closes.
    m.a.msg.responder(Resposta::Nao);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    m.a.msg.responder(Resposta::Sim);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

} // namespace
