#pragma once
// The windows the console opens, on real widgets. A window that is not built yet keeps the
// do-nothing call it inherits; each subsystem's windows replace their own call here.

#include "console/JanelasConsole.h"

#include <functional>

namespace lumivo {

class Form2;
class frmVendaItem;

class JanelasForm2 : public JanelasConsole {
public:
    explicit JanelasForm2(Form2& form) : m_form(form) {}

    void btAtualizaStatus_Click() override;
    void Form_Unload() override;
    void EncerraPrograma() override;
    void Frm_Login_Autorizacao(const QString& direito) override; // console/ui/Frm_Login.cpp
    void frmParametro() override; // console/ui/frmParametro.cpp
    void Frm_ChamadoON() override; // console/ui/Frm_ChamadoON.cpp
    void frmSuprimento() override; // sale/ui/frmMovimentoCaixa.cpp
    void frmSangria() override;    // sale/ui/frmMovimentoCaixa.cpp
    void Frm_Inutilizar_NFCe() override; // nfce/ui/Frm_Inutilizar_NFCe.cpp
    void frmMostraProdutos() override;   // console/ui/JanelasForm2Produtos.cpp
    void frmProdutos() override;         // console/ui/JanelasForm2Produtos.cpp
    void frmClientes() override;         // console/ui/JanelasForm2Clientes.cpp
    // The older readings and the Z-reduction viewer, console/ui/JanelasForm2Leituras.cpp.
    void frmLeituraX() override;
    void frmMemoriaFiscal() override;
    void frmMostraParametros() override;
    void Frm_RZ() override;
    void Frm_MenuFiscal() override;      // console/ui/JanelasForm2MenuFiscal.cpp
    void Frm_Sintegra() override;        // console/ui/JanelasForm2Sintegra.cpp
    void Frm_Contador() override;        // console/ui/JanelasForm2Contador.cpp
    void Frm_Entrada() override;         // console/ui/JanelasForm2Entrada.cpp
    void Frm_Extrato_Prod() override;    // console/ui/JanelasForm2Entrada.cpp
    void Frm_NF() override;              // console/ui/JanelasForm2Entrada.cpp
    void Frm_Conf_NF() override;         // console/ui/JanelasForm2Entrada.cpp
    void Frm_Consulta_Consumidor() override; // console/ui/JanelasForm2NF2.cpp
    void Frm_NF2() override;                 // console/ui/JanelasForm2NF2.cpp
    // The sale screen, sale/ui/frmVendaItem.cpp; main() hands it over (frmVendaItem::ligarConsole).
    void frmVendaItem() override;
    void frmVendaItem_LimpaTela() override;
    void IniciaCupomTela() override;
    void frmVendaItem_Txt_Rede(const QString& texto) override;
    lumivo::frmVendaItem* vendaItem = nullptr;
    // The card-payment answer, read by the console's pending-answer routine.
    void Tef_Le_Resposta() override; // console/ui/JanelasForm2Tef.cpp
    // The network choice (administrative functions) and the card-sale cancellation, tef/ui.
    void Frm_Tipo_Tef() override;          // console/ui/JanelasForm2Tef.cpp
    void frmCancelaVendaCartao() override; // console/ui/JanelasForm2Tef.cpp
    void btAtualizaSistema_Click() override {
        if (atualizaSistema)
            atualizaSistema();
    }

    // The refresh [F5] belongs to the start-up sequence, which main() wires here.
    std::function<void()> atualizaSistema;

private:
    Form2& m_form;
};

} // namespace lumivo
