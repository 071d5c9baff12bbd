#include "sale/Finalizadora.h"

#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/PagamentoNaoGravado.h"
#include "sale/CupomTela.h"
#include "sale/MovimentoCaixa.h"
#include "sale/VendaItem.h"

#include <QSqlQuery>

namespace lumivo {

namespace {

// Windows key codes the dialog previews.
constexpr int TeclaEnter = 13;
constexpr int TeclaEsc = 27;
constexpr int TeclaLetraC = 67;
constexpr int TeclaLetraD = 68;

// While the dialog registers a payment, the driver asks it back for the amount it may register.
class LimiteNoDriver {
public:
    LimiteNoDriver(Contexto& ctx, std::function<QString()> limite) : m_d(ctx.driverECF) {
        if (m_d) {
            m_antes = std::move(m_d->valorLimiteFinalizadora);
            m_d->valorLimiteFinalizadora = std::move(limite);
        }
    }
    ~LimiteNoDriver() {
        if (m_d)
            m_d->valorLimiteFinalizadora = std::move(m_antes);
    }
    LimiteNoDriver(const LimiteNoDriver&) = delete;
    LimiteNoDriver& operator=(const LimiteNoDriver&) = delete;

private:
    DriverECF* m_d;
    std::function<QString()> m_antes;
};

// The most change a cash payment may leave: the terminal's setting TROCO_MAXIMO (reais, "50.00"
// or "50,00"; 0 allows none), or 1.000,00 when unset. A typed amount beyond what is due plus this
// is a slip of the keys, not money.
Dinheiro trocoMaximo(Contexto& ctx) {
    const Dinheiro padrao = Dinheiro::centavos(100000);
    QSqlQuery q(Banco::conexao(Funcoes_Genericas::FonteLocal(ctx)));
    q.prepare(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE DESCRICAO = ?"));
    q.addBindValue(QStringLiteral("TROCO_MAXIMO"));
    if (!q.exec() || !q.next())
        return padrao;
    const auto troco = Exato::ler(q.value(0).toString().trimmed(), 2);
    return troco && *troco >= 0 ? Dinheiro::centavos(*troco) : padrao;
}

} // namespace

OperacoesFinalizadora OperacoesFinalizadora::padrao() {
    OperacoesFinalizadora o;
    o.StatusCupom = [](Contexto& ctx) { return Comandos_Impressora::StatusCupom(ctx); };
    o.SubTotal = [](Contexto& ctx) { return Comandos_Impressora::SubTotal(ctx); };
    o.Finalizadora = [](Contexto& ctx, const QString& valor, const QString& codigo, bool totaliza) {
        return Comandos_Impressora::Finalizadora(ctx, valor, codigo, totaliza);
    };
    return o;
}

FinalizadoraLogica::FinalizadoraLogica(Contexto& ctx, VendaItem& tela, EstadoFinalizadora& estado)
    : m_ctx(ctx), m_tela(tela), m_estado(estado) {}

QString FinalizadoraLogica::FormatNumero(const QString& numero, int decimais, int divisor) {
    return MovimentoCaixaLogica::FormatNumero(numero, decimais, divisor);
}

QString FinalizadoraLogica::NumeroSimples(Dinheiro valor) {
    QString t = textoDecimalBrasil(valor.emCentavos(), 2, false);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u','))
        t.chop(1);
    return t;
}

QList<LinhaCupom> FinalizadoraLogica::LinhasPagamento(const QString& nome, const QString& simbolo, Dinheiro subtotal,
                                                      Dinheiro valor, bool primeiro) {
    const int l = static_cast<int>(simbolo.size());
    QList<LinhaCupom> linhas;
    if (primeiro) {
        linhas << LinhaCupom{QString(28, u' ') + QString(29, u'-'), 0};
        linhas << LinhaCupom{QStringLiteral("TOTAL") + QString(17, u' ') + simbolo +
                                 textoBrasil(subtotal).rightJustified(24, u' '),
                             0};
    }
    const QString nomeLinha = QString(nome + QString(qMax(0, 21 - l), u' ')).left(qMax(0, 24 - l));
    linhas << LinhaCupom{nomeLinha + simbolo + textoBrasil(valor).rightJustified(24, u' '), 0};
    return linhas;
}

// ---- opening and the card options ----

void FinalizadoraLogica::nomeia(const QString& nome) { m_nome = nome; }

void FinalizadoraLogica::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    m_fechado = false;
    m_opcoesVisiveis = false;
    m_corCredito = m_corDebito = CorTextoBotao;
    const QString& codigo = g.CodigoFinalizadora;
    auto forma = [&g](size_t n) { return g.FormasPagamento[n]; };
    if (codigo == QLatin1String("01"))
        nomeia(QStringLiteral("DINHEIRO"));
    else if (codigo == QLatin1String("02"))
        nomeia(forma(1));
    else if (codigo == QLatin1String("03"))
        nomeia(forma(2));
    else if (codigo == QLatin1String("04"))
        nomeia(forma(3));
    else if (codigo == QLatin1String("06"))
        nomeia(QStringLiteral("CARTÃO DÉBITO"));
    else if (codigo == QLatin1String("07"))
        nomeia(QStringLiteral("PIX"));
    if (codigo == QLatin1String("05")) {
        m_opcoesVisiveis = true;
        Opt_credito_Click();
    }
    m_valor = textoBrasil(g.SubTotalCupom - g.ValorPago);
    m_selecionado = true;
}

void FinalizadoraLogica::Opt_credito_Click() {
    nomeia(QStringLiteral("CARTÃO CRÉDITO"));
    m_ctx.g->CodigoFinalizadora = QStringLiteral("05");
    m_corCredito = Laranja;
    m_corDebito = CorTextoBotao;
}

void FinalizadoraLogica::Opt_debito_Click() {
    nomeia(QStringLiteral("CARTÃO DÉBITO"));
    m_ctx.g->CodigoFinalizadora = QStringLiteral("06");
    m_corDebito = Laranja;
    m_corCredito = CorTextoBotao;
}

// ---- amount entry ----

bool FinalizadoraLogica::Form_KeyDown(int tecla) {
    switch (tecla) {
    case TeclaLetraC:
        Opt_credito_Click();
        return true;
    case TeclaLetraD:
        Opt_debito_Click();
        return true;
    case TeclaEnter:
        Enter();
        return true;
    case TeclaEsc:
        fecha();
        return true;
    default:
        return false;
    }
}

bool FinalizadoraLogica::txtValor_KeyPress(QChar tecla) { return tecla.isDigit() || tecla == u'\b'; }

void FinalizadoraLogica::txtValor_Mudou(const QString& texto) {
    m_valor = texto;
    m_selecionado = false;
}

void FinalizadoraLogica::txtValor_KeyUp() {
    if (!m_estado.FormataValorFinalizadora) {
        m_estado.FormataValorFinalizadora = true;
        return;
    }
    m_valor = MovimentoCaixaLogica::txtValor_KeyUp(m_valor);
    m_selecionado = false;
}

QString FinalizadoraLogica::valorLimiteFinalizadora() {
    EstadoGlobal& g = *m_ctx.g;
    const Dinheiro digitado = dinheiroBrasil(m_valor).value_or(Dinheiro());
    (void)op.SubTotal(m_ctx);
    const Dinheiro subtotal = Dinheiro::deReais(g.SubTotalECF).value_or(Dinheiro());
    if (digitado + g.ValorPago > subtotal)
        return NumeroSimples(subtotal - g.ValorPago);
    return m_valor;
}

// ---- Enter ----

bool FinalizadoraLogica::impressoraFiscal() const {
    const QString& t = m_ctx.g->TecnologiaECF;
    return t == QLatin1String("BEMATECH") || t == QLatin1String("DARUMA") || t == QLatin1String("YANCO") ||
           t == QLatin1String("NCR");
}

// The receipt state as each technology gives it: 1 on Bematech and NCR, "0" on Daruma; Yanco
// answers 5 and leaves the printer's own code in its status texts ("1" closed). A Yanco read that
// failed leaves those texts as an earlier read left them, so only this read's code counts.
bool FinalizadoraLogica::cupomFechado() {
    EstadoGlobal& g = *m_ctx.g;
    const QString& t = g.TecnologiaECF;
    if (t == QLatin1String("YANCO")) {
        const QString anterior = g.StatusCupomECF;
        g.StatusCupomECF.clear();
        (void)op.StatusCupom(m_ctx);
        const bool fechado = g.StatusCupomECF.trimmed() == QLatin1String("1");
        if (g.StatusCupomECF.isEmpty())
            g.StatusCupomECF = anterior;
        return fechado;
    }
    const QVariant estado = op.StatusCupom(m_ctx);
    if (t == QLatin1String("DARUMA"))
        return estado.toString() == QLatin1String("0");
    return estado.toInt() == 1;
}

void FinalizadoraLogica::Enter() {
    EstadoGlobal& g = *m_ctx.g;
    const QString texto = m_valor;
    const auto valor = dinheiroBrasil(texto);
    if (!valor) {
        m_ctx.msg->mostrar({QString(), QStringLiteral("Digite somente valores sem ',' ou '.'"), Icone::Nenhum,
                            Botoes::Ok, 1});
        SelecionaTudo();
        return;
    }

    const bool fechado = cupomFechado();
    // Every technology says why a zero amount registers nothing.
    if (valor->zero() || (impressoraFiscal() && fechado)) {
        m_ctx.msg->erro(QStringLiteral("Valor não pode ser zero") + u'\n' + QStringLiteral("Ou Cupom Fiscal não está Aberto"),
                        g.TituloSistema);
        m_estado.FinalizadoraAceita = false;
        fecha();
        return;
    }

    // Only cash gives change, and only as much as the terminal allows: any other form is kept
    // within what is still owed, and cash within that plus the change limit.
    const QString& codigo = g.CodigoFinalizadora;
    {
        Dinheiro limite = dinheiroBrasil(valorLimiteFinalizadora()).value_or(Dinheiro());
        if (codigo == QLatin1String("01"))
            limite += trocoMaximo(m_ctx);
        // A refused amount is a slip: the box goes back to what is due, never to the limit, so a
        // second Enter cannot give the largest change by itself.
        if (limite < *valor) {
            m_ctx.msg->aviso(QStringLiteral("O valor limite é: R$ ") + textoBrasil(limite), QStringLiteral("Aviso"));
            m_valor = textoBrasil(g.SubTotalCupom - g.ValorPago);
            SelecionaTudo();
            return;
        }
    }

    // The card request takes the amount in plain cents.
    g.ValorTEFCentavos = QString::number(valor->emCentavos());
    g.ValorFinalizadora = texto;

    // A payment the device took before and the file refused is recorded by this call first.
    const auto pendente = Comandos_Impressora::PagamentoNaoGravado(m_ctx);
    const QString codigoPedido = codigo.trimmed();
    QVariant resposta;
    {
        LimiteNoDriver limite(m_ctx, [this] { return valorLimiteFinalizadora(); });
        resposta = op.Finalizadora(m_ctx, texto, codigo, g.TotalizaNaFinalizadora);
    }
    // The screen shows what was recorded: the earlier payment with its own amount, standing for
    // the one asked when it is of the same form (nothing was sent again then). Recorded before a
    // new form the device refused, it is shown all the same.
    const bool pendenteGravado = pendente && !Comandos_Impressora::TemPagamentoNaoGravado(m_ctx);
    const bool ok = resposta.toString() == QLatin1String("OK");
    if (!ok && !pendenteGravado)
        return;
    Dinheiro pago = *valor;
    QString textoPago = texto;
    QString limitePago; // what the dialog allows, asked after the line as ever
    if (pendenteGravado) {
        const Dinheiro gravado = Dinheiro::centavos(pendente->centavos);
        if (pendente->codigo == codigoPedido) {
            pago = gravado;
            textoPago = limitePago = textoBrasil(gravado);
        } else {
            mostraPagamento(nomeDaForma(pendente->codigo), pendente->codigo, gravado, textoBrasil(gravado),
                            textoBrasil(gravado), true);
            if (!ok)
                return;
        }
    }
    mostraPagamento(m_nome, g.CodigoFinalizadora, pago, textoPago, limitePago, g.OperacaoAceitaECF == 1);
    fecha();
}

QString FinalizadoraLogica::nomeDaForma(const QString& codigo) const {
    const EstadoGlobal& g = *m_ctx.g;
    bool ok = false;
    const int n = codigo.toInt(&ok);
    if (n == 1)
        return QStringLiteral("DINHEIRO");
    return ok && n >= 1 && n <= int(g.FormasPagamento.size()) ? g.FormasPagamento[size_t(n - 1)].trimmed() : codigo;
}

void FinalizadoraLogica::mostraPagamento(const QString& nome, const QString& codigo, Dinheiro valor, const QString& texto,
                                         const QString& registrado, bool aceito) {
    EstadoGlobal& g = *m_ctx.g;
    m_tela.AdicionaLinhasCupom(LinhasPagamento(nome, g.SimboloMoeda, g.SubTotalCupom, valor, g.ValorPago.zero()));
    if (aceito) {
        g.PagamentosCupom << codigo + u'|' + texto + u'|' + (registrado.isEmpty() ? valorLimiteFinalizadora() : registrado);
        g.QtdPagamentosCupom = static_cast<int>(g.PagamentosCupom.size());
        g.ValorPago += valor;
        m_estado.FinalizadoraAceita = true;
    }
}

void FinalizadoraLogica::fecha() {
    m_fechado = true;
    if (fechar)
        fechar();
}

} // namespace lumivo
