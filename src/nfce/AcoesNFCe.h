#pragma once
// What the NFC-e query window does with the note selected in its list: consult it at the tax
// authority, print its DANFE, save the DANFE as PDF, e-mail it, cancel it by an event, void its
// number, and send notes issued in contingency, one or the whole list. The actions talk to the
// window through JanelaConsultaNFCe and show their boxes through the message service; the two
// dialogs they open (the supervisor's authorisation and the e-mail address) are hooks, so the
// actions run without widgets.

#include "base/Dinheiro.h"
#include "nfce/NotaSelecionada.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace lumivo {

struct Contexto;
struct EstadoGlobal;

// The dialogs the actions open. Unset: nothing is granted, and the address dialog closes at once.
struct DialogosAcoesNFCe {
    // Frm_Login as the authorisation of `direito` ("bCancelamento"); AutorizacaoConcedida 1 only
    // when a holder of the right gave the password.
    std::function<void(const QString& direito)> Frm_Login;
    // Frm_Danfe_Email, modal: starts from ConsumidorEmail and may replace it.
    std::function<void()> Frm_Danfe_Email;
};

// The routines of the e-mail address dialog (Frm_Danfe_Email).
namespace EnderecoDanfeEmail {
// Form.Load: the text Txt_Email starts with (empty: the box stays as it is).
QString Form_Load(const EstadoGlobal& g);
// "&Enviar": the typed address becomes the note's; "&Fechar" leaves it as it was.
void Cmd_Envair_Click(EstadoGlobal& g, const QString& Txt_Email);
} // namespace EnderecoDanfeEmail

class AcoesNFCe : public AcoesConsultaNFCe {
public:
    AcoesNFCe(Contexto& ctx, DialogosAcoesNFCe dialogos = {});

    void Cmd_Consultar_NFCe_Click(JanelaConsultaNFCe& janela) override;
    void Cmd_Imprimir_NFCe_Click(JanelaConsultaNFCe& janela) override;
    void Cmd_salvar_pdf_Click(JanelaConsultaNFCe& janela) override;
    void Cmd_Enviar_Email_Click(JanelaConsultaNFCe& janela) override;
    void Cmd_Cancelar_NFCe_Click(JanelaConsultaNFCe& janela) override;
    void Cmd_Inutilizar_Click(JanelaConsultaNFCe& janela) override;
    void Cmd_Transmitir_Sefaz_Click(JanelaConsultaNFCe& janela) override;
    void mnu_Suporte_ContingenciaLote_Click(JanelaConsultaNFCe& janela) override;

    // The cancelled note's value added to the "CANCELAMENTO" row of the open cash turn (local
    // file); without that row (no turn) nothing is written and the answer is still true.
    [[nodiscard]] bool Soma_Cancelamento(Dinheiro valor);

    // The server ping before an action writes there; tests replace it.
    std::function<void(Contexto&)> VerificaServidor;

    // nProt of the last cancellation event answered, and that answer's text (Lbl_Status).
    QString ProtocoloCancelamentoNFCe;
    QString Lbl_Status;

    // Texts of the actions' own boxes.
    static inline const QString JustificativaCancelamento =
        QStringLiteral("NFC-e cancelada devido a emissão errada pelo operador");

private:
    // The action on the grid's current row; nothing without one or while another action runs.
    void naNotaAtual(JanelaConsultaNFCe& janela,
                     void (AcoesNFCe::*acao)(JanelaConsultaNFCe&, const NotaSelecionada&));
    void consulta(JanelaConsultaNFCe& janela, const NotaSelecionada& nota);
    void imprime(JanelaConsultaNFCe& janela, const NotaSelecionada& nota);
    void salvaPdf(JanelaConsultaNFCe& janela, const NotaSelecionada& nota);
    void enviaEmail(JanelaConsultaNFCe& janela, const NotaSelecionada& nota);
    void cancela(JanelaConsultaNFCe& janela, const NotaSelecionada& nota);
    void inutiliza(JanelaConsultaNFCe& janela, const NotaSelecionada& nota);
    void transmiteUma(JanelaConsultaNFCe& janela, const NotaSelecionada& nota);
    QSqlDatabase bancoServidor(QString* erro);

    void Mostra_Enviando(JanelaConsultaNFCe& janela, const NotaSelecionada& nota);
    void Limpa_Informacao(JanelaConsultaNFCe& janela);
    // The question and the right before a cancellation or a voiding: the cancellation right of
    // the user, or a supervisor's authorisation.
    bool confirma(const QString& pergunta);
    bool autorizaCancelamento();
    bool autorizacaoSupervisor();
    bool servidorResponde();
    // Sends one listed note issued in contingency, or shows the protocol it already has.
    void transmite(JanelaConsultaNFCe& janela, const NotaSelecionada& nota, bool pesquisa);
    // The cancellation on the server: the row, the stock of its live items, one transaction.
    bool gravaCancelamento(const NotaSelecionada& nota, const QString& data, QString* erro);
    bool gravaInutilizacao(const NotaSelecionada& nota, QString* erro);
    // The keys left pending by earlier sales, consulted; each one settled now is shown once with
    // what to do (a denied one is then cleared).
    void consultaPendentes();

    Contexto& m_ctx;
    DialogosAcoesNFCe m_dialogos;
    bool m_ocupado = false;
};

} // namespace lumivo
