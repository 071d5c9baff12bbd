/*
 * Carries a signed note to the tax authority and applies the answer to the sale. Transmite_NFCe
 * stores the key and the signed XML first; transmite and consulta then call each other until they
 * have a Desfecho, and conclui turns it into changes on the receipt, the payments and the number.
 * A note left without a final answer is asked about by its key before the next issue or a
 * cancellation, or waits in Tb_NFCePendente for Consulta_Pendentes. The steps share ChaveNFCe,
 * NumeroNFCe and XMLNFCe in EstadoGlobal, which must describe the same note before a sending or
 * consultation begins.
 */
#include "nfce/EnvioNFCe.h"

#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Dinheiro.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "nfce/ChaveAcessoNFCe.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/ContingenciaNFCe.h"
#include "nfce/CupomLocal.h"
#include "nfce/DanfeEmail.h"
#include "nfce/Le_Tag_Xml.h"
#include "nfce/ServicosSefaz.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>

#include <tuple>

namespace lumivo::Funcoes_NFCe {

namespace {

using cupom_local::arquivoLocal;
using cupom_local::ccfAtual;


// What the authority's answer means for the note and its number.
enum class Classe {
    Autorizada,      // 100, 150
    Denegada,        // 110, 301, 302: the number is spent, the sale not issued
    // The number counts as used, so conclui undoes the sale without giving it back.
    RejeicaoMantem,  // the authority holds a note of this number (218, 539, a cancelled note)
    RejeicaoDevolve, // the note itself refused: the authority holds nothing of it
    Indefinida,      // no final answer
};

// The comparison is exact and the lists share no code, so their order does not matter. "150" is
// authorised, "539" keeps the number, an empty status is undecided. A code in none of the lists
// falls to RejeicaoDevolve and frees the number, so a code under which the authority keeps the
// note must be listed here first.
Classe classifica(const QString& cStat) {
    static const QStringList denegadas{QStringLiteral("110"), QStringLiteral("301"), QStringLiteral("302")};
    static const QStringList mantem{QStringLiteral("218"), QStringLiteral("539"), QStringLiteral("101"),
                                    QStringLiteral("151"), QStringLiteral("135"), QStringLiteral("155")};
    static const QStringList indefinidas{QStringLiteral("204"), QStringLiteral("103"), QStringLiteral("105")};
    if (cStat == QLatin1String("100") || cStat == QLatin1String("150"))
        return Classe::Autorizada;
    if (denegadas.contains(cStat))
        return Classe::Denegada;
    if (mantem.contains(cStat))
        return Classe::RejeicaoMantem;
    if (cStat.isEmpty() || indefinidas.contains(cStat))
        return Classe::Indefinida;
    return Classe::RejeicaoDevolve;
}

// How one sending ended, once a final answer was looked for.
struct Desfecho {
    // The default is the cautious one: a path that returns without setting tipo leaves the sale
    // pending and gives no number back.
    enum class Tipo { Respondida, NaoEnviada, Indefinida } tipo = Tipo::Indefinida;
    QString cStat, motivo;
    QString resposta;  // the answer (for an authorisation found by consultation, its protNFe)
    QString descricao; // why there is no answer
};

// The name depends on the key alone, so a later run finds the file guardaEnvio wrote. The folder
// is joined without a separator and has to end in one.
QString arquivoEnvio(const Contexto& ctx, const QString& chave) {
    return ctx.g->ComponenteNFCe->DiretorioXml() + chave + QStringLiteral("-env.xml");
}

// An unreadable file and an empty one both give an empty text; only `ok` tells them apart.
QString leArquivo(const QString& caminho, bool* ok = nullptr) {
    QFile f(caminho);
    const bool aberto = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = aberto;
    return aberto ? QString::fromUtf8(f.readAll()) : QString();
}

// Declared ahead because transmite and consulta call each other. The calls end because consulta
// passes false when it sends again: the longest path is send, consult, send again, consult.
Desfecho transmite(Contexto& ctx, bool podeReenviar);

// The note's state asked by its key; 217 (the authority holds no such note) sends the same
// signed bytes once more, or with `ausenteNaoEnviada` ends there as not sent.
Desfecho consulta(Contexto& ctx, bool podeReenviar, bool ausenteNaoEnviada = false) {
    EstadoGlobal& g = *ctx.g;
    Desfecho d;
    QString resposta;
    try {
        DefineAmbienteSefaz(ctx);
        resposta = ComponenteCarregado(ctx).ConsultaNota(g.ChaveNFCe.trimmed());
    } catch (const ErroComponenteNFCe& e) {
        // A failed consultation says nothing about the note, so tipo stays Indefinida.
        d.descricao = e.descricao();
        return d;
    }
    g.RetornoXmlNFCe = resposta;
    d.cStat = PrimeiraTagXml(QStringLiteral("cStat"), resposta);
    d.motivo = PrimeiraTagXml(QStringLiteral("xMotivo"), resposta);
    d.resposta = resposta;
    if (d.cStat.isEmpty()) {
        d.descricao = QStringLiteral("consulta sem código de status");
        return d;
    }
    // The answer is narrowed to its protocol, so that the reason here and the data read later by
    // LeDadosAutorizacao come from the authorisation itself and not from the envelope around it.
    if (classifica(d.cStat) == Classe::Autorizada) {
        d.tipo = Desfecho::Tipo::Respondida;
        d.resposta = GrupoXml(QStringLiteral("protNFe"), resposta);
        d.motivo = Le_Tag_Xml(QStringLiteral("xMotivo"), d.resposta);
        // Storing needs the signed note, which is missing when its file could not be read. The
        // call's result is dropped because the authorisation stands either way.
        if (!g.XMLNFCe.isEmpty())
            (void)ComponenteCarregado(ctx).GuardaNotaAutorizada(g.XMLNFCe, resposta);
        return d;
    }
    if (d.cStat == QLatin1String("217")) {
        // For a sale being cancelled, a note the authority does not hold is the wanted end, so it
        // must not be sent now.
        if (ausenteNaoEnviada) {
            d.tipo = Desfecho::Tipo::NaoEnviada;
            d.descricao = d.motivo;
            return d;
        }
        if (g.XMLNFCe.trimmed().isEmpty()) {
            // The authority holds nothing and the signed bytes are gone: nothing can be sent.
            d.tipo = Desfecho::Tipo::NaoEnviada;
            d.descricao = QStringLiteral("XML assinado da NFC-e %1 não encontrado.").arg(g.ChaveNFCe.trimmed());
            return d;
        }
        // First time round: the same signed bytes go out once more. They keep their key, so a
        // second note cannot arise from this.
        if (podeReenviar)
            return transmite(ctx, false);
        // The note was already sent again and is still not found. It may yet turn up, so the
        // outcome stays open and the number is kept.
        d.tipo = Desfecho::Tipo::Indefinida;
        d.descricao = d.motivo;
        return d;
    }
    // A denial comes in the note's own protocol: the number is spent.
    const QString protocolo = GrupoXml(QStringLiteral("protNFe"), resposta);
    // The status of the answer must be repeated inside the protocol. A denial code without a
    // matching protNFe goes on to the undecided end below.
    if (classifica(d.cStat) == Classe::Denegada &&
        Le_Tag_Xml(QStringLiteral("cStat"), protocolo).trimmed() == d.cStat) {
        d.tipo = Desfecho::Tipo::Respondida;
        return d;
    }
    // Any other answer is about the service, not the note (108, 109, 656, ...): the authority
    // may hold the note, so nothing is given back and the sale stays pending.
    d.descricao = QStringLiteral("consulta respondida com %1 - %2").arg(d.cStat, d.motivo.trimmed());
    return d;
}

Desfecho transmite(Contexto& ctx, bool podeReenviar) {
    EstadoGlobal& g = *ctx.g;
    Desfecho d;
    QString resposta;
    try {
        DefineAmbienteSefaz(ctx);
        resposta = ComponenteCarregado(ctx).TransmiteNota(QStringLiteral("1"), g.XMLNFCe, 0);
    } catch (const ErroComunicacaoNFCe& e) {
        // talvezRecebido divides the communication failures. If the bytes may have arrived, only a
        // consultation by key can tell, since freeing the number could lead to two notes with the
        // same one. Otherwise the note counts as not sent.
        if (e.talvezRecebido()) {
            Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e %1 sem resposta final (%2): consulta pela chave")
                                                 .arg(g.ChaveNFCe, e.descricao()));
            Desfecho c = consulta(ctx, podeReenviar);
            // Keeps the text shown to the user from being empty: when the consultation has no
            // explanation, the original communication error is used.
            if (c.tipo == Desfecho::Tipo::Indefinida && c.descricao.isEmpty())
                c.descricao = e.descricao();
            return c;
        }
        d.tipo = Desfecho::Tipo::NaoEnviada;
        d.descricao = e.descricao();
        return d;
    } catch (const ErroComponenteNFCe& e) {
        // Refused by the component before anything was sent (configuration, certificate, key).
        d.tipo = Desfecho::Tipo::NaoEnviada;
        d.descricao = e.descricao();
        return d;
    }
    g.RetornoXmlNFCe = resposta;
    d.cStat = Le_Tag_Xml(QStringLiteral("cStat"), resposta).trimmed();
    d.motivo = Le_Tag_Xml(QStringLiteral("xMotivo"), resposta);
    d.resposta = resposta;
    // An answer without a status lands here too, because classifica treats an empty code as
    // undecided.
    if (classifica(d.cStat) == Classe::Indefinida) {
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e %1: resposta %2 \"%3\": consulta pela chave")
                                             .arg(g.ChaveNFCe, d.cStat, d.motivo));
        return consulta(ctx, podeReenviar);
    }
    // Respondida covers refusals and denials as well as authorisations; the caller still has to
    // classify cStat.
    d.tipo = Desfecho::Tipo::Respondida;
    return d;
}

// The key on the row and the signed bytes on disk, before the first byte goes: a lost answer
// can then always be consulted and the same note sent again.
ResultadoOperacao guardaEnvio(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    spdNFe& c = ComponenteCarregado(ctx);
    // Without a folder the signed bytes could not be kept, and a lost answer could not be followed
    // by the same note, so nothing is sent.
    if (c.DiretorioXml().isEmpty())
        return ResultadoOperacao::recusa(QStringLiteral("Pasta dos XML da NFC-e não configurada: NFC-e não emitida!"));
    QDir().mkpath(c.DiretorioXml());
    const QString arquivo = arquivoEnvio(ctx, g.ChaveNFCe.trimmed());
    // QSaveFile replaces the target only on commit, so a write that fails half way leaves no
    // truncated note under the final name.
    QSaveFile f(arquivo);
    const QByteArray bytes = g.XMLNFCe.toUtf8();
    // The count is compared in bytes of UTF-8, not in characters, and commit is reached only after
    // a full write.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return ResultadoOperacao::recusa(
            QStringLiteral("Erro ao gravar o XML da NFC-e %1: %2").arg(arquivo, f.errorString()));
    // The cursor must already stand on the receipt being closed; this function does not search for
    // it.
    Cursor& cupom = ctx.form2->Ado_NFCe;
    if (cupom.eof())
        return ResultadoOperacao::recusa(QStringLiteral("Cupom %1 não encontrado: NFC-e não emitida!").arg(ccfAtual(ctx)));
    Transacao t(cupom.banco());
    cupom.definir(QStringLiteral("Chave_NFCe"), g.ChaveNFCe.trimmed());
    // A typed null clears the column. Consulta_Pendente takes a key with an empty Ocorrencia and
    // Protocolo as unanswered, so an old text left here would hide this note from it.
    cupom.definir(QStringLiteral("Ocorrencia"), QVariant(QMetaType(QMetaType::QString)));
    Cursor pagamentos(QStringLiteral("BD_Geral1"));
    // Runs before the commit, so that its work and the key on the receipt are confirmed together.
    if (!cupom_local::numeroDaNota(ctx, cupom, pagamentos, g.ChaveNFCe))
        return cupom_local::erroBanco(QStringLiteral("Erro ao gravar a chave da NFC-e no cupom: "), pagamentos);
    if (!cupom.gravar() || !t.commit())
        return cupom_local::erroBanco(QStringLiteral("Erro ao gravar a chave da NFC-e no cupom: "), cupom);
    return ResultadoOperacao::feito();
}

// The authorisation on the receipt row (Form2.Ado_NFCe), all columns or none.
ResultadoOperacao gravaAutorizacao(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    Cursor& cupom = ctx.form2->Ado_NFCe;
    if (cupom.eof())
        return ResultadoOperacao::recusa(QStringLiteral("Cupom %1 não encontrado").arg(ccfAtual(ctx)));
    Transacao t(cupom.banco());
    // A value the answer did not bring leaves its column as it was instead of blanking it.
    auto preenchido = [](const QString& s) { return !s.trimmed().isEmpty(); };
    if (preenchido(g.ChaveNFCe))
        cupom.definir(QStringLiteral("Chave_NFCe"), g.ChaveNFCe.trimmed());
    cupom.definir(QStringLiteral("Ocorrencia"), OcorrenciaAutorizada);
    if (preenchido(g.DigValNFCe))
        cupom.definir(QStringLiteral("Recibo"), g.DigValNFCe.trimmed());
    if (preenchido(g.ProtocoloNFCe))
        cupom.definir(QStringLiteral("Protocolo"), g.ProtocoloNFCe.trimmed());
    if (preenchido(g.DataEntregaNFCe))
        cupom.definir(QStringLiteral("Data_Entrega_NFCe"), g.DataEntregaNFCe.trimmed());
    cupom.definir(QStringLiteral("Mod_Emissao"), 0);
    if (!cupom.gravar() || !t.commit())
        return cupom_local::erroBanco(QStringLiteral("Erro ao gravar a autorização no cupom: "), cupom);
    return ResultadoOperacao::feito();
}

void imprimeAutorizada(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // The question appears only when the setting asks for it. Declining skips the paper and
    // changes nothing in the authorisation.
    if (g.ConfirmaImpressaoFiscal && !ctx.msg->pergunta(QStringLiteral("Deseja imprimir?"), g.TituloSistema, 2))
        return;
    try {
        Imprime_Danfe(ctx);
    } catch (const ErroComponenteNFCe& e) {
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("DANFE da NFC-e %1 não impresso: %2").arg(g.ChaveNFCe, e.descricao()));
        ctx.msg->erro(QStringLiteral("Erro ao Imprimir DANFe\nImpressora: ") + g.ImpressoraDANFe + QLatin1Char('\n') +
                          e.descricao(),
                      g.TituloSistema);
    }
}

// A failure to undo is shown to the user but not passed on, so conclui still answers NaoEmitida.
void trataRejeicaoComCaixa(Contexto& ctx, bool devolve, const QString& ocorrencia = {}) {
    if (const ResultadoOperacao r = Trata_Rejeicao(ctx, devolve, ocorrencia); !r.ok())
        ctx.msg->erro(QStringLiteral("Erro: ") + r.mensagem, TituloAtencao);
}

// What the sale gets of a sending's end, on the receipt row being closed.
EmissaoNFCe conclui(Contexto& ctx, const Desfecho& d) {
    // The three ends are kept apart because they treat the number differently: not sent gives it
    // back, undecided touches nothing, and an answer is classified further below.
    EstadoGlobal& g = *ctx.g;
    switch (d.tipo) {
    case Desfecho::Tipo::NaoEnviada:
        g.MotivoRetornoNFCe.clear();
        ctx.msg->erro(d.descricao + QStringLiteral("\nErro: Favor verificar disponibilidade do servidor da Sefaz"),
                      TituloAtencao);
        // Nothing of this note is held by the authority, so the number returns to the counter
        // along with the undoing of the payments.
        trataRejeicaoComCaixa(ctx, true);
        return EmissaoNFCe::NaoEmitida;
    case Desfecho::Tipo::Indefinida:
        g.MotivoRetornoNFCe.clear();
        // Trata_Rejeicao is left out on purpose: key, number and payments stay on the receipt,
        // which is how Consulta_Pendente recognises it at the next closing.
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e %1 pendente: %2").arg(g.ChaveNFCe, d.descricao));
        ctx.msg->erro(QStringLiteral("NFC-e %1 sem resposta final da Sefaz: %2\nA venda fica pendente. O próximo "
                                     "fechamento consulta a nota antes de emitir outra.")
                          .arg(g.ChaveNFCe.trimmed(), d.descricao),
                      TituloAtencao);
        return EmissaoNFCe::Indefinida;
    case Desfecho::Tipo::Respondida: break;
    }
    g.MotivoRetornoNFCe = d.motivo;
    const Classe classe = classifica(d.cStat);
    if (classe == Classe::Autorizada) {
        // Fills the protocol, digest and delivery date in EstadoGlobal that gravaAutorizacao
        // writes, so it has to come first.
        LeDadosAutorizacao(g, d.resposta);
        // Written before the print, which never undoes it.
        if (const ResultadoOperacao r = gravaAutorizacao(ctx); !r.ok()) {
            // The authority already holds the note, so a database failure is logged and shown but
            // the printing goes on and the answer is still Autorizada.
            Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e %1 autorizada: %2").arg(g.ChaveNFCe, r.mensagem));
            ctx.msg->erro(QStringLiteral("NFC-e autorizada. ") + r.mensagem, TituloAtencao);
        }
        imprimeAutorizada(ctx);
        return EmissaoNFCe::Autorizada;
    }
    // Handled again as undecided, with the reason as description. The second call returns from the
    // switch, so it goes one level deep.
    if (classe == Classe::Indefinida)
        return conclui(ctx, Desfecho{Desfecho::Tipo::Indefinida, d.cStat, d.motivo, d.resposta, d.motivo});
    ctx.msg->erro(QStringLiteral("NFC-e não Autorizada!\n") + d.motivo, TituloAtencao);
    // The second box is skipped only for this exact reason text.
    if (d.motivo.trimmed() != QStringLiteral("Rejeição: Duplicidade de NF-e"))
        ctx.msg->erro(QStringLiteral("Erro: ") + d.motivo, TituloAtencao);
    // Each class gets its own undoing. A refused note returns its number and leaves Ocorrencia
    // null; a denied one keeps the number spent and writes the reason there; a note the authority
    // holds under this number, such as 539, does neither.
    trataRejeicaoComCaixa(ctx, classe == Classe::RejeicaoDevolve,
                          classe == Classe::Denegada ? d.motivo.trimmed() : QString());
    return EmissaoNFCe::NaoEmitida;
}

// An unknown outcome while the sale goes to contingency: the key waits in Tb_NFCePendente and
// leaves the receipt row, all in one transaction.
ResultadoOperacao movePendente(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    Cursor c(QStringLiteral("BD_Geral1"));
    c.apontar(arquivoLocal(ctx));
    Transacao t(c.banco());
    const QString chave = g.ChaveNFCe.trimmed();
    // The UPDATE runs only if the INSERT added exactly one row, so the key never leaves the
    // receipt without being stored aside. Zero rows in the UPDATE is accepted. The number comes
    // from the nine digits after the first 25 of the key: 000000123 is stored as 123.
    const bool ok =
        c.executar(QStringLiteral("INSERT INTO Tb_NFCePendente (Chave_NFCe, CCF, S_Fiscal, nNFCe, Situacao, Data_Registro) "
                                  "VALUES (:chave, :ccf, :serie, :numero, 'PENDENTE', :data)"),
                   {{QStringLiteral(":chave"), chave},
                    {QStringLiteral(":ccf"), ccfAtual(ctx)},
                    {QStringLiteral(":serie"), g.NumeroSerieECF.trimmed()},
                    {QStringLiteral(":numero"), chave.mid(25, 9).toLongLong()},
                    {QStringLiteral(":data"), ctx.relogio->agora()}}) == 1 &&
        c.executar(QStringLiteral("UPDATE Tb_Cupom SET Chave_NFCe = NULL WHERE CCF = :ccf"),
                   {{QStringLiteral(":ccf"), ccfAtual(ctx)}}) >= 0;
    if (!ok || !t.commit())
        return cupom_local::erroBanco(QStringLiteral("Erro ao guardar a NFC-e pendente: "), c);
    return ResultadoOperacao::feito();
}

} // namespace

EmissaoNFCe Transmite_NFCe(Contexto& ctx) {
    ctx.g->MotivoRetornoNFCe.clear();
    // The note has not gone out yet, so a failure here takes the same way as a note not sent:
    // number back, payments undone, sale on screen.
    if (const ResultadoOperacao r = guardaEnvio(ctx); !r.ok())
        return conclui(ctx, Desfecho{Desfecho::Tipo::NaoEnviada, {}, {}, {}, r.mensagem});
    // true allows the single second sending, should the authority report that it does not know the
    // key.
    return conclui(ctx, transmite(ctx, true));
}

// Undoes the note on the receipt so that the sale can be paid again. The row itself stays; only
// its key, its Ocorrencia and its payments change. It relies on NumeroNFCe and ChaveNFCe still
// describing the refused note, because DevolveNumeroNFCe reads them.
ResultadoOperacao Trata_Rejeicao(Contexto& ctx, bool devolveNumero, const QString& ocorrencia) {
    EstadoGlobal& g = *ctx.g;
    Cursor c(QStringLiteral("BD_Geral1"));
    c.apontar(arquivoLocal(ctx));
    Transacao t(c.banco());
    if (devolveNumero) {
        // Leaving here skips the deletions below, so the payments are not removed while the number
        // is still unsettled.
        if (const ResultadoOperacao r = DevolveNumeroNFCe(ctx); !r.ok())
            return r;
    }
    // Without a text the column becomes null and the receipt is open for a new note. With one, as
    // for a denial, the reason stays on the row.
    const QVariant estado = ocorrencia.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(ocorrencia);
    const qint64 ccf = ccfAtual(ctx);
    // Only this receipt's payments: rows of earlier receipts wait for their copy to the server.
    const bool ok = c.executar(QStringLiteral("DELETE FROM Tb_FinalizadoraXCupom WHERE TRIM(S_Fiscal) = :serie AND CCF = :ccf"),
                               {{QStringLiteral(":serie"), g.NumeroSerieECF.trimmed()}, {QStringLiteral(":ccf"), ccf}}) >= 0 &&
                    c.executar(QStringLiteral("UPDATE Tb_Cupom SET Chave_NFCe = NULL, Ocorrencia = :estado WHERE CCF = :ccf"),
                               {{QStringLiteral(":estado"), estado}, {QStringLiteral(":ccf"), ccf}}) >= 0;
    if (!ok || !t.commit())
        return cupom_local::erroBanco(QStringLiteral("Erro ao desfazer a NFC-e recusada: "), c);
    // The copies in memory are emptied only after the commit, so that after a failure they still
    // match what the database holds.
    g.PagamentosCupom.clear();
    g.QtdPagamentosCupom = 0;
    g.XMLNFCe.clear();
    return ResultadoOperacao::feito();
}

// Looks for a note of the current receipt that was sent without a final answer. nullopt means that
// a new note may be made; any value is the result of the closing, and Emite_NFCe then builds
// nothing.
std::optional<EmissaoNFCe> Consulta_Pendente(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (!g.ComponenteNFCe || !ctx.form2)
        return std::nullopt;
    Cursor& cupom = ctx.form2->Ado_NFCe;
    if (!cupom.fonte().definida())
        cupom.apontar(arquivoLocal(ctx));
    // Anything but exactly one row for this receipt counts as nothing to settle.
    if (!cupom.abrirTabela(QStringLiteral("Tb_Cupom"), QStringLiteral("CCF = :ccf"), {{QStringLiteral(":ccf"), ccfAtual(ctx)}}) ||
        cupom.contagem() != 1)
        return std::nullopt;
    cupom.primeiro();
    const QString chave = cupom.texto(QStringLiteral("Chave_NFCe")).trimmed();
    // Unanswered means a well-formed key with neither protocol nor Ocorrencia. guardaEnvio leaves
    // a row in this state before sending, while an authorisation fills Ocorrencia and a refusal
    // removes the key.
    if (!nfce::FormatoChave(chave) || !cupom.texto(QStringLiteral("Protocolo")).trimmed().isEmpty() ||
        !cupom.texto(QStringLiteral("Ocorrencia")).trimmed().isEmpty())
        return std::nullopt;

    // The state in memory may belong to another note or to none, as after a restart, so key,
    // number and signed XML are rebuilt from the row and the file. A missing file gives an empty
    // XML, which consulta handles when the authority does not know the key.
    g.ChaveNFCe = chave;
    g.NumeroNFCe = static_cast<double>(chave.mid(25, 9).toLongLong());
    g.XMLNFCe = leArquivo(arquivoEnvio(ctx, chave));
    Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e %1 pendente: consulta pela chave antes de emitir").arg(chave));
    const Desfecho d = consulta(ctx, true);
    // Setting the key aside frees the receipt row, and the nullopt below lets the caller build a
    // contingency note under a new number. On-line the same outcome goes to conclui and stops the
    // closing.
    if (d.tipo == Desfecho::Tipo::Indefinida && g.TipoEmissaoNFCe == 1) {
        // Off-line the sale is issued in contingency; the key is consulted later.
        if (const ResultadoOperacao r = movePendente(ctx); !r.ok()) {
            // The key is still on the receipt, so no other note may be made now.
            ctx.msg->erro(r.mensagem, g.TituloSistema);
            return EmissaoNFCe::Indefinida;
        }
        g.XMLNFCe.clear();
        return std::nullopt;
    }
    return conclui(ctx, d);
}

// Settles a note without a final answer before its sale is cancelled. The caller needs both
// results: the returned one tells whether the database work succeeded, `desfecho` what became of
// the note. It starts as Indefinida, so each early return reports an open outcome.
ResultadoOperacao Consulta_Antes_Do_Cancelamento(Contexto& ctx, qint64 ccf, const QString& chave,
                                                EmissaoNFCe* desfecho) {
    EstadoGlobal& g = *ctx.g;
    *desfecho = EmissaoNFCe::Indefinida;
    // The helpers called below work on the current receipt and note in EstadoGlobal, so these are
    // pointed at the sale being cancelled. They are not restored afterwards.
    g.ContadorCCF = static_cast<double>(ccf);
    g.ChaveNFCe = chave.trimmed();
    g.NumeroNFCe = static_cast<double>(g.ChaveNFCe.mid(25, 9).toLongLong());
    g.XMLNFCe = leArquivo(arquivoEnvio(ctx, g.ChaveNFCe));
    Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e %1 sem resposta final: consulta antes de cancelar a venda")
                                         .arg(g.ChaveNFCe));
    Desfecho d;
    // No second sending is allowed, and a note unknown to the authority ends as not sent: a sale
    // about to be cancelled must not be issued by this check.
    if (g.ComponenteNFCe)
        d = consulta(ctx, false, true);
    else
        d.descricao = QStringLiteral("componente NFC-e não carregado");
    // A status counts only if it was a final answer; without one, cStat may still hold a code
    // about the service.
    const Classe classe = d.tipo == Desfecho::Tipo::Respondida ? classifica(d.cStat) : Classe::Indefinida;
    ResultadoOperacao r = ResultadoOperacao::feito();
    if (classe == Classe::Autorizada) {
        // The sale was issued: the row becomes the issued note it is and goes to the copy.
        LeDadosAutorizacao(g, d.resposta);
        Cursor c(QStringLiteral("BD_Geral1"));
        c.apontar(arquivoLocal(ctx));
        auto ouNulo = [](const QString& s) {
            return s.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s.trimmed());
        };
        // Key and CCF must both match and exactly one row must change; otherwise the authorisation
        // was not recorded and the outcome stays Indefinida.
        if (c.executar(QStringLiteral("UPDATE Tb_Cupom SET Ocorrencia = :estado, Protocolo = :protocolo, Recibo = :recibo, "
                                      "Data_Entrega_NFCe = :entrega, Mod_Emissao = 0 WHERE CCF = :ccf AND Chave_NFCe = :chave"),
                       {{QStringLiteral(":estado"), OcorrenciaAutorizada},
                        {QStringLiteral(":protocolo"), ouNulo(g.ProtocoloNFCe)},
                        {QStringLiteral(":recibo"), ouNulo(g.DigValNFCe)},
                        {QStringLiteral(":entrega"), ouNulo(g.DataEntregaNFCe)},
                        {QStringLiteral(":ccf"), ccf},
                        {QStringLiteral(":chave"), g.ChaveNFCe}}) != 1)
            return cupom_local::erroBanco(QStringLiteral("Erro ao gravar a autorização no cupom: "), c);
        *desfecho = EmissaoNFCe::Autorizada;
    } else if (d.tipo == Desfecho::Tipo::NaoEnviada || classe == Classe::Denegada) {
        // The authority holds nothing of it (its number goes back), or denied it (spent).
        r = Trata_Rejeicao(ctx, d.tipo == Desfecho::Tipo::NaoEnviada,
                           classe == Classe::Denegada ? d.motivo.trimmed() : QString());
        // If the undoing failed, the note may still be on the receipt, so the outcome is not
        // reported as settled.
        if (r.ok())
            *desfecho = EmissaoNFCe::NaoEmitida;
    } else {
        // The authority may hold it: the key waits aside, consulted later, before the row goes.
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e %1 pendente ao cancelar a venda: %2")
                                             .arg(g.ChaveNFCe, d.descricao.isEmpty() ? d.motivo : d.descricao));
        // The outcome stays Indefinida even when this succeeds; r then only says that the key is
        // stored for Consulta_Pendentes.
        r = movePendente(ctx);
    }
    g.XMLNFCe.clear();
    return r;
}

namespace {

// The receipt columns of a note's totals group (ICMSTot), each from its tag.
struct TotalNota {
    const char* coluna;
    const char* tag;
};
// The first names go straight into the SQL text of gravaNotaPendente, so they must be real columns
// of Tb_Cupom. vNF fills two columns.
constexpr TotalNota TotaisNota[] = {
    {"SubTotal", "vProd"},          {"Valor_Desconto", "vDesc"},   {"Valor_Acrescimo", "vOutro"},
    {"Valor_Liquido", "vNF"},       {"Valor_Total_NFCe", "vNF"},   {"Base_Calculo_ICMS", "vBC"},
    {"Valor_ICMS", "vICMS"},        {"Base_Calculo_ICMS_ST", "vBCST"}, {"Valor_ICMS_ST", "vST"},
    {"Valor_IPI", "vIPI"},          {"Valor_PIS", "vPIS"},         {"Valor_Cofins", "vCOFINS"},
    {"Valor_Total_Tributos", "vTotTrib"},
};

// A note found authorised under a key set aside: a row of its own on the server, so that the
// query window lists it and its cancellation event reaches it, with the amounts the note was
// signed with (its sent file), so the server's day totals count it until it is cancelled. It has
// no sale of its own (the sale holds another note or was cancelled): no items, no payments.
// Without its file the row goes with no value, and the log says so. Known by its key, so a
// second run adds nothing.
bool gravaNotaPendente(Contexto& ctx, const NFCePendenteResolvida& n, const QDateTime& registro, QString* erro) {
    const EstadoGlobal& g = *ctx.g;
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteServidor(ctx), &e);
    if (!db.isOpen()) {
        *erro = e.descricao;
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Tb_Cupom WHERE Chave_NFCe = ?"));
    q.addBindValue(n.chave);
    if (!q.exec() || !q.next()) {
        *erro = Banco::erroDe(q.lastError()).descricao;
        return false;
    }
    // Already there counts as success, so the caller can go on to mark the key. This matters when
    // an earlier run wrote the row but could not update Tb_NFCePendente.
    if (q.value(0).toInt() > 0)
        return true;
    const QString numero = QString::number(n.numero);
    auto ouNulo = [](const QString& s) {
        return s.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s.trimmed());
    };
    QStringList colunas;
    QVariantList valores;
    bool lido = false;
    // Cutting out the totals group first keeps tags such as vProd and vBC from being read from the
    // items, where the same names occur.
    const QString totais = GrupoXml(QStringLiteral("ICMSTot"), leArquivo(arquivoEnvio(ctx, n.chave), &lido));
    // A total that is absent or not a number drops its column too, so both lists grow in step and
    // no zero is invented. With only vProd and vNF readable there are three entries, since vNF
    // serves two columns.
    for (const TotalNota& t : TotaisNota)
        if (const auto v = Decimal::deTexto(Le_Tag_Xml(QLatin1String(t.tag), totais).trimmed())) {
            colunas << QLatin1String(t.coluna);
            valores << v->textoExato();
        }
    if (colunas.isEmpty())
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e pendente %1 autorizada: %2; gravada no servidor sem valor")
                                             .arg(n.chave, lido ? QStringLiteral("arquivo sem totais")
                                                                : QStringLiteral("arquivo enviado não encontrado")));
    // The fixed part has eleven placeholders, and each total adds one column name and one ", ?".
    // With three totals the statement expects fourteen values.
    q.prepare(QStringLiteral("INSERT INTO Tb_Cupom (S_Fiscal, CX, COO, CCF, Data, Hora, Status, Chave_NFCe, Ocorrencia, "
                             "Protocolo, Recibo, Data_Entrega_NFCe, Mod_Emissao, Tipo_Emissao%1) "
                             "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 0, 0%2)")
                  .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas.join(QStringLiteral(", ")),
                       QStringLiteral(", ?").repeated(colunas.size())));
    // Binding is by position, so this order must follow the column list above. The note has no
    // receipt of its own and its number stands in for both COO and CCF.
    for (const QVariant& v : {QVariant(n.serie), QVariant(g.NumeroCaixaECF.trimmed()), QVariant(numero),
                              QVariant(n.numero), QVariant(registro.date()),
                              QVariant(registro.time().toString(QStringLiteral("HH:mm:ss"))), QVariant(n.chave),
                              QVariant(OcorrenciaAutorizada), ouNulo(n.protocolo), ouNulo(n.digVal),
                              ouNulo(n.dataEntrega)})
        q.addBindValue(v);
    for (const QVariant& v : std::as_const(valores))
        q.addBindValue(v);
    if (!q.exec()) {
        *erro = Banco::erroDe(q.lastError()).descricao;
        return false;
    }
    return true;
}

} // namespace

// Asks about each key set aside and returns those that were settled and marked. A key that cannot
// be decided keeps 'PENDENTE' and is asked about again on the next run. An unreadable table gives
// an empty list, just like one with nothing waiting.
QList<NFCePendenteResolvida> Consulta_Pendentes(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    QList<NFCePendenteResolvida> resolvidas;
    Cursor c(QStringLiteral("BD_Geral1"));
    c.apontar(arquivoLocal(ctx));
    if (!c.abrir(QStringLiteral("SELECT Chave_NFCe, S_Fiscal, Data_Registro FROM Tb_NFCePendente "
                                "WHERE Situacao = 'PENDENTE' ORDER BY Data_Registro")))
        return resolvidas;
    // The rows are copied out first because the same cursor runs the UPDATE inside the loop below.
    QList<std::tuple<QString, QString, QDateTime>> pendentes;
    for (c.primeiro(); !c.eof(); c.proximo())
        pendentes.append({c.texto(QStringLiteral("Chave_NFCe")).trimmed(), c.texto(QStringLiteral("S_Fiscal")).trimmed(),
                          c.campo(QStringLiteral("Data_Registro")).toDateTime()});
    for (const auto& [chave, serie, registro] : std::as_const(pendentes)) {
        QString resposta;
        try {
            DefineAmbienteSefaz(ctx);
            resposta = ComponenteCarregado(ctx).ConsultaNota(chave);
        } catch (const ErroComponenteNFCe& e) {
            // One failed consultation does not stop the rest; the key simply stays pending.
            Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e pendente %1 não consultada: %2").arg(chave, e.descricao()));
            continue;
        }
        const QString cStat = PrimeiraTagXml(QStringLiteral("cStat"), resposta);
        const QString protNFe = GrupoXml(QStringLiteral("protNFe"), resposta);
        NFCePendenteResolvida n;
        n.chave = chave;
        n.serie = serie.isEmpty() ? g.NumeroSerieECF.trimmed() : serie;
        n.numero = chave.mid(25, 9).toLongLong();
        // Protocol and digest are read from protNFe only and stay empty when the answer has none,
        // as for a key the authority does not know.
        n.protocolo = Le_Tag_Xml(QStringLiteral("nProt"), protNFe).trimmed();
        n.digVal = Le_Tag_Xml(QStringLiteral("digVal"), protNFe).trimmed();
        n.motivo = PrimeiraTagXml(QStringLiteral("xMotivo"), resposta).trimmed();
        const Classe classe = classifica(cStat);
        if (classe == Classe::Autorizada) {
            n.situacao = QStringLiteral("CANCELAR"); // the sale holds another note, or none
            n.dataEntrega = Le_Tag_Xml(QStringLiteral("dhRecbto"), protNFe).trimmed();
            // A delivery time in ISO form is shortened to day, month and year; one that does not
            // parse stays as it came.
            const QDateTime entrega = QDateTime::fromString(n.dataEntrega, Qt::ISODate);
            if (entrega.isValid())
                n.dataEntrega = entrega.toString(QStringLiteral("dd/MM/yyyy"));
            // The moment the key was set aside dates the server row; the present is used only when
            // that is missing.
            const QDateTime quando = registro.isValid() ? registro : ctx.relogio->agora();
            n.data = quando.date();
            QString erro;
            if (!gravaNotaPendente(ctx, n, quando, &erro)) {
                // Flagged only once the query window can reach it; consulted again next time.
                Funcoes_Genericas::GravaLog(
                    ctx, QStringLiteral("NFC-e pendente %1 autorizada, não gravada no servidor: %2").arg(chave, erro));
                continue;
            }
        } else if (cStat == QLatin1String("217")) {
            // The authority holds nothing under this key, but its number has left the counter, so
            // it is listed for voiding.
            n.situacao = QStringLiteral("INUTILIZAR");
        } else if (classe == Classe::Denegada && Le_Tag_Xml(QStringLiteral("cStat"), protNFe).trimmed() == cStat) {
            n.situacao = QStringLiteral("DENEGADA");
        } else {
            // Also the end of a denial whose protocol does not repeat the status, the same test
            // consulta makes.
            continue; // not about the note: still pending
        }
        // Only a key whose row really changed is reported. If this fails after the server row was
        // written, the next run consults the key again and finds that row by its key.
        if (c.executar(QStringLiteral("UPDATE Tb_NFCePendente SET Situacao = :s, Protocolo = :p WHERE Chave_NFCe = :k"),
                       {{QStringLiteral(":s"), n.situacao},
                        {QStringLiteral(":p"), n.protocolo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : n.protocolo},
                        {QStringLiteral(":k"), chave}}) == 1)
            resolvidas.append(n);
    }
    return resolvidas;
}

void Limpa_Pendente(Contexto& ctx, const QString& chave) {
    Cursor c(QStringLiteral("BD_Geral1"));
    c.apontar(arquivoLocal(ctx));
    // The condition on Situacao protects a key whose outcome is still unknown: it must stay until
    // it has been consulted. A failure is only logged.
    if (c.executar(QStringLiteral("DELETE FROM Tb_NFCePendente WHERE Chave_NFCe = :k AND Situacao <> 'PENDENTE'"),
                   {{QStringLiteral(":k"), chave.trimmed()}}) < 0)
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e pendente %1 não retirada: %2").arg(chave, c.erro().descricao));
}

void Limpa_Pendentes_Inutilizadas(Contexto& ctx, const QString& serie, qint64 inicial, qint64 final_) {
    Cursor c(QStringLiteral("BD_Geral1"));
    c.apontar(arquivoLocal(ctx));
    // The key holds the series in its positions 23 to 25.
    const QString serieChave = QStringLiteral("%1").arg(serie.trimmed().toLongLong(), 3, 10, QLatin1Char('0'));
    // Both ends of the range are included. The series is compared as well, because numbers repeat
    // between series and another one's pending key must not be removed. SUBSTR counts from 1.
    if (c.executar(QStringLiteral("DELETE FROM Tb_NFCePendente WHERE Situacao = 'INUTILIZAR' AND nNFCe BETWEEN :i AND :f "
                                  "AND SUBSTR(Chave_NFCe, 23, 3) = :s"),
                   {{QStringLiteral(":i"), inicial}, {QStringLiteral(":f"), final_}, {QStringLiteral(":s"), serieChave}}) < 0)
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("NFC-e pendentes inutilizadas não retiradas: %1").arg(c.erro().descricao));
}

// Each path answers Contingencia, even without paper: the signed note is already stored as its
// file, so a failed or declined print does not undo the issue. `reimpressao` changes only the log
// text.
EmissaoNFCe Imprime_Danfe_Contingencia(Contexto& ctx, bool reimpressao) {
    EstadoGlobal& g = *ctx.g;
    const QString erroImpressao = QStringLiteral("Erro ao Imprimir DANFe em Contingência\nImpressora: ") + g.ImpressoraDANFe;
    if (!g.ComponenteNFCe) {
        ctx.msg->erro(erroImpressao, g.TituloSistema);
        return EmissaoNFCe::Contingencia;
    }
    spdNFe& c = *g.ComponenteNFCe;
    c.DefineLogotipo(g.LogoTipoNFCe);
    const QString arquivo = ArquivoXmlContingencia(ctx);
    // Checked before the user is asked about printing, so the question is not put for a note that
    // has nothing to print.
    if (!nfce::FormatoChave(g.ChaveNFCe.trimmed()) || !QFile::exists(arquivo)) {
        ctx.msg->erro(QStringLiteral("Arquivo XML não encontrado!"), g.TituloSistema);
        return EmissaoNFCe::Contingencia;
    }
    if (g.ConfirmaImpressaoFiscal && !ctx.msg->pergunta(QStringLiteral("Deseja imprimir?"), g.TituloSistema, 2))
        return EmissaoNFCe::Contingencia;
    bool lido = false;
    const QString xml = leArquivo(arquivo, &lido);
    try {
        // Thrown inside the try so that an unreadable file is logged and shown in the same way as
        // a printer failure.
        if (!lido)
            throw ErroComponenteNFCe(QStringLiteral("Arquivo %1 não lido").arg(arquivo));
        c.ImprimeDanfce(QStringLiteral("1"), xml, QString(), g.ImpressoraDANFe);
    } catch (const ErroComponenteNFCe& e) {
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("DANFE em contingência da NFC-e %1%2 não impresso: %3")
                                             .arg(g.ChaveNFCe, reimpressao ? QStringLiteral(" (reimpressão)") : QString(),
                                                  e.descricao()));
        ctx.msg->erro(erroImpressao, g.TituloSistema);
    }
    return EmissaoNFCe::Contingencia;
}

// Loads the stored contingency note into XMLNFCe. On false the text is empty, never that of the
// note handled before.
bool Le_Xml_Contingencia(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.XMLNFCe.clear();
    bool ok = false;
    // Whole, as signed: a note spread over lines is still one note.
    g.XMLNFCe = leArquivo(ArquivoXmlContingencia(ctx), &ok);
    return ok;
}

// Sends a note issued off-line. The return value is true only when the authorisation was also
// recorded on the receipt, so false may come together with `desfecho` Autorizada: the authority
// accepted the note but the update failed. `desfecho` may be null.
bool Transmite_Contingencia(Contexto& ctx, EmissaoNFCe* desfecho) {
    EstadoGlobal& g = *ctx.g;
    const QString& titulo = g.TituloSistema;
    g.MotivoRetornoNFCe.clear();
    if (desfecho)
        *desfecho = EmissaoNFCe::Indefinida;
    if (!g.ComponenteNFCe || !nfce::FormatoChave(g.ChaveNFCe.trimmed()) || !QFile::exists(ArquivoXmlContingencia(ctx))) {
        ctx.msg->erro(QStringLiteral("Arquivo XML não encontrado!"), titulo);
        return false;
    }
    QString descricao;
    bool gravado = false;
    if (!Le_Xml_Contingencia(ctx)) {
        descricao = QStringLiteral("Arquivo XML de contingência não lido.");
    } else {
        // A duplicity, like a lost answer, is consulted: the protocol is what gets recorded.
        const Desfecho d = transmite(ctx, true);
        g.MotivoRetornoNFCe = d.motivo;
        if (d.tipo != Desfecho::Tipo::Respondida) {
            // Not sent and undecided end alike here: the file stays, `desfecho` remains Indefinida
            // and the text goes to the box at the end.
            descricao = d.descricao.isEmpty() ? d.motivo : d.descricao;
        } else if (classifica(d.cStat) == Classe::Autorizada) {
            if (desfecho)
                *desfecho = EmissaoNFCe::Autorizada;
            // Must run before Atualiza_Cupom_Autorizado, so that the data of this answer is in
            // EstadoGlobal when the receipt is updated.
            LeDadosAutorizacao(g, d.resposta);
            QString erro;
            gravado = Atualiza_Cupom_Autorizado(ctx, &erro, OcorrenciaAutorizada);
            if (!gravado)
                descricao = erro.isEmpty() ? QStringLiteral("Cupom da NFC-e não encontrado no servidor.") : erro;
        } else {
            // Only a refusal that leaves nothing at the authority becomes NaoEmitida. A denial, or
            // a number the authority already holds, leaves `desfecho` as Indefinida.
            if (desfecho && classifica(d.cStat) == Classe::RejeicaoDevolve)
                *desfecho = EmissaoNFCe::NaoEmitida;
            ctx.msg->erro(QStringLiteral("NFC-e não Autorizada!\n") + d.motivo, titulo);
        }
    }
    // A refusal was already shown above and leaves descricao empty, so it does not raise a second
    // box.
    if (!descricao.trimmed().isEmpty())
        ctx.msg->erro(QStringLiteral("Erro! NFC-e: %1\nDescrição do Erro: %2\nFavor verificar Status Servidor NFC-e")
                          .arg(static_cast<qlonglong>(g.NumeroNFCe))
                          .arg(descricao.trimmed()),
                      titulo);
    return gravado;
}

} // namespace lumivo::Funcoes_NFCe
