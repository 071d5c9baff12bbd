/*
 * Shows the system parameters in a dialog of five tabs and hands them back for saving. The
 * constructor only builds the widgets; Form_Load must then succeed before the dialog is run, since
 * it fills them from a ValoresParametros and applies what the logic enables or hides. valores()
 * makes the reverse trip, from widgets to a ValoresParametros, both for the guard that runs on a
 * tab change and for OK. Decisions and storage belong to FrmParametrosLogica, while this class
 * keeps the widgets and remembers which tab was last accepted.
 */
#include "console/ui/frmParametro.h"

#include "base/Contexto.h"
#include "console/ui/Form2.h"
#include "console/ui/JanelasForm2.h"
#include "device/ui/Frm_Horario_Ver_Yanco.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumivo {

namespace {

// Returns the pointer it was given with its own type, so a widget can be created, named and stored
// in one expression. The object name is also what a findChild lookup goes by, so renaming one
// breaks lookups by that name.
template <typename W>
W* nomeado(W* w, const char* nome) {
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// The index is set to -1 at the end because adding items to an empty combo selects the first one.
// A list nobody has filled therefore reads as an empty text, not as its first entry.
QComboBox* lista(QWidget* pai, const char* nome, const QStringList& itens, bool editavel = false) {
    auto* c = nomeado(new QComboBox(pai), nome);
    c->addItems(itens);
    c->setEditable(editavel);
    c->setCurrentIndex(-1);
    return c;
}

// A text that is not in the list gives -1 from findText, which clears the selection; valores()
// then reads an empty text instead of the stored one.
void selecionaTexto(QComboBox* c, const QString& texto) { c->setCurrentIndex(c->findText(texto, Qt::MatchExactly)); }

// Drops the punctuation of an input mask. A partly typed "12.345./-" becomes "12345".
QString digitos(const QString& s) {
    QString d;
    for (const QChar ch : s)
        if (ch.isDigit())
            d += ch;
    return d;
}

} // namespace

// The lambda keeps a reference to ctx, so the context must outlive the dialog. No values are
// loaded here; that waits for Form_Load.
frmParametro::frmParametro(Contexto& ctx, QWidget* pai) : QDialog(pai), m_ctx(ctx), m_logica(ctx) {
    m_logica.Frm_Horario_Ver_Yanco = [&ctx] { Frm_Horario_Ver_Yanco::mostrar(ctx); };
    setObjectName(QStringLiteral("frmParametro"));
    setWindowTitle(QStringLiteral("ILVO PAF-ECF - Parâmetros do Sistema"));
    setModal(true);
    montar();
}

// The order of the addTab calls fixes the tab indexes used elsewhere: 0 is the terminal tab the
// guard returns to, and 4 is the NFC-e tab that Form_Load shows or hides. A tab inserted in
// between would shift them.
void frmParametro::montar() {
    auto* raiz = new QVBoxLayout(this);
    TabGeral = nomeado(new QTabWidget(this), "TabGeral");
    TabGeral->addTab(abaTerminal(), QStringLiteral("&Terminal"));
    TabGeral->addTab(abaTEF(), QStringLiteral("&TEF"));
    TabGeral->addTab(abaGeral(), QStringLiteral("&Geral"));
    TabGeral->addTab(abaBalancas(), QStringLiteral("&Balanças"));
    TabGeral->addTab(abaNFCe(), QStringLiteral("&NFC-e"));
    raiz->addWidget(TabGeral);

    auto* botoes = new QHBoxLayout;
    Command2 = nomeado(new QPushButton(QStringLiteral("&Menu Fiscal"), this), "Command2");
    btOK = nomeado(new QPushButton(QStringLiteral("OK"), this), "btOK");
    btCancelar = nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btCancelar");
    btOK->setDefault(true);
    for (QPushButton* b : {Command2, btOK, btCancelar}) {
        b->setMinimumWidth(110);
        botoes->addWidget(b);
    }
    // Position 1 is just after Command2, so that button stays on the left and the other two are
    // pushed to the right.
    botoes->insertStretch(1);
    raiz->addLayout(botoes);

    connect(btOK, &QPushButton::clicked, this, &frmParametro::btOK_Click);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the tabs are added, because adding the first one already changes the current
    // index and would call the guard before any value is loaded.
    connect(TabGeral, &QTabWidget::currentChanged, this, &frmParametro::TabGeral_Click);
    setMinimumSize(660, 420);
}

QWidget* frmParametro::abaTerminal() {
    auto* aba = new QWidget;
    auto* l = new QVBoxLayout(aba);
    auto* impressora = new QGroupBox(QStringLiteral("Impressora"), aba);
    auto* fi = new QFormLayout(impressora);
    Lbl_Marca = nomeado(new QLabel(impressora), "Lbl_Marca");
    Lbl_ModeloIF = nomeado(new QLabel(impressora), "Lbl_ModeloIF");
    cboPorta = lista(impressora, "cboPorta", FrmParametrosLogica::listaPortas());
    fi->addRow(QStringLiteral("Marca :"), Lbl_Marca);
    fi->addRow(QStringLiteral("Modelo:"), Lbl_ModeloIF);
    auto* lp = new QLabel(QStringLiteral("&Porta :"), impressora);
    lp->setBuddy(cboPorta);
    fi->addRow(lp, cboPorta);

    auto* rede = new QGroupBox(QStringLiteral("Rede"), aba);
    auto* fr = new QFormLayout(rede);
    chkRede = nomeado(new QCheckBox(QStringLiteral("&Sistema em Rede"), rede), "chkRede");
    Txt_IPConexao = nomeado(new QLineEdit(rede), "Txt_IPConexao");
    // Fifteen characters hold the longest dotted IPv4 address, such as 255.255.255.255.
    Txt_IPConexao->setMaxLength(15);
    txtMapeamento = nomeado(new QLineEdit(rede), "txtMapeamento");
    fr->addRow(chkRede);
    auto* li = new QLabel(QStringLiteral("&IP Servidor:"), rede);
    li->setBuddy(Txt_IPConexao);
    fr->addRow(li, Txt_IPConexao);
    auto* lm = new QLabel(QStringLiteral("Mapeamento &BD:"), rede);
    lm->setBuddy(txtMapeamento);
    fr->addRow(lm, txtMapeamento);
    // Follows the user's clicks. The signal comes only when the state changes, so MostraDadosLocal
    // also sets the enabled state itself for a box that was already unticked.
    connect(chkRede, &QCheckBox::toggled, this, [this](bool marcado) {
        txtMapeamento->setEnabled(marcado);
        Txt_IPConexao->setEnabled(marcado);
    });
    l->addWidget(impressora);
    l->addWidget(rede);
    l->addStretch();
    return aba;
}

QWidget* frmParametro::abaTEF() {
    auto* aba = new QWidget;
    auto* l = new QVBoxLayout(aba);
    auto* bandeiras = new QGroupBox(QStringLiteral("BANDEIRAS"), aba);
    auto* lb = new QVBoxLayout(bandeiras);
    Chk_Padrao = nomeado(new QCheckBox(QStringLiteral("&Visa / Credicar / Amex"), bandeiras), "Chk_Padrao");
    Chk_TecBan = nomeado(new QCheckBox(QStringLiteral("Tec&Ban"), bandeiras), "Chk_TecBan");
    Chk_Hiper = nomeado(new QCheckBox(QStringLiteral("&Hipercard"), bandeiras), "Chk_Hiper");
    for (QCheckBox* c : {Chk_Padrao, Chk_TecBan, Chk_Hiper})
        lb->addWidget(c);
    auto* cnpj = new QGroupBox(QStringLiteral("CNPJ Operadora do Cartão:"), aba);
    auto* lc = new QHBoxLayout(cnpj);
    Msk_CNPJ_Cartao = nomeado(new QLineEdit(cnpj), "Msk_CNPJ_Cartao");
    // Each 0 accepts a digit but does not demand one, so an incomplete number can be left in the
    // box. The underscore is only the blank shown on screen, and text() still returns the dots,
    // slash and dash, which valores() strips.
    Msk_CNPJ_Cartao->setInputMask(QStringLiteral("00.000.000/0000-00;_"));
    Msk_CNPJ_Cartao->setMaximumWidth(220);
    lc->addWidget(Msk_CNPJ_Cartao);
    lc->addStretch();
    l->addWidget(bandeiras);
    l->addWidget(cnpj);
    l->addStretch();
    return aba;
}

QWidget* frmParametro::abaGeral() {
    auto* aba = new QWidget;
    auto* coluna = new QVBoxLayout(aba);
    auto* l = new QHBoxLayout;
    coluna->addLayout(l);
    coluna->addStretch();
    // Adds one titled box with a single button to the row. The button pointer is taken by
    // reference, so the call fills the member passed in, and the connects below depend on these
    // calls having run first.
    auto quadro = [&](const QString& titulo, const QString& rotulo, QPushButton*& botao, const char* nome,
                      const QString& texto) {
        auto* g = new QGroupBox(titulo, aba);
        auto* lg = new QVBoxLayout(g);
        if (!rotulo.isEmpty())
            lg->addWidget(new QLabel(rotulo, g), 0, Qt::AlignHCenter);
        botao = nomeado(new QPushButton(texto, g), nome);
        botao->setMinimumWidth(120);
        lg->addWidget(botao, 0, Qt::AlignHCenter);
        l->addWidget(g, 1);
    };
    quadro(QStringLiteral("Horário de Verão"), QStringLiteral("Entrar / Sair"), cmd_Horaio_Ver, "cmd_Horaio_Ver",
           QStringLiteral("&Envia"));
    quadro(QStringLiteral("Suporte TEF"), QString(), Cmd_LimpaTEF, "Cmd_LimpaTEF", QStringLiteral("&Corrigir TEF"));
    quadro(QStringLiteral("PAF-ECF"), QStringLiteral("Restaurar PAF-ECF"), Command4, "Command4",
           QStringLiteral("Res&taurar"));
    // The dialog is closed before the next window opens, so the two are not stacked. Calling
    // m_logica after reject() works because reject() only hides the dialog and ends its loop;
    // exec() returns to the owner once this handler has finished.
    connect(cmd_Horaio_Ver, &QPushButton::clicked, this, [this] {
        if (m_logica.cmd_Horaio_Ver_Click()) {
            reject();
            m_logica.Frm_Horario_Ver_Yanco();
        }
    });
    connect(Cmd_LimpaTEF, &QPushButton::clicked, this, [this] { m_logica.Cmd_LimpaTEF_Click(); });
    // A true result closes the dialog as a cancel, so the values on screen are not passed to
    // btOK_Click.
    connect(Command4, &QPushButton::clicked, this, [this] {
        if (m_logica.Command4_Click())
            reject();
    });
    return aba;
}

QWidget* frmParametro::abaBalancas() {
    auto* aba = new QWidget;
    auto* l = new QHBoxLayout(aba);
    auto* barras = new QGroupBox(QStringLiteral("Código de Barras:"), aba);
    auto* fb = new QFormLayout(barras);
    Cmb_BalancaBarras_Cod = lista(barras, "Cmb_BalancaBarras_Cod", FrmParametrosLogica::listaTamanhos());
    Cmb_BalancaBarras_Val = lista(barras, "Cmb_BalancaBarras_Val", FrmParametrosLogica::listaTamanhos());
    auto rotulo = [](const QString& t, QWidget* buddy, QWidget* pai) {
        auto* r = new QLabel(t, pai);
        r->setBuddy(buddy);
        return r;
    };
    fb->addRow(rotulo(QStringLiteral("Código &Produto:"), Cmb_BalancaBarras_Cod, barras), Cmb_BalancaBarras_Cod);
    fb->addRow(rotulo(QStringLiteral("&Valor:"), Cmb_BalancaBarras_Val, barras), Cmb_BalancaBarras_Val);
    auto* operacao = new QGroupBox(QStringLiteral("Operação"), barras);
    auto* fo = new QFormLayout(operacao);
    cboTipo = lista(operacao, "cboTipo", FrmParametrosLogica::listaTipos());
    fo->addRow(rotulo(QStringLiteral("Tip&o: "), cboTipo, operacao), cboTipo);
    fb->addRow(operacao);
    Combo_Marca_Balanca = lista(barras, "Combo_Marca_Balanca", FrmParametrosLogica::listaMarcasBalanca(), true);
    // Undoes the empty selection made by lista(), so the first brand shows until MostraDadosLocal
    // puts the stored one in.
    Combo_Marca_Balanca->setCurrentIndex(0);
    fb->addRow(QStringLiteral("Balança:"), Combo_Marca_Balanca);

    auto* pesadora = new QGroupBox(QStringLiteral("Pesadora:"), aba);
    auto* fp = new QFormLayout(pesadora);
    Chk_Pesadora = nomeado(new QCheckBox(QStringLiteral("&Habilitada"), pesadora), "Chk_Pesadora");
    Cmb_BalancaPesadora_Porta =
        lista(pesadora, "Cmb_BalancaPesadora_Porta", FrmParametrosLogica::listaPortasBalanca());
    Cmb_BalancaPesadora_Par = lista(pesadora, "Cmb_BalancaPesadora_Par", FrmParametrosLogica::listaParametrosBalanca());
    fp->addRow(Chk_Pesadora);
    fp->addRow(rotulo(QStringLiteral("Port&a COM:"), Cmb_BalancaPesadora_Porta, pesadora), Cmb_BalancaPesadora_Porta);
    fp->addRow(rotulo(QStringLiteral("Parametr&os:"), Cmb_BalancaPesadora_Par, pesadora), Cmb_BalancaPesadora_Par);
    connect(Chk_Pesadora, &QCheckBox::toggled, this, [this](bool marcado) {
        Cmb_BalancaPesadora_Porta->setEnabled(marcado);
        Cmb_BalancaPesadora_Par->setEnabled(marcado);
    });
    // A new check box starts unticked and sends no toggled signal for that, so the two lists are
    // disabled by hand to match it.
    Cmb_BalancaPesadora_Porta->setEnabled(false);
    Cmb_BalancaPesadora_Par->setEnabled(false);
    l->addWidget(barras, 1);
    l->addWidget(pesadora, 1);
    return aba;
}

QWidget* frmParametro::abaNFCe() {
    auto* aba = new QWidget;
    auto* l = new QVBoxLayout(aba);
    auto* topo = new QHBoxLayout;
    Txt_Serie = nomeado(new QLineEdit(aba), "Txt_Serie");
    Txt_Serie->setMaxLength(4);
    Txt_Serie->setAlignment(Qt::AlignCenter);
    Txt_Serie->setMaximumWidth(70);
    topo->addWidget(new QLabel(QStringLiteral("Série"), aba));
    topo->addWidget(Txt_Serie);
    topo->addSpacing(20);
    Chk_ZararTotalizadores = nomeado(
        new QCheckBox(QStringLiteral("Autoriza NFC-e com Totalizadores Zerados"), aba), "Chk_ZararTotalizadores");
    topo->addWidget(Chk_ZararTotalizadores);
    topo->addStretch();
    l->addLayout(topo);

    auto* meio = new QHBoxLayout;
    auto* csc = new QGroupBox(QStringLiteral(" Código de Segurança "), aba);
    auto* fc = new QFormLayout(csc);
    Txt_Identificador = nomeado(new QLineEdit(csc), "Txt_Identificador");
    // Limits typing to digits and lets the box be empty; the final form is given by
    // formataIdentificador when editing ends.
    Txt_Identificador->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Txt_Identificador));
    Txt_Token = nomeado(new QLineEdit(csc), "Txt_Token");
    // Hides the characters on screen only; text() still returns the real token to valores().
    Txt_Token->setEchoMode(QLineEdit::Password);
    fc->addRow(QStringLiteral("Identificador"), Txt_Identificador);
    fc->addRow(QStringLiteral("Token"), Txt_Token);
    auto* emissao = new QGroupBox(QStringLiteral(" Tipo Emissão "), aba);
    auto* le = new QVBoxLayout(emissao);
    Opt_OnLine = nomeado(new QRadioButton(QStringLiteral("ON-&LINE"), emissao), "Opt_OnLine");
    Opt_Contigencia = nomeado(new QRadioButton(QStringLiteral("&Contingência"), emissao), "Opt_Contigencia");
    le->addWidget(Opt_OnLine);
    le->addWidget(Opt_Contigencia);
    meio->addWidget(csc, 2);
    meio->addWidget(emissao, 1);
    l->addLayout(meio);

    auto* impressoras = new QGroupBox(QStringLiteral(" Impressoras "), aba);
    auto* gi = new QGridLayout(impressoras);
    // Read once, while the tab is built, so a printer added later appears only in a new dialog.
    // Both lists are editable, which lets a stored name be shown and kept even when that printer
    // is not among the available ones.
    const QStringList nomes = QPrinterInfo::availablePrinterNames();
    cbbImpressoras = lista(impressoras, "cbbImpressoras", nomes, true);
    Cmb_NFiscal = lista(impressoras, "Cmb_NFiscal", nomes, true);
    Chk_Imprimir_Fiscal = nomeado(new QCheckBox(QStringLiteral("Confirmar impressão"), impressoras), "Chk_Imprimir_Fiscal");
    Chk_Imprimir_NFiscal =
        nomeado(new QCheckBox(QStringLiteral("Confirmar impressão"), impressoras), "Chk_Imprimir_NFiscal");
    gi->addWidget(new QLabel(QStringLiteral("NFC-e"), impressoras), 0, 0);
    gi->addWidget(cbbImpressoras, 0, 1);
    gi->addWidget(Chk_Imprimir_Fiscal, 0, 2);
    gi->addWidget(new QLabel(QStringLiteral("NFiscal / D.A.V"), impressoras), 1, 0);
    gi->addWidget(Cmb_NFiscal, 1, 1);
    gi->addWidget(Chk_Imprimir_NFiscal, 1, 2);
    gi->setColumnStretch(1, 1);
    l->addWidget(impressoras);

    auto* logo = new QGroupBox(QStringLiteral(" Path Logomarca "), aba);
    auto* ll = new QHBoxLayout(logo);
    Txt_LogoMarca = nomeado(new QLineEdit(logo), "Txt_LogoMarca");
    Cmd_Explorer = nomeado(new QPushButton(QStringLiteral("..."), logo), "Cmd_Explorer");
    Cmd_Explorer->setToolTip(QStringLiteral("Localizar Arquivo"));
    Cmd_Explorer->setFixedWidth(36);
    ll->addWidget(Txt_LogoMarca);
    ll->addWidget(Cmd_Explorer);
    l->addWidget(logo);
    l->addStretch();

    // Runs on Enter or when the box loses focus, not on each key, so the text is not rewritten
    // while it is being typed. Setting the text from code does not send editingFinished, so the
    // handler does not call itself, and values loaded by MostraDadosLocal are shown as they came.
    connect(Txt_Identificador, &QLineEdit::editingFinished, this,
            [this] { Txt_Identificador->setText(FrmParametrosLogica::formataIdentificador(Txt_Identificador->text())); });
    connect(Txt_Serie, &QLineEdit::editingFinished, this,
            [this] { Txt_Serie->setText(FrmParametrosLogica::formataSerie(Txt_Serie->text())); });
    return aba;
}

// Must return true before the dialog is run. When loading fails it calls encerrar, if one was set,
// and leaves the widgets unfilled. On success the values go in first and the logic's enabling
// rules after them, because filling the boxes changes the enabled state of some of the same
// widgets.
bool frmParametro::Form_Load() {
    ValoresParametros v;
    if (!m_logica.carregar(v)) {
        if (m_logica.encerrar)
            m_logica.encerrar();
        return false;
    }
    MostraDadosLocal(v);
    Lbl_ModeloIF->setEnabled(m_logica.modeloHabilitado());
    txtMapeamento->setEnabled(m_logica.mapeamentoHabilitado());
    TabGeral->setTabVisible(4, m_logica.abaNFCeVisivel());
    // Comes last among the network rules so that it wins: both widgets end up enabled even if the
    // network box is unticked or mapeamentoHabilitado() said no.
    if (m_logica.redeSempreHabilitada()) {
        chkRede->setEnabled(true);
        txtMapeamento->setEnabled(true);
    }
    // setCurrentIndex sends its signal at once, inside the call. The flag makes TabGeral_Click
    // ignore it, so opening the dialog does not trigger the guard, and m_abaAtual is then set by
    // hand.
    m_voltando = true;
    TabGeral->setCurrentIndex(0);
    m_voltando = false;
    m_abaAtual = 0;
    cmd_Horaio_Ver->setEnabled(m_logica.horarioVeraoHabilitado());
    return true;
}

void frmParametro::MostraDadosLocal(const ValoresParametros& v) {
    Lbl_Marca->setText(v.Lbl_Marca);
    Lbl_ModeloIF->setText(v.Lbl_ModeloIF);
    // The port travels as a position in the list, not as text, in both directions. Reordering
    // listaPortas() would change what a given number selects, and -1 selects nothing.
    cboPorta->setCurrentIndex(v.cboPorta);
    chkRede->setChecked(v.chkRede);
    Txt_IPConexao->setText(v.Txt_IPConexao);
    txtMapeamento->setText(v.txtMapeamento);
    Txt_IPConexao->setEnabled(v.chkRede);
    // Only the disabled case is handled here; whether the box is enabled in the other case is
    // decided by Form_Load right after this call.
    if (!v.chkRede)
        txtMapeamento->setEnabled(false);
    Chk_Padrao->setChecked(v.Chk_Padrao);
    Chk_TecBan->setChecked(v.Chk_TecBan);
    Chk_Hiper->setChecked(v.Chk_Hiper);
    Msk_CNPJ_Cartao->setText(v.Msk_CNPJ_Cartao);
    selecionaTexto(Cmb_BalancaBarras_Cod, v.Cmb_BalancaBarras_Cod);
    selecionaTexto(Cmb_BalancaBarras_Val, v.Cmb_BalancaBarras_Val);
    selecionaTexto(cboTipo, v.cboTipo);
    Chk_Pesadora->setChecked(v.Chk_Pesadora);
    Cmb_BalancaPesadora_Porta->setEnabled(v.Chk_Pesadora);
    Cmb_BalancaPesadora_Par->setEnabled(v.Chk_Pesadora);
    selecionaTexto(Cmb_BalancaPesadora_Porta, v.Cmb_BalancaPesadora_Porta);
    selecionaTexto(Cmb_BalancaPesadora_Par, v.Cmb_BalancaPesadora_Par);
    // On an editable list this writes the text itself, so a brand missing from the list is kept,
    // unlike with selecionaTexto. The two printer lists below rely on the same behaviour.
    Combo_Marca_Balanca->setCurrentText(v.Combo_Marca_Balanca);
    Txt_Serie->setText(v.Txt_Serie);
    Chk_ZararTotalizadores->setChecked(v.Chk_ZararTotalizadores);
    Txt_Identificador->setText(v.Txt_Identificador);
    Txt_Token->setText(v.Txt_Token);
    // Qt refuses to untick the checked button of an exclusive pair, so exclusiveness is lifted
    // while both are set. With tipoEmissao -1 both end up unticked, which valores() reads back as
    // -1; with 1 only Opt_Contigencia is ticked.
    Opt_OnLine->setAutoExclusive(false);
    Opt_Contigencia->setAutoExclusive(false);
    Opt_OnLine->setChecked(v.tipoEmissao == 0);
    Opt_Contigencia->setChecked(v.tipoEmissao == 1);
    Opt_OnLine->setAutoExclusive(true);
    Opt_Contigencia->setAutoExclusive(true);
    cbbImpressoras->setCurrentText(v.cbbImpressoras);
    Cmb_NFiscal->setCurrentText(v.Cmb_NFiscal);
    Chk_Imprimir_Fiscal->setChecked(v.Chk_Imprimir_Fiscal);
    Chk_Imprimir_NFiscal->setChecked(v.Chk_Imprimir_NFiscal);
    Txt_LogoMarca->setText(v.Txt_LogoMarca);
}

// The mirror of MostraDadosLocal: a field added to one needs its line in the other, or it goes to
// the logic with its default value. Disabled widgets are read as well, so unticking the network
// box does not lose the address typed beside it.
ValoresParametros frmParametro::valores() const {
    ValoresParametros v;
    v.Lbl_Marca = Lbl_Marca->text();
    v.Lbl_ModeloIF = Lbl_ModeloIF->text();
    v.cboPorta = cboPorta->currentIndex();
    v.chkRede = chkRede->isChecked();
    v.Txt_IPConexao = Txt_IPConexao->text();
    v.txtMapeamento = txtMapeamento->text();
    v.Chk_Padrao = Chk_Padrao->isChecked();
    v.Chk_TecBan = Chk_TecBan->isChecked();
    v.Chk_Hiper = Chk_Hiper->isChecked();
    v.Msk_CNPJ_Cartao = digitos(Msk_CNPJ_Cartao->text());
    v.Cmb_BalancaBarras_Cod = Cmb_BalancaBarras_Cod->currentText();
    v.Cmb_BalancaBarras_Val = Cmb_BalancaBarras_Val->currentText();
    v.cboTipo = cboTipo->currentText();
    v.Chk_Pesadora = Chk_Pesadora->isChecked();
    v.Cmb_BalancaPesadora_Porta = Cmb_BalancaPesadora_Porta->currentText();
    v.Cmb_BalancaPesadora_Par = Cmb_BalancaPesadora_Par->currentText();
    v.Combo_Marca_Balanca = Combo_Marca_Balanca->currentText();
    v.Txt_Serie = Txt_Serie->text();
    v.Chk_ZararTotalizadores = Chk_ZararTotalizadores->isChecked();
    v.Txt_Identificador = Txt_Identificador->text();
    v.Txt_Token = Txt_Token->text();
    // Gives 0 for on-line, 1 for contingency and -1 when neither is chosen, the state left by
    // loading any value other than 0 or 1.
    v.tipoEmissao = Opt_OnLine->isChecked() ? 0 : (Opt_Contigencia->isChecked() ? 1 : -1);
    v.cbbImpressoras = cbbImpressoras->currentText();
    v.Cmb_NFiscal = Cmb_NFiscal->currentText();
    v.Chk_Imprimir_Fiscal = Chk_Imprimir_Fiscal->isChecked();
    v.Chk_Imprimir_NFiscal = Chk_Imprimir_NFiscal->isChecked();
    v.Txt_LogoMarca = Txt_LogoMarca->text();
    return v;
}

// Called after the tab widget has already switched, so m_abaAtual still holds the tab being left,
// and that is the one the guard receives. Going from 0 to 2, a true answer puts the widget back on
// 0, while a false one makes 2 the accepted tab.
void frmParametro::TabGeral_Click(int nova) {
    if (m_voltando)
        return;
    if (m_logica.GuardaAbaRede(m_abaAtual, valores())) {
        // Moving back changes the index again and re-enters this method; the flag ends that inner
        // call at once, before it could run the guard a second time.
        m_voltando = true;
        TabGeral->setCurrentIndex(0);
        m_voltando = false;
        m_abaAtual = 0;
        return;
    }
    m_abaAtual = nova;
}

void frmParametro::btOK_Click() {
    // Any result other than Encerrar leaves the dialog open with the typed values untouched, so
    // the user can go on editing.
    if (m_logica.btOK_Click(valores()) == FrmParametrosLogica::Gravacao::Encerrar)
        accept();
}

// The console's parameters entry.
void JanelasForm2::frmParametro() {
    // The lumivo:: prefix is needed because inside this method the plain name means the method
    // itself, not the dialog class. A new dialog is built for each opening, so nothing typed and
    // cancelled carries over to the next.
    lumivo::frmParametro dialogo(m_form.contexto(), &m_form);
    // Set before Form_Load, which may already call it when the parameters cannot be loaded.
    dialogo.logica().encerrar = [this] { EncerraPrograma(); };
    if (dialogo.Form_Load())
        dialogo.exec();
}

} // namespace lumivo
