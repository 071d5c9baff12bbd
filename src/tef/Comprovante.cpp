// Card receipts and TEF reports on the fiscal printer: the approved payment registered and the
// receipt closed, the manager's receipt lines printed twice, the document recorded, and only
// then the confirmation. A printer that stops is met with a question; giving up undoes the
// transaction with the manager (NCN) instead of confirming it.

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/PagamentoNaoGravado.h"
#include "salerecord/Grava_Documento_Nao_Fiscal.h"
#include "tef/ArquivosTef.h"
#include "tef/Tef.h"
#include "tef/TefInterno.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace lumivo::Tef {

namespace {

namespace CI = Comandos_Impressora;

const QString kCRLF = QStringLiteral("\r\n");
const QString kMP20 = QStringLiteral("MP-20 FI II");
constexpr int kLargura = 48;

// ---- what the routines show and lock ----

// The input block of one printing routine (this program's windows only). Every question box is
// shown with it lifted, and every way out of the routine lifts it.
class Entrada {
public:
    explicit Entrada(Contexto& ctx) : m_ctx(ctx) {}
    ~Entrada() {
        libera();
        m_ctx.g->ImprimindoComprovanteTEF = 0;
    }
    Entrada(const Entrada&) = delete;
    Entrada& operator=(const Entrada&) = delete;

    void bloqueia() { define(true); }
    void libera() { define(false); }

private:
    void define(bool sim) {
        m_ctx.g->EntradaBloqueada = sim;
        m_ctx.g->ImprimindoComprovanteTEF = sim ? 1 : 0;
        if (m_ctx.driverECF && m_ctx.driverECF->BlockInput)
            m_ctx.driverECF->BlockInput(sim);
    }
    Contexto& m_ctx;
};

bool pergunta(Contexto& ctx, Entrada& e, const QString& titulo, const QString& texto) {
    e.libera();
    return ctx.msg->mostrar({titulo, texto, Icone::Pergunta, Botoes::SimNao, 1}) == Resposta::Sim;
}

// The question of a printer that stopped during the copies.
bool perguntaImpressora(Contexto& ctx, Entrada& e) {
    return pergunta(ctx, e, QStringLiteral("Atenção"),
                    QStringLiteral("Impressora não responde.\rTentar imprimir novamente ?"));
}

TelaVendaTef* tela(Contexto& ctx) { return ctx.telaVendaTef; }

void textoAguarde(Contexto& ctx, const QString& texto) {
    if (tela(ctx) && tela(ctx)->textoAguarde)
        tela(ctx)->textoAguarde(texto);
}
void mostraAguarde(Contexto& ctx, bool sim) {
    if (tela(ctx) && tela(ctx)->mostraAguarde)
        tela(ctx)->mostraAguarde(sim);
}
void botoesVenda(Contexto& ctx, bool sim) {
    if (tela(ctx) && tela(ctx)->habilitaBotoes)
        tela(ctx)->habilitaBotoes(sim);
}
void iniciaCupomTela(Contexto& ctx) {
    if (tela(ctx) && tela(ctx)->IniciaCupomTela)
        tela(ctx)->IniciaCupomTela();
}
void limpaCliente(Contexto& ctx) {
    if (tela(ctx) && tela(ctx)->MostraCli)
        tela(ctx)->MostraCli(0);
}

// The console's status box, shown.
void txtMsg(Contexto& ctx, const QString& texto) {
    if (ctx.status)
        ctx.status->mostrar(texto);
    if (ctx.driverECF && ctx.driverECF->AguardeOn)
        ctx.driverECF->AguardeOn();
}
void habilitaForm2(Contexto& ctx, bool sim) {
    if (ctx.driverECF && ctx.driverECF->habilitaConsole)
        ctx.driverECF->habilitaConsole(sim);
}
// The menus and buttons a management report locked, given back.
void liberaMenusForm2(Contexto& ctx) {
    if (ctx.driverECF && ctx.driverECF->travaMenusConsole)
        ctx.driverECF->travaMenusConsole(false);
}

// ---- the printer ----

bool impressoraOk(Contexto& ctx) { return CI::VerificaImpressora(ctx) == QLatin1String("OK"); }
bool ultimaVerificacaoOk(const Contexto& ctx) { return ctx.g->StatusVerificaImpressora == QLatin1String("OK"); }

// A registration the device accepted: "OK", or the integer 1 of the Daruma card road.
bool aceita(const QVariant& r) {
    const QString t = r.toString();
    return t == QLatin1String("OK") || t == QLatin1String("1");
}

QString codigoTEF(const EstadoGlobal& g) {
    const QString c = g.ComandoRespostaTEF.toString();
    if (c == QLatin1String("CRT"))
        return QStringLiteral("05");
    if (c == QLatin1String("CHQ"))
        return QStringLiteral("02");
    return {};
}

bool registra(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.CodigoFinalizadoraTEF = codigoTEF(g);
    g.PagamentoTEF = 1;
    return aceita(CI::Finalizadora(ctx, g.ValorFinalizadora.toString(), g.CodigoFinalizadoraTEF, true));
}

bool fecha(Contexto& ctx) {
    ctx.g->PagamentoTEF = 1;
    return CI::FechaCupom(ctx, false) == QLatin1String("OK");
}

// However the card or cheque payment ends here, it no longer belongs to the card client: a later
// "05" asks for a new transaction instead of being registered at once.
class PagamentoEncerrado {
public:
    explicit PagamentoEncerrado(EstadoGlobal& g) : m_g(g) {}
    ~PagamentoEncerrado() { m_g.PagamentoTEF = 0; }
    PagamentoEncerrado(const PagamentoEncerrado&) = delete;
    PagamentoEncerrado& operator=(const PagamentoEncerrado&) = delete;

private:
    EstadoGlobal& m_g;
};

// ---- the answer and IMPRIME.TXT ----

// A receipt line's text: from its 12th character to the one before the last (the value without
// the quotes around it).
QString textoComprovante(const QString& linha) {
    return linha.size() > 12 ? linha.mid(11, linha.size() - 12) : QString();
}

// Waits, with input free, for the answer to be in the response folder, at most the setting's time.
bool esperaResposta(Contexto& ctx) {
    const auto limite = interno::limite(ctx, ParametroLimiteResposta, LimiteRespostaPadrao);
    QElapsedTimer relogio;
    relogio.start();
    while (!ArquivosTef::existe(ctx, ctx.g->PastaRespTef, ArquivosTef::ArquivoResposta)) {
        if (relogio.hasExpired(limite.count()))
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The receipt text of the answer ("029" lines, each with CR LF); each "030" line's message goes
// to `mensagem`.
std::optional<QString> leComprovante(Contexto& ctx, const std::function<void(const QString&)>& mensagem) {
    const auto linhas = ArquivosTef::linhas(ArquivosTef::arquivo(ctx, ctx.g->PastaRespTef, ArquivosTef::ArquivoResposta));
    if (!linhas)
        return std::nullopt;
    QString texto;
    for (const QByteArray& l : *linhas) {
        if (l.startsWith("030"))
            mensagem(ArquivosTef::valor(l));
        else if (l.startsWith("029"))
            texto += textoComprovante(ArquivosTef::decodifica(l)) + kCRLF;
    }
    return texto;
}

QString caminhoImprime(const Contexto& ctx) { return ctx.amb->caminhoWindows(ArquivosTef::ArquivoImpressao); }

void apagaImprime(const Contexto& ctx) {
    const QString c = caminhoImprime(ctx);
    if (QFileInfo(c).isFile())
        QFile::remove(c);
}

// The print units of IMPRIME.TXT: one or two lines, each padded or cut to 48 columns, CR LF
// after the first.
QStringList paresImprime(const Contexto& ctx) {
    QStringList pares;
    const auto linhas = ArquivosTef::linhas(caminhoImprime(ctx));
    if (!linhas)
        return pares;
    for (qsizetype i = 0; i < linhas->size(); i += 2) {
        QString par = ArquivosTef::decodifica((*linhas)[i]).leftJustified(kLargura, u' ', true) + kCRLF;
        if (i + 1 < linhas->size())
            par += ArquivosTef::decodifica((*linhas)[i + 1]).leftJustified(kLargura, u' ', true);
        pares << par;
    }
    return pares;
}

// Six blank lines while the last printer check read "OK", then the paper cut.
void separador(Contexto& ctx, const std::function<void()>& imprime) {
    EstadoGlobal& g = *ctx.g;
    for (int i = 0; i < 6; ++i) {
        if (!ultimaVerificacaoOk(ctx))
            continue;
        g.LinhaImpressao = QString(40, u' ') + kCRLF;
        imprime();
    }
    g.LinhaImpressao.clear();
    CI::AcionaGuilhotina(ctx);
}

// The document just printed, as a row of the sale tables (kind 0 card receipt, 1 report).
void gravaDocumento(Contexto& ctx, int tipo) {
    (void)CI::NumeroCupom(ctx);
    ctx.g->TipoDocumentoNaoFiscal = tipo;
    (void)PAF::Grava_Documento_Nao_Fiscal(ctx);
}

// The transaction undone with the manager: what is cancelled, then the NCN request.
void desfaz(Contexto& ctx) {
    Mostra_Cancelamento(ctx);
    Nao_Confirma_Transacao(ctx);
}

// ---- the two abandonments of the card receipt ----

// Before the payment was registered: the receipt stays on screen without the card payment.
void abandonoAntesRegistro(Contexto& ctx, Entrada& e) {
    textoAguarde(ctx, QStringLiteral("Aguarde... Cancelando Operação TEF"));
    desfaz(ctx);
    e.libera();
    botoesVenda(ctx, true);
    habilitaForm2(ctx, true);
    limpaCliente(ctx);
    textoAguarde(ctx, QStringLiteral("OK"));
}

// After the registration: the receipt in progress is cancelled.
void abandonoAposRegistro(Contexto& ctx, Entrada& e) {
    textoAguarde(ctx, QStringLiteral("Aguarde... Cancelando Operação TEF"));
    desfaz(ctx);
    (void)CI::CancelaCupomAtual(ctx);
    e.libera();
    iniciaCupomTela(ctx);
    botoesVenda(ctx, true);
    habilitaForm2(ctx, true);
    limpaCliente(ctx);
    textoAguarde(ctx, QStringLiteral("OK"));
}

// How a management report's copies ended.
enum class Fim { Impressas, Repassada, Desistencia };

// The copies of a management report (Imprime_Gerencial and Imprime_Comprovante_ADM): the pairs
// of IMPRIME.TXT twice with the separator between. A printer that stops and answers again after
// "Sim" hands the whole receipt to a new report; "Sim" with the printer still silent goes on with
// copy 2; "Não" undoes the transaction. Copies that left lines out are not confirmed: the
// transaction is undone as after "Não".
Fim copiasRelatorio(Contexto& ctx, Entrada& e, const std::function<bool()>& verifica,
                    const std::function<void()>& imprime) {
    EstadoGlobal& g = *ctx.g;
    const QStringList pares = paresImprime(ctx);
    bool faltou = false;
    for (int copia = 1; copia <= 2; ++copia) {
        g.ContadorLinhasTEF = copia;
        if (copia == 2) {
            g.LetraComandoYanco = QStringLiteral("A");
            separador(ctx, imprime);
        }
        for (const QString& par : pares) {
            if (verifica()) {
                e.bloqueia();
                g.LinhaImpressao = par;
                imprime();
                g.LinhaImpressao.clear();
                continue;
            }
            if (!perguntaImpressora(ctx, e)) {
                g.FalhaImpressaoTEF = QStringLiteral("1");
                desfaz(ctx);
                return Fim::Desistencia;
            }
            e.bloqueia();
            if (impressoraOk(ctx)) {
                (void)CI::FechaComprovanteNaoFiscalVinculado(ctx);
                return Fim::Repassada;
            }
            faltou = true;
            break;
        }
    }
    if (!faltou)
        return Fim::Impressas;
    e.libera();
    g.FalhaImpressaoTEF = QStringLiteral("1");
    desfaz(ctx);
    return Fim::Desistencia;
}

// The end of a management report that printed: closed and recorded.
void fechaRelatorio(Contexto& ctx) {
    (void)CI::FechaComprovanteNaoFiscalVinculado(ctx);
    gravaDocumento(ctx, 1);
}

// One run of the management-report fallback; Repassada when a new run must print it again.
Fim gerencialUmaVez(Contexto& ctx, Entrada& e) {
    EstadoGlobal& g = *ctx.g;
    (void)CI::FechaComprovanteNaoFiscalVinculado(ctx);
    e.bloqueia();
    botoesVenda(ctx, false);
    txtMsg(ctx, QStringLiteral("Aguarde Impressão..."));
    habilitaForm2(ctx, false);
    g.RetornoRelatorioGerencial = 0;
    g.FalhaImpressaoTEF.clear();
    if (g.ModeloECF != kMP20)
        CI::AbreRelatorioGerencial(ctx);

    const QString tec = g.TecnologiaECF;
    const bool biblioteca = tec == QLatin1String("YANCO") || tec == QLatin1String("BEMATECH") ||
                            tec == QLatin1String("DARUMA");
    auto imprime = [&] {
        if (biblioteca) {
            g.LetraComandoYanco = QStringLiteral("A");
            if (g.ModeloECF.isEmpty())
                CI::AbreRelatorioGerencial(ctx);
            CI::UsaComprovanteNaoFiscalVinculado(ctx);
        } else if (tec == QLatin1String("NCR") && g.RetornoRelatorioGerencial.toInt() == 0) {
            CI::AbreRelatorioGerencial(ctx);
            CI::ImprimeLinhaTEF(ctx);
        } else {
            g.CodigoFinalizadora = QStringLiteral("05");
            CI::ImprimeLinhaTEF(ctx);
        }
    };
    const Fim fim = copiasRelatorio(ctx, e, [&] { return impressoraOk(ctx); }, imprime);
    if (fim == Fim::Repassada)
        return fim;
    if (impressoraOk(ctx))
        fechaRelatorio(ctx);
    if (g.FalhaImpressaoTEF != QLatin1String("1")) {
        Confirma_Transacao(ctx);
        interno::Tmp_Checa_Retorno(ctx, true);
    }
    return fim;
}

// The end of every management-report routine: the console given back.
void liberaConsole(Contexto& ctx, Entrada& e) {
    ctx.g->EntradaBloqueada = false;
    liberaMenusForm2(ctx);
    habilitaForm2(ctx, true);
    e.libera();
}

} // namespace

// ---- A: the card receipt ----

void Imprime_Comprovante(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    EstadoGlobal& g = *ctx.g;
    const PagamentoEncerrado encerrado(g);
    Entrada e(ctx);
    g.FalhaImpressaoTEF = QStringLiteral("0");
    e.bloqueia();
    botoesVenda(ctx, false);

    // A step the printer refused is asked about like a printer that does not answer.
    while (!(impressoraOk(ctx) && (e.bloqueia(), registra(ctx)))) {
        if (!pergunta(ctx, e, QStringLiteral("Problemas de Comunicação"),
                      QStringLiteral("Impressora não responde\r\nTentar novamente?\r\n"
                                     "Tecle SIM para continuar ou NÃO para cencelar a operação TEF"))) {
            // A payment the printer holds is undone with the receipt, as after the registration.
            if (CI::TemPagamentoNaoGravado(ctx))
                abandonoAposRegistro(ctx, e);
            else
                abandonoAntesRegistro(ctx, e);
            return;
        }
        e.bloqueia();
    }
    while (!(impressoraOk(ctx) && (e.bloqueia(), fecha(ctx)))) {
        if (!pergunta(ctx, e, QStringLiteral("Problemas de Comunicação"),
                      QStringLiteral("Erro de comunicação com a Impressora Fiscal\r\nFavor corrigir o Problema\r\n"
                                     "Tecle SIM para continuar ou NÃO para cencelar a operação TEF"))) {
            abandonoAposRegistro(ctx, e);
            return;
        }
        e.bloqueia();
    }

    apagaImprime(ctx);
    e.libera();
    std::optional<QString> texto;
    if (esperaResposta(ctx)) {
        texto = leComprovante(ctx, [&](const QString& mensagem) {
            textoAguarde(ctx, mensagem);
            mostraAguarde(ctx, true);
        });
    }
    if (!texto || !ArquivosTef::grava(caminhoImprime(ctx), ArquivosTef::codifica(*texto))) {
        // No answer to print from: undone as when the operator gives up.
        g.FalhaImpressaoTEF = QStringLiteral("1");
        desfaz(ctx);
    } else {
        g.TextoArquivoTEF = *texto;
        e.bloqueia();
        const bool mp20 = g.ModeloECF == kMP20;
        if (!mp20)
            CI::AbreComprovanteNaoFiscalVinculado(ctx);
        const QStringList pares = paresImprime(ctx);
        auto imprime = [&] { CI::UsaComprovanteNaoFiscalVinculado(ctx); };
        bool fim = false;
        for (int copia = 1; copia <= 2 && !fim;) {
            g.ContadorLinhasTEF = copia;
            g.LetraComandoYanco = QStringLiteral("B");
            if (copia == 2) {
                (void)impressoraOk(ctx);
                separador(ctx, imprime);
            }
            bool recomeca = false;
            for (const QString& par : pares) {
                if (impressoraOk(ctx)) {
                    e.bloqueia();
                    if (mp20)
                        CI::AbreComprovanteNaoFiscalVinculado(ctx);
                    g.LinhaImpressao = par;
                    imprime();
                    g.LinhaImpressao.clear();
                    mostraAguarde(ctx, true);
                    continue;
                }
                mostraAguarde(ctx, false);
                if (perguntaImpressora(ctx, e)) {
                    e.bloqueia();
                    if (impressoraOk(ctx)) {
                        (void)CI::FechaComprovanteNaoFiscalVinculado(ctx);
                        Imprime_Gerencial(ctx);
                        g.FalhaImpressaoTEF = QStringLiteral("1");
                        fim = true;
                    } else {
                        recomeca = true;
                    }
                } else {
                    g.FalhaImpressaoTEF = QStringLiteral("1");
                    desfaz(ctx);
                    (void)CI::FechaComprovanteNaoFiscalVinculado(ctx);
                    fim = true;
                }
                break;
            }
            copia = recomeca ? 1 : copia + 1;
        }
    }

    if (g.FalhaImpressaoTEF != QLatin1String("1")) {
        (void)CI::FechaComprovanteNaoFiscalVinculado(ctx);
        botoesVenda(ctx, true);
        mostraAguarde(ctx, false);
        iniciaCupomTela(ctx);
        limpaCliente(ctx);
        gravaDocumento(ctx, 0);
        Confirma_Transacao(ctx);
        g.FalhaImpressaoTEF = QStringLiteral("0");
        g.EntradaBloqueada = false;
        habilitaForm2(ctx, true);
        e.libera();
    } else {
        g.EntradaBloqueada = false;
        iniciaCupomTela(ctx);
        botoesVenda(ctx, true);
        habilitaForm2(ctx, true);
        e.libera();
    }
}

// ---- B: the management-report fallback ----

void Imprime_Gerencial(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    Entrada e(ctx);
    // A printer that answers again after "Sim" starts the report over, as many times as it takes.
    while (gerencialUmaVez(ctx, e) == Fim::Repassada) {
    }
    botoesVenda(ctx, true);
    liberaConsole(ctx, e);
}

// ---- C: the administrative or cancellation receipt ----

void Imprime_Comprovante_ADM(Contexto& ctx) {
    interno::RotinaTef rotina(ctx);
    EstadoGlobal& g = *ctx.g;
    Entrada e(ctx);
    txtMsg(ctx, QStringLiteral("Aguarde Impressão..."));
    (void)CI::FechaComprovanteNaoFiscalVinculado(ctx);
    g.EntradaBloqueada = true;
    habilitaForm2(ctx, false);
    // This answer alone decides whether it is confirmed.
    g.FalhaImpressaoTEF.clear();

    apagaImprime(ctx);
    std::optional<QString> texto;
    if (esperaResposta(ctx))
        texto = leComprovante(ctx, [&](const QString& mensagem) { txtMsg(ctx, mensagem); });
    bool relatorio = false;
    Fim fim = Fim::Impressas;
    if (!texto) {
        g.FalhaImpressaoTEF = QStringLiteral("1");
        desfaz(ctx);
    } else if (!texto->isEmpty()) {
        g.TextoArquivoTEF = *texto;
        if (!ArquivosTef::grava(caminhoImprime(ctx), ArquivosTef::codifica(*texto))) {
            g.FalhaImpressaoTEF = QStringLiteral("1");
            desfaz(ctx);
        } else {
            CI::AbreRelatorioGerencial(ctx);
            relatorio = true;
            auto verifica = [&] {
                (void)impressoraOk(ctx);
                return impressoraOk(ctx);
            };
            auto imprime = [&] {
                g.LetraComandoYanco = QStringLiteral("A");
                CI::UsaComprovanteNaoFiscalVinculado(ctx);
            };
            fim = copiasRelatorio(ctx, e, verifica, imprime);
            if (fim == Fim::Repassada) {
                Imprime_Gerencial(ctx);
                g.FalhaImpressaoTEF = QStringLiteral("1");
            }
        }
    }

    txtMsg(ctx, QStringLiteral("OK"));
    if (relatorio && fim != Fim::Repassada && impressoraOk(ctx))
        fechaRelatorio(ctx);
    if (g.FalhaImpressaoTEF != QLatin1String("1")) {
        Confirma_Transacao(ctx);
        interno::Tmp_Checa_Retorno(ctx, true);
    }
    liberaConsole(ctx, e);
}

// ---- row 5 of the decision: an approval without receipt lines ----

void interno::registraSemComprovante(Contexto& ctx) {
    const PagamentoEncerrado encerrado(*ctx.g);
    Entrada e(ctx);
    if (!registra(ctx)) {
        if (CI::TemPagamentoNaoGravado(ctx))
            abandonoAposRegistro(ctx, e);
        else
            abandonoAntesRegistro(ctx, e);
        return;
    }
    if (!fecha(ctx))
        abandonoAposRegistro(ctx, e);
}

} // namespace lumivo::Tef
