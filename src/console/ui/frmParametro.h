/*
 * Declares a dialog that joins the widgets of a tabbed form to a FrmParametrosLogica member.
 * Values go to the widgets through MostraDadosLocal and come back as a fresh ValoresParametros
 * from valores, so a caller works on copies and not on the widgets. The caller has to test the
 * result of Form_Load before going on with the dialog.
 */
#pragma once
// The terminal parameters dialog: five tabs over FrmParametrosLogica, which holds every rule.
// The window only shows the values, keeps the enabled states and forwards the clicks.

#include "console/ParametrosTerminal.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumivo {

class frmParametro : public QDialog {
    Q_OBJECT
public:
    explicit frmParametro(Contexto& ctx, QWidget* pai = nullptr);

    // Gives a mutable reference into the dialog, valid only while the dialog lives.
    FrmParametrosLogica& logica() { return m_logica; }
    // Runs the load; false when the program was ended by its failure box.
    bool Form_Load();
    void MostraDadosLocal(const ValoresParametros& v);
    ValoresParametros valores() const;
    QTabWidget* abas() const { return TabGeral; }

private:
    void montar();
    QWidget* abaTerminal();
    QWidget* abaTEF();
    QWidget* abaGeral();
    QWidget* abaBalancas();
    QWidget* abaNFCe();
    void TabGeral_Click(int nova);
    void btOK_Click();

    // Kept by reference, so the Contexto passed to the constructor has to outlive the dialog.
    Contexto& m_ctx;
    FrmParametrosLogica m_logica;
    // TabGeral_Click receives only the new index, so the current one has to be kept here.
    int m_abaAtual = 0;
    bool m_voltando = false;

    // The widget pointers from here down start null and may not be used before they are assigned.
    QTabWidget* TabGeral = nullptr;
    QLabel *Lbl_Marca = nullptr, *Lbl_ModeloIF = nullptr;
    QComboBox* cboPorta = nullptr;
    QCheckBox* chkRede = nullptr;
    QLineEdit *Txt_IPConexao = nullptr, *txtMapeamento = nullptr;
    QCheckBox *Chk_Padrao = nullptr, *Chk_TecBan = nullptr, *Chk_Hiper = nullptr;
    QLineEdit* Msk_CNPJ_Cartao = nullptr;
    QPushButton *cmd_Horaio_Ver = nullptr, *Cmd_LimpaTEF = nullptr, *Command4 = nullptr;
    QComboBox *Cmb_BalancaBarras_Cod = nullptr, *Cmb_BalancaBarras_Val = nullptr, *cboTipo = nullptr;
    QCheckBox* Chk_Pesadora = nullptr;
    QComboBox *Cmb_BalancaPesadora_Porta = nullptr, *Cmb_BalancaPesadora_Par = nullptr;
    QComboBox* Combo_Marca_Balanca = nullptr;
    QLineEdit *Txt_Serie = nullptr, *Txt_Identificador = nullptr, *Txt_Token = nullptr, *Txt_LogoMarca = nullptr;
    QCheckBox* Chk_ZararTotalizadores = nullptr;
    QRadioButton *Opt_OnLine = nullptr, *Opt_Contigencia = nullptr;
    QComboBox *cbbImpressoras = nullptr, *Cmb_NFiscal = nullptr;
    QCheckBox *Chk_Imprimir_Fiscal = nullptr, *Chk_Imprimir_NFiscal = nullptr;
    QPushButton *Cmd_Explorer = nullptr, *Command2 = nullptr, *btOK = nullptr, *btCancelar = nullptr;
};

} // namespace lumivo
