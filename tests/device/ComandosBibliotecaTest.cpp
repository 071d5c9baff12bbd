// The driver on the Bematech and Daruma technologies, over the library stand-ins loaded for
// real: each test copies the built libraries into a folder of its own, so each printer starts
// from a fresh memory whose identification and faults the test writes in its settings file.

#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "device/ImpressoraBiblioteca.h"

#include <functional>
#include <memory>

namespace {

using namespace lumivo;
using namespace lumivo::teste;
namespace CI = lumivo::Comandos_Impressora;
namespace FG = lumivo::Funcoes_Genericas;

// The common settings of both printers. It ends with a complete line, so a test can append a new
// section such as [Falhas] directly. The ";1" after Cartao is its linked flag, and short numbers
// are widened by the printer: Loja=2 is read as 0002.
const char* const kIdentificacao = "[Relogio]\nFixo=2026-12-15T09:30:05\n"
                                   "[Identificacao]\nNumeroSerie=SERIE0000000000001\nNumeroSerieMF=MF0000000000000007\n"
                                   "Marca=MARCA\nModelo=MP-4000 TH FI\nFirmware=010300\nMFAdicional=A\n"
                                   "NumeroUsuario=3\nLoja=2\nCaixa=5\nSimbolo=R$\nCliche1=LOJA TESTE\n"
                                   "[FormasPagamento]\nForma1=Dinheiro\nForma2=Cartao;1\n";

// The library printers with a fuller identification and the clock of 15/12/2026 09:30:05.
class Biblioteca : public ImpressoraBiblioteca {
protected:
    // The base fixture is set up first; then its settings are replaced by the identification with
    // no faults, before a test loads a library.
    void SetUp() override {
        ImpressoraBiblioteca::SetUp();
        configurarFalhas({});
    }
    // The printer's settings: identification plus `extra` (faults).
    void configurarFalhas(const QString& extra) { escreverConfiguracao(QString::fromLatin1(kIdentificacao) + extra); }
};

// One reading: the operation and what it must leave.
struct Leitura {
    // Shown in the trace of a failure, since the checks of a table share the same loop.
    const char* nome;
    // Calls the driver and checks the value it returns.
    std::function<void(Contexto&)> executar;
    // Checks what the call left in the shared state; it is empty where the returned value says
    // enough.
    std::function<void(const EstadoGlobal&)> conferir;
};

// Runs the rows in order on one context, so a row sees what the earlier ones left in the shared
// state. A row such as ReducaoZPendente, which compares dates read before it, would not mean the
// same if moved to the top.
void conferirTabela(Contexto& ctx, const std::vector<Leitura>& tabela) {
    for (const Leitura& l : tabela) {
        SCOPED_TRACE(l.nome);
        l.executar(ctx);
        l.conferir(*ctx.g);
    }
}

// The receipt is printed straight through the library, and only the readings go through the
// driver, so a wrong value points at the reading code.
TEST_F(Biblioteca, BematechReadingsFillTheSharedState) {
    usarBematech();
    // A day with one receipt, so counters and totals are not all zero.
    ASSERT_EQ(bema->Bematech_FI_LeituraX(), 1);
    ASSERT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1);
    // One item of 12,50, paid in full below; the grand total, the gross sale and the Dinheiro
    // total are all expected to show this amount.
    ASSERT_EQ(bema->Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", "12,50", "1,000", "0", "0", "01", "UN"), 1);
    ASSERT_EQ(bema->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000000"), 1);
    ASSERT_EQ(bema->Bematech_FI_EfetuaFormaPagamento("Dinheiro", "00000000001250"), 1);
    ASSERT_EQ(bema->Bematech_FI_TerminaFechamentoCupom("OBRIGADO"), 1);

    // Anything but zero will do: the Contadores row expects the three to add up to 0, which proves
    // that the readings wrote them.
    a.g.ContadorCDC = a.g.ContadorGRG = a.g.ContadorGNF = 7;
    // The readings expect document 2, because the X reading took number 1, but fiscal receipt 1.
    // RetornaCRO is listed although it answers false here, to pin down that it also leaves its
    // field empty.
    const std::vector<Leitura> tabela{
        {"StatusCupom", [](Contexto& c) { EXPECT_EQ(CI::StatusCupom(c).toInt(), 1); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.EstadoCupom, 1); EXPECT_EQ(g.RetornoECF.toInt(), 1); }},
        {"VerificaImpressora", [](Contexto& c) { EXPECT_EQ(CI::VerificaImpressora(c), "OK"); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.StatusVerificaImpressora, "OK"); EXPECT_EQ(g.StatusST1, 0); }},
        {"LeStatusBematech", [](Contexto& c) { EXPECT_TRUE(FG::LeStatusBematech(c)); },
         [](const EstadoGlobal& g) {
             EXPECT_EQ(g.StatusMemoriaFiscal, "0");
             // 1 is a closed drawer, the state of a printer without injected faults.
             EXPECT_EQ(g.StatusGaveta, "1");
             EXPECT_EQ(g.StatusPapel, "0");
             EXPECT_EQ(g.StatusCupomECF, "1");
         }},
        {"NumeroLoja", [](Contexto& c) { EXPECT_EQ(CI::NumeroLoja(c), "0002"); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroLojaECF, "0002"); }},
        {"NumeroCaixa", [](Contexto& c) { EXPECT_EQ(CI::NumeroCaixa(c), "0005"); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroCaixaECF, "0005"); }},
        {"SimboloMoeda", [](Contexto& c) { EXPECT_EQ(CI::SimboloMoeda(c), "R$"); }, [](const EstadoGlobal&) {}},
        {"NumeroSerie", [](Contexto& c) { EXPECT_EQ(CI::NumeroSerie(c), "SERIE0000000000001"); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroSerieECF, "SERIE0000000000001"); }},
        {"ClicheProprietario", [](Contexto& c) { EXPECT_TRUE(CI::ClicheProprietario(c).startsWith("LOJA TESTE")); },
         [](const EstadoGlobal&) {}},
        {"DataHoraImpressora", [](Contexto& c) { EXPECT_EQ(CI::DataHoraImpressora(c), "15/12/26 09:30:05"); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.DataECF, "15/12/2026"); EXPECT_EQ(g.HoraECF, "09:30:05"); }},
        {"NumeroCupom", [](Contexto& c) { EXPECT_TRUE(CI::NumeroCupom(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroCOO.toString(), "000002"); }},
        {"ContadorCupomFiscal", [](Contexto& c) { EXPECT_TRUE(CI::ContadorCupomFiscal(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.ContadorCCF, 1); }},
        {"NumeroReducoes", [](Contexto& c) { EXPECT_EQ(CI::NumeroReducoes(c), "0000"); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroReducao, "0000"); }},
        {"GrandeTotal", [](Contexto& c) { EXPECT_TRUE(CI::GrandeTotal(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.GrandeTotalECF, "000000000000001250"); }},
        {"VendaBruta", [](Contexto& c) { EXPECT_TRUE(CI::VendaBruta(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.VendaBrutaDiaria, "000000000000001250"); }},
        {"RetornaCRO (no Bematech branch)", [](Contexto& c) { EXPECT_FALSE(CI::RetornaCRO(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.ContadorReinicios, ""); }},
        {"Contadores", [](Contexto& c) {
             EXPECT_TRUE(CI::ContadorComprovantesCredito(c));
             EXPECT_TRUE(CI::ContadorRelatoriosGerenciais(c));
             EXPECT_TRUE(CI::NumeroOperacoesNaoFiscais(c));
         },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.ContadorCDC + g.ContadorGRG + g.ContadorGNF, 0); }},
        {"DataMovimentoUltimaReducao (none yet: today)", [](Contexto& c) { EXPECT_TRUE(CI::DataMovimentoUltimaReducao(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.DataMovimentoECF, "16/12/2026"); }},
        {"DataHoraUltimoDocumento", [](Contexto& c) { EXPECT_TRUE(CI::DataHoraUltimoDocumento(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.DataUltimoDocumento, "15/12/2026"); }},
        {"DataHoraGravacaoSWBasico", [](Contexto& c) { EXPECT_TRUE(CI::DataHoraGravacaoSWBasico(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.MFAdicional, "A"); EXPECT_EQ(g.DataHoraGravacaoSB.size(), 20); }},
        {"NumeroSubstituicoesProprietario", [](Contexto& c) { EXPECT_TRUE(CI::NumeroSubstituicoesProprietario(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroUsuarioECF, "0003"); }},
        {"MarcaModeloTipo", [](Contexto& c) { EXPECT_TRUE(CI::MarcaModeloTipo(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.MarcaECFInformada, "MARCA"); EXPECT_EQ(g.ModeloECFInformado, "MP-4000 TH FI"); }},
        {"ModeloImpressora", [](Contexto& c) { EXPECT_TRUE(CI::ModeloImpressora(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.RetornoModeloECF, "MP-4000 TH FI"); }},
        {"VersaoFirmware", [](Contexto& c) { EXPECT_TRUE(CI::VersaoFirmware(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.VersaoSB, "010300"); }},
        {"NumeroSerieMemoriaFiscal", [](Contexto& c) { EXPECT_TRUE(CI::NumeroSerieMemoriaFiscal(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroSerieMFD, "MF0000000000000007  "); }},
        {"VerificaFormasPagamento", [](Contexto& c) { EXPECT_TRUE(CI::VerificaFormasPagamento(c)); },
         [](const EstadoGlobal& g) {
             EXPECT_EQ(g.FormasPagamentoECF[0], "Dinheiro");
             // The printer's 14 digits, 00000000001250, become 12.50 as a number.
             EXPECT_DOUBLE_EQ(g.ValoresFormasPagamentoECF[0], 12.50);
             EXPECT_EQ(g.VinculadoFormasPagamentoECF[0], 0);
             EXPECT_EQ(g.FormasPagamentoECF[1], "Cartao");
             EXPECT_EQ(g.VinculadoFormasPagamentoECF[1], 1);
         }},
        {"ReducaoZPendente (movement date is the printer date)",
         [](Contexto& c) { EXPECT_FALSE(FG::ReducaoZPendente(c)); }, [](const EstadoGlobal&) {}},
    };
    conferirTabela(a.ctx, tabela);
    // Readings that succeed must not stop the operator with a message; on failure the texts are
    // printed.
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();

    ASSERT_TRUE(FG::LeParametrosBematech(a.ctx));
    EXPECT_EQ(a.g.NumeroLoja, "0002");
    // The Bematech date keeps its two-digit year here, although DataECF has four digits.
    EXPECT_EQ(a.g.DataHoraParametroECF, "15/12/26-09:30:05");
    // The header line is padded with blanks to 42 characters.
    EXPECT_EQ(a.g.CabecalhoECF1, QStringLiteral("LOJA TESTE").leftJustified(42));
    EXPECT_EQ(a.g.AliquotasECF[7], "-0000");
}

// StatusCupom answers 2 both for a receipt taking items and for one being closed.
// FechamentoIniciadoECF is what tells the two apart, so a caller has to look at both.
TEST_F(Biblioteca, BematechOpenReceiptAndClosingFlags) {
    usarBematech();
    ASSERT_EQ(bema->Bematech_FI_LeituraX(), 1);
    ASSERT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1);
    EXPECT_EQ(CI::StatusCupom(a.ctx).toInt(), 2);
    EXPECT_EQ(a.g.FechamentoIniciadoECF, 0);
    ASSERT_EQ(bema->Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", "12,50", "1,000", "0", "0", "01", "UN"), 1);
    // The closing starts with a zero discount, so the flag is the only thing expected to differ
    // from the reading above.
    ASSERT_EQ(bema->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000000"), 1);
    EXPECT_EQ(CI::StatusCupom(a.ctx).toInt(), 2);
    EXPECT_EQ(a.g.EstadoCupom, 2);
    EXPECT_EQ(a.g.FechamentoIniciadoECF, 1);
    // A Z is due once the movement date is not the printer date and the day sold something.
    a.g.DataECF = QStringLiteral("17/12/2026");
    // DataECF was set by hand, since the printer's own clock stays on the 15th; the 12,50 item is
    // the day's sale.
    EXPECT_TRUE(FG::ReducaoZPendente(a.ctx));
}

// Fields are filled with known values before each failing reading, to tell a reading that keeps
// the old value from one that overwrites it.
TEST_F(Biblioteca, BematechSilentPrinterGivesTheFailureAnswers) {
    // Written before the library is loaded, so the printer is silent from the first question.
    configurarFalhas(QStringLiteral("[Falhas]\nDesligada=1\n"));
    usarBematech();
    EXPECT_EQ(CI::VerificaImpressora(a.ctx), "ERRO");
    // 3 stands for no answer, for the drawer as for the paper, apart from the real states 0, 1 and
    // 2 seen in the other tests.
    EXPECT_EQ(CI::VerificaEstadoGaveta(a.ctx), 3);
    EXPECT_EQ(CI::VerificaEstadoPapel(a.ctx), 3);
    EXPECT_FALSE(FG::LeStatusBematech(a.ctx));
    // The four questions above leave exactly two boxes.
    EXPECT_EQ(a.msg.textos(), QStringList({"Impressora Não Responde", "Impressora Não Responde"}));
    // Cleared so that the single box expected at the end also shows that the failed readings in
    // between open none.
    a.msg.caixas.clear();
    a.g.DataECF = QStringLiteral("01/01/2026");
    EXPECT_EQ(CI::DataHoraImpressora(a.ctx), "Erro");
    EXPECT_EQ(a.g.DataECF, "01/01/2026") << "no fresh date from a silent printer";
    a.g.ContadorCCF = 4;
    EXPECT_FALSE(CI::ContadorCupomFiscal(a.ctx));
    EXPECT_EQ(a.g.ContadorCCF, 4);
    EXPECT_FALSE(CI::DataHoraUltimoDocumento(a.ctx));
    // Unlike the fields that keep their value, this one is overwritten with ERRO, padded to the
    // ten characters of a date.
    EXPECT_EQ(a.g.DataUltimoDocumento, "ERRO      ");
    EXPECT_NE(a.g.RetornoECF.toInt(), 1);
    a.g.FormasPagamentoECF[0] = QStringLiteral("ANTES");
    EXPECT_FALSE(CI::VerificaFormasPagamento(a.ctx));
    EXPECT_EQ(a.g.FormasPagamentoECF[0], "ANTES");

    // The combined reading reports its failure once, in a critical box, and not once for each
    // value it could not read.
    EXPECT_FALSE(FG::LeParametrosBematech(a.ctx));
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);
    EXPECT_TRUE(a.msg.caixas[0].texto.startsWith("Erro de comunicação com a impressora fiscal!\r\n01 - "));
}

// 2 is little paper and 1 is none. Little paper still lets the printer work, so VerificaImpressora
// stays OK there and turns to ERRO only when the paper is out.
TEST_F(Biblioteca, BematechPaperStateFromStatusBytes) {
    struct Caso {
        const char* falha;
        int papel;
        QString verifica;
    };
    const Caso casos[] = {{"PoucoPapel=1", 2, "OK"}, {"SemPapel=1", 1, "ERRO"}};
    for (const Caso& c : casos) {
        // Each pass replaces the settings, so the two faults never add up.
        configurarFalhas(QStringLiteral("[Falhas]\n") + QLatin1String(c.falha) + u'\n');
        usarBematech();
        EXPECT_EQ(CI::VerificaEstadoPapel(a.ctx), c.papel) << c.falha;
        EXPECT_EQ(CI::VerificaImpressora(a.ctx), c.verifica) << c.falha;
    }
}

// Programming the forms must end without a message whether or not silence was asked for, and
// repeating it must not create duplicates.
TEST_F(Biblioteca, BematechPaymentFormProgrammingShowsNoBox) {
    usarBematech();
    a.g.UsaTefPadrao = QStringLiteral("1");
    // The first name has blanks around it and has to match the printer's existing Dinheiro instead
    // of becoming a new form.
    const char* nomes[] = {" Dinheiro ", "CHEQUE", "REC DIVERSOS", "OUTROS", "TICKET"};
    for (size_t i = 0; i < 5; ++i)
        a.g.FormasPagamento[i] = QLatin1String(nomes[i]);
    // The second pass finds the forms already programmed by the first. ProgramacaoSilenciosa is
    // back at 0 after each, so a request for silence lasts for one run.
    for (const int silenciosa : {1, 0}) {
        a.g.ProgramacaoSilenciosa = silenciosa;
        EXPECT_TRUE(CI::ProgramaFormaPagamento(a.ctx));
        EXPECT_EQ(a.g.ProgramacaoSilenciosa, 0);
        EXPECT_TRUE(a.msg.caixas.isEmpty());
    }
    // The fourth form was given as OUTROS and was replaced by the card form, padded to 15
    // characters.
    EXPECT_EQ(a.g.FormasPagamento[3], "CARTAO         ");
    ASSERT_TRUE(CI::VerificaFormasPagamento(a.ctx));
    // Free slots are skipped, so the list shows just the names in the printer's order: its own two
    // first, then the three that were new.
    QStringList programadas;
    for (const QString& f : a.g.FormasPagamentoECF)
        if (!f.isEmpty())
            programadas << f;
    // "CARTAO" is the printer's "Cartao" already (names compare without case).
    EXPECT_EQ(programadas, QStringList({"Dinheiro", "Cartao", "CHEQUE", "REC DIVERSOS", "TICKET"}));
    // Matching the existing Cartao keeps its linked flag, which the card voucher depends on.
    EXPECT_EQ(a.g.VinculadoFormasPagamentoECF[1], 1);
}

// No receipt is printed first, so totals and reduction number are zero. Several answers differ in
// shape from the Bematech ones: the receipt state is the text "0", the year has four digits, the
// user number two digits instead of four, and the serial number keeps its padding blanks with the
// MF letter after them.
TEST_F(Biblioteca, DarumaReadingsFillTheSharedState) {
    usarDaruma();
    const std::vector<Leitura> tabela{
        {"StatusCupom", [](Contexto& c) { EXPECT_EQ(CI::StatusCupom(c), QVariant(QStringLiteral("0"))); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.EstadoCupom, 0); }},
        {"VerificaImpressora", [](Contexto& c) { EXPECT_EQ(CI::VerificaImpressora(c), "OK"); }, [](const EstadoGlobal&) {}},
        {"LeStatusDaruma", [](Contexto& c) { EXPECT_TRUE(FG::LeStatusDaruma(c)); },
         [](const EstadoGlobal& g) {
             EXPECT_EQ(g.StatusMemoriaFiscal, "0");
             // "0" is paper present, the same code that the Bematech status reading leaves.
             EXPECT_EQ(g.StatusPapel, "0");
             EXPECT_EQ(g.StatusCupomECF, "0");
         }},
        {"NumeroLoja", [](Contexto& c) { EXPECT_EQ(CI::NumeroLoja(c), "0002"); }, [](const EstadoGlobal&) {}},
        {"NumeroCaixa", [](Contexto& c) { EXPECT_EQ(CI::NumeroCaixa(c), "0005"); }, [](const EstadoGlobal&) {}},
        {"SimboloMoeda", [](Contexto& c) { EXPECT_EQ(CI::SimboloMoeda(c), "R$"); }, [](const EstadoGlobal&) {}},
        {"NumeroSerie (index 78 with the MF letter)", [](Contexto& c) { (void)CI::NumeroSerie(c); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroSerieECF, "SERIE0000000000001  A"); EXPECT_EQ(g.CodigoRetornoECF, 1); }},
        {"DataHoraImpressora", [](Contexto& c) { EXPECT_EQ(CI::DataHoraImpressora(c), "15/12/2026 09:30:05"); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.DataECF, "15/12/2026"); EXPECT_EQ(g.HoraECF, "09:30:05"); }},
        {"NumeroCupom", [](Contexto& c) { EXPECT_TRUE(CI::NumeroCupom(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroCOO.toString().size(), 6); }},
        {"NumeroReducoes", [](Contexto& c) { EXPECT_EQ(CI::NumeroReducoes(c), "0000"); }, [](const EstadoGlobal&) {}},
        {"GrandeTotal", [](Contexto& c) { EXPECT_TRUE(CI::GrandeTotal(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.GrandeTotalECF, "000000000000000000"); }},
        {"RetornaCRO", [](Contexto& c) { EXPECT_TRUE(CI::RetornaCRO(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.ContadorReinicios.trimmed().toInt(), 1); }},
        {"DataHoraGravacaoSWBasico", [](Contexto& c) { EXPECT_TRUE(CI::DataHoraGravacaoSWBasico(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.MFAdicional, "A"); EXPECT_EQ(g.DataHoraGravacaoSB.size(), 19); }},
        {"NumeroSubstituicoesProprietario", [](Contexto& c) { EXPECT_TRUE(CI::NumeroSubstituicoesProprietario(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroUsuarioECF, "03"); }},
        {"MarcaModeloTipo", [](Contexto& c) { EXPECT_TRUE(CI::MarcaModeloTipo(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.MarcaECFInformada, "MARCA"); }},
        {"VersaoFirmware", [](Contexto& c) { EXPECT_TRUE(CI::VersaoFirmware(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.VersaoSB, "010300"); }},
        {"NumeroSerieMemoriaFiscal", [](Contexto& c) { EXPECT_TRUE(CI::NumeroSerieMemoriaFiscal(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.NumeroSerieMFD, "MF0000000000000007  "); }},
        {"VerificaFormasPagamento", [](Contexto& c) { EXPECT_TRUE(CI::VerificaFormasPagamento(c)); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.FormasPagamentoECF[0], "Dinheiro"); }},
        {"DataMovimentoUltimaReducao", [](Contexto& c) { (void)CI::DataMovimentoUltimaReducao(c); },
         [](const EstadoGlobal& g) { EXPECT_EQ(g.DataMovimentoECF.size(), 10); EXPECT_TRUE(g.RetornoDLL.isEmpty()); }},
    };
    conferirTabela(a.ctx, tabela);
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();

    ASSERT_TRUE(FG::LeParametrosDaruma(a.ctx));
    // Date and time are joined by a hyphen as for Bematech, but with the full year.
    EXPECT_EQ(a.g.DataHoraParametroECF, "15/12/2026-09:30:05");
    EXPECT_EQ(a.g.NumeroLoja, "0002");
}

// First the printer answers but refuses chosen functions, then it is switched off with the library
// still loaded. A refused reading must keep the earlier value in the shared state.
TEST_F(Biblioteca, DarumaRefusalsAndSilence) {
    configurarFalhas(QStringLiteral("[Falhas]\nDaruma_FI_NumeroLoja=0\nDaruma_FI_GrandeTotal=0\n"
                              "Daruma_FI_StatusCupomFiscal=0\nDaruma_FI_VerificaEstadoImpressora=0\n"));
    usarDaruma();
    // 7 is none of the states the driver reports in these tests, so finding it again shows that
    // the failed reading, which answers 5, did not write here.
    a.g.EstadoCupom = 7;
    EXPECT_EQ(CI::StatusCupom(a.ctx).toInt(), 5);
    EXPECT_EQ(a.g.EstadoCupom, 7);
    EXPECT_EQ(CI::NumeroLoja(a.ctx), "ERRO");
    a.g.GrandeTotalECF = QStringLiteral("000000000000000099");
    EXPECT_FALSE(CI::GrandeTotal(a.ctx));
    EXPECT_EQ(a.g.GrandeTotalECF, "000000000000000099");
    // An empty optional means that the paper state is unknown, and the operator gets a box for it.
    EXPECT_FALSE(CI::VerificaEstadoPapel(a.ctx).has_value());
    // The refusals before it, of the receipt state, store number and grand total, showed no box of
    // their own.
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto, "Erro Status do Papel");
    EXPECT_FALSE(FG::LeParametrosDaruma(a.ctx));

    // The new text drops the refusals, so what follows is due to the silence alone.
    configurarFalhas(QStringLiteral("[Falhas]\nDesligada=1\n"));
    EXPECT_FALSE(FG::LeStatusDaruma(a.ctx));
    // This failure is shown on the status line.
    EXPECT_EQ(a.status.texto(), "Problemas Encontrado na Impressora");
    EXPECT_EQ(a.g.StatusImpressora, "5");
    EXPECT_EQ(CI::VerificaImpressora(a.ctx), "ERRO");
}

// No library is loaded here; just the technology name is set. Each driver function must then give
// its ordinary failure answer instead of calling through a null pointer.
TEST_F(Biblioteca, MissingLibraryBehavesAsASilentPrinter) {
    a.g.TecnologiaECF = QStringLiteral("BEMATECH");
    EXPECT_EQ(CI::VerificaImpressora(a.ctx), "ERRO");
    // The same number as with a working printer and no receipt open, so a caller cannot learn from
    // it that the library is absent.
    EXPECT_EQ(CI::StatusCupom(a.ctx).toInt(), 1);
    EXPECT_FALSE(FG::LeParametrosBematech(a.ctx));
    // Changing the name is enough to send the following calls down the Daruma path.
    a.g.TecnologiaECF = QStringLiteral("DARUMA");
    EXPECT_EQ(CI::NumeroLoja(a.ctx), "ERRO");
    EXPECT_FALSE(FG::LeParametrosDaruma(a.ctx));
}

} // namespace
