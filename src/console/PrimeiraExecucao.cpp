/*
 * Takes the first-run terminal entries, checks them and copies them to the shared state, then
 * tests the printer. Leaving the technology list sets the labels, and Label4, not Combo2, later
 * decides which checks ValidaDados runs. ValidaDados stops at the first refusal, which shows one
 * box and records the focus target, and it sets ModoNFCe, which Command1_Click uses to choose the
 * fields it fills. The window may close only when both the validation and the printer test
 * succeed.
 */
#include "console/PrimeiraExecucao.h"

#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "console/Console.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"

#include <QLocale>
#include <QRegularExpression>
#include <cstdlib>
#include <optional>

namespace lumivo {

// These labels double as the mode marker: Label4 starts as a copy of RotuloECF and is compared
// with both texts later. They are built at run time, so an instance must not be created during
// another source file's static initialisation.
const QString PrimeiraExecucao::RotuloECF = QStringLiteral("Cód. Nac. ECF:");
const QString PrimeiraExecucao::RotuloLoja = QStringLiteral("Loja:");

namespace {

const QString SegundaLinhaZero = QStringLiteral("\r\nValor não pode ser igual a ZERO");

// A store or order number: a number in the system's locale, whole, from 1 to 32767 (the field is
// a 16-bit integer); 0 is told apart so it gets its own box. Nothing when it is not such a number.
std::optional<int> numeroInteiro(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Brazilian rules apply whatever the machine's locale: the comma is the decimal sign, so "7,0"
    // gives 7 and "7,5" is refused below as not whole.
    const double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(t, &ok);
    // The range is tested before the cast, because converting a double too large for int is
    // undefined.
    if (!ok || v < 0 || v > 32767 || v != static_cast<double>(static_cast<int>(v)))
        return std::nullopt;
    return static_cast<int>(v);
}

// The number format "0…0": fewer digits get leading zeros; a text that is no whole number stays.
QString preencheZeros(const QString& texto, int digitos) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return texto;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < 0)
        return texto;
    // The width is a minimum, so "7" with 4 digits becomes "0007" while "12345" keeps its five.
    // Existing zeros are recounted: "00012" becomes "0012".
    return QStringLiteral("%1").arg(n, digitos, 10, QLatin1Char('0'));
}

} // namespace

PrimeiraExecucao::PrimeiraExecucao(Contexto& ctx) : m_ctx(ctx) {}

QStringList PrimeiraExecucao::ListaPortas() {
    QStringList l;
    for (int i = 1; i <= 10; ++i)
        l << QStringLiteral("COM%1").arg(i);
    l << QStringLiteral("USB");
    return l;
}

QStringList PrimeiraExecucao::ListaTecnologias() {
    return {QStringLiteral("BEMATECH"), QStringLiteral("DARUMA"), QStringLiteral("NFC-e")};
}

void PrimeiraExecucao::Combo2_LostFocus() {
    Txt_CodNacECF.clear();
    // OrdemVisivel still describes the previous mode here, so this must come before it is updated
    // below.
    if (OrdemVisivel)
        Txt_Ordem.clear();
    const bool nfce = Combo2 == QLatin1String("NFC-e");
    // ValidaDados and Txt_CodNacECF_LostFocus read the mode from this label, so this handler has
    // to run after Combo2 changes and before either of them.
    Label4 = nfce ? RotuloLoja : RotuloECF;
    OrdemVisivel = nfce;
}

int PrimeiraExecucao::SoNumeros(int codigoTecla) {
    // 8 is backspace and 48 to 57 are the characters 0 to 9; the letter A, 65, gives 0.
    return (codigoTecla == 8 || (codigoTecla >= 48 && codigoTecla <= 57)) ? codigoTecla : 0;
}

void PrimeiraExecucao::Txt_CodNacECF_LostFocus() {
    if (Label4 == RotuloLoja)
        Txt_CodNacECF = preencheZeros(Txt_CodNacECF, 4);
}

void PrimeiraExecucao::Txt_Ordem_LostFocus() { Txt_Ordem = preencheZeros(Txt_Ordem, 3); }

bool PrimeiraExecucao::EnderecoValido(const QString& endereco) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const auto m = re.match(endereco);
    if (!m.hasMatch())
        return false;
    // The pattern limits only the digit count, so 256 to 999 must be refused here. Three digits at
    // most also means toInt cannot overflow.
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

// Returns false so that a check can show its box, set the focus target and fail in one return
// statement.
bool PrimeiraExecucao::recusa(const QString& texto, Campo foco) {
    m_ctx.msg->mostrar({TituloAtencao, texto, Icone::Critico, Botoes::Ok, 1});
    m_foco = foco;
    return false;
}

bool PrimeiraExecucao::ValidaDados() {
    EstadoGlobal& g = *m_ctx.g;
    m_foco = Campo::Nenhum;
    QString cnpj = Msk_CNPJ;
    cnpj.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    // Stored before the check, so a refused CNPJ also stays in the shared state.
    // "11.222.333/0001-81" is kept as "11222333000181".
    g.EmitenteCNPJ = cnpj;
    if (!Funcoes_Genericas::ValidaCNPJ(cnpj))
        return recusa(QStringLiteral("CNPJ Inválido!"), Campo::Nenhum);
    if (Combo1.trimmed().isEmpty())
        return recusa(QStringLiteral("ERRO ao informar porta serial!"), Campo::Combo1);
    if (Combo2.trimmed().isEmpty())
        return recusa(QStringLiteral("ERRO ao informar Tecnologia!"), Campo::Combo2);
    const QString endereco = txtIpServidor.trimmed();
    if (Label4.trimmed() == RotuloECF) {
        ModoNFCe = false;
        // The box only takes digits from the keyboard; a pasted letter is refused the same way.
        static const QRegularExpression seisDigitos(QStringLiteral("^\\d{6}$"));
        if (!seisDigitos.match(Txt_CodNacECF.trimmed()).hasMatch())
            return recusa(QStringLiteral("ERRO ao informar Código Nacional do ECF!"), Campo::Txt_CodNacECF);
        // The address is optional here (blank stores the local one), but what is typed must be
        // an address: it becomes the server the terminal copies to.
        if (!endereco.isEmpty() && !EnderecoValido(endereco))
            return recusa(QStringLiteral("IP do servidor inválido"), Campo::txtIpServidor);
        return true;
    }
    // In this mode the address is required, so blank is refused too.
    if (endereco.isEmpty() || !EnderecoValido(endereco))
        return recusa(QStringLiteral("IP do servidor inválido"), Campo::txtIpServidor);
    if (Label4.trimmed() != RotuloLoja)
        return true;
    ModoNFCe = true;
    const auto loja = numeroInteiro(Txt_CodNacECF);
    if (!loja)
        return recusa(QStringLiteral("ERRO ao informar Número da Loja!"), Campo::Txt_CodNacECF);
    if (*loja == 0)
        return recusa(QStringLiteral("ERRO ao informar Número de Loja!") + SegundaLinhaZero, Campo::Txt_CodNacECF);
    const auto ordem = numeroInteiro(Txt_Ordem);
    if (!ordem)
        return recusa(QStringLiteral("ERRO ao informar Número do PDV NFC-e!"), Campo::Txt_Ordem);
    if (*ordem == 0)
        return recusa(QStringLiteral("ERRO ao informar Número de Ordem do PDV no Estabelecimento!") + SegundaLinhaZero,
                      Campo::Txt_Ordem);
    return true;
}

bool PrimeiraExecucao::testaImpressora() {
    EstadoGlobal& g = *m_ctx.g;
    if (g.TecnologiaECF == QLatin1String("BEMATECH")) {
        BibliotecaBematech* b = m_ctx.driverECF ? m_ctx.driverECF->bematech : nullptr;
        // A missing library answers as a printer that is off.
        g.RetornoECF = (b && b->Bematech_FI_VerificaImpressoraLigada) ? b->Bematech_FI_VerificaImpressoraLigada() : 0;
    } else {
        // For the other technologies no device is contacted and the test always succeeds.
        g.RetornoECF = 1;
    }
    return g.RetornoECF.toInt() == 1;
}

bool PrimeiraExecucao::Command1_Click() {
    if (!ValidaDados())
        return false;
    EstadoGlobal& g = *m_ctx.g;
    g.ModoRede = true;
    // Characters 4 and 5 hold the port number: "COM1" gives 1 and "COM10" gives 10, which leaves
    // 11 free for USB.
    g.PortaECF = Combo1 == QLatin1String("USB") ? 11 : Combo1.mid(3, 2).toInt();
    g.TecnologiaECF = Combo2.trimmed();
    g.IPServidor = txtIpServidor.trimmed();
    if (ModoNFCe) {
        g.CodigoNacionalECF = QStringLiteral("990001");
        g.NumeroCaixa = Txt_Ordem.trimmed();
        g.NumeroLoja = Txt_CodNacECF.trimmed();
    } else {
        // NumeroCaixa and NumeroLoja are not touched in this mode and keep what they held.
        g.CodigoNacionalECF = Txt_CodNacECF.trimmed().leftJustified(6, QLatin1Char(' '), true);
    }
    // Runs after the assignments above because it receives only the context, and before the test
    // that talks to the printer.
    Arq_INI::ConfiguraBemaFI(m_ctx);
    if (testaImpressora())
        return true;
    // The shared state keeps the new entries after this failure; the window stays open and the
    // next accepted OK overwrites them.
    m_ctx.msg->mostrar({g.TituloSistema,
                        QStringLiteral("ERRO de comunicação com o ECF!\r\nFavor verificar Porta / Cabo de Comunicação"),
                        Icone::Critico, Botoes::Ok, 1});
    return false;
}

void PrimeiraExecucao::Command2_Click() {
    if (m_ctx.msg->mostrar({m_ctx.g->TituloSistema, QStringLiteral("Deseja sair ?"), Icone::Nenhum, Botoes::SimNao, 1}) !=
        Resposta::Sim)
        return;
    if (encerrar)
        encerrar();
    else
        std::exit(EXIT_SUCCESS);
}

} // namespace lumivo
