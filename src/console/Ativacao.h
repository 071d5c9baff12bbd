#pragma once
// May this terminal sell today? The console's activation, its status refresh (the printer
// initialisation) and the inner initialisation that opens and reads the fiscal device, kept apart
// from the widgets. The outcome is left in VendaLiberada, in the console's menu states and in
// the status box.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;
class Console;

// The routines of the driver and of the other subsystems that the initialisation runs, by the
// names they have there. Each member starts as the real routine; a test puts its own device in
// the place of one of them.
struct OperacoesAtivacao {
    // The port of the console's serial control takes PortaECF (the port is not opened here).
    std::function<void(Contexto&)> ConfiguraPorta;
    // Open routines of each technology ("NFC-e" runs the Bematech one).
    std::function<bool(Contexto&)> LeParametrosYanco, LeParametrosNCR, LeParametrosBematech, LeParametrosDaruma;
    std::function<bool(Contexto&)> ModeloImpressora;
    std::function<void(Contexto&)> Cadastra_ECF;
    // Z reductions left in the fiscal memory of the configured device; nullopt when that device
    // gave no reading (or has none, as NFC-e).
    std::function<std::optional<int>(Contexto&)> ReducoesRestantes;
    std::function<bool(Contexto&)> Calcula_MD5;
    std::function<QString(Contexto&)> SubTotal, CancelaCupomAtual;
    std::function<bool(Contexto&)> RecuperaNFCe;
    // The orders of receipts the till no longer has on screen, settled after the receipt left in
    // progress was resumed or cancelled.
    std::function<void(Contexto&)> RetomaPedidos;
    std::function<bool(Contexto&)> NumeroSubstituicoesProprietario;
    std::function<void(Contexto&)> Atualiza_Servidor_Reducao_Z;
    // Day or turn.
    std::function<void(Contexto&)> Inicio_Dia, VerificaTurno;
    // Card-payment leftovers.
    std::function<void(Contexto&)> Verifica_Pendente, Ativa_Gerenciador_TecBan, Mostra_Cancelamento,
        Nao_Confirma_Transacao;
    std::function<bool(Contexto&)> Reconfirma_Pendente;
    std::function<QString(Contexto&)> VerificaImpressora, FechaComprovanteNaoFiscalVinculado;
    std::function<bool(Contexto&)> ProgramaFormaPagamento;
    std::function<void(Contexto&)> ConfiguraMensagensPAF;
    std::function<void(Contexto&)> Atualiza_Tb_ECF_Servidor;
    std::function<bool(Contexto&)> ReducaoZPendente;
    std::function<void(Contexto&)> VerificaServidor;
    // True in time, false due, nullopt when the rule could not be read (failure already shown).
    std::function<std::optional<bool>(Contexto&)> VerificaEnvioContabilidade;

    static OperacoesAtivacao padrao();
};

// The sale screen's boxes the initialisation writes (frmVendaItem.txtSubTotal, txtLoja,
// txtCaixa). Unset members write nowhere; the sale screen sets them when it exists.
struct TelaVendaAtivacao {
    std::function<void(const QString&)> txtSubTotal, txtLoja, txtCaixa;
};

class Ativacao {
public:
    Ativacao(Contexto& ctx, Console& console);

    OperacoesAtivacao op = OperacoesAtivacao::padrao();
    TelaVendaAtivacao tela;

    // Form2.Form.Activate: every time the console becomes the active window.
    void Form_Activate();
    // Form2.btAtualizaStatus.Click: the printer initialisation with the day or turn after it.
    void btAtualizaStatus_Click();
    // Form2.InicializaImpressora: true when the device was opened and read and the day may go on.
    bool InicializaImpressora();

    // Form2.wInicializada: the inner initialisation has opened and read the device in this run.
    bool wInicializada() const { return m_inicializada; }


private:
    void mensagem(const QString& texto);
    void acrescenta(const QString& linha);
    bool cupomAberto() const;
    void recuperaCupom();
    void verificaDia(bool& resultado);
    void pendenciaTecBan();

    Contexto& m_ctx;
    Console& m_console;
    bool m_inicializada = false;
};

namespace Funcoes_Genericas {
// False when the movement files are due to the accountant: the last sending (Tb_Usuario.Data_Envio
// on the server, through Form2.Ado_XML) lies more than one calendar month back and the fifth of
// this month has come. No company row: true. No date yet: today is written and the answer is true.
// A company row that cannot be read or a date that cannot be written is shown, logged and answered
// with nullopt.
std::optional<bool> VerificaEnvioContabilidade(Contexto& ctx);
// The date part of the rule: true when the files sent on `envio` are still in time on `hoje`.
bool ContabilidadeEmDia(const QDate& envio, const QDate& hoje);
} // namespace Funcoes_Genericas

} // namespace lumivo
