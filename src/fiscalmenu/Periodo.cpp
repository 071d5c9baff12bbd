/*
 * Turns two typed dates into a checked period and runs the payment-means report for it. The OK
 * routine leads to the validation, which parses both dates, asks the printer for the day's gross
 * sales, records the payment totals if there are any, and then prints. The printer's answer
 * arrives through a field of the shared global state, so it has to be requested right before it is
 * read.
 */
#include "fiscalmenu/Periodo.h"

#include "base/Contexto.h"
#include "base/Dinheiro.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "device/Comandos_Impressora.h"
#include "fiscalday/Grava_Finalizadoras.h"
#include "fiscalmenu/MeiosPagamento.h"

namespace lumivo {

namespace {

const QString kDatasValidas = QStringLiteral("Favor Informar Datas Validas!");

// The banner comes off on every way out of the work.
class Aguarde {
public:
    // Only a reference is kept, so the callable must outlive this object. An empty one is skipped
    // at both ends.
    explicit Aguarde(const std::function<void(bool)>& f) : m_f(f) {
        if (m_f)
            m_f(true);
    }
    ~Aguarde() {
        if (m_f)
            m_f(false);
    }
    // A copy would switch the banner off a second time, while the work is still going on.
    Aguarde(const Aguarde&) = delete;
    Aguarde& operator=(const Aguarde&) = delete;

private:
    const std::function<void(bool)>& m_f;
};

} // namespace

bool Frm_PeriodoLogica::SoNumeros(QChar tecla) {
    return (tecla >= u'0' && tecla <= u'9') || tecla == QChar(8);
}

// "05032024" gives day 05, month 03 and year 2024. "31022024" has the right shape but names no
// real day, so QDate comes out invalid, which callers detect with isValid().
QDate Frm_PeriodoLogica::dataDigitada(const QString& digitos) {
    if (digitos.size() != 8 || !digitosInteiro(digitos))
        return {};
    // Day, month and year from their own digits: never read under a regional order.
    return QDate(digitos.mid(4, 4).toInt(), digitos.mid(2, 2).toInt(), digitos.left(2).toInt());
}

bool Frm_PeriodoLogica::Command1_Click(const QString& inicial, const QString& final_) {
    if (m_ctx.g->TipoRelatorioFiscal == 1)
        return false;
    return valida_dados(inicial, final_);
}

std::optional<bool> Frm_PeriodoLogica::temVendaBruta() {
    EstadoGlobal& g = *m_ctx.g;
    (void)Comandos_Impressora::VendaBruta(m_ctx);
    if (g.TecnologiaECF == QLatin1String("BEMATECH")) {
        // The field's first 18 characters are read as a whole number of cents:
        // "000000000000012345" is 12345, so there are sales.
        const auto centavos = digitosInteiro(g.VendaBrutaDiaria.left(18));
        if (!centavos)
            return std::nullopt;
        return *centavos > 0;
    }
    if (g.TecnologiaECF == QLatin1String("DARUMA")) {
        // Here the field is decimal text, and any non-zero amount counts as sales.
        const auto v = Decimal::deTexto(g.VendaBrutaDiaria.trimmed());
        if (!v)
            return std::nullopt;
        return !v->zero();
    }
    // With any other printer technology nothing is recorded and the report still runs.
    return false;
}

bool Frm_PeriodoLogica::valida_dados(const QString& inicial, const QString& final_) {
    EstadoGlobal& g = *m_ctx.g;
    // Only texts that are too short stop here; longer ones fail in dataDigitada and get the other
    // message.
    if (inicial.size() < 8 || final_.size() < 8) {
        m_ctx.msg->erro(QStringLiteral("Datas Incorretas!\r\nFavor Informar as Datas no Formato ddmmaaaa"),
                        g.TituloSistema);
        return false;
    }
    const QDate de = dataDigitada(inicial);
    const QDate ate = dataDigitada(final_);
    if (!de.isValid() || !ate.isValid()) {
        m_ctx.msg->erro(kDatasValidas, g.TituloSistema);
        return false;
    }
    // Equal dates pass, giving a period of one day.
    if (de > ate) {
        m_ctx.msg->erro(QStringLiteral("Data Inicial maior que Data Final!"), g.TituloSistema);
        return false;
    }
    DataInicial = de;
    DataFinal = ate;
    {
        Aguarde banner(aguarde);
        // The day's totals are stored before the report reads the stored totals of the period.
        const auto vendas = temVendaBruta();
        if (!vendas) {
            m_ctx.msg->erro(kDatasValidas, g.TituloSistema);
            return false;
        }
        if (*vendas)
            (void)PAF::Grava_Finalizadoras(m_ctx);
        PAF::Imprime_Meios_Pagamento(m_ctx, DataInicial, DataFinal);
    }
    return true;
}

bool Frm_PeriodoLogica::Command6_Click() {
    return m_ctx.msg->mostrar({QString(), QStringLiteral("Deseja sair ?"), Icone::Nenhum, Botoes::SimNao, 1}) ==
           Resposta::Sim;
}

} // namespace lumivo
