/*
 * Turns the dialog's month and year text into a period, collects the check boxes into options and
 * runs the file generator, reporting through the label and message boxes. A click goes through
 * periodo(), then the choice of the source, then geraArquivoSintegra, and a failure at any of
 * these stages ends the run with its own message. Form_Load and Form_Unload are a pair joined by
 * m_bdAntes, which is set just while Form2.BD is moved.
 */
#include "sintegra/ModuloSintegra.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "base/Variaveis_Globais.h"

#include <QDir>

namespace lumivo {

using Sintegra::OpcoesSintegra;
using Sintegra::PeriodoSintegra;
using Sintegra::escritoresSintegra;
using Sintegra::geraArquivoSintegra;

namespace {

// ASCII digits only; an empty text gives false, so callers need no separate check before toInt().
bool soDigitosModulo(const QString& s) {
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

} // namespace

ModuloSintegra::ModuloSintegra(Contexto& ctx) : m_ctx(ctx) {}

ModuloSintegra::~ModuloSintegra() { Form_Unload(); }

void ModuloSintegra::Form_Load() {
    // The !m_bdAntes test matters on a second load: without it the data folder would be saved as
    // the place to go back to.
    if (m_ctx.g->ModoRede && !m_ctx.g->CancelamentoEmFila && m_ctx.form2 && !m_bdAntes) {
        m_bdAntes = m_ctx.form2->BD.fonte();
        m_ctx.form2->BD.apontar(Funcoes_Genericas::FontePastaDados(m_ctx));
    }
}

void ModuloSintegra::Form_Unload() {
    if (m_bdAntes && m_ctx.form2) {
        m_ctx.form2->BD.apontar(*m_bdAntes);
        // Clearing the saved source makes a second unload do nothing, as when Sair_Click is
        // followed by the destructor.
        m_bdAntes.reset();
    }
}

void ModuloSintegra::Text1_LostFocus() {
    const QString t = Text1.trimmed();
    // "3" becomes "03"; a text such as "abc" or "123" stays as typed and is refused later by
    // periodo().
    if (t.isEmpty())
        Text1 = m_ctx.relogio->hoje().toString(QStringLiteral("MM"));
    else if (soDigitosModulo(t) && t.size() <= 2)
        Text1 = t.rightJustified(2, u'0');
    mudou();
}

void ModuloSintegra::Text2_LostFocus() {
    if (Text2.trimmed().isEmpty()) {
        Text2 = m_ctx.relogio->hoje().toString(QStringLiteral("yyyy"));
        mudou();
    }
}

OpcoesSintegra ModuloSintegra::opcoes() const {
    OpcoesSintegra o;
    o.registro54 = Check10;
    o.registro60D = Check7;
    o.registro60R = Check7;
    o.registro60I = Check6;
    o.registro61 = Check11;
    o.registro74 = Check1;
    return o;
}

std::optional<PeriodoSintegra> ModuloSintegra::periodo() {
    const QString mes = Text1.trimmed();
    const QString ano = Text2.trimmed();
    // A month that is not one or two digits becomes 0 and fails the same range test as 13.
    const int m = soDigitosModulo(mes) && mes.size() <= 2 ? mes.toInt() : 0;
    const QDate inicio =
        soDigitosModulo(ano) && ano.size() == 4 && m >= 1 && m <= 12 ? QDate(ano.toInt(), m, 1) : QDate();
    if (!inicio.isValid()) {
        m_ctx.msg->erro(QStringLiteral("Período Invalido"), QStringLiteral("ILVO PAF-ECF"));
        Text1.clear();
        Text2.clear();
        mudou();
        if (focaMes)
            focaMes();
        return std::nullopt;
    }
    // The last day is counted from the first: February of a leap year has 29 days, so 1 + 28 gives
    // the 29th.
    return PeriodoSintegra{inicio, inicio.addDays(inicio.daysInMonth() - 1)};
}

void ModuloSintegra::cmdGerarRelSintegra_Click() {
    const auto p = periodo();
    if (!p)
        return;
    const QString formato = QStringLiteral("dd/MM/yyyy");
    Msk_Dt_Inicial = p->DataInicial.toString(formato);
    Msk_Dt_Final = p->DataFinal.toString(formato);
    mensagem(QStringLiteral("Aguarde Gerando Registro Sintegra..."));
    const QString titulo = m_ctx.g->TituloSistema;

    const auto origem = ArquivoFiscal::origemPeriodo(m_ctx);
    if (!origem.origem) {
        mensagem(QString());
        m_ctx.msg->erro(origem.erro, titulo);
        return;
    }
    // This notice does not stop the run, which goes on with the source already chosen.
    if (origem.servidorNaoLido && !m_ctx.g->IPServidor.trimmed().isEmpty())
        Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("Servidor não lido: Sintegra gerado com os registros locais"));
    mensagem(QStringLiteral("Aguarde..."));

    ultimasOpcoes = opcoes();
    auto lista = escritores ? escritores() : escritoresSintegra();
    // Set only here, so a run that ends earlier leaves the previous result in place.
    ultimoResultado = geraArquivoSintegra(m_ctx, *p, ultimasOpcoes, *origem.origem, lista,
                                          [this](const QString& t) { mensagem(t); });
    if (!ultimoResultado->gerado) {
        mensagem(QString());
        (void)Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Sintegra não gerado: ") + ultimoResultado->erro);
        m_ctx.msg->erro(ultimoResultado->erro, titulo);
        return;
    }
    mensagem(QStringLiteral("OK"));
    m_ctx.msg->aviso(QStringLiteral("Arquivo Gerado com Sucesso !\r\n") + QDir::toNativeSeparators(ultimoResultado->caminho),
                     titulo, Icone::Informacao);
}

void ModuloSintegra::Sair_Click() {
    Form_Unload();
    if (fechar)
        fechar();
}

} // namespace lumivo
