#pragma once
// The console's start-up (Form2.Form.Load) and shut-down, apart from the widgets: the updater
// hand-off, the sale screen's first load with the connect step, the login by access control and
// user type, the cashier's loop, the locked console and the certificate check. Every modal
// window it shows goes through JanelasInicializacao, so tests answer them from a script.

#include "base/Banco.h"
#include "console/Atualizador.h"

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;
class Console;

class JanelasInicializacao {
public:
    virtual ~JanelasInicializacao() = default;
    // First use of the sale screen: its load runs the connect step; it stays hidden.
    virtual void CarregaVendaItem() {}
    virtual void DesativaTimersVendaItem() {}
    virtual void EscondeVendaItem() {}
    // The company header of the sale screen (lbEmpresa, lbEndereco1/2, lbFone, txtLoja, txtCaixa).
    virtual void CabecalhoVendaItem(const QString& empresa, const QString& endereco1, const QString& endereco2,
                                    const QString& fone, const QString& loja, const QString& caixa) {
        (void)empresa, (void)endereco1, (void)endereco2, (void)fone, (void)loja, (void)caixa;
    }
    virtual void CentralizaConsole() {}
    virtual void LegendaConsole(const QString& texto) { (void)texto; }
    // frmLogin shown modally; its "Cancelar" ends the program.
    virtual void frmLogin() = 0;
    // Frm_Login shown modally as the staff login (LoginEfetuado 0); its "&Sair" ends the program.
    virtual void Frm_Login() = 0;
    // Unloads the console: the shut-down question decides (Inicializacao::Form_Unload).
    virtual void DescarregaConsole() = 0;
    // Unloads frmLogin and the sale screen at shut-down.
    virtual void DescarregaJanelas() {}
    // Ends the program at once, without the unload.
    virtual void EncerraPrograma() = 0;
};

class Inicializacao {
public:
    Inicializacao(Contexto& ctx, Console& console, JanelasInicializacao& janelas);

    // Form2.wInicializada: the printer initialisation has read the device (the console's
    // activation answers it; none means not yet).
    std::function<bool()> wInicializada;
    std::chrono::milliseconds limiteAtualizador = Atualizador::LimitePadrao;
    // Reads the reduction counter at shut-down (Comandos_Impressora.NumeroReducoes by default).
    std::function<QString(Contexto&)> NumeroReducoes;
    // Form2.InicializaImpressora: true when the printer is ready for the cashier.
    std::function<bool(Contexto&)> InicializaImpressora;

    void Form_Load();
    void update();
    void btAtualizaSistema_Click();
    QString AtualizaSistema();
    void MostraDadosEmpresa();
    void LoginCaixa();
    void VerificaCertificado();
    // The shut-down question and what follows it; false when the answer was No (the console stays).
    bool Form_Unload();
    // Form2.BD's error event: false when the program must end (after the box).
    bool BD_Error(const ErroBanco& erro);

private:
    bool inicializada() const;
    bool inicializaParaCaixa();
    void erroInicializacao();

    Contexto& m_ctx;
    Console& m_console;
    JanelasInicializacao& m_j;
};

} // namespace lumivo
