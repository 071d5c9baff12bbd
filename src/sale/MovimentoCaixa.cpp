/*
 * Carries a cash float or a withdrawal from the typed amount to a stored movement. cmdOK_Click
 * drives the steps in order: parse the amount, check the day, register on the printer, save,
 * announce and send. The helpers it calls receive only the context, so the type, purpose and
 * amount travel in the shared EstadoGlobal. They are set before those calls and cleared by limpar
 * on every way out, so that no movement leaks into the next.
 */
#include "sale/MovimentoCaixa.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Utilidades.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "nfce/MovimentoCaixa.h"

namespace lumivo {

namespace {

// Text that does not fit the format gives an invalid QDate, which ZJaEmitida has to test for.
QDate data(const QString& t) { return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

MovimentoCaixaLogica::MovimentoCaixaLogica(Contexto& ctx, TipoMovimentoCaixa tipo) : m_ctx(ctx), m_tipo(tipo) {}

QString MovimentoCaixaLogica::legenda() const {
    return m_tipo == TipoMovimentoCaixa::Suprimento ? QStringLiteral(" Fundo de caixa") : QStringLiteral(" Sangria");
}
QString MovimentoCaixaLogica::codigo() const {
    return m_tipo == TipoMovimentoCaixa::Suprimento ? QStringLiteral("02") : QStringLiteral("01");
}
int MovimentoCaixaLogica::tamanhoMaximoValor() const { return m_tipo == TipoMovimentoCaixa::Suprimento ? 0 : 9; }
QString MovimentoCaixaLogica::dicaValor() const {
    return m_tipo == TipoMovimentoCaixa::Suprimento ? QStringLiteral("Informe o valor do fundo de caixa")
                                                    : QStringLiteral("Informe o valor da sangria");
}
QString MovimentoCaixaLogica::dicaConfirmar() const {
    return m_tipo == TipoMovimentoCaixa::Suprimento ? QStringLiteral("Confirmar suprimento")
                                                    : QStringLiteral("Confirmar sangria");
}
QString MovimentoCaixaLogica::primeiraLinhaErro() const {
    return m_tipo == TipoMovimentoCaixa::Suprimento ? QStringLiteral("ERRO ao realizar Suprimento!")
                                                    : QStringLiteral("ERRO ao realizar Sangria!");
}
// Both texts end in the currency sign because cmdOK_Click appends the amount as typed.
QString MovimentoCaixaLogica::textoSucesso() const {
    return m_tipo == TipoMovimentoCaixa::Suprimento ? QStringLiteral("SUPRIMENTO REALIZADO COM SUCESSO! R$: ")
                                                    : QStringLiteral("SANGRIA REALIZADA COM SUCESSO!    R$: ");
}

QString MovimentoCaixaLogica::FormatNumero(const QString& numero, int decimais, int divisor) {
    return Funcoes_Genericas::FormatNumero(numero, decimais, divisor);
}

// Runs on the whole text after a key. An empty result from FormatNumero counts as refused, and one
// character is dropped from the end, enough to undo a single bad keystroke. Text that is still
// refused after that becomes "0,00".
QString MovimentoCaixaLogica::txtValor_KeyUp(const QString& texto) {
    QString t = texto;
    if (FormatNumero(t, 2, 100).isEmpty())
        t.chop(1);
    if (t.isEmpty())
        t = QStringLiteral("0");
    const QString f = FormatNumero(t, 2, 100);
    return f.isEmpty() ? QStringLiteral("0,00") : f;
}

// Works on the digits as whole numbers, so no cent is lost to binary fractions. Thousands dots are
// dropped: "1.234,5" becomes 1234 and "5", giving 123450. An empty whole part counts as zero, so
// ",5" is 50. A second comma or a third decimal gives no value.
std::optional<qint64> MovimentoCaixaLogica::centavos(const QString& valor) {
    QString t = valor.trimmed();
    t.remove(QLatin1Char('.'));
    const QStringList partes = t.split(QLatin1Char(','));
    if (partes.size() > 2)
        return std::nullopt;
    const auto inteira = digitosInteiro(partes[0].isEmpty() ? QStringLiteral("0") : partes[0]);
    const QString fracao = partes.size() == 2 ? partes[1] : QString();
    if (!inteira || fracao.size() > 2 || (!fracao.isEmpty() && !digitosInteiro(fracao)))
        return std::nullopt;
    // Padding on the right makes a lone decimal digit count as tens of cents: "5" becomes "50",
    // and an empty fraction becomes "00".
    return *inteira * 100 + fracao.leftJustified(2, QLatin1Char('0')).toLongLong();
}

void MovimentoCaixaLogica::limpar() {
    EstadoGlobal& g = *m_ctx.g;
    g.TipoOperacaoNaoFiscal.clear();
    g.FinalidadeOperacaoNaoFiscal.clear();
    g.ValorOperacaoNaoFiscal = 0;
}

// Shows the headline for the movement's type, with the reason below it when there is one, and
// clears the shared state, so the caller only has to return false.
void MovimentoCaixaLogica::recusar(const QString& segundaLinha) {
    QString texto = primeiraLinhaErro();
    if (!segundaLinha.isEmpty())
        texto += QStringLiteral("\r\n") + segundaLinha;
    m_ctx.msg->erro(texto, m_ctx.g->TituloSistema);
    limpar();
}

// The day is closed when the printer's last Z reduction moved today's date. A printer that has
// made no reduction yet (its date then reads as the computer's) and NFC-e mode pass.
bool MovimentoCaixaLogica::ZJaEmitida() {
    EstadoGlobal& g = *m_ctx.g;
    if (!ehTecnologia(*m_ctx.g, "BEMATECH") && !ehTecnologia(*m_ctx.g, "DARUMA"))
        return false;
    bool ok = false;
    // An empty or non-numeric counter leaves ok false and is treated like zero reductions.
    const int reducoes = g.ContadorReducoes.trimmed().toInt(&ok);
    if (!ok || reducoes == 0)
        return false;
    const QDate ultimaZ = data(g.DataMovimentoECF);
    // The validity test is needed because two invalid QDates compare equal: without it, two
    // unreadable dates would count as a closed day.
    return ultimaZ.isValid() && ultimaZ == data(g.DataECF);
}

// The movement on the fiscal printer, with the amount as the box shows it; true when taken.
bool MovimentoCaixaLogica::RegistraNaImpressora(const QString& valor) {
    EstadoGlobal& g = *m_ctx.g;
    // The bytes are held in a named variable so that the pointer from constData stays valid during
    // the driver call.
    const QByteArray v = valor.toLatin1();
    const bool suprimento = m_tipo == TipoMovimentoCaixa::Suprimento;
    // Stays 0 when the library, its function or a known printer technology is missing, so each of
    // these ends as a refusal.
    int r = 0;
    if (ehTecnologia(*m_ctx.g, "BEMATECH")) {
        BibliotecaBematech* b = m_ctx.driverECF ? m_ctx.driverECF->bematech : nullptr;
        if (b && suprimento && b->Bematech_FI_Suprimento)
            r = b->Bematech_FI_Suprimento(v.constData(), "Dinheiro");
        else if (b && !suprimento && b->Bematech_FI_Sangria)
            r = b->Bematech_FI_Sangria(v.constData());
        g.RetornoECF = r;
    } else if (ehTecnologia(*m_ctx.g, "DARUMA")) {
        BibliotecaDaruma* d = m_ctx.driverECF ? m_ctx.driverECF->daruma : nullptr;
        if (d && suprimento && d->Daruma_FI_Suprimento)
            r = d->Daruma_FI_Suprimento(v.constData(), "Dinheiro");
        else if (d && !suprimento && d->Daruma_FI_Sangria)
            r = d->Daruma_FI_Sangria(v.constData());
        g.RetornoECF = r;
    }
    return r == 1;
}

// The movement's row and, on a printer, the printer's non-fiscal receipt row one second after
// the time read: both or neither.
bool MovimentoCaixaLogica::GravaMovimento() { return Funcoes_Genericas::GravaMovimentoComDocumento(m_ctx); }

// Returns true only after the movement was saved; each false has already shown its message and
// cleared the state.
bool MovimentoCaixaLogica::cmdOK_Click(const QString& valor, const QString& finalidade) {
    EstadoGlobal& g = *m_ctx.g;
    g.TipoOperacaoNaoFiscal = codigo();
    g.FinalidadeOperacaoNaoFiscal = finalidade.trimmed();
    // An empty box parses to 0 cents and is refused below together with malformed text.
    const auto c = centavos(valor);
    // A movement of no money is no movement.
    if (!c || *c <= 0) {
        m_ctx.msg->erro(dicaValor(), g.TituloSistema);
        limpar();
        return false;
    }
    g.ValorOperacaoNaoFiscal = double(*c) / 100.0;
    // The serial printers have no float or withdrawal command: nothing would register it.
    if (ehTecnologia(*m_ctx.g, "YANCO") || ehTecnologia(*m_ctx.g, "NCR")) {
        recusar(QStringLiteral("Não Implementado!"));
        return false;
    }

    (void)Comandos_Impressora::DataMovimentoUltimaReducao(m_ctx);
    (void)Comandos_Impressora::DataHoraImpressora(m_ctx);
    (void)Comandos_Impressora::NumeroReducoes(m_ctx);
    // ZJaEmitida only compares the counter and dates held in the shared state, so the printer
    // queries have to come before it.
    if (ZJaEmitida()) {
        recusar(QStringLiteral("Redução Z já Emitida"));
        return false;
    }
    // In NFC-e mode the first test ends the condition, so no printer driver is called.
    if (!ehTecnologia(*m_ctx.g, "NFC-e") && !RegistraNaImpressora(valor)) {
        recusar({});
        return false;
    }
    // The rows carry the COO of the document the printer just printed for the movement.
    (void)Comandos_Impressora::NumeroCupom(m_ctx);
    if (!GravaMovimento()) {
        recusar(QStringLiteral("Movimento não gravado."));
        return false;
    }
    // Printed only once the movement is saved, so a failed save leaves no slip.
    if (ehTecnologia(*m_ctx.g, "NFC-e"))
        Funcoes_Genericas::ImprimeMovimentoCaixa(m_ctx);

    if (m_ctx.status)
        m_ctx.status->mostrar(textoSucesso() + valor);
    // The callback is optional, and it runs before the sending, so the dialog does not wait for
    // that call.
    if (fechar)
        fechar();
    if (m_ctx.status)
        m_ctx.status->mostrar(QStringLiteral("OK"));
    // Must come before limpar: it gets only the context, where the movement's type, purpose and
    // amount are still held.
    Funcoes_Genericas::EnviaMovimentoCaixaServidor(m_ctx);
    limpar();
    return true;
}

} // namespace lumivo
