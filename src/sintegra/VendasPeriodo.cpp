/*
 * Builds the period-sales text file in one pass: a single-use run object checks its preconditions,
 * settles where the data is read, then appends the records in the order 10, 11, 60, 61, 74, 75,
 * 90. The record writers and the 74/75 step share one line counter, which tells whether record 60
 * produced anything and later supplies the totals, so 90 has to come last. Tb_75 must already be
 * staged, because its rows drive 74 and 75. Each early stop leaves through one common exit that
 * drops the output and empties the staging. The COTEP writer is only kept here as a callback for
 * the dialog.
 */
#include "sintegra/VendasPeriodo.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "base/Variaveis_Globais.h"
#include "fiscalmenu/LeituraPeriodo.h"
#include "sintegra/ArquivoSintegra.h"
#include "sintegra/LeiauteSintegra.h"
#include "sintegra/Registro60.h"
#include "sintegra/Registro61.h"
#include "sintegra/Registro74_75.h"
#include "sintegra/Tb75.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

namespace lumivo::PAF {

using ArquivoFiscal::Assinatura;
using ArquivoFiscal::Codificacao;
using ArquivoFiscal::EscritorArquivoFiscal;
using ArquivoFiscal::LayoutRegistro;
using ArquivoFiscal::ResultadoOrigem;
using ArquivoFiscal::Valor;
using ArquivoFiscal::inteiroDe;
using ArquivoFiscal::origemPeriodo;
using ArquivoFiscal::recusaParteNome;
using ArquivoFiscal::semPontuacao;
using Sintegra::ContadoresSintegra;

namespace {

const QString kSemComunicacao = QStringLiteral("Sem Comunicação com o Servidor !");
const QString kSemMovimentoTb75 = QStringLiteral("Não Exite movimento no período informado !");
const QString kErroProduto = QStringLiteral("ERRO ao gerar Registro Vendas por Período !\r\nCadastro de Produtos");
const QString kErroAssinatura = QStringLiteral("Erro ao Assinar Arquivo !");
// Ends in a line break because the file's path is appended to it.
const QString kSucesso = QStringLiteral("Arquivo Gerado com Sucesso !\r\n");

// A numeric field of records 10, 11 and 90: the digits of the stored text, or zeros.
Valor digitosPeriodo(const QString& texto) {
    const QString d = Sintegra::soDigitos(texto);
    // Text without a single digit, such as "S/N" for a house number, gives no value instead of an
    // empty string.
    if (d.isEmpty())
        return std::monostate{};
    return d;
}

// A product code as the files write it: the number without leading zeros, or the text.
QString codigoProduto(const QVariant& v) {
    bool ok = false;
    const qint64 n = inteiroDe(v, &ok);
    // "000123" becomes "123", while a code that is no whole number, such as "AB01", keeps its
    // trimmed text.
    return ok ? QString::number(n) : v.toString().trimmed();
}

// Good for one run only: the counters, the first error and the result are never reset. It keeps
// references to the context and the steps, so both must outlive it, and ctx.g must be set because
// the constructor dereferences it.
class Execucao {
public:
    Execucao(Contexto& ctx, const QDate& inicio, const QDate& fim, const EtapasVendasPeriodo& etapas)
        : m_ctx(ctx), m_g(*ctx.g), m_inicio(inicio), m_fim(fim), m_etapas(etapas) {}

    ResultadoVendasPeriodo rodar();

private:
    // An early end: its message, no file, the staging emptied and the cursors back.
    ResultadoVendasPeriodo parar(const QString& mensagem, Icone icone);
    void limpar();
    bool escrever(const LayoutRegistro& l, const std::vector<Valor>& v, int tipo) {
        if (!m_arq->escrever(l, v))
            return falha(m_arq->erro());
        m_contadores.mais(tipo);
        return true;
    }
    // Keeps the first error, so a later failure cannot hide the cause, and returns false so that
    // callers can leave with it in one statement.
    bool falha(const QString& erro) {
        if (m_erro.isEmpty())
            m_erro = erro;
        return false;
    }
    // 74 and 75 over the staged codes. `vazio` when Tb_75 has no row, `semProduto` when a code
    // is not in PRODUTOS.
    bool registros74e75(bool& vazio, bool& semProduto);

    Contexto& m_ctx;
    EstadoGlobal& m_g;
    QDate m_inicio, m_fim;
    const EtapasVendasPeriodo& m_etapas;
    // Null until the checks at the start of rodar() have passed; parar() relies on that to know
    // whether there is output to drop.
    std::unique_ptr<EscritorArquivoFiscal> m_arq;
    ContadoresSintegra m_contadores;
    Sintegra::EmpresaSintegra m_emp;
    QString m_erro;
    ResultadoVendasPeriodo m_r;
};

// Each step falls back to the real one separately, so a test can replace just one. The results are
// ignored: a failed clean-up does not alter the outcome already announced.
void Execucao::limpar() {
    if (m_etapas.Limpa_Tb_75)
        m_etapas.Limpa_Tb_75(m_ctx);
    else
        (void)Limpa_Tb_75(m_ctx);
    if (m_etapas.ConectaBancos)
        m_etapas.ConectaBancos(m_ctx);
    else
        (void)Funcoes_Genericas::ConectaBancos(m_ctx);
}

// An empty message shows no box. The path in m_r stays as it was at the stop, so it is still empty
// when the report number itself was refused.
ResultadoVendasPeriodo Execucao::parar(const QString& mensagem, Icone icone) {
    if (m_arq)
        m_arq->descartar();
    if (!mensagem.isEmpty())
        m_ctx.msg->aviso(mensagem, m_g.TituloSistema, icone);
    limpar();
    m_r.gerado = false;
    return m_r;
}

// False has three meanings: `vazio`, `semProduto`, or neither, and then the cause is in m_erro.
// The caller must test the flags first, since m_erro is empty when one of them is set.
bool Execucao::registros74e75(bool& vazio, bool& semProduto) {
    ErroBanco e1, e2;
    QSqlDatabase tb75 = Banco::conexao(FonteTb75(m_ctx), &e1);
    if (!tb75.isOpen() && !tb75.open())
        return falha(e1.ok() ? tb75.lastError().text() : e1.descricao);
    QSqlDatabase prod = Banco::conexao(FonteProdutosPeriodo(m_ctx), &e2);
    if (!prod.isOpen() && !prod.open())
        return falha(e2.ok() ? prod.lastError().text() : e2.descricao);
    // Tb_75 and PRODUTOS can lie in different databases, so the codes are looked up one at a time
    // instead of joined. The query is prepared once and bound again for each code in both passes.
    QSqlQuery p(prod);
    p.setForwardOnly(true);
    if (!p.prepare(QStringLiteral("SELECT CODIGO, QD, PRECO, DESCRICAO, UN FROM PRODUTOS WHERE CODIGO = :c")))
        return falha(p.lastError().text());
    // Read once, so a run that crosses midnight still gives every 74 line the same date.
    const QDate hoje = m_ctx.relogio->hoje();
    // Two passes over the staged codes: every 74 line, then every 75 line.
    for (const int tipo : {74, 75}) {
        // A forward-only result cannot be rewound, so each pass queries again, in the same order:
        // codes 1 and 2 give 74/1, 74/2, 75/1, 75/2.
        QSqlQuery q(tb75);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT CODIGO, ST FROM Tb_75 ORDER BY CODIGO")))
            return falha(q.lastError().text());
        bool algum = false;
        while (q.next()) {
            algum = true;
            p.bindValue(QStringLiteral(":c"), q.value(0));
            if (!p.exec())
                return falha(p.lastError().text());
            if (!p.next()) {
                semProduto = true;
                return false;
            }
            Sintegra::ProdutoSintegra produto;
            produto.codigo = codigoProduto(p.value(0));
            // Quantity carries three decimals and price two; each scale appears twice in its line
            // and both must change together.
            produto.quantidade = Decimal::escalado(Exato::doBanco(p.value(1), 3), 3);
            produto.preco = Decimal::escalado(Exato::doBanco(p.value(2), 2), 2);
            produto.descricao = p.value(3).toString();
            produto.unidade = p.value(4).toString().trimmed();
            // The NCM field stays blank in this file.
            p.finish();
            // Only record 75 takes the staged rate text; 74 is written from the product row, the
            // run day and the company's state.
            const bool ok = tipo == 74 ? Sintegra::escreveRegistro74(*m_arq, hoje, produto, m_emp.uf)
                                       : Sintegra::escreveRegistro75(*m_arq, m_inicio, m_fim, produto,
                                                                     q.value(1).toString());
            if (!ok)
                return falha(m_arq->erro());
            m_contadores.mais(tipo);
        }
        // next() answers false at the end and on a read error alike. Without this test a broken
        // read would pass for a shorter or empty table.
        if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
            return falha(q.lastError().text());
        if (!algum) {
            vazio = true;
            return false;
        }
    }
    return true;
}

ResultadoVendasPeriodo Execucao::rodar() {
    const QDateTime agora = m_ctx.relogio->agora();
    // The report number becomes part of the file name, so it is checked before the path is built.
    if (const auto recusa = recusaParteNome(m_g.NumeroLaudo.trimmed(), QStringLiteral("número do laudo")))
        return parar(*recusa, Icone::Critico);
    m_r.caminho = QDir(m_ctx.amb->pastaPrograma).filePath(nomeArquivoVendasPeriodo(m_g.NumeroLaudo.trimmed(), agora));

    // A silent server in network mode stops the run before any file.
    if (m_g.ModoRede) {
        if (m_etapas.VerificaServidor)
            m_etapas.VerificaServidor(m_ctx);
        else
            Mod_ICMP::VerificaServidor(m_ctx);
        // The ping's answer arrives through StatusServidor, so a replacement step has to set it as
        // well.
        if (m_g.StatusServidor != Mod_ICMP::IP_SUCCESS)
            return parar(kSemComunicacao, Icone::Critico);
    }
    // Sources handed over by the staging win, so the file covers the same data as Tb_75. Otherwise
    // network mode names the server and the local file explicitly, and stand-alone leaves the
    // choice to origemPeriodo.
    const ResultadoOrigem origem = m_etapas.origem ? *m_etapas.origem
                                   : m_g.ModoRede  ? origemPeriodo(Funcoes_Genericas::FonteServidor(m_ctx),
                                                                   Funcoes_Genericas::FonteLocal(m_ctx), true)
                                                   : origemPeriodo(m_ctx);
    if (!origem.origem)
        return parar(origem.erro.isEmpty() ? kSemComunicacao : origem.erro, Icone::Critico);
    const bool soLocal = servidorNaoLido(m_ctx, origem);
    // Announced and logged before anything is written, so the log has it even if the run stops
    // later; the success box repeats it.
    if (soLocal) {
        Funcoes_Genericas::MostraMensagem(m_ctx, kServidorNaoLidoPeriodo);
        (void)Funcoes_Genericas::GravaLog(m_ctx, kServidorNaoLidoPeriodo);
    }

    m_emp = Sintegra::EmpresaSintegra::de(m_g);
    // An empty refusal means the company data is acceptable. Testing it before the writer is
    // opened means no output has been started when it is refused.
    if (const QString recusa = m_emp.recusa(); !recusa.isEmpty())
        return parar(recusa, Icone::Critico);
    const Valor cnpj = digitosPeriodo(m_emp.cnpj);
    const QString ie = Sintegra::semPontuacao(m_emp.ie);
    m_arq = std::make_unique<EscritorArquivoFiscal>(m_r.caminho, Codificacao::Ascii);
    // The chain stops at the first step that fails, so erro() still describes that step.
    if (!m_arq->abrir() ||
        !m_arq->escrever(Sintegra::kRegistro10,
                         {QStringLiteral("10"), cnpj, ie, m_emp.razaoSocial, m_emp.cidade, m_emp.uf, digitosPeriodo(m_emp.fax),
                          m_inicio, m_fim, QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1")}) ||
        !m_arq->escrever(Sintegra::kRegistro11, {QStringLiteral("11"), m_emp.endereco, digitosPeriodo(m_emp.numero),
                                                 m_emp.complemento, m_emp.bairro, digitosPeriodo(m_emp.cep),
                                                 m_emp.responsavel, digitosPeriodo(m_emp.fone)}))
        return parar(m_arq->erro(), Icone::Critico);

    // Record 60 as the Sintegra file writes it, every part asked for (60R after the days, over
    // the same closed printer days as 60D). Its empty-period notice
    // ("Não Existe Movimento no Período Informado!") is this file's too; here it ends the run.
    Sintegra::PeriodoSintegra periodo{m_inicio, m_fim};
    Sintegra::OpcoesSintegra opcoes;
    opcoes.registro60D = true;
    opcoes.registro60R = true;
    opcoes.registro60I = true;
    // Records 60 and 61 are written through this one bundle, so they share the file, the sources
    // and the counters with the rest of the run.
    Sintegra::ExecucaoSintegra e{m_ctx, *m_arq, periodo, opcoes, m_contadores, *origem.origem, {}, {}};
    Sintegra::Registro60 r60;
    const Sintegra::ResultadoRegistros res = r60.escrever(e);
    // A refusal without its own message came from the file writer, whose error is shown instead.
    if (!res.ok)
        return parar(res.mensagem.isEmpty() ? m_arq->erro() : res.mensagem, Icone::Critico);
    if (m_contadores.de(60) == 0)
        return parar(QString(), Icone::Informacao);

    Sintegra::Registro61 r61;
    // Unlike record 60, a period without any 61 line does not end the run; only a refusal does.
    if (const Sintegra::ResultadoRegistros res61 = r61.escrever(e); !res61.ok)
        return parar(res61.mensagem.isEmpty() ? m_arq->erro() : res61.mensagem, Icone::Critico);

    bool vazio = false, semProduto = false;
    if (!registros74e75(vazio, semProduto)) {
        if (vazio)
            return parar(kSemMovimentoTb75, Icone::Informacao);
        if (semProduto)
            return parar(kErroProduto, Icone::Critico);
        return parar(m_erro, Icone::Critico);
    }

    // Taken once all counted lines are written. The list is complete before its first line goes
    // out because each 90 line carries the number of 90 lines: with two texts, both carry 2.
    const std::vector<QString> totais = Sintegra::totaisRegistro90(m_contadores);
    for (const QString& t : totais)
        if (!m_arq->escrever(Sintegra::kRegistro90,
                             {QStringLiteral("90"), cnpj, ie, t, static_cast<qint64>(totais.size())}))
            return parar(m_arq->erro(), Icone::Critico);

    if (!m_arq->concluir(&m_ctx, Assinatura::SomenteUm)) {
        // A refused signature is recognised only by the writer's exact error text. If that text
        // changes there, this comparison must follow, or the signature message is no longer shown.
        const bool assinatura = m_arq->erro() == QStringLiteral("Erro de execução!");
        return parar(assinatura ? kErroAssinatura : m_arq->erro(), Icone::Critico);
    }
    m_ctx.msg->aviso(kSucesso + QDir::toNativeSeparators(m_r.caminho) +
                         (soLocal ? QStringLiteral("\r\n") + kServidorNaoLidoPeriodo : QString()),
                     m_g.TituloSistema, Icone::Informacao);
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("OK"));
    limpar();
    m_r.gerado = true;
    return m_r;
}

EscritorCotep& cotep() {
    // Built on first use, so a writer can be registered during static initialisation whatever the
    // order of the units.
    static EscritorCotep e;
    return e;
}

} // namespace

const QString kServidorNaoLidoPeriodo =
    QStringLiteral("Servidor não lido: Vendas do Período gerado com os registros locais");

bool servidorNaoLido(const Contexto& ctx, const ArquivoFiscal::ResultadoOrigem& origem) {
    // A blank IPServidor means no server is set up; reading only local rows is then normal and
    // needs no notice.
    return origem.servidorNaoLido && !ctx.g->IPServidor.trimmed().isEmpty();
}

FonteDados FonteProdutosPeriodo(const Contexto& ctx) {
    // Follows ModoRede alone, unlike the sales sources, which can include the server in
    // stand-alone mode too.
    return ctx.g->ModoRede ? Funcoes_Genericas::FonteServidor(ctx) : Funcoes_Genericas::FonteLocal(ctx);
}

QString nomeArquivoVendasPeriodo(const QString& numeroLaudo, const QDateTime& momento) {
    // "ABC123" on 5 March 2024 at 14:07:09 gives "ABC12305032024140709.TXT". Two runs within the
    // same second get the same name.
    return numeroLaudo + momento.toString(QStringLiteral("ddMMyyyyHHmmss")) + QStringLiteral(".TXT");
}

ResultadoVendasPeriodo Vendas_Periodo_Convenio_57_95(Contexto& ctx, const QDate& inicio, const QDate& fim,
                                                     const EtapasVendasPeriodo& etapas) {
    return Execucao(ctx, inicio, fim, etapas).rodar();
}

// Replaces any earlier writer; an empty function brings back the dialog's "not available" notice.
void definirVendasPeriodoAtoCotepe(EscritorCotep escritor) { cotep() = std::move(escritor); }
const EscritorCotep& vendasPeriodoAtoCotepe() { return cotep(); }

} // namespace lumivo::PAF
