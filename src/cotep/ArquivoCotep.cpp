/*
 * Runs one generation of the period file: it checks the registrations, opens the output, writes
 * the blocks in order and concludes the file with its signature. Vendas_Periodo_Ato_Cotepe_09_08
 * builds an ExecucaoCotep for a single call of rodar, whose steps share the writer, the error text
 * and the result. Early ends go through parar, which discards the file, shows the message and then
 * does the same clean-up as a success. The closing counts are taken from the lines already
 * written, so block 9 has to come last.
 */
#include "cotep/ArquivoCotep.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Emitente.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "base/Variaveis_Globais.h"
#include "cotep/BlocoC.h"
#include "cotep/BlocosCotep.h"
#include "cotep/EscritaEfd.h"
#include "sintegra/Tb75.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace lumivo {

using ArquivoFiscal::Assinatura;
using ArquivoFiscal::Codificacao;
using ArquivoFiscal::EscritorArquivoFiscal;
using ArquivoFiscal::LayoutDelimitado;
using ArquivoFiscal::ResultadoOrigem;
using ArquivoFiscal::TipoCampo;
using ArquivoFiscal::origemPeriodo;
using ArquivoFiscal::recusaParteNome;

namespace Cotep {

namespace {
using T = ArquivoFiscal::TipoCampo;
const LayoutDelimitado k9001{"9001", {{"IND_MOV", T::Texto}}};
const LayoutDelimitado k9900{"9900", {{"REG_BLC", T::Texto}, {"QTD_REG_BLC", T::Contador}}};
const LayoutDelimitado k9990{"9990", {{"QTD_LIN_9", T::Contador}}};
const LayoutDelimitado k9999{"9999", {{"QTD_LIN", T::Contador}}};
} // namespace

// Each character of blocos is one block: "DEG" gives D001, D990, E001, E990, G001 and G990. The
// closing count is 2 because the opening and closing lines are the whole block. The first line
// that cannot be written ends the loop.
bool escreveBlocosVazios(EscritaEfd& efd, const char* const blocos) {
    for (const char* b = blocos; *b; ++b) {
        // Held in named strings so that the pointers c_str gives to the two layouts stay valid
        // through both writes.
        const std::string abre = std::string(1, *b) + "001", fecha = std::string(1, *b) + "990";
        const LayoutDelimitado x001{abre.c_str(), {{"IND_MOV", T::Texto}}};
        const LayoutDelimitado x990{fecha.c_str(), {{"QTD_LIN", T::Contador}}};
        if (!efd.escrever(x001, {QStringLiteral("1")}) || !efd.escrever(x990, {qint64{2}}))
            return false;
    }
    return true;
}

// Has to run after every other block, since both the 9900 lines and the total in 9999 come from
// what efd has counted so far. The list of types is copied before the first 9900 goes out, so it
// does not change during the loop. The total adds one for the 9999 line, which is not yet written
// when linhas is read.
bool escreveBloco9(EscritaEfd& efd) {
    if (!efd.escrever(k9001, {QStringLiteral("0")}))
        return false;
    // The types present, 9001 among them, then 9900, 9990 and 9999 themselves.
    const std::vector<EscritaEfd::Contagem> tipos = efd.tipos();
    // With 20 types counted, 9001 among them, there are 20 lines for those types and three for
    // 9900, 9990 and 9999. The 9900 register therefore states 23 lines of its own, and 9990 states
    // 26.
    const qint64 linhas9900 = static_cast<qint64>(tipos.size()) + 3;
    for (const EscritaEfd::Contagem& c : tipos)
        if (!efd.escrever(k9900, {QString::fromLatin1(c.registro.data(), 4), c.linhas}))
            return false;
    // None of these three types had a line when tipos was read, so their counts are given here by
    // calculation.
    if (!efd.escrever(k9900, {QStringLiteral("9900"), linhas9900}) ||
        !efd.escrever(k9900, {QStringLiteral("9990"), qint64{1}}) ||
        !efd.escrever(k9900, {QStringLiteral("9999"), qint64{1}}))
        return false;
    // Block 9: 9001, the 9900 lines, 9990 and 9999.
    return efd.escrever(k9990, {linhas9900 + 3}) && efd.escrever(k9999, {efd.linhas() + 1});
}

} // namespace Cotep

namespace PAF {

using Cotep::Contador;
using Cotep::digitosEfd;

namespace {

const QString kFavorCadastrarContador = QStringLiteral("Favor Cadastrar Contador !");
const QString kCadastroEstabelecimento = QStringLiteral("Favor verificar Cadastro do estabelecimento !");
const QString kContadorNaoCadastrado = QStringLiteral("Contador não Cadastrado !");
const QString kErroCadastroContador = QStringLiteral("Erro no cadastro do Contador !");
const QString kSemComunicacao = QStringLiteral("Sem Comunicação com o Servidor !");
const QString kSemInformacoes = QStringLiteral("Não existe informações para o período! ");
const QString kErroAssinatura = QStringLiteral("Erro ao Assinar Arquivo !");
const QString kSucesso = QStringLiteral("Arquivo Gerado com Sucesso !\r\n");

// SemLinha is a reading that worked and found no row, Incompleto a row lacking required data, and
// Falhou a database that could not be opened or queried. Each leads rodar to a different message.
enum class LeituraContador { Lido, SemLinha, Incompleto, Falhou };

// The accountant's row: the server's in network mode with the server answering, else (or when
// the server's cannot be read) the local copy.
LeituraContador leContador(Contexto& ctx, Contador& c, QString& erro) {
    // The local source is added in both modes, so the list has at least one entry. Only the
    // failure of the last entry is reported.
    std::vector<FonteDados> fontes;
    if (ctx.g->ModoRede && ctx.g->StatusServidor == Mod_ICMP::IP_SUCCESS)
        fontes.push_back(Funcoes_Genericas::FonteServidor(ctx));
    fontes.push_back(Funcoes_Genericas::FonteLocal(ctx));
    for (size_t i = 0; i < fontes.size(); ++i) {
        const bool ultima = i + 1 == fontes.size();
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(fontes[i], &e);
        // A server that cannot be read leaves no text behind: the local copy's reading, or a later
        // refusal, is what the run says.
        if (!db.isOpen() && !db.open()) {
            if (!ultima)
                continue;
            erro = e.ok() ? db.lastError().text() : e.descricao;
            return LeituraContador::Falhou;
        }
        QSqlQuery q(db);
        // Has to be set before exec to take effect; the row is read once, going forward.
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM Tb_Contador ORDER BY ID_Contador"))) {
            if (!ultima)
                continue;
            erro = q.lastError().text();
            return LeituraContador::Falhou;
        }
        // An empty table ends the search at once. The fallback to the local copy covers a server
        // that fails to open or to answer the query, not one that answers with no row.
        if (!q.next())
            return LeituraContador::SemLinha;
        const QSqlRecord r = q.record();
        // A column absent from the table gives a null value, which later reads as an empty text. A
        // required column that does not exist is thus treated like a blank one.
        const auto valor = [&](const char* coluna) {
            const int k = r.indexOf(QLatin1String(coluna));
            return k < 0 ? QVariant() : q.value(k);
        };
        const auto texto = [&](const char* coluna) { return valor(coluna).toString(); };
        // The columns 0100 cannot go without: a missing one is a registration to finish.
        for (const char* exigida : {"NOME", "CPF", "CRC", "CEP", "FONE", "FAX"})
            if (texto(exigida).trimmed().isEmpty())
                return LeituraContador::Incompleto;
        c.nome = texto("NOME").trimmed();
        c.cpf = digitosEfd(texto("CPF"));
        // Only dots, slashes and hyphens are removed, so letters stay: "1SP-123.456/O" becomes
        // "1SP123456O".
        c.crc = texto("CRC").trimmed().remove(u'.').remove(u'/').remove(u'-');
        c.cnpj = digitosEfd(texto("CNPJ"));
        c.cep = digitosEfd(texto("CEP"));
        c.endereco = texto("ENDERECO").trimmed();
        c.numero = texto("NUMERO").trimmed();
        c.complemento = texto("COMPL").trimmed();
        c.bairro = texto("BAIRRO").trimmed();
        c.fone = digitosEfd(texto("FONE"));
        c.fax = digitosEfd(texto("FAX"));
        c.email = texto("EMAIL").trimmed();
        // The first check saw the raw texts; this one sees what the cleaning left. A CPF of "---"
        // is not blank, yet has no digits and is caught here.
        if (c.cpf.isEmpty() || c.cep.isEmpty() || c.fone.isEmpty() || c.fax.isEmpty() || c.crc.isEmpty())
            return LeituraContador::Incompleto;
        return LeituraContador::Lido;
    }
    return LeituraContador::Falhou;
}

// The state of one run. It keeps references to the context, its global state and the steps, so
// they have to outlive it. A defaulted EtapasCotep lives until the calling expression ends, by
// which time rodar has returned.
class ExecucaoCotep {
public:
    ExecucaoCotep(Contexto& ctx, const QDate& inicio, const QDate& fim, const EtapasCotep& etapas)
        : m_ctx(ctx), m_g(*ctx.g), m_inicio(inicio), m_fim(fim), m_etapas(etapas) {}

    ResultadoVendasPeriodo rodar();

private:
    // An early end: its message, no new file, the staging emptied and the cursors back.
    ResultadoVendasPeriodo parar(const QString& mensagem, Icone icone, const QString& titulo) {
        // The refusals come before the writer exists, so there may be nothing to discard.
        if (m_arq)
            m_arq->descartar();
        if (!mensagem.isEmpty())
            m_ctx.msg->aviso(mensagem, titulo, icone);
        limpar();
        m_r.gerado = false;
        return m_r;
    }
    // Shows m_erro when a step filled it, else the error kept by the writer. It reads m_efd in the
    // second case, so it may be called only once that object has been created.
    ResultadoVendasPeriodo falhar() {
        return parar(m_erro.isEmpty() ? m_efd->erro() : m_erro, Icone::Critico, m_g.TituloSistema);
    }
    // Runs after a success and after an early end alike. A step supplied by the caller replaces
    // the default one, and the results of the defaults are ignored so that they do not alter the
    // outcome of the run.
    void limpar() {
        if (m_etapas.Limpa_Tb_75)
            m_etapas.Limpa_Tb_75(m_ctx);
        else
            (void)Limpa_Tb_75(m_ctx);
        if (m_etapas.ConectaBancos)
            m_etapas.ConectaBancos(m_ctx);
        else
            (void)Funcoes_Genericas::ConectaBancos(m_ctx);
    }
    Cotep::EmpresaCotep empresa() const;

    Contexto& m_ctx;
    EstadoGlobal& m_g;
    QDate m_inicio, m_fim;
    const EtapasCotep& m_etapas;
    // m_efd is built on the object m_arq owns, so m_arq is declared first and destroyed after it.
    std::unique_ptr<EscritorArquivoFiscal> m_arq;
    std::unique_ptr<Cotep::EscritaEfd> m_efd;
    QString m_erro;
    ResultadoVendasPeriodo m_r;
};

// Has to be called after the LeEmitente step, which comes first in rodar. The municipal
// registration and the e-mail are passed on untrimmed.
Cotep::EmpresaCotep ExecucaoCotep::empresa() const {
    Cotep::EmpresaCotep e;
    e.razaoSocial = m_g.EmitenteRazaoSocial.trimmed();
    e.cnpj = digitosEfd(m_g.EmitenteCNPJ);
    e.uf = m_g.EmitenteUF.trimmed();
    e.ie = digitosEfd(m_g.EmitenteIE); // the EFD field is digits only, empty for "ISENTO"
    e.im = m_g.EmitenteIM;
    // Pads on the left: "12345" becomes "0012345". An empty code would turn into seven zeros, so
    // rodar tests for it before calling this.
    e.codigoMunicipio = digitosEfd(m_g.EmitenteCodigoMunicipio).rightJustified(7, u'0');
    e.fantasia = m_g.EmitenteNomeFantasia.trimmed();
    e.cep = digitosEfd(m_g.EmitenteCEP);
    e.endereco = m_g.EmitenteEndereco.trimmed();
    e.numero = m_g.EmitenteNumero.trimmed();
    e.complemento = m_g.EmitenteComplemento.trimmed();
    e.bairro = m_g.EmitenteBairro.trimmed();
    e.fone = digitosEfd(m_g.EmitenteFone);
    e.fax = digitosEfd(m_g.EmitenteFax);
    e.email = m_g.EmitenteEmailResponsavel;
    return e;
}

ResultadoVendasPeriodo ExecucaoCotep::rodar() {
    // Read once, so the stamp in the file name is the moment the run began.
    const QDateTime agora = m_ctx.relogio->agora();
    const QString& titulo = m_g.TituloSistema;
    if (m_etapas.LeEmitente)
        m_etapas.LeEmitente(m_ctx);
    else
        (void)Funcoes_Genericas::LeEmitente(m_ctx);

    // The refusals, in their order, before any file.
    Contador contador;
    // An incomplete row is not refused yet: the company's CNPJ and municipality code are tested
    // first, and their messages take precedence.
    const LeituraContador leitura = leContador(m_ctx, contador, m_erro);
    if (leitura == LeituraContador::Falhou)
        return parar(m_erro, Icone::Critico, titulo);
    if (leitura == LeituraContador::SemLinha)
        return parar(kFavorCadastrarContador, Icone::Critico, titulo);
    if (digitosEfd(m_g.EmitenteCNPJ).isEmpty())
        return parar(kCadastroEstabelecimento, Icone::Critico, titulo);
    if (digitosEfd(m_g.EmitenteCodigoMunicipio).isEmpty())
        return parar(kContadorNaoCadastrado, Icone::Critico, titulo);
    if (leitura == LeituraContador::Incompleto)
        return parar(kErroCadastroContador, Icone::Critico, titulo);

    // The report number becomes part of the file name, so it has to be accepted before the path is
    // built.
    if (const auto recusa = recusaParteNome(m_g.NumeroLaudo.trimmed(), QStringLiteral("número do laudo")))
        return parar(*recusa, Icone::Critico, titulo);
    m_r.caminho = QDir(m_ctx.amb->pastaPrograma).filePath(nomeArquivoVendasPeriodo(m_g.NumeroLaudo.trimmed(), agora));
    m_arq = std::make_unique<EscritorArquivoFiscal>(m_r.caminho, Codificacao::Latin1);
    m_efd = std::make_unique<Cotep::EscritaEfd>(*m_arq);
    if (!m_arq->abrir() || !Cotep::escreveAbertura(*m_efd, empresa(), contador, m_inicio, m_fim))
        return falhar();

    // The purchases and the product master are read where they live once the server has
    // answered again.
    if (m_g.ModoRede) {
        if (m_etapas.VerificaServidor)
            m_etapas.VerificaServidor(m_ctx);
        else
            Mod_ICMP::VerificaServidor(m_ctx);
        if (m_g.StatusServidor != Mod_ICMP::IP_SUCCESS)
            return parar(kSemComunicacao, Icone::Critico, titulo);
    }
    // Where the period's sales and model-2 invoices are read, for block 0 and block C alike: the
    // staging's choice, or this run's own.
    const ResultadoOrigem origem = m_etapas.origem ? *m_etapas.origem : origemPeriodo(m_ctx);
    if (!origem.origem)
        return parar(origem.erro, Icone::Critico, titulo);
    const bool soLocal = servidorNaoLido(m_ctx, origem);
    // Remembered until the end, because the success box repeats the notice.
    if (soLocal) {
        Funcoes_Genericas::MostraMensagem(m_ctx, kServidorNaoLidoPeriodo);
        (void)Funcoes_Genericas::GravaLog(m_ctx, kServidorNaoLidoPeriodo);
    }
    if (!Cotep::escreve0150(m_ctx, *m_efd, m_inicio, m_fim, m_erro))
        return falhar();

    // ProdutosCotep compares the two sources to choose between a join and a lookup in memory.
    // carregar has to come before resumir, which needs the staged codes when the sources differ.
    Cotep::ProdutosCotep produtos(FonteTb75(m_ctx), FonteProdutosPeriodo(m_ctx));
    if (!produtos.carregar(m_erro))
        return falhar();
    Cotep::ResumoProdutos resumo;
    if (!produtos.resumir(resumo, m_erro))
        return falhar();
    // No product and no lost code means that nothing was staged. When all the staged codes are
    // lost, produtos is 0 as well, but semCadastro is set and the next test names the lowest of
    // them.
    if (resumo.produtos == 0 && !resumo.semCadastro)
        return parar(kSemInformacoes, Icone::Informacao, m_g.DesenvolvedorResponsavel);
    // Block C names every staged code: one that PRODUTOS lost (deleted after its sale or invoice)
    // cannot be declared in 0200, so no file, as the Convênio 57/95 file refuses it.
    if (resumo.semCadastro)
        return parar(QStringLiteral("Registro 0200: produto %1 do movimento do período não está cadastrado. "
                                    "Arquivo não gerado.")
                         .arg(*resumo.semCadastro),
                     Icone::Critico, titulo);

    // The chain fixes the order of the blocks and stops at the first failure. escreve0190e0200 has
    // to precede escreveBlocoH, because it fills the inventory in resumo while writing the items.
    if (!Cotep::escreve0190e0200(m_g, *m_efd, produtos, resumo, m_erro) ||
        !Cotep::escreve0400e0990(m_ctx, *m_efd, m_inicio, m_fim, m_erro) ||
        !Cotep::escreveBlocoC(m_ctx, *m_efd, m_inicio, m_fim, *origem.origem) ||
        !Cotep::escreveBlocosVazios(*m_efd, "DEG") || !Cotep::escreveBlocoH(*m_efd, resumo, m_fim) ||
        !Cotep::escreveBlocosVazios(*m_efd, "1") || !Cotep::escreveBloco9(*m_efd))
        return falhar();

    if (!m_arq->concluir(&m_ctx, Assinatura::SomenteUm)) {
        // A refused signature is told from other failures by this exact text, so it has to stay
        // equal to the one the writer sets.
        const bool assinatura = m_arq->erro() == QStringLiteral("Erro de execução!");
        return parar(assinatura ? kErroAssinatura : m_arq->erro(), Icone::Critico, titulo);
    }
    m_ctx.msg->aviso(kSucesso + QDir::toNativeSeparators(m_r.caminho) +
                         (soLocal ? QStringLiteral("\r\n") + kServidorNaoLidoPeriodo : QString()),
                     titulo, Icone::Informacao);
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("OK"));
    limpar();
    m_r.gerado = true;
    return m_r;
}

} // namespace

ResultadoVendasPeriodo Vendas_Periodo_Ato_Cotepe_09_08(Contexto& ctx, const QDate& inicio, const QDate& fim,
                                                       const EtapasCotep& etapas) {
    // The object is a temporary, so each call starts with new state and the writer is released
    // when the call ends.
    return ExecucaoCotep(ctx, inicio, fim, etapas).rodar();
}

} // namespace PAF
} // namespace lumivo
