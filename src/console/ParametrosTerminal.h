#pragma once
// The terminal parameters dialog (frmParametro) apart from its widgets: the values its controls
// show, read from PARAMETROS, the shared state and the NFC-e settings; the network-tab guard;
// the maintenance buttons; and the save, which refuses values it cannot store faithfully and
// writes everything or nothing.

#include <QString>
#include <QStringList>
#include <functional>

namespace lumivo {

struct Contexto;

// What each control shows. A list control holds the text of its selected entry, the empty text
// for no selection; cboPorta holds the number its entry carries (0 to 11), -1 for none.
struct ValoresParametros {
    // Tab "&Terminal"
    QString Lbl_Marca, Lbl_ModeloIF;
    int cboPorta = -1;
    bool chkRede = false;
    QString Txt_IPConexao, txtMapeamento;
    // Tab "&TEF"
    bool Chk_Padrao = false, Chk_TecBan = false, Chk_Hiper = false;
    QString Msk_CNPJ_Cartao; // the digits only
    // Tab "&Balanças"
    QString Cmb_BalancaBarras_Cod, Cmb_BalancaBarras_Val;
    QString cboTipo;
    bool Chk_Pesadora = false;
    QString Cmb_BalancaPesadora_Porta, Cmb_BalancaPesadora_Par;
    QString Combo_Marca_Balanca = QStringLiteral("Não Informada");
    // Tab "&NFC-e"
    QString Txt_Serie;
    bool Chk_ZararTotalizadores = false;
    QString Txt_Identificador, Txt_Token;
    int tipoEmissao = -1; // 0 "ON-&LINE", 1 "&Contingência", -1 neither
    QString cbbImpressoras, Cmb_NFiscal;
    bool Chk_Imprimir_Fiscal = false, Chk_Imprimir_NFiscal = false;
    QString Txt_LogoMarca;
};

class FrmParametrosLogica {
public:
    explicit FrmParametrosLogica(Contexto& ctx);

    // The lists of the controls, in their order.
    static QStringList listaPortas();          // "(Selecione)", "COM1:" .. "COM10:", "USB:"
    static QStringList listaTamanhos();        // "4" .. "10"
    static QStringList listaTipos();           // "(Selecione)", "Quantidade", "Valor"
    static QStringList listaPortasBalanca();   // "(Selecione)", "COM01" .. "COM16"
    static QStringList listaParametrosBalanca(); // "01" .. "06"
    static QStringList listaMarcasBalanca();
    // The boxes' own formats on leaving them: numeric text zero-padded, other text as typed.
    static QString formataSerie(const QString& texto);
    static QString formataIdentificador(const QString& texto);

    // The load: fills the values and the state the save and the guard read. False when the local
    // database could not be read (the dialog then ends the program after its box).
    bool carregar(ValoresParametros& v);
    // Which controls the user type and the technology leave usable.
    bool modeloHabilitado() const;
    bool mapeamentoHabilitado() const;
    bool redeSempreHabilitada() const; // the support login ("G")
    bool abaNFCeVisivel() const;
    bool horarioVeraoHabilitado() const;

    // Network-tab guard on leaving a tab: true when tab 0 must be selected again (after its box).
    bool GuardaAbaRede(int abaAnterior, const ValoresParametros& v);

    // The "OK" button.
    enum class Gravacao { Gravado, Recusado, Falhou, Encerrar };
    Gravacao GravaParametros(const ValoresParametros& v);
    // GravaParametros, then on success the confirmation box and the end of the program.
    Gravacao btOK_Click(const ValoresParametros& v);

    // Maintenance buttons. The daylight-saving switch answers true when the dialog must close
    // (the Yanco window is then shown); the restore action answers true when it ended the program.
    bool cmd_Horaio_Ver_Click();
    void Cmd_LimpaTEF_Click();
    bool Command4_Click();

    int RedeSalva = 0;
    QString MapeamentoSalvo;
    QString IdTefExistente = QStringLiteral("0");

    // Outside operations, replaceable in tests. The defaults reach the driver, the console's
    // authorisation dialog and the operating system.
    std::function<void()> encerrar;                      // ends the program at once
    std::function<void()> Frm_Horario_Ver_Yanco;         // the Yanco daylight-saving window, once it exists
    std::function<QString(Contexto&)> ProgramaHorarioVerao, CancelaCupomAtual;
    std::function<QString(Contexto&)> ReducaoZ;
    std::function<bool(Contexto&)> ReducaoZPendente;
    std::function<bool(const QString& direito, int permissao, bool semprePergunta)> autorizar;
    std::function<bool(const QString& programa)> iniciarPrograma;
    std::function<void(Contexto&)> Atualiza_Tb_ECF_Servidor;

private:
    bool gravarLocal(const ValoresParametros& v, const QStringList& tef, QString& erro);
    bool recusa(const QString& texto);
    QString titulo() const;

    Contexto& m_ctx;
};

} // namespace lumivo
