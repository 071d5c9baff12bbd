// The printer-library stand-ins driven through the loader, as the driver will call them: each
// test copies the built libraries into its own folder, so each has a printer memory of its own.

#include "device/BibliotecaECF.h"
#include "support/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace lumivo;

// Tests take a loader object from bematech() or daruma() and call the printer functions through
// its function pointers. What a call did is then read in three places: the return code, the
// caller's buffers (through ler and ler2) and the bytes of the .mem file beside the library
// (through memoria). The settings files in the same folder fix the clock and inject faults, and a
// test may rewrite them while a library is loaded.
class PastaImpressora : public ::testing::Test {
protected:
    // The settings must be in place before a library is loaded, since some act at load, as
    // CupomAberto does in ReceiptLeftOpenAtLoad. A failed ASSERT here makes GoogleTest skip the
    // test body.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        for (const char* nome : {"libBemaFI32.so", "libDaruma32.so"})
            ASSERT_TRUE(QFile::copy(QDir(::lumivo::teste::pastaPlataforma()).filePath(QLatin1String(nome)),
                                    tmp.filePath(QLatin1String(nome))))
                << nome;
        // With a fixed clock the tests can compare dates and times as plain text: this moment
        // reads 100326 and 100000.
        configurar(QStringLiteral("[Relogio]\nFixo=2026-03-10T10:00:00\n"));
    }
    // Plays drive C: for the library, so C:\saida in its settings lands in saida under this
    // folder. Nothing creates the folder here; a test that puts files in it makes the path first.
    QString raiz() const { return tmp.filePath(QStringLiteral("C")); }
    // The same settings for both printers of the folder.
    void configurar(const QString& ini) {
        // The old text is truncated, so each call replaces the whole settings: a fault or clock
        // from an earlier call is gone unless the new text repeats it.
        for (const char* nome : {"BemaFI32-ecf.ini", "Daruma32-ecf.ini"}) {
            QFile f(tmp.filePath(QLatin1String(nome)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file is flushed and closed when f leaves scope at the end of the pass, before
            // the test makes its next printer call.
            f.write(ini.toUtf8());
        }
    }
    // A file that cannot be opened gives an empty array, so two unreadable files would compare
    // equal. A test that relies on the comparison should first check that its snapshot is not
    // empty.
    QByteArray memoria(const char* nome) const {
        QFile f(tmp.filePath(QLatin1String(nome)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value. The caller owns the object and, as a local of the test, it is destroyed before the
    // fixture's folder.
    std::unique_ptr<BibliotecaBematech> bematech() {
        auto b = std::make_unique<BibliotecaBematech>(tmp.path(), raiz());
        EXPECT_TRUE(b->disponivel());
        return b;
    }
    std::unique_ptr<BibliotecaDaruma> daruma() {
        auto b = std::make_unique<BibliotecaDaruma>(tmp.path(), raiz());
        EXPECT_TRUE(b->disponivel());
        return b;
    }
    // Removes the folder with its libraries, settings and memories when the fixture is destroyed.
    QTemporaryDir tmp;
};

// A caller buffer of `largura` blanks followed by a guard: the library must write inside it.
template <typename F>
QString ler(F* fn, int largura, int* resultado = nullptr) {
    // Blanks are the filler so that a position the library did not write stays visible: a
    // six-digit answer in a width of 7 reads "000000 ".
    QByteArray b(largura, ' ');
    b.append("####");
    // The return code is not checked here. A caller that cares passes `resultado`; otherwise a
    // refused call shows up only as unexpected text.
    const int r = fn(b.data());
    if (resultado)
        *resultado = r;
    EXPECT_EQ(b.mid(largura), QByteArray("####")) << "buffer overrun";
    // Latin-1 gives one character per byte, so offsets used by the tests are byte offsets in the
    // library's record.
    return QString::fromLatin1(b.left(largura));
}

// The variant for functions that fill two buffers, mostly a date and a time. Unlike ler it demands
// the return code 1, and each buffer has its own guard, so a first field running too long is
// caught as well.
template <typename F>
std::pair<QString, QString> ler2(F* fn, int l1, int l2) {
    QByteArray a(l1, ' '), b(l2, ' ');
    a.append("##");
    b.append("##");
    EXPECT_EQ(fn(a.data(), b.data()), 1);
    EXPECT_EQ(a.mid(l1), QByteArray("##"));
    EXPECT_EQ(b.mid(l2), QByteArray("##"));
    return {QString::fromLatin1(a.left(l1)), QString::fromLatin1(b.left(l2))};
}

// Returns the fiscal flags as a bit mask. The tests use bit 1 for an open receipt, bit 2 for a
// started closing and bit 8 for a day already closed by the Z, so `& 3` gives 0, 1 or 3 as a
// receipt advances.
short flags(BibliotecaBematech& b) {
    short f = 0;
    EXPECT_EQ(b.Bematech_FI_FlagsFiscais(&f), 1);
    return f;
}

// The fields are short because the library writes through short pointers. In st1 the tests look at
// 128 (no paper) and 64 (little paper), in st2 at 1 (command not executed).
struct StatusBytes {
    short ack = 0, st1 = 0, st2 = 0, st3 = 0;
};
// The return code is dropped; callers judge the bytes alone, which start at zero.
StatusBytes estado(BibliotecaBematech& b) {
    StatusBytes s;
    b.Bematech_FI_VerificaEstadoImpressoraMFD(&s.ack, &s.st1, &s.st2, &s.st3);
    return s;
}

// One fiscal day in order, where each step depends on the ones before: the document numbers,
// totals and counters expected near the end are the sum of everything printed above them.
TEST_F(PastaImpressora, BematechReceiptFromOpeningToZ) {
    auto b = bematech();
    // The functions are plain pointers filled by the loader, so calling an unresolved one would
    // crash the test program; the ASSERT stops the test first.
    ASSERT_NE(b->Bematech_FI_VendeItemDepartamento, nullptr);
    // Zeros mean that no day is open yet. The seventh position stays blank because the date takes
    // six digits.
    EXPECT_EQ(ler(b->Bematech_FI_DataMovimento, 7), QStringLiteral("000000 "));
    EXPECT_EQ(b->Bematech_FI_LeituraX(), 1); // opens the day
    EXPECT_EQ(ler(b->Bematech_FI_DataMovimento, 7).left(6), QStringLiteral("100326"));
    const auto [data, hora] = ler2(b->Bematech_FI_DataHoraImpressora, 7, 7);
    EXPECT_EQ(data, QStringLiteral("100326 "));
    EXPECT_EQ(hora, QStringLiteral("100000 "));

    // The X reading was document 1, so this receipt becomes document 2, the number read back after
    // it is finished.
    EXPECT_EQ(b->Bematech_FI_AbreCupomMFD("", "", ""), 1);
    EXPECT_EQ(flags(*b) & 3, 1) << "open, closing not started";
    // Price and quantity carry three decimals: 12,500 x 2,000 gives 25,00. With 3,99 and 10,00
    // from the next two items the receipt reaches 38,99.
    EXPECT_EQ(b->Bematech_FI_VendeItemDepartamento("00000000000001", "ARROZ 5KG", "01", "12,500", "2,000", "0", "0",
                                                   "01", "UN"),
              1);
    EXPECT_EQ(b->Bematech_FI_VendeItemDepartamento("00000000000002", "REFRIGERANTE", "FF", "3,990", "1,000", "0", "0",
                                                   "01", "UN"),
              1);
    EXPECT_EQ(b->Bematech_FI_VendeItemDepartamento("00000000000003", "SERVICO", "05", "10,000", "1,000", "0", "0", "01",
                                                   "UN"),
              1);
    // Items are numbered from 1 in order of sale, so this takes out the 3,99 one and leaves 35,00,
    // read below as 14 digits with two implied decimals.
    EXPECT_EQ(b->Bematech_FI_CancelaItemGenerico("002"), 1);
    // In these tests -1 is a command refused in the present state, while -2 is a malformed
    // argument and -3 a tax slot that cannot be used.
    EXPECT_EQ(b->Bematech_FI_CancelaItemGenerico("002"), -1) << "already cancelled";
    EXPECT_EQ(ler(b->Bematech_FI_SubTotal, 15), QStringLiteral("00000000003500 "));

    // A discount in money: 35,00 less 5,00 leaves 30,00 to pay.
    EXPECT_EQ(b->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000500"), 1);
    EXPECT_EQ(flags(*b) & 3, 3) << "closing started";
    EXPECT_EQ(ler(b->Bematech_FI_SubTotal, 15).left(14), QStringLiteral("00000000003000"));
    // The arguments are valid, so the refusal can come only from the state of the receipt.
    EXPECT_EQ(b->Bematech_FI_VendeItemDepartamento("1", "X", "01", "1,000", "1,000", "0", "0", "01", "UN"), -1)
        << "no item after the closing started";
    EXPECT_EQ(b->Bematech_FI_EfetuaFormaPagamento("Dinheiro", "00000000002000"), 1);
    // The refused ending leaves the receipt in its closing, so the missing 10,00 can still be paid
    // and the same call then succeeds.
    EXPECT_EQ(b->Bematech_FI_TerminaFechamentoCupom("MD-5: 0123"), -1) << "10,00 still to pay";
    EXPECT_EQ(b->Bematech_FI_EfetuaFormaPagamento("Cartao", "00000000001000"), 1);
    EXPECT_EQ(b->Bematech_FI_TerminaFechamentoCupom("MD-5: 0123\nVal Aprox dos Tributos:R$0"), 1);
    EXPECT_EQ(flags(*b) & 3, 0);

    // This number counts printed documents, the X reading included, while the counter read next
    // counts fiscal receipts; hence 2 and 1.
    EXPECT_EQ(ler(b->Bematech_FI_NumeroCupom, 7), QStringLiteral("000002 "));
    EXPECT_EQ(ler(b->Bematech_FI_ContadorCupomFiscalMFD, 7).left(6), QStringLiteral("000001"));
    // Gross sale: every item sold, the cancelled one too.
    EXPECT_EQ(ler(b->Bematech_FI_GrandeTotal, 19).left(18), QStringLiteral("000000000000003899"));
    // Neither the cancelled item nor the 5,00 discount lowers it: 25,00 + 3,99 + 10,00 = 38,99.
    EXPECT_EQ(ler(b->Bematech_FI_VendaBruta, 19).left(18), QStringLiteral("000000000000003899"));

    // Payment forms: records of 46 characters, name, day total, last receipt, linked flag.
    const QString formas = ler(b->Bematech_FI_VerificaFormasPagamentoMFD, 3016);
    // Record n starts at 46 x n, counted from zero. Within a record the name is at 0, the day
    // total at 16 and the linked flag at 44.
    EXPECT_EQ(formas.mid(0, 16), QStringLiteral("Dinheiro        "));
    EXPECT_EQ(formas.mid(16, 14), QStringLiteral("00000000002000"));
    EXPECT_EQ(formas.mid(44, 1), QStringLiteral("0"));
    // Cartao is the fifth form, so its record starts at 4 x 46 = 184.
    const QString cartao = formas.mid(4 * 46, 45);
    EXPECT_EQ(cartao.left(16).trimmed(), QStringLiteral("Cartao"));
    EXPECT_EQ(cartao.mid(16, 14), QStringLiteral("00000000001000"));
    EXPECT_EQ(cartao.mid(44, 1), QStringLiteral("1"));

    // Card receipt linked to the receipt's card payment, then the receipt is cancelled.
    EXPECT_EQ(b->Bematech_FI_AbreComprovanteNaoFiscalVinculadoMFD("CARTAO", "", "", "", "", ""), 1);
    EXPECT_EQ(b->Bematech_FI_UsaComprovanteNaoFiscalVinculado("COMPROVANTE DE PAGAMENTO"), 1);
    EXPECT_EQ(b->Bematech_FI_FechaComprovanteNaoFiscalVinculado(), 1);
    // The voucher counter is four digits wide, so the buffer has five positions and the comparison
    // leaves the last one out.
    EXPECT_EQ(ler(b->Bematech_FI_ContadorComprovantesCreditoMFD, 5).left(4), QStringLiteral("0001"));
    // A finished receipt can still be cancelled, even after its card voucher was printed.
    EXPECT_EQ(b->Bematech_FI_CancelaCupom(), 1);
    EXPECT_EQ(b->Bematech_FI_CancelaCupom(), -1) << "only once";
    // The X reading is 1, the receipt 2, the card voucher 3 and the cancellation 4.
    EXPECT_EQ(ler(b->Bematech_FI_NumeroCupom, 7).left(6), QStringLiteral("000004"));

    EXPECT_EQ(b->Bematech_FI_AbreRelatorioGerencialMFD("01"), 1);
    // Lines and ending of a management report go through the same two functions as the card
    // voucher; what was opened decides which counter moves.
    EXPECT_EQ(b->Bematech_FI_UsaComprovanteNaoFiscalVinculado("LINHA DO RELATORIO"), 1);
    EXPECT_EQ(b->Bematech_FI_FechaComprovanteNaoFiscalVinculado(), 1);
    EXPECT_EQ(ler(b->Bematech_FI_ContadorRelatoriosGerenciaisMFD, 7).left(6), QStringLiteral("000001"));
    // The card voucher and the management report both count as non-fiscal operations.
    EXPECT_EQ(ler(b->Bematech_FI_NumeroOperacoesNaoFiscais, 7).left(6), QStringLiteral("000002"));

    EXPECT_EQ(b->Bematech_FI_ReducaoZ("", ""), 1);
    EXPECT_EQ(ler(b->Bematech_FI_NumeroReducoes, 5).left(4), QStringLiteral("0001"));
    // The movement date returns to zeros, as before the first X reading, and the closed day's date
    // is kept apart in the next value.
    EXPECT_EQ(ler(b->Bematech_FI_DataMovimento, 7).left(6), QStringLiteral("000000"));
    EXPECT_EQ(ler(b->Bematech_FI_DataMovimentoUltimaReducaoMFD, 7).left(6), QStringLiteral("100326"));
    const auto [dataZ, horaZ] = ler2(b->Bematech_FI_DataHoraReducao, 7, 7);
    EXPECT_EQ(dataZ.left(6) + horaZ.left(6), QStringLiteral("100326100000"));
    EXPECT_EQ(ler(b->Bematech_FI_ReducoesRestantesMFD, 5).left(4), QStringLiteral("1999"));
    // This was the printer's first day, so its opening total is zero.
    const auto [gtInicio, gtFim] = ler2(b->Bematech_FI_InicioFimGTsMFD, 19, 19);
    // Until the next day opens, the grand totals of the day the Z closed.
    EXPECT_EQ(gtInicio.left(18), QString(18, u'0'));
    EXPECT_NE(gtFim.left(18), QString(18, u'0'));

    // The day is over: no receipt until tomorrow.
    EXPECT_EQ(b->Bematech_FI_AbreCupomMFD("", "", ""), -1);
    // The flag tells why the opening was refused: the Z has already closed this date.
    EXPECT_EQ(flags(*b) & 8, 8);
}

TEST_F(PastaImpressora, BematechIdentificationBuffers) {
    auto b = bematech();
    EXPECT_EQ(ler(b->Bematech_FI_NumeroLoja, 5), QStringLiteral("0001 "));
    EXPECT_EQ(ler(b->Bematech_FI_NumeroCaixa, 5), QStringLiteral("0001 "));
    // The answer is the letter in the middle of the three positions; the test adds the "$" itself.
    EXPECT_EQ(ler(b->Bematech_FI_SimboloMoeda, 3).mid(1, 1) + QStringLiteral("$"), QStringLiteral("R$"));
    EXPECT_EQ(ler(b->Bematech_FI_NumeroSerieMFD, 21).left(20).trimmed().size(), 20);
    EXPECT_EQ(ler(b->Bematech_FI_VersaoFirmwareMFD, 7).left(6), QStringLiteral("010300"));
    // The value fills its four positions completely, so the guard begins right after the last
    // digit.
    EXPECT_EQ(ler(b->Bematech_FI_NumeroSubstituicoesProprietario, 4), QStringLiteral("0001"));
    // Each buffer has one position more than its field: 15 for the brand, 20 for the model, 7 for
    // the type.
    QByteArray marca(16, ' '), modelo(21, ' '), tipo(8, ' ');
    EXPECT_EQ(b->Bematech_FI_MarcaModeloTipoImpressoraMFD(marca.data(), modelo.data(), tipo.data()), 1);
    EXPECT_EQ(marca.left(15).trimmed(), QByteArray("BEMATECH"));
    QByteArray usuario(20, ' '), sb(20, ' '), mf(1, ' ');
    EXPECT_EQ(b->Bematech_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional(usuario.data(), sb.data(), mf.data()), 1);
    // The date and time take 19 characters, so the twentieth position keeps its blank.
    EXPECT_EQ(sb, QByteArray("01/02/2015 10:30:00 "));
    // Rates: "nnnn," per slot, the fifth programmed as ISS.
    const QString aliquotas = ler(b->Bematech_FI_RetornoAliquotas, 80);
    EXPECT_EQ(aliquotas.mid(0, 4), QStringLiteral("1800"));
    // Slot n starts at 5 x (n - 1): the fifth at 20 holds 5,00 %, and the sixteenth at 75 has no
    // rate and reads zeros.
    EXPECT_EQ(aliquotas.mid(5 * 4, 4), QStringLiteral("0500"));
    EXPECT_EQ(aliquotas.mid(5 * 15, 4), QStringLiteral("0000"));
    EXPECT_EQ(ler(b->Bematech_FI_VerificaIndiceAliquotasIss, 49).left(3), QStringLiteral("05,"));
    QByteArray modo(1, ' ');
    EXPECT_EQ(b->Bematech_FI_VerificaModoOperacao(modo.data()), 1);
    EXPECT_EQ(modo, QByteArray("1"));
    // Starts at a value that is neither open (0) nor closed (1), so a call that wrote nothing
    // would fail the test.
    short gaveta = -1;
    EXPECT_EQ(b->Bematech_FI_VerificaEstadoGaveta(&gaveta), 1);
    EXPECT_EQ(gaveta, 1) << "closed";
}

// The same kind of day on the other printer. Here a refusal is 0 where the Bematech functions give
// a negative code, and the opening of the day is a call of its own.
TEST_F(PastaImpressora, DarumaReceiptFromOpeningToZ) {
    auto d = daruma();
    QByteArray dia(2, ' ');
    EXPECT_EQ(d->Daruma_FI_VerificaDiaAberto(dia.data()), 1) << "no day open: may open";
    // The opening prints two documents, an X reading and the 5,00 float, which matters for the
    // document numbers checked later.
    EXPECT_EQ(d->Daruma_FI_AberturaDoDia("5,00", "DINHEIRO"), 1);
    EXPECT_NE(d->Daruma_FI_VerificaDiaAberto(dia.data()), 1);
    EXPECT_EQ(d->Daruma_FI_LeituraX(), 1);
    // Stored before the receipt is opened; the end of the test looks for this text on the paper
    // roll.
    EXPECT_EQ(d->Daruma_Registry_AplMensagem1("MD-5: ABCDEF"), 1);

    EXPECT_EQ(d->Daruma_FI_AbreCupom(""), 1);
    EXPECT_EQ(ler(d->Daruma_FI_StatusCupomFiscal, 2).left(1), QStringLiteral("1"));
    // The bare 2 is the number of decimals of the unit price: 2,000 x 7,50 is 15,00 with no
    // discount.
    EXPECT_EQ(d->Daruma_FI_VendeItem("7891234567890", "FEIJAO", "01", "I", "2,000", 2, "7,50", "$", "0,00"), 1);
    EXPECT_EQ(d->Daruma_FI_VendeItem("456", "SABAO", "FF", "I", "1,000", 2, "3,00", "%", "10,00"), 1);
    EXPECT_EQ(d->Daruma_FI_VendeItem("789", "VASSOURA", "NN", "I", "1,000", 2, "9,90", "$", "0,00"), 1);
    EXPECT_EQ(d->Daruma_FI_CancelaItemGenerico("0003"), 1);
    // 15,00 + (3,00 − 10 %).
    EXPECT_EQ(ler(d->Daruma_FI_SubTotal, 14), QStringLiteral("00000000001770"));
    // 17,70 less 0,70 leaves 17,00. The second start, with a zero discount, is accepted and must
    // leave that amount as it is.
    EXPECT_EQ(d->Daruma_FI_IniciaFechamentoCupom("D", "$", "0,70"), 1);
    EXPECT_EQ(d->Daruma_FI_IniciaFechamentoCupom("D", "$", "0,00"), 1) << "the first payment's zero start";
    EXPECT_EQ(ler(d->Daruma_FI_SubTotal, 14), QStringLiteral("00000000001700"));
    // Money is accepted both with a comma and as 14 bare digits: 10,00 here and 7,00 in the next
    // payment make up the 17,00.
    EXPECT_EQ(d->Daruma_FI_EfetuaFormaPagamento("Dinheiro", "10,00"), 1);
    // Texts reach the libraries as 8-bit (ANSI) text.
    EXPECT_EQ(d->Daruma_FI_EfetuaFormaPagamento(QStringLiteral("Cartão").toLatin1().constData(), "00000000000700"), 1);
    EXPECT_EQ(d->Daruma_FI_TerminaFechamentoCupom(""), 1);
    EXPECT_EQ(ler(d->Daruma_FI_StatusCupomFiscal, 2).left(1), QStringLiteral("0"));

    // Counters by information index, each at its width.
    auto info = [&](const char* indice, int largura) {
        QByteArray b(largura, ' ');
        b.append("##");
        EXPECT_EQ(d->Daruma_FIMFD_RetornaInformacao(indice, b.data()), 1) << indice;
        EXPECT_EQ(b.mid(largura), QByteArray("##")) << indice;
        return QString::fromLatin1(b.left(largura));
    };
    EXPECT_EQ(info("30", 6), QStringLiteral("000001"));
    // Date and time in one run of 14 digits, day first with a four-digit year.
    EXPECT_EQ(info("66", 14), QStringLiteral("10032026100000"));
    EXPECT_EQ(info("72", 14), QStringLiteral("10032026100000"));
    EXPECT_EQ(info("78", 21).left(20).trimmed().size(), 20);
    EXPECT_EQ(info("94", 2), QStringLiteral("01"));
    EXPECT_EQ(info("81", 20).trimmed(), QStringLiteral("FS700"));
    // The names fill the first 300 characters in fields of 15, and the totals follow in fields of
    // 13 digits. The fifth form's total is therefore at 300 + 4 x 13 = 352.
    const QString formas = info("169", 573);
    EXPECT_EQ(formas.mid(0, 15).trimmed(), QStringLiteral("Dinheiro"));
    EXPECT_EQ(formas.mid(300, 13), QStringLiteral("0000000001000"));
    EXPECT_EQ(formas.mid(300 + 4 * 13, 13), QStringLiteral("0000000000700")) << "Cartao is the fifth form";
    EXPECT_EQ(d->Daruma_FI_VerificaModeloECF(), 5);
    const auto [primeiro, ultimo] = ler2(d->Daruma_FI_COO, 6, 6);
    EXPECT_EQ(ultimo, QStringLiteral("000004")) << "X and float at the opening, X, receipt";
    EXPECT_EQ(primeiro, QStringLiteral("000001"));

    EXPECT_EQ(d->Daruma_FI_AbreComprovanteNaoFiscalVinculado("CARTAO          ", "", ""), 1);
    // The text is padded with 48 blanks and still accepted. The temporary array lives until the
    // whole expression ends, so the pointer stays valid during the call.
    EXPECT_EQ(d->Daruma_FI_UsaComprovanteNaoFiscalVinculado(
                  QByteArray("VIA DO CLIENTE").append(QByteArray(48, ' ')).constData()),
              1);
    EXPECT_EQ(d->Daruma_FI_FechaComprovanteNaoFiscalVinculado(), 1);
    EXPECT_EQ(info("45", 4), QStringLiteral("0001"));
    // The amount has a thousands point as well as the decimal comma, and both are understood.
    EXPECT_EQ(d->Daruma_FI_Sangria("1.234,56"), 1);

    // 15,00 + 3,00 + 9,90 = 27,90; the 10 % off the second item is not deducted either.
    EXPECT_EQ(ler(d->Daruma_FI_GrandeTotal, 18), QStringLiteral("000000000000002790")) << "gross: the cancelled item too";
    EXPECT_EQ(d->Daruma_FI_ReducaoZ(" ", " "), 1);
    EXPECT_EQ(info("24", 4), QStringLiteral("0001"));
    EXPECT_EQ(info("140", 1164).left(8), QStringLiteral("10032026"));
    const auto [dataZ, horaZ] = ler2(d->Daruma_FI_DataHoraReducao, 6, 6);
    EXPECT_EQ(dataZ + horaZ, QStringLiteral("100326100000"));
    EXPECT_EQ(d->Daruma_FI_AbreCupom(""), 0) << "day closed";

    // The application line is printed on the receipts.
    QFile bobina(tmp.filePath(QStringLiteral("Daruma32-bobina.txt")));
    ASSERT_TRUE(bobina.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bobina.readAll().contains("MD-5: ABCDEF"));
}

// The receipt lives in the printer's memory file and not in the loaded library, so unloading in
// the middle of a sale must lose nothing.
TEST_F(PastaImpressora, CountersSurviveAReloadOfTheLibrary) {
    {
        auto b = bematech();
        ASSERT_EQ(b->Bematech_FI_AbreCupomMFD("12345678909", "FULANO", "RUA A"), 1);
        ASSERT_EQ(b->Bematech_FI_VendeItemDepartamento("1", "PAO", "02", "1,000", "3,000", "0", "0", "01", "KG"), 1);
        // Unloading leaves the object usable for questions, but its function pointers go back to
        // null, so a call through them would crash.
        b->descarregar();
        EXPECT_FALSE(b->disponivel());
        EXPECT_EQ(b->Bematech_FI_NumeroCupom, nullptr);
    }
    auto b = bematech();
    // No X reading came first, so the receipt is document 1: opening a receipt also opens the day.
    EXPECT_EQ(ler(b->Bematech_FI_NumeroCupom, 7).left(6), QStringLiteral("000001"));
    EXPECT_EQ(flags(*b) & 3, 1) << "the receipt is still open after the reload";
    EXPECT_EQ(ler(b->Bematech_FI_SubTotal, 15).left(14), QStringLiteral("00000000000300"));
    ASSERT_EQ(b->Bematech_FI_CancelaCupom(), 1);
    // Cancelling the whole receipt leaves its 3,00 in the grand total.
    EXPECT_EQ(ler(b->Bematech_FI_GrandeTotal, 19).left(18), QStringLiteral("000000000000000300"));
}

// The printer cuts each item's value to the cent, as the checkout records a Bematech item: 1,500
// x 1,370 is 2,05, never 2,06; the subtotal, after an item is cancelled too, is the sum of the
// live items' values.
TEST_F(PastaImpressora, BematechCutsItemValuesAndItsSubtotalFollowsCancellations) {
    auto b = bematech();
    ASSERT_EQ(b->Bematech_FI_AbreCupomMFD("", "", ""), 1);
    // Each item is worth 2,055 and is cut to 2,05, so three make 6,15. Cutting only the sum would
    // give 6,16, and rounding each item 6,18.
    for (const char* codigo : {"1", "2", "3"})
        ASSERT_EQ(b->Bematech_FI_VendeItemDepartamento(codigo, "PRODUTO", "01", "1,370", "1,500", "0", "0", "01", "KG"), 1);
    EXPECT_EQ(ler(b->Bematech_FI_SubTotal, 15).left(14), QStringLiteral("00000000000615"));
    ASSERT_EQ(b->Bematech_FI_CancelaItemGenerico("002"), 1);
    EXPECT_EQ(ler(b->Bematech_FI_SubTotal, 15).left(14), QStringLiteral("00000000000410"));
    // A zero discount must not make the printer work the total out again from uncut values: two
    // items would then give 4,11 instead of 4,10.
    ASSERT_EQ(b->Bematech_FI_IniciaFechamentoCupomMFD("D", "%", "0000", "0000"), 1);
    EXPECT_EQ(ler(b->Bematech_FI_SubTotal, 15).left(14), QStringLiteral("00000000000410"));
}

// A driver may try again after a refusal, so a refused call must leave the memory file identical
// byte for byte, with the receipt open and its one item intact.
TEST_F(PastaImpressora, RefusedCallsChangeNothing) {
    auto b = bematech();
    ASSERT_EQ(b->Bematech_FI_AbreCupomMFD("", "", ""), 1);
    ASSERT_EQ(b->Bematech_FI_VendeItemDepartamento("1", "PAO", "01", "2,000", "1,000", "0", "0", "01", "UN"), 1);
    const QByteArray antes = memoria("BemaFI32.mem");
    // Without this an unreadable file would make the comparisons below pass for nothing.
    ASSERT_FALSE(antes.isEmpty());

    // One refused call with its expected code. The lambdas hold `b` by reference, so the table
    // must not outlive the test.
    struct Caso {
        const char* nome;
        std::function<int()> chamada;
        int esperado;
    };
    const std::vector<Caso> casos = {
        {"tax slot with no rate", [&] { return b->Bematech_FI_VendeItemDepartamento("2", "X", "07", "1,000", "1,000", "0", "0", "01", "UN"); }, -3},
        {"slot past 16", [&] { return b->Bematech_FI_VendeItemDepartamento("2", "X", "17", "1,000", "1,000", "0", "0", "01", "UN"); }, -3},
        {"tax text", [&] { return b->Bematech_FI_VendeItemDepartamento("2", "X", "T1", "1,000", "1,000", "0", "0", "01", "UN"); }, -2},
        {"price not a number", [&] { return b->Bematech_FI_VendeItemDepartamento("2", "X", "01", "1,0x0", "1,000", "0", "0", "01", "UN"); }, -2},
        {"empty quantity", [&] { return b->Bematech_FI_VendeItemDepartamento("2", "X", "01", "1,000", "", "0", "0", "01", "UN"); }, -2},
        {"code too long", [&] { return b->Bematech_FI_VendeItemDepartamento("123456789012345", "X", "01", "1,000", "1,000", "0", "0", "01", "UN"); }, -2},
        {"null texts", [&] { return b->Bematech_FI_VendeItemDepartamento(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }, -2},
        {"payment before the closing", [&] { return b->Bematech_FI_EfetuaFormaPagamento("Dinheiro", "00000000000200"); }, -1},
        {"item that does not exist", [&] { return b->Bematech_FI_CancelaItemGenerico("009"); }, -1},
        {"discount above the subtotal", [&] { return b->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000500"); }, -2},
        {"discount text", [&] { return b->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "5,0,0"); }, -2},
        {"second receipt", [&] { return b->Bematech_FI_AbreCupomMFD("", "", ""); }, -1},
        {"Z with a receipt open", [&] { return b->Bematech_FI_ReducaoZ("", ""); }, -1},
    };
    // The memory is compared after each call, so a failure names the case that changed it.
    for (const Caso& c : casos) {
        EXPECT_EQ(c.chamada(), c.esperado) << c.nome;
        EXPECT_EQ(memoria("BemaFI32.mem"), antes) << c.nome;
    }
    EXPECT_EQ(estado(*b).st2, 1) << "the last refusal: command not executed";

    ASSERT_EQ(b->Bematech_FI_IniciaFechamentoCupomMFD("D", "%", "0000", "0000"), 1);
    // A new snapshot, because starting the closing is an accepted command and the earlier bytes no
    // longer apply.
    const QByteArray totalizado = memoria("BemaFI32.mem");
    EXPECT_EQ(b->Bematech_FI_EfetuaFormaPagamento("Vale Refeicao", "00000000000200"), -2) << "form not programmed";
    EXPECT_EQ(b->Bematech_FI_EfetuaFormaPagamento("Dinheiro", "2,00x"), -2);
    EXPECT_EQ(memoria("BemaFI32.mem"), totalizado);
    EXPECT_EQ(ler(b->Bematech_FI_SubTotal, 15).left(14), QStringLiteral("00000000000200"));
}

// Both libraries are loaded once and the settings are rewritten around them, so this also shows
// that faults are read again while a library is in use.
TEST_F(PastaImpressora, InjectedFaults) {
    auto b = bematech();
    auto d = daruma();
    ASSERT_EQ(b->Bematech_FI_AbreCupomMFD("", "", ""), 1);
    const QByteArray antes = memoria("BemaFI32.mem");

    // A function name with a number makes that function return the number without doing its work.
    // Both printers receive the same text, each with a fault for one of its own functions.
    configurar(QStringLiteral("[Relogio]\nFixo=2026-03-10T10:00:00\n[Falhas]\nBematech_FI_VendeItemDepartamento=-1\n"
                              "Daruma_FI_AbreCupom=0\n"));
    EXPECT_EQ(b->Bematech_FI_VendeItemDepartamento("1", "PAO", "01", "2,000", "1,000", "0", "0", "01", "UN"), -1);
    EXPECT_EQ(memoria("BemaFI32.mem"), antes);
    EXPECT_EQ(d->Daruma_FI_AbreCupom(""), 0);

    // The forced results are gone from this text, so the 0 from the sale below comes from the
    // printer being off.
    configurar(QStringLiteral("[Relogio]\nFixo=2026-03-10T10:00:00\n[Falhas]\nDesligada=1\n"));
    EXPECT_EQ(b->Bematech_FI_VerificaImpressoraLigada(), 0);
    EXPECT_EQ(d->Daruma_FI_VerificaImpressoraLigada(), 0);
    EXPECT_EQ(b->Bematech_FI_VendeItemDepartamento("1", "PAO", "01", "2,000", "1,000", "0", "0", "01", "UN"), 0);
    // Starts at a code the tests never expect, to show that the call really returned 0.
    int r = 9;
    EXPECT_EQ(ler(b->Bematech_FI_NumeroCupom, 7, &r), QStringLiteral("       ")) << "a silent printer writes nothing";
    EXPECT_EQ(r, 0);
    EXPECT_EQ(memoria("BemaFI32.mem"), antes);

    configurar(QStringLiteral("[Relogio]\nFixo=2026-03-10T10:00:00\n[Falhas]\nSemPapel=1\n"));
    EXPECT_EQ(b->Bematech_FI_VerificaImpressoraLigada(), 1);
    EXPECT_GE(estado(*b).st1, 128);
    // A printer without paper still answers, so the sale is refused with -1 and not with the 0 of
    // a printer that is off.
    EXPECT_EQ(b->Bematech_FI_VendeItemDepartamento("1", "PAO", "01", "2,000", "1,000", "0", "0", "01", "UN"), -1);
    short ack = 0, st1 = 0, st2 = 0;
    EXPECT_EQ(d->Daruma_FI_VerificaEstadoImpressora(&ack, &st1, &st2), 1);
    // 144 is 128 for no paper plus 16 for the error.
    EXPECT_GE(st1, 144) << "Daruma reports no paper with the error bit";

    // A list gives one result per call: the first cancellation gets -1, the second 1.
    configurar(QStringLiteral("[Relogio]\nFixo=2026-03-10T10:00:00\n[Falhas]\nPoucoPapel=1\nGavetaAberta=1\n"
                              "Bematech_FI_CancelaCupom=-1,1\n"));
    const StatusBytes s = estado(*b);
    // Both paper bits are masked so that 64 has to be set and 128 clear.
    EXPECT_EQ(s.st1 & (128 | 64), 64);
    short gaveta = -1;
    EXPECT_EQ(b->Bematech_FI_VerificaEstadoGaveta(&gaveta), 1);
    EXPECT_EQ(gaveta, 0) << "open";
    EXPECT_EQ(b->Bematech_FI_VendeItemDepartamento("1", "PAO", "01", "2,000", "1,000", "0", "0", "01", "UN"), 1)
        << "little paper still prints";
    EXPECT_EQ(b->Bematech_FI_CancelaCupom(), -1) << "refused once";
    EXPECT_EQ(b->Bematech_FI_CancelaCupom(), 1);
}

// The settings are written before the loader objects exist, because the open receipt is created
// when the library loads. It already holds 1,00, as the subtotal shows.
TEST_F(PastaImpressora, ReceiptLeftOpenAtLoad) {
    configurar(QStringLiteral("[Relogio]\nFixo=2026-03-10T10:00:00\n[Falhas]\nCupomAberto=1\n"));
    auto b = bematech();
    EXPECT_EQ(flags(*b) & 3, 1);
    EXPECT_EQ(ler(b->Bematech_FI_SubTotal, 15).left(14), QStringLiteral("00000000000100"));
    auto d = daruma();
    EXPECT_EQ(ler(d->Daruma_FI_StatusCupomFiscal, 2).left(1), QStringLiteral("1"));
}

TEST_F(PastaImpressora, DaySwitchNeedsTheReduction) {
    auto b = bematech();
    ASSERT_EQ(b->Bematech_FI_LeituraX(), 1);
    // The clock moves to the next morning while the day of the 10th is still open.
    configurar(QStringLiteral("[Relogio]\nFixo=2026-03-11T08:00:00\n"));
    EXPECT_EQ(b->Bematech_FI_AbreCupomMFD("", "", ""), -1) << "yesterday's day still open";
    EXPECT_EQ(ler(b->Bematech_FI_DataMovimento, 7).left(6), QStringLiteral("100326"));
    // The Z runs on the 11th but closes the 10th, so 100326 is recorded as its movement date. That
    // is why the 11th may still open, unlike a day whose own Z was already printed.
    EXPECT_EQ(b->Bematech_FI_ReducaoZ("", ""), 1);
    EXPECT_EQ(ler(b->Bematech_FI_DataMovimentoUltimaReducaoMFD, 7).left(6), QStringLiteral("100326"));
    EXPECT_EQ(b->Bematech_FI_AbreCupomMFD("", "", ""), 1) << "the 11th opens on its own";
    EXPECT_EQ(ler(b->Bematech_FI_DataMovimento, 7).left(6), QStringLiteral("110326"));

    auto d = daruma();
    ASSERT_EQ(d->Daruma_FI_AberturaDoDia("0,00", "Dinheiro"), 1);
    configurar(QStringLiteral("[Relogio]\nFixo=2026-03-12T08:00:00\n"));
    // The Daruma day was opened on the 11th, so on the 12th it blocks new receipts in the same
    // way.
    EXPECT_EQ(d->Daruma_FI_AbreCupom(""), 0);
    EXPECT_EQ(d->Daruma_FI_VendeItem("1", "X", "01", "I", "1,000", 2, "1,00", "$", "0,00"), 0);
}

TEST_F(PastaImpressora, DarumaBadArguments) {
    auto d = daruma();
    ASSERT_EQ(d->Daruma_FI_AbreCupom(""), 1);
    // Taken with a receipt open, so the refusals below come from the arguments and not from the
    // state.
    const QByteArray antes = memoria("Daruma32.mem");
    EXPECT_EQ(d->Daruma_FI_VendeItem("1", "X", "09", "I", "1,000", 2, "1,00", "$", "0,00"), 0);
    EXPECT_EQ(d->Daruma_FI_VendeItem("1", "X", "01", "I", "um", 2, "1,00", "$", "0,00"), 0);
    EXPECT_EQ(d->Daruma_FI_VendeItem("1", "X", "01", "Q", "1,000", 2, "1,00", "$", "0,00"), 0);
    EXPECT_EQ(d->Daruma_FI_VendeItem("1", "X", "01", "I", "1,000", 2, "1,00", "$", "5,00"), 0) << "discount above item";
    // The item number has five digits, while the accepted cancellation in the receipt test used
    // four.
    EXPECT_EQ(d->Daruma_FI_CancelaItemGenerico("00001"), 0);
    EXPECT_EQ(memoria("Daruma32.mem"), antes);
    QByteArray b(4, ' ');
    EXPECT_EQ(d->Daruma_FIMFD_RetornaInformacao("999", b.data()), 0);
    // An unknown index leaves the caller's buffer untouched.
    EXPECT_EQ(b, QByteArray(4, ' '));
    EXPECT_EQ(d->Daruma_Registry_AplMensagem2(QByteArray(60, 'X').constData()), 0);
}

TEST_F(PastaImpressora, FiscalMemoryReadingLandsInTheOutputFolder) {
    QDir().mkpath(raiz() + QStringLiteral("/Windows/System32"));
    QFile ini(raiz() + QStringLiteral("/Windows/System32/BemaFI32.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The path has Windows separators and a ".." that would normally lead from saida to
    // C:\retornos. The library drops the step up, so the report lands in saida/retornos.
    ini.write("[Sistema]\r\nPorta=COM1\r\nPath=C:\\saida\\..\\retornos\\\r\n");
    ini.close();
    auto b = bematech();
    // A reduction has to exist for the reading to have a record to report, the CRZ 0001 looked for
    // below.
    ASSERT_EQ(b->Bematech_FI_ReducaoZ("", ""), 1);
    EXPECT_EQ(b->Bematech_FI_LeituraMemoriaFiscalSerialData("01/01/2000", "31/12/2099"), 1);
    QFile retorno(raiz() + QStringLiteral("/saida/retornos/Retorno.txt"));
    // The test made only the Windows folders, so the library has to create this output folder
    // itself.
    ASSERT_TRUE(retorno.open(QIODevice::ReadOnly)) << "\"..\" in the settings does not climb out";
    const QByteArray t = retorno.readAll();
    EXPECT_TRUE(t.contains("CRZ 0001"));
    EXPECT_TRUE(t.contains("\r\n"));
    // The start date is after the end date, which counts as a bad argument.
    EXPECT_EQ(b->Bematech_FI_LeituraMemoriaFiscalSerialData("31/12/2099", "01/01/2000"), -2);
}

TEST_F(PastaImpressora, ScaleOnThePrinter) {
    auto b = bematech();
    QByteArray peso(7, ' '), preco(7, ' '), total(7, ' ');
    EXPECT_EQ(b->Bematech_FI_BaudRateBalanca(9600), 1);
    EXPECT_EQ(b->Bematech_FI_InfoBalanca("COM1", 4, peso.data(), preco.data(), total.data()), 0) << "no scale";
    // This text has no clock section, which the scale reading does not need.
    configurar(QStringLiteral("[Balanca]\nPeso=1250\n"));
    EXPECT_EQ(b->Bematech_FI_InfoBalanca("COM1", 4, peso.data(), preco.data(), total.data()), 1);
    // Comparing as a number makes the padding of the six positions irrelevant.
    EXPECT_EQ(peso.left(6).toInt(), 1250);
}

// Two different failures: a library file that is not there (53) and a loaded library without the
// wanted function (453). In both, falha gives a number and a text to show.
TEST(BibliotecaECF, MissingLibraryAndFunction) {
    QTemporaryDir vazia;
    BibliotecaDaruma semNada(vazia.path(), {});
    EXPECT_FALSE(semNada.disponivel());
    EXPECT_EQ(semNada.Daruma_FI_AbreCupom, nullptr);
    const auto f = semNada.falha("Daruma_FI_AbreCupom");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->numero, 53);
    // The message uses the Windows name of the library, although the file looked for is a .so.
    EXPECT_EQ(f->descricao, QStringLiteral("Arquivo não encontrado: Daruma32.dll"));

    BibliotecaBematech b{QString(), QString()}; // the build's platform folder
    ASSERT_TRUE(b.disponivel());
    EXPECT_TRUE(b.possui("Bematech_FI_ReducoesRestantesMFD"));
    const auto g = b.falha("Bematech_FI_GeraRegistrosCAT52MFD");
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->numero, 453);
    EXPECT_TRUE(g->descricao.contains(QStringLiteral("Bematech_FI_GeraRegistrosCAT52MFD")));
}

TEST(BibliotecaECF, WindowsNameMapsToTheFileWithoutCase) {
    QTemporaryDir pasta;
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(pasta.filePath(QStringLiteral("libDaruma32.so"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(arquivoBiblioteca(pasta.path(), QStringLiteral("DARUMA32.DLL")),
              pasta.filePath(QStringLiteral("libDaruma32.so")));
    EXPECT_TRUE(arquivoBiblioteca(pasta.path(), QStringLiteral("BEMAFI32.DLL")).isEmpty());
    // A file that is no library is a library that cannot be loaded.
    BibliotecaDaruma d(pasta.path(), {});
    // The name lookup finds the empty file, so it is the loading step that fails, and it must do
    // so without a crash.
    EXPECT_FALSE(d.disponivel());
}

} // namespace
