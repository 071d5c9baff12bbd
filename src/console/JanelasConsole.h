#pragma once
// What the console starts but does not hold: the windows of the other subsystems it opens, the
// authorisation dialog, and its own start-up routines (printer initialisation, refresh, unload).
// Each call is named after the window or routine it reaches. A window shown here is modal: the
// call returns when it closes. Until a window exists its call does nothing, so the command
// behind it has no effect; the window part of each subsystem overrides its own.

#include <QString>

namespace lumivo {

class JanelasConsole {
public:
    virtual ~JanelasConsole() = default;

    // The sale screen: shown modally, cleared after a cancellation, and its network box.
    virtual void frmVendaItem() {}
    virtual void frmVendaItem_LimpaTela() {}
    virtual void IniciaCupomTela() {}
    virtual void frmVendaItem_Txt_Rede(const QString& texto) { (void)texto; }

    // Operations and readings
    virtual void frmSuprimento() {}
    virtual void frmSangria() {}
    virtual void frmLeituraX() {}
    virtual void Frm_Inutilizar_NFCe() {}
    virtual void frmMemoriaFiscal() {}
    virtual void frmMostraParametros() {}
    virtual void Frm_RZ() {}
    // The PAF-ECF fiscal menu. No console command calls it: the console keeps no way in.
    virtual void Frm_MenuFiscal() {}

    // Card payments
    virtual void Frm_Tipo_Tef() {}
    virtual void frmCancelaVendaCartao() {}
    virtual void Tef_Le_Resposta() {}

    // Back office
    virtual void frmProdutos() {}
    virtual void frmMostraProdutos() {}
    virtual void Frm_Entrada() {}
    virtual void Frm_NF2() {}
    virtual void frmClientes() {}
    virtual void frmParametro() {}
    virtual void Frm_Contador() {}
    virtual void Frm_Sintegra() {}
    virtual void Frm_ChamadoON() {}
    virtual void Frm_VendasECF() {}
    virtual void Frm_Extrato_Prod() {}
    virtual void Frm_Movimentacao() {}
    virtual void Frm_NF() {}
    virtual void Frm_Consulta_Consumidor() {}
    virtual void Frm_Conf_NF() {}

    // Frm_Login as the authorisation of a guarded command, listing the staff whose column
    // `direito` (bInicio_Turno, bVenda_Lumivo, ...) is 1. It leaves AutorizacaoConcedida at 1
    // only when an authoriser gave the password; with no dialog nothing is granted.
    virtual void Frm_Login_Autorizacao(const QString& direito) { (void)direito; }

    // The console's start-up routines: the printer initialisation ("Inicializa ECF [ENTER]"),
    // the refresh ("Refresh [F5]"), the unload (with its own question) and the immediate end.
    virtual void btAtualizaStatus_Click() {}
    virtual void btAtualizaSistema_Click() {}
    virtual void Form_Unload() {}
    virtual void EncerraPrograma() {}
};

} // namespace lumivo
