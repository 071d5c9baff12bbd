// The float and withdrawal dialogs' confirmation on each technology, over the printer stand-ins
// and a real local file: what the printer registers, what is recorded, and what is refused.

#include "device/Comandos_Impressora.h"
#include "device/DispositivosVenda.h"
#include "device/ImpressoraBiblioteca.h"
#include "fiscalops/OperacoesFiscais.h"
#include "sale/MovimentoCaixa.h"
#include "support/LinhasBanco.h"

#include <QSqlQuery>

namespace lumivo::teste {
namespace {

namespace CI = lumivo::Comandos_Impressora;

// Runs the confirmation logic without a window, against the simulated printer libraries of the
// base fixture. A test picks the printer, opens its day, confirms a movement, and then compares
// three places: the printer's memory, the Tb_NFiscal rows and the globals in a.g. The printer has
// to be chosen before abrirDia, because the day is opened on the chosen one.
class Movimento : public ImpressoraBiblioteca {
protected:
    Movimento() : ImpressoraBiblioteca(true) {}
    void SetUp() override {
        ImpressoraBiblioteca::SetUp();
        // The base SetUp has to run first. The four cursors are then pointed at the same local
        // source, which keeps the movement off any server.
        for (Cursor* c : {&a.form2.Ado_Parametros, &a.form2.Ado_Totais, &a.form2.BD_Geral, &a.form2.BD_Geral1})
            c->apontar(a.pasta.local());
        a.g.ModeloECF = QStringLiteral("MP-4000 TH FI");
    }
    // Opens the printer's day, as the console's start of day does.
    void abrirDia() { ASSERT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK"); }
    // Each call builds new logic, as opening the dialog again would, so only a.g, the database and
    // the printer carry anything over from one movement to the next.
    bool confirmar(TipoMovimentoCaixa tipo, const QString& valor, const QString& finalidade = {}) {
        MovimentoCaixaLogica l(a.ctx, tipo);
        // Closing is only counted. The count is not reset between calls, so it adds up over a
        // test.
        l.fechar = [this] { ++fechamentos; };
        return l.cmdOK_Click(valor, finalidade);
    }
    // Denominacao and Hora_Fim of the local document rows.
    QStringList linhas() {
        QStringList r;
        QSqlQuery q(a.pasta.banco());
        // ID order is the order of recording, which lets the tests compare whole lists. A query
        // that fails is reported and yields an empty list.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT Denominacao, Hora_Fim FROM Tb_NFiscal ORDER BY ID")));
        while (q.next())
            r << q.value(0).toString() + u' ' + q.value(1).toString();
        return r;
    }
    // Expects the whole table empty and no dialog closed so far, so it fits only before the first
    // accepted movement of a test. It would not fit after abrirDia on the Daruma either, which
    // already leaves two rows.
    void conferirNadaFeito() {
        EXPECT_TRUE(linhas().isEmpty());
        EXPECT_EQ(fechamentos, 0) << "the dialog stays open";
        EXPECT_TRUE(a.g.TipoOperacaoNaoFiscal.isEmpty());
        EXPECT_EQ(a.g.ValorOperacaoNaoFiscal, 0);
    }
    int fechamentos = 0;
    // No server here: each movement's copy says so and its rows stay local.
    const Caixa semServidor{"Lumivo", "Erro! Falha na Conexão com o Servidor!", Icone::Critico, Botoes::Ok, 1};
};

TEST_F(Movimento, BematechFloatLeavesItsNonFiscalRowOneSecondLater) {
    usarBematech();
    abrirDia();
    // Opening the day writes status texts too. Clearing them leaves only the movement's own to
    // compare.
    a.status.historico.clear();
    EXPECT_TRUE(confirmar(TipoMovimentoCaixa::Suprimento, QStringLiteral("1.234,56"), QStringLiteral("  TROCO  ")));
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
    // The printer's memory counts in cents, so 1.234,56 is 123456.
    EXPECT_EQ(memoria("BemaFI32")->totaisDia().suprimento, 123456);
    EXPECT_EQ(linhas(), QStringList({"02 10:00:00", "CN 10:00:01"})) << "the printer read 10:00:00";
    // The global keeps the later of the two times, the one written to the CN row.
    EXPECT_EQ(a.g.HoraECF, "10:00:01");
    EXPECT_EQ(a.g.TipoDocumentoNaoFiscal, 0);
    EXPECT_EQ(a.status.historico, QStringList({"SUPRIMENTO REALIZADO COM SUCESSO! R$: 1.234,56", "OK"}));
    EXPECT_EQ(a.g.TituloOperacaoCaixa, "FUNDO DE CAIXA");
    EXPECT_EQ(fechamentos, 1);
    // The operation's globals are emptied after success, so the next movement cannot inherit a
    // type, purpose or value.
    EXPECT_TRUE(a.g.TipoOperacaoNaoFiscal.isEmpty());
    EXPECT_TRUE(a.g.FinalidadeOperacaoNaoFiscal.isEmpty());
    EXPECT_EQ(a.g.ValorOperacaoNaoFiscal, 0);
    // The failed copy to the server is reported but does not undo the movement: confirmar still
    // returned true and the dialog closed.
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{semServidor});
}

TEST_F(Movimento, RefusalsRecordNothing) {
    usarBematech();
    abrirDia();
    struct Caso {
        TipoMovimentoCaixa tipo;
        const char* valor;
        const char* caixa;
    };
    // An amount with two commas is not a number and is refused with the same text as an empty or
    // zero one.
    const Caso casos[] = {
        {TipoMovimentoCaixa::Suprimento, "0,00", "Informe o valor do fundo de caixa"},
        {TipoMovimentoCaixa::Sangria, "", "Informe o valor da sangria"},
        {TipoMovimentoCaixa::Sangria, "12,3,4", "Informe o valor da sangria"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        a.msg.caixas.clear();
        EXPECT_FALSE(confirmar(c.tipo, QLatin1String(c.valor)));
        // value(0) gives a default box when the list is empty, so a missing message fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(a.msg.caixas.value(0), (Caixa{"Lumivo", QString::fromUtf8(c.caixa), Icone::Critico, Botoes::Ok, 1}));
        conferirNadaFeito();
    }
    // Zero totals in the printer show that the refusal came before any command that would register
    // a movement.
    EXPECT_EQ(memoria("BemaFI32")->totaisDia().suprimento, 0);
    EXPECT_EQ(memoria("BemaFI32")->totaisDia().sangria, 0);
}

TEST_F(Movimento, PrinterRefusalRecordsNothing) {
    // The failure entry makes the withdrawal command return 0, while opening the day still works.
    configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\nBematech_FI_Sangria=0\n"));
    usarBematech();
    abrirDia();
    EXPECT_FALSE(confirmar(TipoMovimentoCaixa::Sangria, QStringLiteral("50,00")));
    EXPECT_EQ(a.msg.textos(), QStringList{"ERRO ao realizar Sangria!"});
    conferirNadaFeito();
}

TEST_F(Movimento, ZOfTodayRefusesAndZOfAnEarlierDayPasses) {
    // The clock stands on the evening of the 15th, so the first Z belongs to that date. After the
    // move to the 16th it no longer blocks, but the Z taken on the 16th does.
    configurar(QStringLiteral("2026-12-15T18:00:00"));
    usarBematech();
    abrirDia();
    ASSERT_EQ(CI::ReducaoZ(a.ctx), "OK");
    // The next day, the last Z moved yesterday's date.
    configurar(QStringLiteral("2026-12-16T10:00:00"));
    EXPECT_TRUE(confirmar(TipoMovimentoCaixa::Suprimento, QStringLiteral("10,00")));
    ASSERT_EQ(CI::ReducaoZ(a.ctx), "OK");

    a.msg.caixas.clear();
    // The accepted movement has left rows, so conferirNadaFeito cannot be used. An unchanged row
    // count shows that the refusal added none.
    const int antes = int(linhas().size());
    EXPECT_FALSE(confirmar(TipoMovimentoCaixa::Suprimento, QStringLiteral("10,00")));
    EXPECT_EQ(a.msg.caixas.value(0), (Caixa{"Lumivo", "ERRO ao realizar Suprimento!\r\nRedução Z já Emitida",
                                            Icone::Critico, Botoes::Ok, 1}));
    EXPECT_EQ(linhas().size(), antes);
}

TEST_F(Movimento, DarumaWithdrawal) {
    usarDaruma();
    abrirDia();
    EXPECT_TRUE(confirmar(TipoMovimentoCaixa::Sangria, QStringLiteral("2,50")));
    EXPECT_EQ(memoria("Daruma32")->totaisDia().sangria, 250);
    QStringList denominacoes;
    // Each entry looks like "02 10:00:00". Only the part before the space is kept, because the
    // times are not under test here.
    for (const QString& l : linhas())
        denominacoes << l.section(u' ', 0, 0);
    EXPECT_EQ(denominacoes, QStringList({"02", "CN", "01", "CN"}))
        << "the opening float's movement and printer document, then the withdrawal's";
    EXPECT_EQ(a.status.historico.value(a.status.historico.size() - 2),
              "SANGRIA REALIZADA COM SUCESSO!    R$: 2,50");
    EXPECT_EQ(a.g.TituloOperacaoCaixa, "SANGRIA");
}

// The COO a printer gave a float or withdrawal, as its roll prints it: the header of the last
// document that holds the movement's line.
QString cooNaBobina(const QString& bobina, const QString& linhaMovimento) {
    const QStringList linhas = bobina.split(u'\n');
    // The search runs from the end so that an earlier movement of the same kind is not taken. From
    // the movement's line it goes on upwards to the nearest COO, which is in that document's
    // header. If the line is not found, i ends at -1 and the result is empty.
    qsizetype i = linhas.size() - 1;
    while (i >= 0 && !linhas[i].startsWith(linhaMovimento))
        --i;
    for (; i >= 0; --i)
        if (const qsizetype p = linhas[i].indexOf(QLatin1String("COO:")); p >= 0)
            return linhas[i].mid(p + 4, 6);
    return {};
}

// Each movement's rows carry the COO of the document the printer printed for it, not the one
// before it, and the next receipt takes the following number.
class MovimentoCOO : public Movimento, public ::testing::WithParamInterface<const char*> {};

TEST_P(MovimentoCOO, RowsCarryTheCOOThePrinterGaveTheMovement) {
    const bool bematech = QLatin1String(GetParam()) == QLatin1String("BEMATECH");
    const char* nome = bematech ? "BemaFI32" : "Daruma32";
    bematech ? usarBematech() : usarDaruma();
    preparaVenda(a, QLatin1String(GetParam()));
    abrirDia();
    struct Caso {
        TipoMovimentoCaixa tipo;
        const char* valor;
        const char* codigo;
        const char* linhaBobina;
    };
    const Caso casos[] = {
        {TipoMovimentoCaixa::Suprimento, "20,00", "02", "SUPRIMENTO"},
        {TipoMovimentoCaixa::Sangria, "7,50", "01", "SANGRIA"},
    };
    QString ultimo;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        // Opening the day and the previous case may have left rows. Counting them first lets the
        // query below skip them by offset.
        const int antes = int(linhasSql(a.pasta.banco(), QStringLiteral("SELECT ID FROM Tb_NFiscal")).size());
        ASSERT_TRUE(confirmar(c.tipo, QLatin1String(c.valor)));
        const QString coo = cooNaBobina(bobina(nome), QLatin1String(c.linhaBobina));
        // Compares the number read from the roll with the printer's counter, so a misread roll
        // fails here and does not become the expected value below.
        ASSERT_EQ(coo.toInt(), memoria(nome)->contadores().coo) << "the movement is the printer's last document";
        // SQLite accepts OFFSET only together with LIMIT, and a negative limit means no limit.
        // Both new rows must hold the COO as printed, including any leading zeros, because texts
        // are compared.
        EXPECT_EQ(linhasSql(a.pasta.banco(),
                            QStringLiteral("SELECT Denominacao, COO FROM Tb_NFiscal ORDER BY ID LIMIT -1 OFFSET %1")
                                .arg(antes)),
                  QStringList({QLatin1String(c.codigo) + u'|' + coo, QStringLiteral("CN|") + coo}));
        ultimo = coo;
    }
    // The first item opens a receipt, which has to take the number right after the last
    // movement's.
    ASSERT_EQ(CI::VendeItem(a.ctx, "1", "ARROZ", "1,000", "2,00", "2,00", "01", "0"), "OK")
        << a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(memoria(nome)->cupom().coo, ultimo.toInt() + 1);
}

INSTANTIATE_TEST_SUITE_P(Impressoras, MovimentoCOO, ::testing::Values("BEMATECH", "DARUMA"));

TEST_F(Movimento, SerialPrintersHaveNoSuchCommandAndNFCeRecordsNoPrinterRow) {
    for (const char* t : {"YANCO", "NCR"}) {
        SCOPED_TRACE(t);
        a.g.TecnologiaECF = QLatin1String(t);
        a.msg.caixas.clear();
        EXPECT_FALSE(confirmar(TipoMovimentoCaixa::Sangria, QStringLiteral("5,00")));
        EXPECT_EQ(a.msg.textos(), QStringList{"ERRO ao realizar Sangria!\r\nNão Implementado!"});
        // This check runs before the NFC-e part, whose accepted movement adds a row and closes the
        // dialog.
        conferirNadaFeito();
    }
    // NFC-e: the dates are both the computer's, which is no Z; no printer, so the movement's
    // own row and no printer row; its voucher has no print dialog here.
    a.g.TecnologiaECF = QStringLiteral("NFC-e");
    a.msg.caixas.clear();
    EXPECT_TRUE(confirmar(TipoMovimentoCaixa::Sangria, QStringLiteral("150,00")));
    // Neither the voucher that was not printed nor the missing server cancels the movement; both
    // are only reported.
    EXPECT_EQ(a.msg.textos(), QStringList({"Falha na impressão: Movimento não impresso.", semServidor.texto}));
    EXPECT_EQ(linhas(), QStringList{"01 10:00:00"});
    EXPECT_EQ(a.status.texto(), "OK");
}

TEST(MovimentoCaixaValor, CalculatorEntryAndFormat) {
    // Digits come in from the right with two implied decimals.
    const std::pair<const char*, const char*> teclas[] = {
        {"5", "0,05"},          {"0,051", "0,51"},     {"0,512", "5,12"},    {"5,12a", "5,12"},
        {"", "0,00"},           {"a", "0,00"},         {"1.234,567", "12.345,67"},
        {"00000,001", "0,01"},  {"0,0", "0,00"},
    };
    // The first text is what the box holds right after a key, the second what it must become.
    // Non-digits are dropped and the last two digits become the decimals: "1.234,567" is read as
    // 1234567 and shown as 12.345,67, and "00000,001" loses its leading zeros.
    for (const auto& [antes, depois] : teclas)
        EXPECT_EQ(MovimentoCaixaLogica::txtValor_KeyUp(QLatin1String(antes)), QLatin1String(depois)) << antes;
    // 99.999,99 is nine characters long, the longest amount that fits the length limit checked
    // below for withdrawals.
    EXPECT_EQ(MovimentoCaixaLogica::FormatNumero(QStringLiteral("99999,99"), 2, 100), "99.999,99");
    EXPECT_EQ(MovimentoCaixaLogica::FormatNumero(QStringLiteral("12-"), 2, 100), "");
    EXPECT_EQ(MovimentoCaixaLogica::Txt_Finalidade_KeyPress(QStringLiteral("troco ação")), "TROCO AÇÃO");

    AmbienteTeste a{false};
    EXPECT_EQ(MovimentoCaixaLogica(a.ctx, TipoMovimentoCaixa::Sangria).tamanhoMaximoValor(), 9);
    // 0 stands for no limit, not for an empty box.
    EXPECT_EQ(MovimentoCaixaLogica(a.ctx, TipoMovimentoCaixa::Suprimento).tamanhoMaximoValor(), 0);
}

} // namespace
} // namespace lumivo::teste
