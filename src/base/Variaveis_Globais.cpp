/*
 * Fills the shared checkout state with its starting values: receipt counters and options, footer
 * lines, hot keys, the software house's identification and the device flags. The values come from
 * constants, the given date and folder, and the installation settings. Fields not assigned here,
 * such as the login and permissions, keep what they held when it runs again.
 */
#include "base/Variaveis_Globais.h"

#include "base/Instalacao.h"

namespace lumivo::Variaveis_Globais {

namespace {
QString centrado(int antes, const char* texto, int depois) {
    return QString(antes, QLatin1Char(' ')) + QString::fromLatin1(texto) + QString(depois, QLatin1Char(' '));
}
} // namespace

void InicializaVariaveis(EstadoGlobal& g, const QDate& hoje, const QString& pastaPrograma,
                         const InstalacaoConfig& inst) {
    g.PathDados = pastaPrograma;

    g.SimboloMoeda = QStringLiteral("R$");
    // A repeated run also puts the item count, the subtotal and, further down, the note number
    // back to zero, so it must not happen while a receipt is in progress.
    g.QuantidadeItens = 0;
    g.CasasDecimais = 2;
    g.SubTotalCupom = {};
    g.ValorUltimoItem = {};
    g.OpcaoPercentualDescontoItem = false;
    g.OpcaoPercentualAcrescimoItem = false;
    g.OpcaoPercentualDescontoSubTotal = false;
    g.OpcaoPercentualAcrescimoSubTotal = false;
    g.ClienteCupom[0].clear();

    // The blanks and the word must add up to LarguraCupom: 16 + 8 + 18 = 42. Changing a word means
    // changing its margins.
    g.RodapeCupom1 = centrado(16, "OBRIGADO", 18);
    g.RodapeCupom2 = centrado(18, "PELA", 20);
    g.RodapeCupom3 = centrado(15, "PREFERENCIA", 16);
    g.RodapeCupom4 = QString(LarguraCupom, QLatin1Char(' '));

    g.TotalizaNaFinalizadora = true;
    g.CodigoFinalizadora = QStringLiteral("00");

    // F1 to F8 are 112 to 119 and letters equal their uppercase ASCII codes. Minus and plus are
    // the numeric keypad's keys, not those of the main keyboard.
    g.TeclaF1 = 112;
    g.TeclaF2 = 113;
    g.TeclaF3 = 114;
    g.TeclaF4 = 115;
    g.TeclaF5 = 116;
    g.TeclaF6 = 117;
    g.TeclaF7 = 118;
    g.TeclaF8 = 119;
    g.TeclaLetraF = 70;
    g.TeclaD = 68;
    g.TeclaMenos = 109;
    g.TeclaMais = 107;
    g.TeclaE = 69;
    g.TeclaI = 73;
    g.TeclaC = 67;
    g.TeclaU = 85;
    g.TeclaY = 89;
    g.TeclaV = 86;
    g.TeclaH = 72;
    g.TeclaP = 80;
    g.TeclaEspaco = 32;
    g.TeclaAcima = 38;
    g.TeclaAbaixo = 40;
    g.TeclaM = 77;
    g.TeclaA = 65;
    g.TeclaZ = 90;

    g.ChavePublicaEAD = inst.ChavePublicaEAD;

    // The year appears both in the title and as VersaoPAF, so both change with the date passed in.
    const QString ano = QString::number(hoje.year()).rightJustified(4, QLatin1Char('0'));
    g.DesenvolvedorCNPJ = inst.DesenvolvedorCNPJ;
    g.DesenvolvedorIE = inst.DesenvolvedorIE;
    g.DesenvolvedorRazaoSocial = inst.DesenvolvedorRazaoSocial;
    g.TituloSistema = QStringLiteral("Lumivo NFC-e ") + ano;
    g.VersaoPAF = ano;
    g.DesenvolvedorIM = QStringLiteral("00000000000000");
    g.DesenvolvedorEndereco = inst.DesenvolvedorEndereco;
    g.DesenvolvedorCidade = inst.DesenvolvedorCidade;
    g.DesenvolvedorFone = inst.DesenvolvedorFone;
    g.DesenvolvedorResponsavel = inst.DesenvolvedorResponsavel;
    g.DesenvolvedorExecutavel = inst.DesenvolvedorExecutavel;
    g.DesenvolvedorEmail = inst.DesenvolvedorEmail;
    g.ComercializadoNome = inst.ComercializadoNome;
    g.ComercializadoFone = inst.ComercializadoFone;
    g.ComercializadoEmail = inst.ComercializadoEmail;

    g.GTInicial = 0;
    g.CupomTotalizado = 0;
    g.TipoDocumentoNaoFiscal = 0;
    g.GerandoMovimentoECF = 0;
    g.ECFCadastrado = 0;
    g.ECFInicializado = 0;
    g.CancelamentoEmFila = 0;
    g.NumeroNFCe = 0;
}

} // namespace lumivo::Variaveis_Globais
