// Start of day, Z reduction, X readings, daylight-saving switch, linked receipts, reports and the
// drawer on the Bematech and Daruma printers, through the loaded library stand-ins.

#include "base/Arq_INI.h"
#include "base/Instalacao.h"
#include "console/Console.h"
#include "device/Comandos_Impressora.h"
#include "device/DispositivosVenda.h"
#include "device/ImpressoraBiblioteca.h"
#include "fiscalops/OperacoesFiscais.h"
#include "support/LinhasBanco.h"

namespace lumivo::teste {
namespace {

namespace CI = lumivo::Comandos_Impressora;
namespace FG = lumivo::Funcoes_Genericas;

// Compared character by character, CRLF included, for both technologies: a day already open must
// give the same text on Bematech and on Daruma.
const QString kDiaAberto = QStringLiteral("Impressora com o dia Aberto !\r\nPOS pronto para vendas !");

// The printer and a local file of the test's own: the Daruma's opening records its float there.
class DiaBiblioteca : public ImpressoraBiblioteca {
protected:
    // The base's flag is passed as true for every test here; DiaSemArquivo, further down, uses the
    // base directly instead.
    DiaBiblioteca() : ImpressoraBiblioteca(true) {}
    void SetUp() override {
        ImpressoraBiblioteca::SetUp();
        // All four cursors must share the one local file, because the start of day and the Z write
        // through them. Where they are left without it, an accepted Z stays pending, as the
        // DiaSemArquivo test shows.
        for (Cursor* c : {&a.form2.Ado_Parametros, &a.form2.Ado_Totais, &a.form2.BD_Geral, &a.form2.BD_Geral1})
            c->apontar(a.pasta.local());
    }
};

// A closed receipt of 12,50 paid with the printer's form `forma`.
void vendaBematech(BibliotecaBematech& b, const char* forma) {
    ASSERT_EQ(b.Bematech_FI_AbreCupomMFD("", "", ""), 1);
    ASSERT_EQ(b.Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", "12,50", "1,000", "0", "0", "01", "UN"), 1);
    ASSERT_EQ(b.Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000000"), 1);
    // The payment is in cents, zero-filled to 14 digits: 1,000 unit at 12,50 gives 12,50, sent as
    // 00000000001250. It equals the total, so the receipt can close with nothing left to pay.
    ASSERT_EQ(b.Bematech_FI_EfetuaFormaPagamento(forma, "00000000001250"), 1);
    ASSERT_EQ(b.Bematech_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
}

TEST_F(DiaBiblioteca, BematechStartOfDayOpensOnceThenReportsTheOpenDay) {
    usarBematech();
    a.g.DiaNaoIniciado = 1;
    EXPECT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR   ")), "OK");
    EXPECT_EQ(a.g.DiaNaoIniciado, 0);
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
    // The fiscal day's own start (the day's row) writes its texts after these.
    EXPECT_EQ(a.status.historico.mid(0, 2), QStringList({"Aguarde... Executando o inicio do dia", "OK"}));
    EXPECT_TRUE(memoria("BemaFI32")->status().diaAberto);

    // Any movement date but zeros is a day already open (16/12 starts with no zero, 01/12 would).
    a.g.DiaNaoIniciado = 1;
    // The answer is null here just as it is after a failure. DiaNaoIniciado tells the two apart:
    // it drops to 0 when the day is already open and stays at 1 when the start failed.
    EXPECT_TRUE(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")).isNull());
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0], (Caixa{"Atenção Operador", kDiaAberto, Icone::Informacao, Botoes::Ok, 1}));
    EXPECT_EQ(a.g.DiaNaoIniciado, 0);
}

TEST_F(DiaBiblioteca, BematechStartOfDayFailuresLeaveTheDayUnopened) {
    struct Caso {
        const char* falha;
        const char* caixa;
    };
    // Two points of failure: the printer does not answer at all, or it answers but refuses the X
    // reading that opens the day. Each has its own text.
    const Caso casos[] = {
        {"Desligada=1", "Impressora com Problemas de Comunicação"},
        {"Bematech_FI_LeituraX=0", "Comando de Inicio do Dia não completado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falha);
        configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\n") + QLatin1String(c.falha));
        usarBematech();
        // The fixture lives through the whole loop, so boxes from the previous case would
        // otherwise spoil the exact comparison below.
        a.msg.caixas.clear();
        a.g.DiaNaoIniciado = 1;
        EXPECT_TRUE(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")).isNull());
        EXPECT_EQ(a.msg.textos(), QStringList{QString::fromUtf8(c.caixa)});
        EXPECT_EQ(a.msg.caixas.value(0).titulo, a.g.TituloSistema) << "no title of its own: the program's";
        EXPECT_EQ(a.g.DiaNaoIniciado, 1);
    }
}

// Printer clock, technology, and whether the start of day warns about the clocks.
struct CasoRelogio {
    const char* tecnologia;
    // The printer's clock as ISO text. The computer's stays at 10:00:00 on 16/12/2026, so each
    // case's difference is measured from there.
    const char* relogio;
    bool avisa;
};

// The fixture does not derive from TestWithParam, so WithParamInterface is mixed in to give TEST_P
// its GetParam.
class RelogiosDivergentes : public DiaBiblioteca, public ::testing::WithParamInterface<CasoRelogio> {};

TEST_P(RelogiosDivergentes, WarnOnlyBeyondTheLimitAndOpenTheDayAnyway) {
    const CasoRelogio c = GetParam();
    configurar(QLatin1String(c.relogio));
    if (QLatin1String(c.tecnologia) == QLatin1String("BEMATECH"))
        usarBematech();
    else
        usarDaruma();
    // A divergence only warns: the answer must be OK in every case, with or without the box.
    EXPECT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    if (!c.avisa) {
        EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
        return;
    }
    ASSERT_EQ(a.msg.caixas.size(), 1);
    // The expected box is rebuilt from the case's own clock, turned from ISO into day/month/year,
    // so it also proves that the printer's time is shown on the first line and the computer's on
    // the second.
    const QString impressora = QDateTime::fromString(QLatin1String(c.relogio), Qt::ISODate)
                                   .toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    EXPECT_EQ(a.msg.caixas[0], (Caixa{QString(),
                                      "Verificar datas da Impressora e do Computador que estão divergentes.\n"
                                      "Impressora: " + impressora + "\nComputador: 16/12/2026 10:00:00",
                                      Icone::Informacao, Botoes::Ok, 1}));
}

// Against 10:00:00, Bematech accepts 70 minutes (11:10) and warns at 71, ahead (11:11) or behind
// (08:49). Daruma accepts 30 minutes (10:30) and warns at 31 either way (10:31, 09:29). The wider
// Bematech limit leaves room for a printer one hour off through daylight saving.
INSTANTIATE_TEST_SUITE_P(Limites, RelogiosDivergentes,
                         ::testing::Values(CasoRelogio{"BEMATECH", "2026-12-16T11:10:00", false},
                                           CasoRelogio{"BEMATECH", "2026-12-16T11:11:00", true},
                                           CasoRelogio{"BEMATECH", "2026-12-16T08:49:00", true},
                                           CasoRelogio{"DARUMA", "2026-12-16T10:30:00", false},
                                           CasoRelogio{"DARUMA", "2026-12-16T10:31:00", true},
                                           CasoRelogio{"DARUMA", "2026-12-16T09:29:00", true}));

TEST_F(DiaBiblioteca, DarumaStartOfDayRegistersTheConfiguredFloat) {
    usarDaruma();
    // What the console's start-up read.
    a.g.ModeloECF = QStringLiteral("FS700");
    a.g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    EXPECT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    EXPECT_EQ(a.g.StatusImpressora, "0");
    // The printer's memory counts in cents, so 500 is 5,00.
    EXPECT_EQ(memoria("Daruma32")->totaisDia().suprimento, 500) << "5,00 by default";
    // Recorded as a float typed in the cash window: its movement row and the printer's
    // non-fiscal receipt, whose COO is the float's own (the opening X reading came after it).
    const qint64 cooX = memoria("Daruma32")->contadores().coo;
    // Two rows are expected, in order of ID: the float, type 02 with value 5, and its receipt,
    // type CN with no value. Both carry the COO before the X reading's, zero-filled to six digits:
    // if the X took 2, both rows hold 000001.
    EXPECT_EQ(linhasSql(a.pasta.banco(), QStringLiteral("SELECT Denominacao, COO, Valor, Modelo_IF, N_Fiscal FROM "
                                                        "Tb_NFiscal ORDER BY ID"))
                  .join(u' ')
                  .toStdString(),
              QStringLiteral("02|%1|5|FS700|SERIE0000000000001 CN|%1|NULL|FS700|SERIE0000000000001")
                  .arg(cooX - 1, 6, 10, QLatin1Char('0'))
                  .toStdString());
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
    // This shared field must come back empty, so that the float's operation type does not linger
    // after the start of day.
    EXPECT_TRUE(a.g.TipoOperacaoNaoFiscal.isEmpty());

    a.g.DiaNaoIniciado = 1;
    EXPECT_TRUE(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")).isNull());
    EXPECT_EQ(a.msg.textos(), QStringList{kDiaAberto});
    EXPECT_EQ(a.g.DiaNaoIniciado, 0);
}

TEST_F(DiaBiblioteca, DarumaFloatSettingAndRefusedOpening) {
    // The setting is written before the printer is chosen and the day opened, so the opening finds
    // 12,34 in place of the default 5,00.
    ASSERT_TRUE(Arq_INI::gravar(InstalacaoConfig::arquivo(a.amb.pastaPrograma), QStringLiteral("ECF"),
                                QStringLiteral("SuprimentoAberturaDaruma"), QStringLiteral("12,34")));
    // A fault lists the answers of successive calls: 0,1 refuses the first opening and accepts the
    // second, which lets one test cover the refusal and the retry.
    configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\nDaruma_FI_AberturaDoDia=0,1\n"));
    usarDaruma();
    // Neither 0 nor 1, so an unchanged 7 proves that the refused opening did not write the flag at
    // all.
    a.g.DiaNaoIniciado = 7;
    EXPECT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "ERRO");
    EXPECT_EQ(a.g.DiaNaoIniciado, 7) << "a refused opening does not reach the common end";
    EXPECT_TRUE(a.msg.caixas.isEmpty());

    EXPECT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    // 12,34 in cents, and only once: had the refused attempt also registered its float, the total
    // would be 2468.
    EXPECT_EQ(memoria("Daruma32")->totaisDia().suprimento, 1234);
}

// A Z of the 16th's movement taken at 00:30 on the 17th leaves the 17th open, as the printer does:
// its box says nothing of the next day, and the till sells.
TEST_F(DiaBiblioteca, LateZLeavesTheNextDayOpen) {
    // Moves the printer's clock and the program's together. Moving only one would put them hours
    // apart, and the start of day would raise its divergence warning.
    auto relogios = [this](const QDateTime& quando) {
        configurar(quando.toString(Qt::ISODate));
        a.relogio.definir(quando);
    };
    relogios(QDateTime(QDate(2026, 12, 16), QTime(18, 0)));
    usarBematech();
    preparaVenda(a, QStringLiteral("BEMATECH"));
    ASSERT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    vendeCupomBematech();

    relogios(QDateTime(QDate(2026, 12, 17), QTime(0, 30)));
    a.msg.caixas.clear();
    ASSERT_EQ(CI::ReducaoZ(a.ctx), "OK");
    // Must be fatal: the next line takes the last box, which is not allowed on an empty list.
    ASSERT_FALSE(a.msg.caixas.isEmpty());
    EXPECT_TRUE(a.msg.caixas.last().texto.startsWith(QStringLiteral("Redução Z emitida"))) << a.msg.textos().join(" | ").toStdString();
    for (const QString& t : a.msg.textos())
        EXPECT_FALSE(t.contains(QStringLiteral("novas vendas"))) << t.toStdString();
    a.msg.caixas.clear();
    // The sale goes through with no new InicioDia after the Z, which is what shows that the 17th
    // was left open.
    EXPECT_EQ(CI::VendeItem(a.ctx, "1", "ARROZ", "1,000", "2,00", "2,00", "01", "0"), "OK")
        << a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(memoria("BemaFI32")->dataMovimento(), QDate(2026, 12, 17));
}

// Without a local file the capture of an accepted Z is left pending.
using DiaSemArquivo = ImpressoraBiblioteca;

// Each technology first has its Z refused and then accepted. A refusal must neither show the till
// as closed nor move the printer's reduction counter (CRZ).
TEST_F(DiaSemArquivo, ZReductionClosesOnlyWhenThePrinterTookIt) {
    for (const char* tecnologia : {"BEMATECH", "DARUMA"}) {
        SCOPED_TRACE(tecnologia);
        const bool bematech = QLatin1String(tecnologia) == QLatin1String("BEMATECH");
        const char* funcao = bematech ? "Bematech_FI_ReducaoZ" : "Daruma_FI_ReducaoZ";
        configurar(QStringLiteral("2026-12-16T10:00:00"),
                   QStringLiteral("[Falhas]\n") + QLatin1String(funcao) + QStringLiteral("=0,1\n"));
        bematech ? usarBematech() : usarDaruma();
        ASSERT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");

        a.status.historico.clear();
        // Set beforehand so that the accepted Bematech reduction can be seen clearing it; the
        // check further down is made for Bematech only.
        a.g.GerandoMovimentoECF = 1;
        EXPECT_EQ(CI::ReducaoZ(a.ctx), "ERRO");
        EXPECT_FALSE(a.status.historico.contains("Caixa Fechado")) << a.status.historico.join(" | ").toStdString();
        EXPECT_EQ(memoria(bematech ? "BemaFI32" : "Daruma32")->contadores().crz, 0);

        a.status.historico.clear();
        a.g.ModoRede = true;
        EXPECT_EQ(CI::ReducaoZ(a.ctx), "OK");
        // With no local file here the capture leaves the reduction pending and says so, last too:
        // the day is not shown closed.
        const QString captura = a.status.historico.value(3);
        // The fourth status text is the capture's own. value(3) gives an empty string if the
        // history is shorter, so the test fails here with a message instead of reading out of
        // range.
        EXPECT_TRUE(captura.startsWith(QStringLiteral("Redução Z pendente: "))) << captura.toStdString();
        // The whole sequence is compared: the pending text appears at the capture and again after
        // the server update, so the operator is left looking at it and not at the update message.
        EXPECT_EQ(a.status.historico,
                  QStringList({"AGUARDE REALIZANDO O FIM DO DIA", "AGUARDE IMPRIMINDO REDUÇÃO Z", "Aguarde...",
                               captura, "Aguarde:  Atualizando Servidor...", captura}));
        // Pending concerns the capture only: the printer did reduce, so its counter is 1. Taking
        // the pending text for a refusal would be wrong.
        EXPECT_EQ(memoria(bematech ? "BemaFI32" : "Daruma32")->contadores().crz, 1);
        if (bematech) {
            EXPECT_EQ(a.g.GerandoMovimentoECF, 0);
        }
        // The global state is shared by both passes, so network mode is turned off before the
        // Daruma pass begins.
        a.g.ModoRede = false;
    }
}

TEST_F(DiaBiblioteca, XReadingAnswersPerTechnology) {
    configurar(QStringLiteral("2026-12-16T10:00:00"),
               QStringLiteral("[Falhas]\nBematech_FI_LeituraX=0,1\nDaruma_FI_LeituraX=-5,1\n"));
    usarBematech();
    EXPECT_TRUE(CI::LeituraX(a.ctx).isNull()) << "Bematech refusal answers Empty";
    // After a refusal the status line keeps the waiting text; no error text replaces it.
    EXPECT_EQ(a.status.texto(), "Aguarde...");
    EXPECT_EQ(CI::LeituraX(a.ctx), "OK");
    EXPECT_EQ(a.g.RetornoOperacao, "OK");
    usarDaruma();
    EXPECT_EQ(CI::LeituraX(a.ctx), "-5") << "Daruma answers the library's number";
    // RetornoOperacao holds the same text as the answer, for Daruma's number as well as for OK.
    EXPECT_EQ(a.g.RetornoOperacao, "-5");
    EXPECT_EQ(CI::LeituraX(a.ctx), "OK");
}

TEST_F(DiaBiblioteca, BematechGrandTotalsOfTheDay) {
    usarBematech();
    ASSERT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    vendaBematech(*bema, "Dinheiro");
    vendaBematech(*bema, "Dinheiro");
    ASSERT_TRUE(CI::InicioFimGTs(a.ctx));
    // Two receipts of 12,50 make 25,00. They were sold directly on the library, so the difference
    // has to come from the printer's totals and not from sales recorded by the program.
    EXPECT_DOUBLE_EQ(a.g.DiferencaGT, 25.00);
    usarDaruma();
    EXPECT_FALSE(CI::InicioFimGTs(a.ctx));
}

TEST_F(DiaBiblioteca, DaylightSavingSwitchJudgesTheClockMove) {
    // The clock moves about an hour, on when entering summer time and back when leaving it; the
    // readings themselves lie seconds apart.
    const QDateTime t(QDate(2026, 12, 16), QTime(10, 0));
    struct Caso {
        qint64 segundos;
        bool executado;
    };
    // The move must be one hour, either way, give or take 300 seconds inclusive. So 3900 and -3900
    // pass, while 3901 fails and so does -3299, which is 301 short of an hour. No move at all and
    // a two-hour move fail too.
    for (const Caso& c : {Caso{3600, true}, Caso{-3600, true}, Caso{3600 + 4, true}, Caso{-3600 + 4, true},
                          Caso{3600 + 300, true}, Caso{-3600 - 300, true}, Caso{0, false}, Caso{4, false},
                          Caso{3600 + 301, false}, Caso{-3600 + 301, false}, Caso{2 * 3600, false}}) {
        SCOPED_TRACE(c.segundos);
        EXPECT_EQ(FG::HorarioVeraoExecutado(t, t.addSecs(c.segundos)), c.executado);
    }
    // An invalid reading, such as a clock that could not be read, counts as not executed.
    EXPECT_FALSE(FG::HorarioVeraoExecutado(QDateTime(), t.addSecs(3600)));

    const Caixa executado{"Lumivo", "Comando Executado!", Icone::Nenhum, Botoes::Ok, 1};
    const Caixa naoExecutado{"Lumivo",
                             "Comando não Executado!\r\nApós o Fim do Dia (Redução Z)\r\n"
                             "aguardar 1:10h (uma hora e dez minutos) com o equipamento ligado\r\n"
                             "e executar o comando novamente",
                             Icone::Critico, Botoes::Ok, 1};
    // Entering: the printer's clock goes from 10:00 to 11:00.
    usarBematech();
    // The answer is null even on success: the operator learns the result from the box alone.
    EXPECT_TRUE(CI::ProgramaHorarioVerao(a.ctx).isNull());
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{executado});
    EXPECT_TRUE(memoria("BemaFI32")->status().horarioVerao);

    // With the day open the printer refuses.
    a.msg.caixas.clear();
    ASSERT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    a.msg.caixas.clear();
    (void)CI::ProgramaHorarioVerao(a.ctx);
    EXPECT_EQ(a.msg.caixas.value(0),
              (Caixa{"Atenção", "Erro ao enviar comando\r\nA Impressora só executará o comando antes do inicio do dia!",
                     Icone::Critico, Botoes::Ok, 1}));

    // Leaving right after the Z: the printer takes the command but keeps its clock.
    ASSERT_EQ(bema->Bematech_FI_ReducaoZ("", ""), 1);
    a.msg.caixas.clear();
    (void)CI::ProgramaHorarioVerao(a.ctx);
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{naoExecutado});
    // The printer accepted the command, yet it is still in summer time. This is why the clock
    // before and after is judged, and not the command's return.
    EXPECT_TRUE(memoria("BemaFI32")->status().horarioVerao);

    // 71 minutes on, leaving turns the clock an hour back: done, and reported so.
    configurar(QStringLiteral("2026-12-16T11:11:00"));
    a.msg.caixas.clear();
    (void)CI::ProgramaHorarioVerao(a.ctx);
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{executado});
    EXPECT_FALSE(memoria("BemaFI32")->status().horarioVerao);
}

TEST_F(DiaBiblioteca, BematechLinkedReceiptNamesTheFormOfTheCardAnswer) {
    usarBematech();
    bool janela = true;
    // Stands in for the console's window: the hook records the last state asked for, starting from
    // enabled, so a false below proves that a call was made.
    driver.habilitaConsole = [&janela](bool sim) { janela = sim; };
    ASSERT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    vendaBematech(*bema, "Cheque");

    // A card answer names "CARTAO": the receipt was paid by cheque, so the printer refuses.
    a.g.ComandoRespostaTEF = QStringLiteral("CRT");
    CI::AbreComprovanteNaoFiscalVinculado(a.ctx);
    // The opening's result is read from RetornoECF, where 1 means the printer accepted; anything
    // else is a refusal.
    EXPECT_NE(a.g.RetornoECF.toInt(), 1);
    // CHQ makes the program name the cheque form, which matches the payment of the receipt just
    // closed, so the same call now succeeds.
    a.g.ComandoRespostaTEF = QStringLiteral("CHQ");
    CI::AbreComprovanteNaoFiscalVinculado(a.ctx);
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
    EXPECT_TRUE(a.g.EntradaBloqueada);
    EXPECT_FALSE(janela);

    // The text to print travels in this shared field, not as an argument, so it must be set before
    // each print call.
    a.g.LinhaImpressao = QStringLiteral("COMPROVANTE DE CHEQUE 123");
    CI::UsaComprovanteNaoFiscalVinculado(a.ctx);
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
    // The null answer is normal for the close; success shows in RetornoECF.
    EXPECT_TRUE(CI::FechaComprovanteNaoFiscalVinculado(a.ctx).isNull());
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
    EXPECT_TRUE(bobina("BemaFI32").contains("COMPROVANTE DE CHEQUE 123"));
    // The close leaves the console locked: the card-payment client frees it.
    EXPECT_TRUE(a.g.EntradaBloqueada);
    FG::LiberaConsoleImpressao(a.ctx);
    EXPECT_FALSE(a.g.EntradaBloqueada);
    EXPECT_TRUE(janela);
}

TEST_F(DiaBiblioteca, DarumaLinkedReceiptPadsTheFormAndTheLines) {
    usarDaruma();
    bool janela = true;
    driver.habilitaConsole = [&janela](bool sim) { janela = sim; };
    ASSERT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    ASSERT_EQ(dar->Daruma_FI_AbreCupom(""), 1);
    ASSERT_EQ(dar->Daruma_FI_VendeItem("1", "ARROZ", "FF", "I", "1,000", 2, "12,50", "$", "0"), 1);
    ASSERT_EQ(dar->Daruma_FI_IniciaFechamentoCupom("D", "$", "0"), 1);
    // The form is registered as "Cartao", paying the full 12,50. The linked receipt opened below
    // for a CRT answer has to refer to this payment.
    ASSERT_EQ(dar->Daruma_FI_EfetuaFormaPagamento("Cartao", "12,50"), 1);
    ASSERT_EQ(dar->Daruma_FI_TerminaFechamentoCupom("OBRIGADO"), 1);

    a.g.ComandoRespostaTEF = QStringLiteral("CRT");
    CI::AbreComprovanteNaoFiscalVinculado(a.ctx);
    EXPECT_TRUE(a.g.EntradaBloqueada);
    EXPECT_TRUE(janela) << "Daruma keeps the window enabled";
    a.g.LinhaImpressao = QStringLiteral("VIA DO CLIENTE");
    CI::UsaComprovanteNaoFiscalVinculado(a.ctx);
    // The 48 blanks are added after the text, not used to fill it up to 48 columns: 14 characters
    // become 62. The shared field itself is changed, so reusing it without setting it again would
    // print the padded text.
    EXPECT_EQ(a.g.LinhaImpressao, "VIA DO CLIENTE" + QString(48, u' '));
    (void)CI::FechaComprovanteNaoFiscalVinculado(a.ctx);
    EXPECT_TRUE(bobina("Daruma32").contains("VIA DO CLIENTE"));
    EXPECT_EQ(memoria("Daruma32")->status().documentoAberto, ecfvirtual::Documento::Nenhum);
}

TEST_F(DiaBiblioteca, FailedPrinterCheckAtTheCloseFreesTheInputBlockAndSendsNothing) {
    configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\nDesligada=1\n"));
    usarBematech();
    // Records each call and its argument in order, so the test can tell one release from a block
    // followed by a release.
    QList<bool> bloqueios;
    driver.BlockInput = [&bloqueios](bool sim) { bloqueios << sim; };
    // A value left over from earlier; the failed check must overwrite it with its own result.
    a.g.RetornoECF = 9;
    EXPECT_TRUE(CI::FechaComprovanteNaoFiscalVinculado(a.ctx).isNull());
    // Exactly one call, with false: the input is freed even though the receipt could not be
    // closed, or the operator would be left without keyboard and mouse.
    EXPECT_EQ(bloqueios, QList<bool>{false});
    EXPECT_EQ(a.msg.caixas.value(0),
              (Caixa{a.g.TituloSistema,
                     "Erro de comunicação com ECF!\r\nNão foi possivel Fechar o comprovante não fiscal vinculado!",
                     Icone::Nenhum, Botoes::Ok, 1}));
    EXPECT_NE(a.g.RetornoECF.toInt(), 1) << "the readiness check was the last call";
}

TEST_F(DiaBiblioteca, ManagementReportLocksTheConsoleAndTheReleaseGivesItBack) {
    usarBematech();
    Console console(a.ctx);
    MenusConsole& m = console.menus();
    m.HabilitaMenus(true, false);
    m.desabilitar(QStringLiteral("mnu_TEF")); // off before the report: stays off after it
    // Taken after the TEF menu is switched off, so the comparison at the end covers what was
    // already disabled before the report.
    const QStringList antes = m.desabilitados();
    ASSERT_EQ(CI::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");

    CI::AbreRelatorioGerencial(a.ctx);
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
    EXPECT_TRUE(a.g.EntradaBloqueada);
    EXPECT_FALSE(m.janelaHabilitada());
    for (const char* nome : {"menu1", "menu2", "menu4", "menu5", "mnu_TEF", "btAtualizaSistema", "btAtualizaStatus"})
        EXPECT_FALSE(m.habilitado(QLatin1String(nome))) << nome;
    // A true answer means the key was consumed, so F5 does nothing while the lock is on.
    EXPECT_TRUE(console.Form_KeyDown(Qt::Key_F5)) << "keys are dropped while it prints";

    a.g.LinhaImpressao = QStringLiteral("RELATORIO DE TESTE");
    // The management report is printed and closed by the same two calls as a linked receipt; only
    // its opening differs.
    CI::UsaComprovanteNaoFiscalVinculado(a.ctx);
    (void)CI::FechaComprovanteNaoFiscalVinculado(a.ctx);
    EXPECT_TRUE(bobina("BemaFI32").contains("RELATORIO DE TESTE"));
    EXPECT_FALSE(m.janelaHabilitada()) << "the close does not free the console";

    FG::LiberaConsoleImpressao(a.ctx);
    EXPECT_FALSE(a.g.EntradaBloqueada);
    EXPECT_TRUE(m.janelaHabilitada());
    // The release restores the earlier state instead of enabling everything: mnu_TEF, off
    // beforehand, must still be off.
    EXPECT_EQ(m.desabilitados(), antes);
}

TEST_F(DiaBiblioteca, DrawerPaperAndOperatorOnTheLibraries) {
    configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\nBematech_FI_AcionaGaveta=0,1\n"));
    usarBematech();
    const QString vazio = CI::AbreGaveta(a.ctx);
    // The null check matters because other refusals here answer null: a refused drawer gives an
    // empty but non-null text, and a caller testing isNull would not see it as a refusal.
    EXPECT_TRUE(vazio.isEmpty() && !vazio.isNull()) << "an empty text, shown as it is";
    EXPECT_EQ(CI::AbreGaveta(a.ctx), "OK");
    EXPECT_EQ(CI::AvancaPapel(a.ctx, 1), "OK");
    EXPECT_EQ(CI::IdentificaOperador(a.ctx, QStringLiteral("JOAO"), QStringLiteral("7")), "OK");
    CI::AcionaGuilhotina(a.ctx);
    // The cutter call has no answer of its own to check, so its result is read from RetornoECF.
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
    usarDaruma();
    // For the drawer, Daruma answers the library's number, so success is "1" and not OK; comparing
    // with OK alone would take it for a failure. Feeding paper answers OK on both.
    EXPECT_EQ(CI::AbreGaveta(a.ctx), "1");
    EXPECT_EQ(CI::AvancaPapel(a.ctx, 1), "OK");
    // None of these commands raises a box, not even the refused drawer at the start: the answer is
    // the only sign.
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

} // namespace
} // namespace lumivo::teste
