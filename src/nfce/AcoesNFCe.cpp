/*
 * Carries out what the user asks of an NFC-e in the consultation window: query, print, PDF,
 * e-mail, cancel, void its number, or transmit, singly or for the whole list. The Cmd_ handlers go
 * through naNotaAtual, which hands the selected row to the matching action when no other action
 * holds m_ocupado. Funcoes_NFCe takes its inputs from the shared EstadoGlobal, so an action fills
 * fields such as ChaveNFCe and NumeroNFCe before calling it. Cancelling and voiding keep a fixed
 * order: checks, confirmation and permission, server reachable, request to Sefaz, server database,
 * then the window's row. A refusal or failure at one of these steps stops the ones after it.
 */
#include "nfce/AcoesNFCe.h"

#include "base/Banco.h"
#include "base/ConfiguracaoNFe.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Ocupado.h"
#include "base/Relogio.h"
#include "nfce/BancoCaixa.h"
#include "nfce/ChaveAcessoNFCe.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/CupomLocal.h"
#include "nfce/DanfeEmail.h"
#include "nfce/EnvioNFCe.h"
#include "nfce/Le_Tag_Xml.h"
#include "nfce/ServicosSefaz.h"
#include "salerecord/CopiaServidor.h"
#include "salerecord/Estoque_Servidor.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>

namespace lumivo {

namespace {

using CopiaServidor::Sql;

const QString Aviso = QStringLiteral("Aviso");
// Both written and compared: gravaCancelamento stores this text in Ocorrencia, and cancela
// recognises an already cancelled note by it, so a changed spelling would no longer match the rows
// stored before.
const QString Cancelada = QStringLiteral("CANCELADA");
// Compared with the trimmed Ocorrencia in inutiliza to choose the path that transmits the note
// before its number may be voided.
const QString ContingenciaAcoes = QStringLiteral("CONTINGENCIA");

// A null Protocolo and one of blanks only both count as no protocol. A true result also tells
// callers that the optional holds a value, which cancela and transmite rely on when they
// dereference it.
bool temProtocolo(const NotaSelecionada& n) {
    return n.Protocolo && !n.Protocolo->trimmed().isEmpty();
}
bool temChave(const NotaSelecionada& n) {
    return !n.Chave_NFCe.trimmed().isEmpty();
}

// The services find the server row by NumeroNFCe and NumeroSerieECF: for a listed note that is
// the row's own series, whatever this terminal's is now.
class SerieDaNota {
public:
    // Saves the terminal's series before replacing it. A note with an empty S_Fiscal leaves the
    // current one in place. With the terminal on series 2 and a note of series 1, the global reads
    // 1 until the object goes out of scope, then 2 again.
    SerieDaNota(EstadoGlobal& g, const NotaSelecionada& n) : m_g(g), m_antes(g.NumeroSerieECF) {
        if (!n.S_Fiscal.isEmpty())
            g.NumeroSerieECF = n.S_Fiscal;
    }
    // Restoring in the destructor also covers an exception thrown by the service, so the terminal
    // doesn't go on working under the note's series.
    ~SerieDaNota() { m_g.NumeroSerieECF = m_antes; }

private:
    // Held by reference, so the global state has to outlive the object; the callers keep it in a
    // short inner block around one service call.
    EstadoGlobal& m_g;
    QString m_antes;
};

} // namespace

namespace EnderecoDanfeEmail {

// Gives the form its starting text: the address enviaEmail has already copied from the note into
// g.ConsumidorEmail.
QString Form_Load(const EstadoGlobal& g) {
    return g.ConsumidorEmail.trimmed();
}

// The address goes back through the same global field, which enviaEmail reads once the dialog
// returns. Blanks alone become an empty string, and enviaEmail then refuses to send.
void Cmd_Envair_Click(EstadoGlobal& g, const QString& Txt_Email) {
    g.ConsumidorEmail = Txt_Email.trimmed();
}

} // namespace EnderecoDanfeEmail

// VerificaServidor starts out as the Mod_ICMP check but is a replaceable callable;
// servidorResponde skips it when it is empty. The dialogs are callables too and may be left unset,
// so they are tested before use.
AcoesNFCe::AcoesNFCe(Contexto& ctx, DialogosAcoesNFCe dialogos)
    : VerificaServidor([](Contexto& c) { Mod_ICMP::VerificaServidor(c); }), m_ctx(ctx),
      m_dialogos(std::move(dialogos)) {}

void AcoesNFCe::Mostra_Enviando(JanelaConsultaNFCe& janela, const NotaSelecionada& nota) {
    janela.informacao(QStringLiteral("Aguarde enviando NFC-e: ") + nota.CCF);
}

void AcoesNFCe::Limpa_Informacao(JanelaConsultaNFCe& janela) {
    janela.informacao(QString());
}

// Common entry for the single-note buttons: the action comes in as a member pointer and runs only
// when the guard is free and the row is valid. A click arriving while another action is still
// running is dropped without a message.
void AcoesNFCe::naNotaAtual(JanelaConsultaNFCe& janela,
                            void (AcoesNFCe::*acao)(JanelaConsultaNFCe&, const NotaSelecionada&)) {
    Ocupado ocupado(m_ocupado);
    // Kept as a local copy for the whole action, because transmite may reload the list and the
    // actions update rows while they still read the note.
    const NotaSelecionada nota = janela.notaAtual();
    if (ocupado.livre() && nota.valida)
        (this->*acao)(janela, nota);
}

void AcoesNFCe::Cmd_Consultar_NFCe_Click(JanelaConsultaNFCe& janela) {
    naNotaAtual(janela, &AcoesNFCe::consulta);
}
void AcoesNFCe::Cmd_Imprimir_NFCe_Click(JanelaConsultaNFCe& janela) {
    naNotaAtual(janela, &AcoesNFCe::imprime);
}
void AcoesNFCe::Cmd_salvar_pdf_Click(JanelaConsultaNFCe& janela) {
    naNotaAtual(janela, &AcoesNFCe::salvaPdf);
}
void AcoesNFCe::Cmd_Enviar_Email_Click(JanelaConsultaNFCe& janela) {
    naNotaAtual(janela, &AcoesNFCe::enviaEmail);
}
void AcoesNFCe::Cmd_Cancelar_NFCe_Click(JanelaConsultaNFCe& janela) {
    naNotaAtual(janela, &AcoesNFCe::cancela);
}
void AcoesNFCe::Cmd_Inutilizar_Click(JanelaConsultaNFCe& janela) {
    naNotaAtual(janela, &AcoesNFCe::inutiliza);
}
void AcoesNFCe::Cmd_Transmitir_Sefaz_Click(JanelaConsultaNFCe& janela) {
    naNotaAtual(janela, &AcoesNFCe::transmiteUma);
}

bool AcoesNFCe::autorizacaoSupervisor() {
    EstadoGlobal& g = *m_ctx.g;
    // Cleared first so that a grant left from an earlier login can't authorise this operation.
    // With no login dialog set it stays 0 and the answer is no.
    g.AutorizacaoConcedida = 0;
    if (m_dialogos.Frm_Login)
        m_dialogos.Frm_Login(QStringLiteral("bCancelamento"));
    return g.AutorizacaoConcedida == 1;
}

// Only an explicit Sim counts as consent; whatever else the dialog returns is taken as a refusal.
bool AcoesNFCe::confirma(const QString& pergunta) {
    return m_ctx.msg->mostrar({QStringLiteral("Pergunta"), pergunta, Icone::Critico, Botoes::SimNao, 2}) ==
           Resposta::Sim;
}

// The supervisor login opens only when the operator lacks the cancellation permission, since the
// second operand isn't evaluated otherwise.
bool AcoesNFCe::autorizaCancelamento() {
    return m_ctx.g->PermissaoCancelamento != 0 || autorizacaoSupervisor();
}

// Needs two proofs: a successful status in g.StatusServidor and a database connection that really
// opens. A machine that answers the network check but has its database down still counts as
// silent, and the user is told here, so callers just return.
bool AcoesNFCe::servidorResponde() {
    EstadoGlobal& g = *m_ctx.g;
    if (VerificaServidor)
        VerificaServidor(m_ctx);
    ErroBanco e;
    // The status is tested first, so no connection is attempted towards a server already known not
    // to answer.
    if (g.StatusServidor == Mod_ICMP::IP_SUCCESS &&
        Banco::conexao(Funcoes_Genericas::FonteServidor(m_ctx), &e).isOpen())
        return true;
    m_ctx.msg->aviso(QStringLiteral("Sem comunicação com Servidor de Banco de Dados!"), g.TituloSistema);
    return false;
}

void AcoesNFCe::consulta(JanelaConsultaNFCe& janela, const NotaSelecionada& nota) {
    EstadoGlobal& g = *m_ctx.g;
    if (!temChave(nota)) {
        m_ctx.msg->erro(QStringLiteral("Nota Fiscal sem chave de acesso!"), g.TituloSistema);
        return;
    }
    g.ChaveNFCe = nota.Chave_NFCe;
    // The number travels as a double in the global state. The text is parsed as an integer first,
    // so "000152" becomes 152, and text that isn't a number becomes 0.
    g.NumeroNFCe = static_cast<double>(nota.CCF.trimmed().toLongLong());
    // The query goes out only while TipoEmissaoNFCe is 0. The key and number have already been
    // placed in the global state by then, even when the query is refused.
    if (g.TipoEmissaoNFCe != 0) {
        m_ctx.msg->aviso(QStringLiteral("Favor verificar disponibilidade do servidor da Sefaz"),
                         g.TituloSistema);
        return;
    }
    janela.informacao(QStringLiteral("Aguarde... Consultando NFC-e"));
    {
        // The inner block ends the series swap right after the query, before the window is touched
        // again.
        SerieDaNota serie(g, nota);
        Funcoes_NFCe::Consulta_NFCe(m_ctx);
    }
    janela.informacao(QString());
}

void AcoesNFCe::imprime(JanelaConsultaNFCe& /*janela*/, const NotaSelecionada& nota) {
    EstadoGlobal& g = *m_ctx.g;
    if (!temChave(nota)) {
        m_ctx.msg->erro(QStringLiteral("Erro ao Imprimir NFC-e"), TituloAtencao);
        return;
    }
    g.ChaveNFCe = nota.Chave_NFCe.trimmed();
    // The protocol decides the way of printing: a note without one goes through the contingency
    // routine, one that has it through the normal DANFE, whose component errors are caught below.
    if (!temProtocolo(nota)) {
        // Printed again from its contingency file; the row was marked when the file was written.
        (void)Funcoes_NFCe::Imprime_Danfe_Contingencia(m_ctx, true);
        return;
    }
    try {
        Funcoes_NFCe::Imprime_Danfe(m_ctx);
    } catch (const ErroComponenteNFCe& e) {
        m_ctx.msg->erro(QStringLiteral("Erro ao Imprimir DANFe\nImpressora: ") + g.ImpressoraDANFe +
                            QLatin1Char('\n') + e.descricao(),
                        g.TituloSistema);
    }
}

void AcoesNFCe::salvaPdf(JanelaConsultaNFCe& /*janela*/, const NotaSelecionada& nota) {
    EstadoGlobal& g = *m_ctx.g;
    // Goes by the stored status and not by the protocol, so a cancelled note, whose Ocorrencia was
    // overwritten, gets no PDF here although it still has its authorisation protocol.
    if (nota.Ocorrencia.trimmed() != Funcoes_NFCe::OcorrenciaAutorizada) {
        m_ctx.msg->aviso(QStringLiteral("Nota fiscal não está autorizada!"), Aviso);
        return;
    }
    // One layout for both kinds of failure: a file error brings its Qt error code and path, a
    // component error brings 0 and the component's name.
    auto erro = [&](const QString& descricao, int numero, const QString& origem) {
        m_ctx.msg->mostrar({g.TituloSistema,
                            QStringLiteral("Descrição: %1\r\nNumero: %2\r\nOrigem: %3")
                                .arg(descricao)
                                .arg(numero)
                                .arg(origem),
                            Icone::Nenhum, Botoes::Ok, 1});
    };
    try {
        // Loaded before the file is looked for, because the XML folder comes from the component
        // itself. Loading can throw as well, so it sits inside the try.
        spdNFe& c = Funcoes_NFCe::ComponenteCarregado(m_ctx);
        // Only a whole key names a file: anything else would reach outside the XML folder.
        const QString chave = nota.Chave_NFCe.trimmed();
        QFile f(c.DiretorioXml() + chave + QStringLiteral("-nfce.xml"));
        // The format is tested before exists(), so a malformed key never reaches the disk. Both
        // cases give the same message; a file that exists but won't open is reported separately
        // with its own error.
        if (!nfce::FormatoChave(chave) || !f.exists()) {
            m_ctx.msg->aviso(QStringLiteral("Arquivo XML da nota não localizado no diretório padrão!"),
                             Aviso);
            return;
        }
        if (!f.open(QIODevice::ReadOnly)) {
            erro(f.errorString(), static_cast<int>(f.error()), f.fileName());
            return;
        }
        const QString modelo =
            QDir(m_ctx.amb->pastaPrograma).filePath(QStringLiteral("Templates/vm60/Danfce/retrato.rtm"));
        (void)c.ExportaDanfcePdf(QStringLiteral("1"), QString::fromUtf8(f.readAll()), modelo, 1, QString());
    } catch (const ErroComponenteNFCe& e) {
        erro(e.descricao(), 0, QStringLiteral("spdNFe"));
    }
}

void AcoesNFCe::enviaEmail(JanelaConsultaNFCe& janela, const NotaSelecionada& nota) {
    EstadoGlobal& g = *m_ctx.g;
    // Cleared before the key check, so that a note without a key doesn't leave the previous
    // customer's name and address in the global state.
    g.ConsumidorNome.clear();
    g.ConsumidorEmail.clear();
    if (!temChave(nota))
        return;
    g.ChaveNFCe = nota.Chave_NFCe.trimmed();
    g.CCFTexto = nota.CCF;
    g.DataAuxiliar = nota.Data;
    // The note's own address is offered first and the dialog may replace it. Without a dialog it
    // is used as it stands.
    g.ConsumidorEmail = nota.eMail_Danfe.trimmed();
    g.ConsumidorNome = nota.Nome.trimmed();
    if (m_dialogos.Frm_Danfe_Email)
        m_dialogos.Frm_Danfe_Email();
    // Tested after the dialog and not before, since a note stored without an address can still get
    // one typed there.
    if (g.ConsumidorEmail.trimmed().isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Favor informar e-mail do destinatário!"), g.TituloSistema);
        return;
    }
    janela.informacao(QStringLiteral("Aguarde... Enviando e-mail"));
    // The callback lets the sending routine show its progress in the window. It holds the window
    // by reference, so the window must exist for as long as the callback may be called.
    Funcoes_NFCe::Envia_Email(m_ctx, [&janela](const QString& t) { janela.informacao(t); });
}

// Writes to erro only when the connection fails to open. Callers therefore test isOpen() on the
// result and don't judge by the text.
QSqlDatabase AcoesNFCe::bancoServidor(QString* erro) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteServidor(m_ctx), &e);
    if (!db.isOpen())
        *erro = e.descricao;
    return db;
}

// Records an accepted cancellation on the server in one transaction: the coupon, the returned
// stock and the item marks. The commit comes after all of them, so a failure on the way can't
// leave stock returned for items still marked live. ProtocoloCancelamentoNFCe must already hold
// the protocol of the event.
bool AcoesNFCe::gravaCancelamento(const NotaSelecionada& nota, const QString& data, QString* erro) {
    QSqlDatabase db = bancoServidor(erro);
    if (!db.isOpen())
        return false;
    Transacao t(db);
    Sql s(db);
    // An empty motive means that the last statement failed, so its own error text is used. Checks
    // that aren't SQL errors pass a motive of their own.
    auto falhou = [&](const QString& motivo) {
        *erro = motivo.isEmpty() ? s.erro().descricao : motivo;
        return false;
    };
    if (!s.rodar(QStringLiteral(
                     "UPDATE Tb_Cupom SET Ocorrencia = ?, Protocolo_Cancelamento = ?, Data_Cancelamento = ?, "
                     "Status = 1 WHERE Cod_Cupom = ?"),
                 {Cancelada, ProtocoloCancelamentoNFCe, data, nota.Cod_Cupom}))
        return falhou({});
    // An UPDATE that matches nothing is no SQL error, so the count is what reveals a missing
    // coupon, before any stock is moved.
    if (s.q().numRowsAffected() != 1)
        return falhou(QStringLiteral("Cupom da NFC-e não encontrado no servidor."));
    // Items cancelled within the sale never left the stock: only the live ones come back, and
    // they are marked so that nothing returns twice.
    if (!s.rodar(
            QStringLiteral(
                "SELECT Cod_Produto, QD FROM Tb_ItemXCupom WHERE Cod_Cupom = ? AND COALESCE(Status, 0) = 0"),
            {nota.Cod_Cupom}))
        return falhou({});
    // Quantities are added per product as integers with six decimals, which avoids rounding drift.
    // A product sold on two lines, 1.5 and 2, gives 1500000 + 2000000 = 3500000 and is moved once.
    QMap<qint64, qint64> devolvido;
    for (const QSqlRecord& r : s.linhas())
        devolvido[r.value(0).toLongLong()] += Exato::doBanco(r.value(1), 6);
    // A product without a stock row is skipped.
    QMap<qint64, qint64> estoque;
    // Only products found in Tb_Estoque are passed on to MoveEstoques, so an unregistered product
    // doesn't hold up the cancellation of the others.
    for (auto it = devolvido.cbegin(); it != devolvido.cend(); ++it) {
        if (!s.rodar(QStringLiteral("SELECT Codigo FROM Tb_Estoque WHERE Codigo = ?"), {it.key()}))
            return falhou({});
        if (s.q().next())
            estoque.insert(it.key(), it.value());
    }
    ErroBanco es;
    if (!Sintegra::MoveEstoques(db, estoque, std::nullopt, &es))
        return falhou(es.descricao);
    // Has to follow the SELECT above, which uses the same condition: with the items marked first,
    // it would find none and no stock would come back.
    if (!s.rodar(QStringLiteral(
                     "UPDATE Tb_ItemXCupom SET Status = 1 WHERE Cod_Cupom = ? AND COALESCE(Status, 0) = 0"),
                 {nota.Cod_Cupom}))
        return falhou({});
    if (!t.commit())
        return falhou(Banco::erroDe(db.lastError()).descricao);
    return true;
}

// Adds the cancelled value to the CANCELAMENTO total in the cash database. This is apart from the
// server transaction, and cancela goes on whatever the result; a failure is reported to the user
// from here.
bool AcoesNFCe::Soma_Cancelamento(Dinheiro valor) {
    const QString falha = QStringLiteral("Erro ao gravar o cancelamento no total do turno");
    const auto banco = Funcoes_Genericas::AbreBancoCaixa(m_ctx, falha);
    if (!banco)
        return false;
    QSqlDatabase db = *banco;
    Transacao t(db);
    Sql s(db);
    if (!s.rodar(QStringLiteral("SELECT ID_Finalizadora, Valor FROM Tb_Finalizadoras WHERE Finalizadora = ? "
                                "ORDER BY ID_Finalizadora"),
                 {QStringLiteral("CANCELAMENTO")})) {
        Funcoes_Genericas::FalhaGravacaoCaixa(m_ctx, falha, s.erro());
        return false;
    }
    if (!s.q().next())
        return true; // no turn open: nothing to add to
    // The id and the value are read out before the UPDATE runs on the same Sql object. The sum is
    // made in whole cents: 12.50 stored plus 30.00 cancelled is 1250 + 3000 = 4250, written back
    // as 42.50. If several rows match, the lowest ID_Finalizadora is the one changed.
    const QVariant id = s.q().value(0);
    const qint64 total = Exato::doBanco(s.q().value(1), 2) + valor.emCentavos();
    if (!s.rodar(QStringLiteral("UPDATE Tb_Finalizadoras SET Valor = ? WHERE ID_Finalizadora = ?"),
                 {Exato::banco(total, 2), id}) ||
        !t.commit()) {
        // When the statement itself reports no error, it was the commit that failed, and the
        // reason is then in the connection.
        Funcoes_Genericas::FalhaGravacaoCaixa(m_ctx, falha,
                                              s.erro().ok() ? Banco::erroDe(db.lastError()) : s.erro());
        return false;
    }
    return true;
}

void AcoesNFCe::cancela(JanelaConsultaNFCe& janela, const NotaSelecionada& nota) {
    EstadoGlobal& g = *m_ctx.g;
    const QString& titulo = g.TituloSistema;
    if (!temChave(nota)) {
        m_ctx.msg->erro(QStringLiteral("Erro ao cancelar NFC-e!"), titulo);
        return;
    }
    // Only an authorised note is cancelled, and only once: a second event would be refused,
    // and its effects must not be recorded twice.
    if (nota.Ocorrencia.trimmed() == Cancelada || !nota.Protocolo_Cancelamento.trimmed().isEmpty()) {
        m_ctx.msg->aviso(QStringLiteral("NFC-e já cancelada na Sefaz!"), titulo);
        return;
    }
    if (!temProtocolo(nota)) {
        m_ctx.msg->aviso(QStringLiteral("NFC-e sem protocolo de autorização não pode ser cancelada!"),
                         titulo);
        return;
    }
    // The question comes before the permission, so a supervisor isn't called for a cancellation
    // the operator gives up.
    if (!confirma(QStringLiteral("Deseja realmente cancelar a NFC-e %1 ?").arg(nota.CCF.trimmed())) ||
        !autorizaCancelamento())
        return;
    // The server takes the effects: a silent one is found before the event is sent.
    if (!servidorResponde())
        return;

    g.ChaveNFCe = nota.Chave_NFCe.trimmed();
    g.ProtocoloNFCe = nota.Protocolo->trimmed();
    // One reading of the clock, moved to the configured time zone, serves both the event and the
    // date stored on the server, so the two can't fall on different days around midnight.
    const QDateTime agora = Funcoes_Genericas::NoFusoHorario(m_ctx.relogio->agora(), g.FusoHorario);
    const QString DataHoraCancelamento = agora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    janela.informacao(QStringLiteral("CANCELANDO NFC-e ..."));
    QString resposta;
    try {
        Funcoes_NFCe::DefineAmbienteSefaz(m_ctx);
        Funcoes_NFCe::ComponenteCarregado(m_ctx).CancelarNFeEvento(
            g.ChaveNFCe, g.ProtocoloNFCe, JustificativaCancelamento, DataHoraCancelamento, 1, g.FusoHorario,
            QStringLiteral("1"), resposta);
    } catch (const ErroComponenteNFCe& e) {
        janela.informacao(QString());
        m_ctx.msg->erro(QStringLiteral("Erro: ") + e.descricao(), titulo);
        g.ChaveNFCe.clear();
        g.ProtocoloNFCe.clear();
        return;
    }
    Lbl_Status = resposta;
    bool numero = false;
    // A missing or non-numeric cStat leaves numero false and is treated as not cancelled, so an
    // unreadable answer never leads to stock being returned.
    const int cStat = Funcoes_NFCe::Le_Tag_Xml(QStringLiteral("cStat"), resposta).trimmed().toInt(&numero);
    // Kept in a member because gravaCancelamento reads it from there; it must be set before that
    // call.
    ProtocoloCancelamentoNFCe = Funcoes_NFCe::Le_Tag_Xml(QStringLiteral("nProt"), resposta).trimmed();
    Lbl_Status = Funcoes_NFCe::Le_Tag_Xml(QStringLiteral("xMotivo"), resposta);
    // The key and protocol are taken out of the global state on success, on refusal and in the
    // catch above, so they don't linger for a later operation.
    g.ChaveNFCe.clear();
    g.ProtocoloNFCe.clear();
    // 135 registered, 155 registered out of time: the note is cancelled either way.
    if (!numero || (cStat != 135 && cStat != 155)) {
        janela.informacao(Lbl_Status);
        return;
    }
    const QString data = agora.date().toString(QStringLiteral("dd/MM/yyyy"));
    QString erro;
    // At this point the authority has already cancelled the note. If the server can't store it,
    // the message carries the protocol, and the window's row, the shift total and the pending
    // entry are left as they were.
    if (!gravaCancelamento(nota, data, &erro)) {
        janela.informacao(QString());
        m_ctx.msg->erro(
            QStringLiteral("NFC-e cancelada na Sefaz (protocolo %1), mas não gravada no servidor:\r\n%2")
                .arg(ProtocoloCancelamentoNFCe, erro),
            titulo);
        return;
    }
    // The row is changed only after the server commit, with the same values that were stored, so
    // the list shows the new state without another search.
    janela.atualizaLinha(nota.Cod_Cupom,
                         {{QStringLiteral("Ocorrencia"), Cancelada},
                          {QStringLiteral("Protocolo_Cancelamento"), ProtocoloCancelamentoNFCe},
                          {QStringLiteral("Data_Cancelamento"), data},
                          {QStringLiteral("Status"), 1}});
    (void)Soma_Cancelamento(nota.Valor_Liquido.value_or(Dinheiro()));
    // A second note of a sale, set aside earlier, is settled by its cancellation.
    Funcoes_NFCe::Limpa_Pendente(m_ctx, nota.Chave_NFCe);
    m_ctx.msg->aviso(QStringLiteral("NFC-e Cancelada com sucesso!"), titulo);
    janela.informacao(QString());
}

// A single UPDATE, so no transaction is opened. The voiding protocol is stored in Recibo, and a
// coupon that isn't found counts as a failure although the SQL ran without error.
bool AcoesNFCe::gravaInutilizacao(const NotaSelecionada& nota, QString* erro) {
    QSqlDatabase db = bancoServidor(erro);
    if (!db.isOpen())
        return false;
    Sql s(db);
    if (!s.rodar(QStringLiteral("UPDATE Tb_Cupom SET Ocorrencia = ?, Recibo = ? WHERE Cod_Cupom = ?"),
                 {QStringLiteral("INUTILIZADA"), m_ctx.g->ProtocoloInutilizacao, nota.Cod_Cupom})) {
        *erro = s.erro().descricao;
        return false;
    }
    if (s.q().numRowsAffected() != 1) {
        *erro = QStringLiteral("Cupom da NFC-e não encontrado no servidor.");
        return false;
    }
    return true;
}

void AcoesNFCe::inutiliza(JanelaConsultaNFCe& janela, const NotaSelecionada& nota) {
    EstadoGlobal& g = *m_ctx.g;
    const QString& titulo = g.TituloSistema;
    const QString numero = nota.CCF.trimmed();
    g.NumeroInicialInutilizar = numero;
    // A protocol means that the authority accepted the number in a note, so it can no longer be
    // declared unused.
    if (temProtocolo(nota)) {
        m_ctx.msg->aviso(QStringLiteral("Número da NFC-e não pode ser inutilizado!"), titulo);
        return;
    }
    if (numero.isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Erro!\r\nNúmero da NFC-e não localizado!"), titulo);
        return;
    }
    // A contingency note's DANFE is with the customer: it is sent first, and its number is only
    // voided when the authority refused the note itself and a supervisor agrees then.
    const bool contingencia = nota.Ocorrencia.trimmed() == ContingenciaAcoes;
    // For a contingency note the permission is left for later: it is asked only if the
    // transmission shows that the number may really be voided.
    if (!confirma(QStringLiteral("Deseja realmente inutilizar o número da NFC-e %1 ?").arg(numero)) ||
        (!contingencia && !autorizaCancelamento()))
        return;
    if (!servidorResponde())
        return;
    if (contingencia) {
        if (g.TipoEmissaoNFCe != 0) {
            m_ctx.msg->erro(QStringLiteral("Favor Verificar Status do Servidor da Sefaz"), TituloAtencao);
            return;
        }
        Mostra_Enviando(janela, nota);
        g.NumeroNFCe = static_cast<double>(numero.toLongLong());
        g.ChaveNFCe = nota.Chave_NFCe.trimmed();
        // Starts as undefined so that only an outcome the transmission actually reports can open
        // the way to voiding.
        Funcoes_NFCe::EmissaoNFCe desfecho = Funcoes_NFCe::EmissaoNFCe::Indefinida;
        {
            SerieDaNota serie(g, nota);
            (void)Funcoes_NFCe::Transmite_Contingencia(m_ctx, &desfecho);
        }
        // The note turned out to be valid: the row gets its protocol and delivery date, the user
        // is told, and the test below ends the action because the outcome isn't NaoEmitida.
        if (desfecho == Funcoes_NFCe::EmissaoNFCe::Autorizada) {
            janela.atualizaLinha(nota.Cod_Cupom,
                                 {{QStringLiteral("Ocorrencia"), Funcoes_NFCe::OcorrenciaAutorizada},
                                  {QStringLiteral("Protocolo"), g.ProtocoloNFCe},
                                  {QStringLiteral("Data_Entrega_NFCe"), g.DataEntregaNFCe}});
            m_ctx.msg->aviso(QStringLiteral("Número da NFC-e não pode ser inutilizado!"), titulo);
        }
        // The outcome is tested first, so nobody is asked to log in for a number that stays in
        // use. With ControleAcesso at 1 a supervisor login is required even from an operator who
        // holds the permission; otherwise that permission is enough.
        if (desfecho != Funcoes_NFCe::EmissaoNFCe::NaoEmitida ||
            !(g.ControleAcesso == 1 ? autorizacaoSupervisor() : autorizaCancelamento())) {
            Limpa_Informacao(janela);
            return;
        }
    }
    // First and last number are the same, so the voided range covers just this note: for 152 it
    // runs from 152 to 152.
    g.NumeroFinalInutilizar = numero;
    janela.informacao(QStringLiteral("Aguarde... Inutilizando NFC-e"));
    if (!Funcoes_NFCe::Inutiliza_Numeracao(m_ctx))
        return;
    QString erro;
    if (!gravaInutilizacao(nota, &erro)) {
        m_ctx.msg->erro(
            QStringLiteral(
                "Número da NFC-e inutilizado na Sefaz (protocolo %1), mas não gravado no servidor:\r\n%2")
                .arg(g.ProtocoloInutilizacao, erro),
            titulo);
        return;
    }
    janela.atualizaLinha(nota.Cod_Cupom, {{QStringLiteral("Ocorrencia"), QStringLiteral("INUTILIZADA")},
                                          {QStringLiteral("Recibo"), g.ProtocoloInutilizacao}});
}

// Shared by the single and the batch transmission. With pesquisa true the list is reloaded after
// the attempt, whatever its outcome; the batch passes false and reloads once at the end. A note
// that already has a protocol is only reported, not sent again.
void AcoesNFCe::transmite(JanelaConsultaNFCe& janela, const NotaSelecionada& nota, bool pesquisa) {
    EstadoGlobal& g = *m_ctx.g;
    Mostra_Enviando(janela, nota);
    g.NumeroNFCe = static_cast<double>(nota.CCF.trimmed().toLongLong());
    g.ChaveNFCe = nota.Chave_NFCe.trimmed();
    if (temProtocolo(nota)) {
        m_ctx.msg->aviso(QStringLiteral("NFC-e já enviada a Sefaz!\r\nProtocolo de entrega: ") +
                             *nota.Protocolo,
                         g.TituloSistema);
        return;
    }
    {
        SerieDaNota serie(g, nota);
        (void)Funcoes_NFCe::Transmite_Contingencia(m_ctx);
    }
    if (pesquisa)
        janela.pesquisar();
}

// Refuses while TipoEmissaoNFCe isn't 0 or when the note has no key. The progress text is cleared
// on every branch, since transmite doesn't do it.
void AcoesNFCe::transmiteUma(JanelaConsultaNFCe& janela, const NotaSelecionada& nota) {
    if (m_ctx.g->TipoEmissaoNFCe != 0)
        m_ctx.msg->erro(QStringLiteral("Favor Verificar Status do Servidor da Sefaz"), TituloAtencao);
    else if (!temChave(nota))
        m_ctx.msg->erro(QStringLiteral("Erro ao Transmitir NFC-e à Sefaz"), TituloAtencao);
    else
        transmite(janela, nota, true);
    Limpa_Informacao(janela);
}

// Tells the user what Sefaz answered about notes left pending, gathered into one message. Nothing
// is shown when none was settled.
void AcoesNFCe::consultaPendentes() {
    EstadoGlobal& g = *m_ctx.g;
    const QList<Funcoes_NFCe::NFCePendenteResolvida> resolvidas = Funcoes_NFCe::Consulta_Pendentes(m_ctx);
    if (resolvidas.isEmpty())
        return;
    // Each entry is told once, as it is settled, with what the supervisor has to do.
    QStringList linhas{QStringLiteral("NFC-e pendentes respondidas pela Sefaz:")};
    for (const Funcoes_NFCe::NFCePendenteResolvida& n : resolvidas) {
        // The arg() calls below bind to the literal after the plus sign and not to this prefix, so
        // the numbering of the markers starts again at %1 in each text.
        const QString nota = QStringLiteral("NFC-e %1  Chave: %2").arg(n.numero).arg(n.chave);
        if (n.situacao == QLatin1String("CANCELAR"))
            linhas << nota + QStringLiteral("  Protocolo: %1\r\n    Autorizada, mas a venda foi emitida em outra NFC-e "
                                            "ou cancelada: cancele-a na Consulta NFC-e (data %2).")
                                 .arg(n.protocolo, n.data.toString(QStringLiteral("dd/MM/yyyy")));
        else if (n.situacao == QLatin1String("INUTILIZAR"))
            linhas << nota + QStringLiteral("\r\n    Não consta na Sefaz: inutilize o número %1 na Inutilização de NFC-e.")
                                 .arg(n.numero);
        else
            linhas << nota + QStringLiteral("\r\n    %1: o número está consumido, nada a fazer.").arg(n.motivo);
    }
    // The message comes before the clean-up that follows, so a denied note leaves the pending list
    // only after the user has been told. Entries to cancel or void aren't cleared here; cancela
    // clears the one it settles.
    m_ctx.msg->aviso(linhas.join(QStringLiteral("\r\n")), g.TituloSistema, Icone::Exclamacao);
    // A denial needs nothing more than being told.
    for (const Funcoes_NFCe::NFCePendenteResolvida& n : resolvidas)
        if (n.situacao == QLatin1String("DENEGADA"))
            Funcoes_NFCe::Limpa_Pendente(m_ctx, n.chave);
}

// Transmits the listed notes one after another and then asks about the pending ones. It takes the
// same busy guard as the buttons, but directly, because it doesn't depend on a selected row.
void AcoesNFCe::mnu_Suporte_ContingenciaLote_Click(JanelaConsultaNFCe& janela) {
    Ocupado ocupado(m_ocupado);
    if (!ocupado.livre())
        return;
    EstadoGlobal& g = *m_ctx.g;
    if (g.TipoEmissaoNFCe != 0) {
        m_ctx.msg->erro(QStringLiteral("Favor Verificar Status do Servidor da Sefaz"), g.TituloSistema);
        Limpa_Informacao(janela);
        return;
    }
    // A copy taken before the loop, so the batch works on the notes listed when it began. One
    // without a key is reported and the rest still go out.
    const QVector<NotaSelecionada> notas = janela.notasListadas();
    for (const NotaSelecionada& nota : notas) {
        if (!temChave(nota))
            m_ctx.msg->erro(QStringLiteral("Erro ao Transmitir NFC-e à Sefaz"), g.TituloSistema);
        else
            transmite(janela, nota, false);
    }
    consultaPendentes();
    // One reload for the whole batch, made after the pending notes have been handled, so that the
    // list reflects the final state.
    janela.pesquisar();
    Limpa_Informacao(janela);
}

} // namespace lumivo
