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

using namespace ArquivoFiscal;
using Sintegra::ContadoresSintegra;

namespace {

using T = ArquivoFiscal::TipoCampo;
constexpr auto XR = Preenchimento::BrancosDireita;
constexpr auto NR = Preenchimento::ZerosEsquerda;

// The period records in the public layout: product codes are text fields.
const LayoutRegistro kRegistro60R{"60R",
                                  Sintegra::kComprimentoSintegra,
                                  {{"tipo", 1, 3, T::Texto, XR},
                                   {"mês e ano", 4, 6, T::Contador, NR},
                                   {"código do produto", 10, 14, T::Texto, XR},
                                   {"quantidade", 24, 13, T::Quantidade, NR},
                                   {"valor bruto", 37, 16, T::Dinheiro, NR},
                                   {"base de cálculo do ICMS", 53, 16, T::Dinheiro, NR},
                                   {"situação tributária", 69, 4, T::Texto, XR},
                                   {"brancos", 73, 54, T::Texto, XR}}};

const LayoutRegistro kRegistro61R{"61R",
                                  Sintegra::kComprimentoSintegra,
                                  {{"tipo", 1, 3, T::Texto, XR},
                                   {"mês e ano", 4, 6, T::Contador, NR},
                                   {"código do produto", 10, 14, T::Texto, XR},
                                   {"quantidade", 24, 13, T::Quantidade, NR},
                                   {"valor bruto", 37, 16, T::Dinheiro, NR},
                                   {"base de cálculo do ICMS", 53, 16, T::Dinheiro, NR},
                                   {"alíquota", 69, 4, T::Contador, NR},
                                   {"brancos", 73, 54, T::Texto, XR}}};

const QString kSemComunicacao = QStringLiteral("Sem Comunicação com o Servidor !");
const QString kSemMovimentoTb75 = QStringLiteral("Não Exite movimento no período informado !");
const QString kErroProduto = QStringLiteral("ERRO ao gerar Registro Vendas por Período !\r\nCadastro de Produtos");
const QString kErroAssinatura = QStringLiteral("Erro ao Assinar Arquivo !");
const QString kSucesso = QStringLiteral("Arquivo Gerado com Sucesso !\r\n");

// A numeric field of records 10, 11 and 90: the digits of the stored text, or zeros.
Valor digitosPeriodo(const QString& texto) {
    const QString d = Sintegra::soDigitos(texto);
    if (d.isEmpty())
        return std::monostate{};
    return d;
}

// A product code as the files write it: the number without leading zeros, or the text.
QString codigoProduto(const QVariant& v) {
    bool ok = false;
    const qint64 n = inteiroDe(v, &ok);
    return ok ? QString::number(n) : v.toString().trimmed();
}

// Codes sort as numbers when they are numbers, so the lines come in the order of the tables.
struct ChaveCodigo {
    qint64 numero = 0;
    QString texto;
    static ChaveCodigo de(const QString& codigo) {
        bool ok = false;
        const qint64 n = codigo.toLongLong(&ok);
        return {ok ? n : std::numeric_limits<qint64>::max(), codigo};
    }
    bool operator<(const ChaveCodigo& o) const { return numero != o.numero ? numero < o.numero : texto < o.texto; }
};

QDate dataDe(const QVariant& v) {
    QDate d = v.toDate();
    if (!d.isValid())
        d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d;
}

qint64 mesAno(const QDate& d) { return d.month() * 10000 + d.year(); } // MMAAAA
qint64 ordemMes(const QDate& d) { return d.year() * 100 + d.month(); }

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
    bool falha(const QString& erro) {
        if (m_erro.isEmpty())
            m_erro = erro;
        return false;
    }
    bool registro60R(const OrigemPeriodo& origem);
    bool registro61R(const OrigemPeriodo& origem);
    // 74 and 75 over the staged codes. `vazio` when Tb_75 has no row, `semProduto` when a code
    // is not in PRODUTOS.
    bool registros74e75(bool& vazio, bool& semProduto);

    Contexto& m_ctx;
    EstadoGlobal& m_g;
    QDate m_inicio, m_fim;
    const EtapasVendasPeriodo& m_etapas;
    std::unique_ptr<EscritorArquivoFiscal> m_arq;
    ContadoresSintegra m_contadores;
    Sintegra::EmpresaSintegra m_emp;
    QString m_erro;
    ResultadoVendasPeriodo m_r;
};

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

ResultadoVendasPeriodo Execucao::parar(const QString& mensagem, Icone icone) {
    if (m_arq)
        m_arq->descartar();
    if (!mensagem.isEmpty())
        m_ctx.msg->aviso(mensagem, m_g.TituloSistema, icone);
    limpar();
    m_r.gerado = false;
    return m_r;
}

bool Execucao::registro60R(const OrigemPeriodo& origem) {
    // The serials of the period's rows on both sides, so each day of each printer is one group
    // of the merge (a day uploaded is the server's, a day still on the terminal the local one).
    std::vector<QString> series;
    for (const FonteDados* f : {origem.servidor ? &*origem.servidor : nullptr, &origem.local}) {
        if (!f)
            continue;
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(*f, &e);
        if (!db.isOpen() && !db.open())
            return falha(e.ok() ? db.lastError().text() : e.descricao);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT DISTINCT Serie_IF FROM Tb_60D WHERE Data_Mov BETWEEN :ini AND :fim"));
        q.bindValue(QStringLiteral(":ini"), m_inicio);
        q.bindValue(QStringLiteral(":fim"), m_fim);
        if (!q.exec())
            return falha(q.lastError().text());
        while (q.next()) {
            const QString s = q.value(0).toString();
            if (std::find(series.begin(), series.end(), s) == series.end())
                series.push_back(s);
        }
    }
    if (series.empty())
        return true;
    QString casos, lista;
    Parametros b{{QStringLiteral(":ini"), m_inicio}, {QStringLiteral(":fim"), m_fim}};
    for (size_t i = 0; i < series.size(); ++i) {
        casos += QStringLiteral(" WHEN :c%1 THEN %1").arg(i);
        lista += (i ? QStringLiteral(", :i%1") : QStringLiteral(":i%1")).arg(i);
        b.insert(QStringLiteral(":c%1").arg(i), series[i]);
        b.insert(QStringLiteral(":i%1").arg(i), series[i]);
    }
    LeitorPeriodo r(origem,
                    {QStringLiteral("SELECT Data_Mov, Cod_Prod, ST, QD, Val_Liq, CASE Serie_IF%1 END AS Ordem_Serie "
                                    "FROM Tb_60D WHERE Serie_IF IN (%2) AND Data_Mov BETWEEN :ini AND :fim "
                                    "ORDER BY Data_Mov, Ordem_Serie")
                         .arg(casos, lista),
                     b, [](const Linha& x) { return Chave{diaDe(x, "Data_Mov"), numeroDe(x, "Ordem_Serie")}; }});
    if (!r.abrir())
        return falha(r.erro());
    struct Soma {
        qint64 milesimos = 0;
        qint64 milionesimos = 0;
    };
    // (month, product, situation): one line each. Bounded by the products sold, not by the rows.
    std::map<std::tuple<qint64, ChaveCodigo, QString>, Soma> somas;
    QString ultimoSt;
    std::optional<QString> situacao;
    bool primeiro = true;
    while (r.proximo()) {
        const Linha& x = r.registro();
        const QString st = x.valor("ST").toString().trimmed();
        if (primeiro || st != ultimoSt) {
            ultimoSt = st;
            situacao = Sintegra::situacaoTributaria(st, m_g, true);
            primeiro = false;
        }
        const QString codigo = codigoProduto(x.valor("Cod_Prod"));
        if (!situacao)
            return falha(QStringLiteral("Registro 60R, produto %1: situação tributária \"%2\" sem alíquota "
                                        "cadastrada.")
                             .arg(codigo, st));
        const QDate dia = dataDe(x.valor("Data_Mov"));
        Soma& s = somas[{ordemMes(dia), ChaveCodigo::de(codigo), *situacao}];
        s.milesimos += Exato::doBanco(x.valor("QD"), 3);
        s.milionesimos += Exato::doBanco(x.valor("Val_Liq"), 6);
    }
    if (!r.erro().isEmpty())
        return falha(r.erro());
    for (const auto& [chave, s] : somas) {
        const auto& [mes, codigo, sit] = chave;
        if (s.milesimos == 0 && s.milionesimos == 0)
            continue; // all of it cancelled
        const qint64 valor = Exato::arredonda(s.milionesimos, 6, 2);
        const QDate dia(static_cast<int>(mes / 100), static_cast<int>(mes % 100), 1);
        if (!escrever(kRegistro60R,
                      {QStringLiteral("60R"), mesAno(dia), codigo.texto, Decimal::escalado(s.milesimos, 3),
                       Dinheiro::centavos(valor), Dinheiro::centavos(valor), sit, QString()},
                      60))
            return false;
    }
    return true;
}

bool Execucao::registro61R(const OrigemPeriodo& origem) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(Sintegra::FonteNotasModelo2(origem), &e);
    if (!db.isOpen() && !db.open())
        return falha(e.ok() ? db.lastError().text() : e.descricao);
    // Summed by the database per day, product and rate: a stream of a few rows per product.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Data, CODIGO, ST, SUM(QD), SUM(Valor_Total) FROM Tb_NF2XItem "
                             "WHERE Data BETWEEN :ini AND :fim AND Status = 0 GROUP BY Data, CODIGO, ST"));
    q.bindValue(QStringLiteral(":ini"), m_inicio);
    q.bindValue(QStringLiteral(":fim"), m_fim);
    if (!q.exec())
        return falha(q.lastError().text());
    struct Soma {
        qint64 milesimos = 0;
        qint64 centavos = 0;
    };
    std::map<std::tuple<qint64, ChaveCodigo, qint64>, Soma> somas; // month, product, rate (hundredths)
    while (q.next()) {
        const QDate dia = dataDe(q.value(0));
        const qint64 taxa = Exato::doBanco(q.value(2), 2);
        Soma& s = somas[{ordemMes(dia), ChaveCodigo::de(codigoProduto(q.value(1))), taxa}];
        s.milesimos += Exato::doBanco(q.value(3), 3);
        s.centavos += Exato::doBanco(q.value(4), 2);
    }
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
        return falha(q.lastError().text());
    for (const auto& [chave, s] : somas) {
        const auto& [mes, codigo, taxa] = chave;
        const QDate dia(static_cast<int>(mes / 100), static_cast<int>(mes % 100), 1);
        if (!escrever(kRegistro61R,
                      {QStringLiteral("61R"), mesAno(dia), codigo.texto, Decimal::escalado(s.milesimos, 3),
                       Dinheiro::centavos(s.centavos), Dinheiro::centavos(s.centavos), taxa, QString()},
                      61))
            return false;
    }
    return true;
}

bool Execucao::registros74e75(bool& vazio, bool& semProduto) {
    ErroBanco e1, e2;
    QSqlDatabase tb75 = Banco::conexao(FonteTb75(m_ctx), &e1);
    if (!tb75.isOpen() && !tb75.open())
        return falha(e1.ok() ? tb75.lastError().text() : e1.descricao);
    QSqlDatabase prod = Banco::conexao(FonteProdutosPeriodo(m_ctx), &e2);
    if (!prod.isOpen() && !prod.open())
        return falha(e2.ok() ? prod.lastError().text() : e2.descricao);
    QSqlQuery p(prod);
    p.setForwardOnly(true);
    if (!p.prepare(QStringLiteral("SELECT CODIGO, QD, PRECO, DESCRICAO, UN FROM PRODUTOS WHERE CODIGO = :c")))
        return falha(p.lastError().text());
    const QDate hoje = m_ctx.relogio->hoje();
    // Two passes over the staged codes: every 74 line, then every 75 line.
    for (const int tipo : {74, 75}) {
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
            produto.quantidade = Decimal::escalado(Exato::doBanco(p.value(1), 3), 3);
            produto.preco = Decimal::escalado(Exato::doBanco(p.value(2), 2), 2);
            produto.descricao = p.value(3).toString();
            produto.unidade = p.value(4).toString().trimmed();
            // The NCM field stays blank in this file.
            p.finish();
            const bool ok = tipo == 74 ? Sintegra::escreveRegistro74(*m_arq, hoje, produto, m_emp.uf)
                                       : Sintegra::escreveRegistro75(*m_arq, m_inicio, m_fim, produto,
                                                                     q.value(1).toString());
            if (!ok)
                return falha(m_arq->erro());
            m_contadores.mais(tipo);
        }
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
    if (const auto recusa = recusaParteNome(m_g.NumeroLaudo.trimmed(), QStringLiteral("número do laudo")))
        return parar(*recusa, Icone::Critico);
    m_r.caminho = QDir(m_ctx.amb->pastaPrograma).filePath(nomeArquivoVendasPeriodo(m_g.NumeroLaudo.trimmed(), agora));

    // A silent server in network mode stops the run before any file.
    if (m_g.ModoRede) {
        if (m_etapas.VerificaServidor)
            m_etapas.VerificaServidor(m_ctx);
        else
            Mod_ICMP::VerificaServidor(m_ctx);
        if (m_g.StatusServidor != Mod_ICMP::IP_SUCCESS)
            return parar(kSemComunicacao, Icone::Critico);
    }
    const ResultadoOrigem origem = m_etapas.origem ? *m_etapas.origem
                                   : m_g.ModoRede  ? origemPeriodo(Funcoes_Genericas::FonteServidor(m_ctx),
                                                                   Funcoes_Genericas::FonteLocal(m_ctx), true)
                                                   : origemPeriodo(m_ctx);
    if (!origem.origem)
        return parar(origem.erro.isEmpty() ? kSemComunicacao : origem.erro, Icone::Critico);
    const bool soLocal = servidorNaoLido(m_ctx, origem);
    if (soLocal) {
        Funcoes_Genericas::MostraMensagem(m_ctx, kServidorNaoLidoPeriodo);
        (void)Funcoes_Genericas::GravaLog(m_ctx, kServidorNaoLidoPeriodo);
    }

    m_emp = Sintegra::EmpresaSintegra::de(m_g);
    if (const QString recusa = m_emp.recusa(); !recusa.isEmpty())
        return parar(recusa, Icone::Critico);
    const Valor cnpj = digitosPeriodo(m_emp.cnpj);
    const QString ie = Sintegra::semPontuacao(m_emp.ie);
    m_arq = std::make_unique<EscritorArquivoFiscal>(m_r.caminho, Codificacao::Ascii);
    if (!m_arq->abrir() ||
        !m_arq->escrever(Sintegra::kRegistro10,
                         {QStringLiteral("10"), cnpj, ie, m_emp.razaoSocial, m_emp.cidade, m_emp.uf, digitosPeriodo(m_emp.fax),
                          m_inicio, m_fim, QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1")}) ||
        !m_arq->escrever(Sintegra::kRegistro11, {QStringLiteral("11"), m_emp.endereco, digitosPeriodo(m_emp.numero),
                                                 m_emp.complemento, m_emp.bairro, digitosPeriodo(m_emp.cep),
                                                 m_emp.responsavel, digitosPeriodo(m_emp.fone)}))
        return parar(m_arq->erro(), Icone::Critico);

    // Record 60 as the Sintegra file writes it, every part asked for. Its empty-period notice
    // ("Não Existe Movimento no Período Informado!") is this file's too; here it ends the run.
    Sintegra::PeriodoSintegra periodo{m_inicio, m_fim};
    Sintegra::OpcoesSintegra opcoes;
    opcoes.registro60D = true;
    opcoes.registro60I = true;
    Sintegra::ExecucaoSintegra e{m_ctx, *m_arq, periodo, opcoes, m_contadores, *origem.origem, {}, {}};
    Sintegra::Registro60 r60;
    const Sintegra::ResultadoRegistros res = r60.escrever(e);
    if (!res.ok)
        return parar(res.mensagem.isEmpty() ? m_arq->erro() : res.mensagem, Icone::Critico);
    if (m_contadores.de(60) == 0)
        return parar(QString(), Icone::Informacao);

    if (!registro60R(*origem.origem))
        return parar(m_erro, Icone::Critico);

    qint64 total61 = 0;
    QString msg61;
    if (!Sintegra::GeraRegistro61(m_ctx, *m_arq, *origem.origem, m_inicio, m_fim, total61, msg61))
        return parar(msg61.isEmpty() ? m_arq->erro() : msg61, Icone::Critico);
    m_contadores.mais(61, total61);
    if (!registro61R(*origem.origem))
        return parar(m_erro, Icone::Critico);

    bool vazio = false, semProduto = false;
    if (!registros74e75(vazio, semProduto)) {
        if (vazio)
            return parar(kSemMovimentoTb75, Icone::Informacao);
        if (semProduto)
            return parar(kErroProduto, Icone::Critico);
        return parar(m_erro, Icone::Critico);
    }

    const std::vector<QString> totais = Sintegra::totaisRegistro90(m_contadores);
    for (const QString& t : totais)
        if (!m_arq->escrever(Sintegra::kRegistro90,
                             {QStringLiteral("90"), cnpj, ie, t, static_cast<qint64>(totais.size())}))
            return parar(m_arq->erro(), Icone::Critico);

    if (!m_arq->concluir(&m_ctx, Assinatura::SomenteUm)) {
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
    static EscritorCotep e;
    return e;
}

} // namespace

const QString kServidorNaoLidoPeriodo =
    QStringLiteral("Servidor não lido: Vendas do Período gerado com os registros locais");

bool servidorNaoLido(const Contexto& ctx, const ArquivoFiscal::ResultadoOrigem& origem) {
    return origem.servidorNaoLido && !ctx.g->IPServidor.trimmed().isEmpty();
}

FonteDados FonteProdutosPeriodo(const Contexto& ctx) {
    return ctx.g->ModoRede ? Funcoes_Genericas::FonteServidor(ctx) : Funcoes_Genericas::FonteLocal(ctx);
}

QString nomeArquivoVendasPeriodo(const QString& numeroLaudo, const QDateTime& momento) {
    return numeroLaudo + momento.toString(QStringLiteral("ddMMyyyyHHmmss")) + QStringLiteral(".TXT");
}

ResultadoVendasPeriodo Vendas_Periodo_Convenio_57_95(Contexto& ctx, const QDate& inicio, const QDate& fim,
                                                     const EtapasVendasPeriodo& etapas) {
    return Execucao(ctx, inicio, fim, etapas).rodar();
}

void definirVendasPeriodoAtoCotepe(EscritorCotep escritor) { cotep() = std::move(escritor); }
const EscritorCotep& vendasPeriodoAtoCotepe() { return cotep(); }

} // namespace lumivo::PAF
