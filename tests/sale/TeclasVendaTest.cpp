// The sale key handler, key by key: what each key calls, whether it consumes itself, whether the
// common ending runs (the code box gets the focus back), and the guards that stop a key; then
// the payment dialog's rules on the NFC-e pseudo-device and a fiscal printer.

#include "TerminalVenda.h"
#include "base/Utilidades.h"

#include <QFile>

namespace lumivo::teste {
namespace {

using namespace CodigosTecla;

// Notes the name of each overridden window in the shared call list and shows nothing. DlgCores
// also answers nullopt, so the caller gets no colour back; the T key is still expected to be
// consumed and to return the focus.
class JanelasGravadas : public JanelasVenda {
public:
    explicit JanelasGravadas(QStringList& chamadas) : m_chamadas(chamadas) {}
    void frmAjuda() override { m_chamadas << QStringLiteral("frmAjuda"); }
    std::optional<int> DlgCores(int) override {
        m_chamadas << QStringLiteral("DlgCores");
        return std::nullopt;
    }

private:
    // A reference, not a copy: window names land in the same list as routines and focus moves, so
    // their relative order can be checked. The list must outlive this object.
    QStringList& m_chamadas;
};

// A terminal whose keys record every window and routine they reach.
struct TecladoGravado {
    // Builds the terminal on the named technology's device, then replaces the windows, the focus
    // hook and the routines with recorders, so a key can be followed through the real handler
    // without opening a dialog or cancelling anything.
    explicit TecladoGravado(const char* tecnologia = "NFC-e") : t(tecnologia, dispositivo(QString::fromLatin1(tecnologia))) {
        t.tela.definirJanelas(&janelas);
        t.tela.definirVisivel(true);
        // The common ending shows up as "foco txtCodigo" in the same list as the calls. That is
        // how the table can tell that B gives the focus back before it reads the scale.
        t.tela.focar = [this](const QString& nome) { chamadas << QStringLiteral("foco ") + nome; };
        // Makes a recorder for one name. It keeps the bare pointer, so pass string literals, and
        // it captures this, so the struct must stay where it was built.
        auto grava = [this](const char* nome) { return [this, nome] { chamadas << QString::fromLatin1(nome); }; };
        JanelasTeclas& j = t.teclas.janelas;
        j.frmFinalizadora = [this](FinalizadoraLogica& f) { chamadas << QStringLiteral("frmFinalizadora ") + f.txtTipo(); };
        // Plays the login window: it records the right asked for and answers through
        // AutorizacaoConcedida. With concede left false the login is refused, and D without the
        // discount right stops there.
        j.Frm_Login = [this](const QString& direito) {
            chamadas << QStringLiteral("Frm_Login ") + direito;
            t.a.g.AutorizacaoConcedida = concede ? 1 : 0;
        };
        j.frmMostraProdutos = grava("frmMostraProdutos");
        j.frmMostraClientes = grava("frmMostraClientes");
        j.Frm_Cliente_Temporario = grava("Frm_Cliente_Temporario");
        j.frmAcrescimoSubTotal = grava("frmAcrescimoSubTotal");
        j.frmDescontoSubTotal = grava("frmDescontoSubTotal");
        j.Frm_Consultas_NFCe = grava("Frm_Consultas_NFCe");
        j.Frm_NFCeStatus = grava("Frm_NFCeStatus");
        j.Frm_Consulta_Pedido = grava("Frm_Consulta_Pedido");
        j.Frm_Finalizadora_DAV = grava("Frm_Finalizadora_DAV");
        RotinasTeclas& r = t.teclas.rotinas;
        r.Enter = grava("Enter");
        // The cancellation routines go on to the common ending unless `paraCancelamento`.
        auto gravaCancelamento = [this](const char* nome) {
            // The returned bool decides what follows in the handler: true goes on to the common
            // ending, false stops the key at once. In both cases the table expects the key itself
            // to be consumed.
            return [this, nome] {
                chamadas << QString::fromLatin1(nome);
                return !paraCancelamento;
            };
        };
        r.CancelaItemAnterior = gravaCancelamento("CancelaItemAnterior");
        r.CancelaItemSelecionado = gravaCancelamento("CancelaItemSelecionado");
        r.CancelaUltimoCupom = gravaCancelamento("CancelaUltimoCupom");
        r.CancelaVenda = gravaCancelamento("CancelaVenda");
        // Adds " sem faixa" when the wait band is not up during the reading. The B row expects the
        // plain name, so it also proves that the band was showing at that moment.
        r.LePesoBalanca = [this] {
            chamadas << QStringLiteral("LePesoBalanca") + (t.tela.aguardeVisivel() ? QString() : QStringLiteral(" sem faixa"));
        };
        r.Aplica_Preco_Atacado = grava("Aplica_Preco_Atacado");
        r.Abre_Gaveta = [this](Contexto&) { chamadas << QStringLiteral("Abre_Gaveta"); };
        // Both rights are granted by default, so a row that says nothing about rights is not
        // stopped by the login; semDireito takes them away again.
        t.a.g.PermissaoCancelamento = 1;
        t.a.g.PermissaoDesconto = 1;
    }
    // Presses the key; true when the handler consumed it.
    bool tecla(int codigo, int shift = 0) {
        // The handler consumes a key by setting the code to 0 through its reference parameter. The
        // codigo changed here is this method's own copy, so the caller's value stays as it was.
        t.teclas.Form_KeyDown(codigo, shift);
        return codigo == 0;
    }

    // Declared before the terminal and the windows because both write to it: members are built in
    // this order and destroyed in reverse, so the list exists for as long as its writers do.
    QStringList chamadas;
    bool concede = false;
    // True makes the cancellation recorders answer false, as a routine that stopped would, and the
    // focus line is then missing from chamadas.
    bool paraCancelamento = false;
    TerminalVenda t;
    // Built after t, which is why its address is handed over in the constructor's body and not in
    // the initialiser list.
    JanelasGravadas janelas{chamadas};
};

// The mark the common ending leaves in chamadas. A row without it expects the key to stop before
// that ending.
const QString Foco = QStringLiteral("foco txtCodigo");

// Checks three separate results for each key: the ordered calls, whether it was consumed, and the
// boxes shown. Consumption and the common ending are independent: Shift+F gets the ending without
// being consumed, while a cancellation that stopped is consumed without the ending.
TEST(TeclasVenda, TabelaDeTeclas) {
    struct Caso {
        const char* nome;
        // Function keys are consecutive codes, so F1 + 4 is F5 (112 + 4 = 116). Letters are their
        // upper-case character codes, 'R' being 82.
        int tecla, shift;
        // Runs on the fresh terminal before the key is pressed; left empty when the default state
        // will do.
        std::function<void(TecladoGravado&)> preparo;
        QStringList chamadas; // in order; Foco where the common ending runs
        bool consumida;
        QStringList caixas = {};
    };
    // Gives the sale a value of 5,00 without selling anything: the last item's value and the
    // subtotal box are set by hand. That is enough for D, R, +, - and F9 to get past their
    // empty-sale checks.
    auto comItem = [](TecladoGravado& k) {
        k.t.a.g.ValorUltimoItem = Dinheiro::centavos(500);
        k.t.tela.definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("5,00"));
    };
    // Removes both rights and turns access control on. E still reaches its routine in this state,
    // whereas D asks for the login first.
    auto semDireito = [](TecladoGravado& k) {
        k.t.a.g.PermissaoCancelamento = 0;
        k.t.a.g.ControleAcesso = 1;
        k.t.a.g.PermissaoDesconto = 0;
    };
    // Modifiers matter key by key. F4 pays only when pressed alone, and with Shift, Alt or Ctrl it
    // is left untouched, but Shift+F3 and Ctrl+F6 still open their payment. When adding a key,
    // give it a row for each modifier it treats differently.
    const QList<Caso> casos = {
        {"F1", F1, 0, {}, {"frmFinalizadora DINHEIRO", Foco}, true},
        {"F2", F1 + 1, 0, {}, {"frmFinalizadora Cheque", Foco}, true},
        {"F3", F1 + 2, Shift, {}, {"frmFinalizadora Rec Diversos", Foco}, true},
        {"F4", F4, 0, {}, {"frmFinalizadora Outros", Foco}, true},
        {"Shift+F4", F4, Shift, {}, {}, false},
        {"Alt+F4", F4, Alt, {}, {}, false},
        {"Ctrl+F4", F4, Ctrl, {}, {}, false},
        {"F5", F1 + 4, 0, {}, {"frmFinalizadora CARTÃO CRÉDITO", Foco}, true},
        {"F6", F1 + 5, Ctrl, {}, {"frmFinalizadora PIX", Foco}, true},
        {"F7", F7, 0, {}, {}, false},
        {"F8", F8, 0, {}, {}, false},
        {"F", 'F', 0, {}, {"Aplica_Preco_Atacado", Foco}, true},
        {"Shift+F", 'F', Shift, {}, {Foco}, false},
        {"Enter", Enter, 0, {}, {"Enter"}, false},
        {"Y", 'Y', 0, {}, {Foco}, true},
        {"M", 'M', 0, {}, {Foco}, false},
        {"A", 'A', 0, {}, {Foco}, false},
        {"Z", 'Z', 0, {}, {Foco}, false},
        {"P", 'P', 0, {}, {"frmMostraProdutos", Foco}, false},
        {"Espaço", Espaco, 0, {}, {"frmMostraClientes", Foco}, false},
        {"Shift+Espaço", Espaco, Shift, {}, {"frmMostraClientes", Foco}, false},
        {"Alt+Espaço", Espaco, Alt, {}, {"Frm_Cliente_Temporario", Foco}, false},
        {"Ctrl+Espaço", Espaco, Ctrl, {}, {Foco}, false},
        {"Espaço com código", Espaco, 0,
         [](TecladoGravado& k) { k.t.tela.definirTexto(QStringLiteral("txtCodigo"), QStringLiteral("12")); }, {Foco}, true},
        {"Acima sem itens", Acima, 0, {}, {}, false},
        {"Abaixo sem itens", Abaixo, 0, {}, {}, false},
        {"E", 'E', 0, {}, {"CancelaItemAnterior", Foco}, true},
        {"I", 'I', 0, {}, {"CancelaItemSelecionado", Foco}, true},
        // The right is asked by the routine, after its question.
        {"E sem direito", 'E', 0, semDireito, {"CancelaItemAnterior", Foco}, true},
        {"I que parou", 'I', 0, [](TecladoGravado& k) { k.paraCancelamento = true; }, {"CancelaItemSelecionado"}, true},
        {"U fora da Yanco", 'U', 0, {}, {Foco}, false},
        {"C", 'C', 0, {}, {"CancelaVenda", Foco}, true},
        {"C que parou", 'C', 0, [](TecladoGravado& k) { k.paraCancelamento = true; }, {"CancelaVenda"}, true},
        {"D sem item", 'D', 0, {}, {Foco}, false},
        {"D", 'D', 0, comItem, {"frmDescontoSubTotal", Foco}, true},
        {"D totalizada", 'D', 0, [](TecladoGravado& k) { k.t.a.g.CupomTotalizado = 1; }, {}, false, {"Venda Totalizada!"}},
        {"D sem direito", 'D', 0,
         [&](TecladoGravado& k) {
             // The item comes first so that the row meets the missing right and not the empty
             // sale, which ends quietly as in "D sem item".
             comItem(k);
             semDireito(k);
         },
         {"Frm_Login bDesconto"}, false},
        {"V", 'V', 0, {}, {"Frm_Consultas_NFCe", Foco}, false},
        {"+ zerado", Mais, 0, {}, {}, false, {"Cupom fiscal com valor igual a zero"}},
        {"+", Mais, 0, comItem, {"frmAcrescimoSubTotal", Foco}, true},
        {"- zerado", Menos, 0, {}, {}, false, {"Cupom fiscal com valor igual a zero"}},
        {"-", Menos, 0, comItem, {"frmDescontoSubTotal", Foco}, true},
        {"R", 'R', 0, comItem, {"frmDescontoSubTotal", Foco}, true},
        {"R totalizada", 'R', 0,
         [&](TecladoGravado& k) {
             // The value is needed to reach the refusal under test. On the + key, as
             // CaixasDasRecusas shows, the zero-value box wins even when the sale is totalised.
             comItem(k);
             k.t.a.g.CupomTotalizado = 1;
         },
         {}, false, {"Venda Totalizada!"}},
        {"H", 'H', 0, {}, {"frmAjuda", Foco}, true},
        {"S", 'S', 0, {}, {"Frm_NFCeStatus", Foco}, true},
        {"T", 'T', 0, {}, {"DlgCores", Foco}, true},
        {"F10", F10, 0, {}, {Foco}, false},
        {"F11", F11, 0, {}, {Foco}, true},
        {"O", 'O', 0, {}, {"Frm_Consulta_Pedido", Foco}, false},
        {"F9 zerado", F9, 0, {}, {Foco}, false, {"Favor Realizar Venda!"}},
        {"F9", F9, 0, comItem, {"Frm_Finalizadora_DAV", Foco}, false},
        {"G", 'G', 0, {}, {"Abre_Gaveta", Foco}, false},
        {"B", 'B', 0, {}, {Foco, "LePesoBalanca"}, false},
        {"outra tecla", 'Q', 0, {}, {Foco}, false},
        {"entrada bloqueada", F1, 0, [](TecladoGravado& k) { k.t.a.g.EntradaBloqueada = true; }, {Foco}, true},
        {"faixa de espera", F1, 0, [](TecladoGravado& k) { k.t.tela.AguardeOn(); }, {}, false},
        {"Esc na faixa de espera", Esc, 0, [](TecladoGravado& k) { k.t.tela.AguardeOn(); }, {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new terminal for each row, so a totalised sale, a blocked entry or a wait band left by
        // one key cannot affect the next.
        TecladoGravado k;
        // Calling an empty std::function throws, so rows without a setup have to be skipped here.
        if (c.preparo)
            c.preparo(k);
        // Drops boxes raised while the terminal was built or prepared. The call list is not
        // cleared, so a setup step that moved the focus would show up in the comparison of calls.
        k.t.a.msg.caixas.clear();
        EXPECT_EQ(k.tecla(c.tecla, c.shift), c.consumida);
        EXPECT_EQ(k.chamadas, c.chamadas);
        EXPECT_EQ(k.t.a.msg.textos(), c.caixas);
    }
}

// Checks the titles and icons that the table leaves out, since it compares texts alone. The
// subtotal is zero and the sale totalised: D reports the totalised sale, while + looks at the
// value first and reports zero.
TEST(TeclasVenda, CaixasDasRecusas) {
    TecladoGravado k;
    k.t.a.g.CupomTotalizado = 1;
    k.tecla('D');
    k.tecla(Mais);
    ASSERT_EQ(k.t.a.msg.caixas.size(), 2);
    EXPECT_EQ(k.t.a.msg.caixas[0], (Caixa{"Lumivo", "Venda Totalizada!", Icone::Critico, Botoes::Ok, 1}));
    EXPECT_EQ(k.t.a.msg.caixas[1], (Caixa{{}, "Cupom fiscal com valor igual a zero", Icone::Nenhum, Botoes::Ok, 1}));
}

TEST(TeclasVenda, EspacoRecusaClienteComCupomBematechIniciado) {
    TecladoGravado k("BEMATECH");
    k.t.teclas.RoteiroTeste(1);
    ASSERT_EQ(k.t.a.g.QuantidadeItens, 15) << k.t.a.msg.textos().join(" | ").toStdString();
    // Space with a code still in the box goes straight to the common ending, so the box is emptied
    // to let the key reach the customer check.
    k.t.tela.definirTexto(QStringLiteral("txtCodigo"), QString());
    // Forgets what the sales script recorded, so that the empty list below speaks for the Space
    // key alone.
    k.chamadas.clear();
    k.tecla(Espaco);
    EXPECT_EQ(k.chamadas, QStringList{}) << "stops without the common ending";
    ASSERT_EQ(k.t.a.msg.caixas.size(), 1);
    EXPECT_EQ(k.t.a.msg.caixas[0], (Caixa{"Lumivo", "O cliente deve ser Informado antes de Vender o Primeiro Item!",
                                          Icone::Informacao, Botoes::Ok, 1}));
    // The early stop must not leave the wait band up: the table shows that keys pressed under it
    // do nothing.
    EXPECT_FALSE(k.t.tela.aguardeVisivel());
}

TEST(TeclasVenda, CtrlEspacoLimpaOCliente) {
    TecladoGravado k;
    EstadoGlobal& g = k.t.a.g;
    g.CodigoClienteCupom = 12;
    g.ClienteCupom[0] = QStringLiteral("CPF 123");
    k.t.tela.MostraCli(1);
    k.tecla(Espaco, Ctrl);
    EXPECT_EQ(g.CodigoClienteCupom, 0);
    EXPECT_EQ(g.ClienteSelecionado, 0);
    EXPECT_EQ(k.t.tela.texto(QStringLiteral("lbCli1")), "");
}

TEST(TeclasVenda, AcimaEAbaixoFicamNasLinhasDosItens) {
    TecladoGravado k;
    k.t.teclas.RoteiroTeste(4);
    const int ultima = static_cast<int>(k.t.tela.lstCupom().size()) - 1;
    // With at least eight lines, ultima - 1 is 6 or more, so the lower-end steps start on an item
    // line that still has one below it.
    ASSERT_GT(ultima, 6);
    k.t.tela.SelecionaLinhaCupom(-1);
    k.tecla(Acima);
    EXPECT_EQ(k.t.tela.lstCupomSelecionada(), 5) << "no line: the first item line";
    k.tecla(Acima);
    EXPECT_EQ(k.t.tela.lstCupomSelecionada(), 5);
    k.tecla(Abaixo);
    EXPECT_EQ(k.t.tela.lstCupomSelecionada(), 6);
    k.t.tela.SelecionaLinhaCupom(ultima - 1);
    k.tecla(Abaixo);
    EXPECT_EQ(k.t.tela.lstCupomSelecionada(), ultima);
    k.tecla(Abaixo);
    EXPECT_EQ(k.t.tela.lstCupomSelecionada(), ultima);
}

// On Bematech the F key also ends the receipt closing and writes the library's answer to the day's
// log without showing a box. The check looks for the entry's label and does not depend on the
// answer after it.
TEST(TeclasVenda, TeclaFNaBematechTerminaOFechamentoEGuardaARespostaNoLog) {
    TecladoGravado k("BEMATECH");
    k.t.a.g.MD5Programa = QStringLiteral("ABC");
    k.t.a.g.RodapeCupom1 = QStringLiteral("OBRIGADO");
    k.tecla('F');
    EXPECT_TRUE(k.t.a.msg.caixas.isEmpty());
    // The file name depends on the date, so the day comes from the terminal's clock and not from
    // the computer's.
    QFile log(Funcoes_Genericas::arquivoLog(k.t.a.pasta.caminho(), k.t.a.relogio.hoje()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    EXPECT_TRUE(log.readAll().contains("Bematech_FI_TerminaFechamentoCupom: "));
}

// The second argument says whether the key came from the numeric pad. Both Enter keys give 13, and
// a key with no code of its own gives 0, the same value that marks a consumed key.
TEST(TeclasVenda, CodigosDasTeclasQt) {
    EXPECT_EQ(codigoTecla(Qt::Key_F1, false), 112);
    EXPECT_EQ(codigoTecla(Qt::Key_F11, false), 122);
    EXPECT_EQ(codigoTecla(Qt::Key_Return, false), 13);
    EXPECT_EQ(codigoTecla(Qt::Key_Enter, true), 13);
    EXPECT_EQ(codigoTecla(Qt::Key_Plus, true), 107);
    EXPECT_EQ(codigoTecla(Qt::Key_Minus, true), 109);
    EXPECT_EQ(codigoTecla(Qt::Key_Minus, false), 0) << "only the numeric-pad minus is the discount key";
    EXPECT_EQ(codigoTecla(Qt::Key_R, false), 82);
    EXPECT_EQ(codigoTecla(Qt::Key_Space, false), 32);
    EXPECT_EQ(codigoTecla(Qt::Key_Up, false), 38);
    EXPECT_EQ(codigoTecla(Qt::Key_Down, false), 40);
    EXPECT_EQ(codigoTecla(Qt::Key_Escape, false), 27);
    EXPECT_EQ(codigoTecla(Qt::Key_Asterisk, false), 0);
}

// ---- the payment dialog ----

struct Pagamento {
    explicit Pagamento(const char* tecnologia = "NFC-e") : t(tecnologia, dispositivo(QString::fromLatin1(tecnologia))) {
        t.teclas.RoteiroTeste1(); // 32,10
        t.a.msg.caixas.clear();
        // Remembers how long the receipt was before any payment, so that pagamentosTela can return
        // just the lines added since.
        itens = static_cast<int>(t.cupomTela().size());
    }
    // Opens the dialog the way a payment key does: the code goes into the global state, then load,
    // then the key's release. The returned object works on this struct's terminal and estado, so
    // it must not outlive them.
    std::unique_ptr<FinalizadoraLogica> abre(const char* codigo) {
        t.a.g.CodigoFinalizadora = QString::fromLatin1(codigo);
        // Since estado is shared by successive dialogs, this flag is put back before each opening.
        estado.FormataValorFinalizadora = false;
        auto f = std::make_unique<FinalizadoraLogica>(t.a.ctx, t.tela, estado);
        f->Form_Load();
        f->txtValor_KeyUp(); // the payment key's release
        return f;
    }
    QStringList pagamentosTela() const { return t.cupomTela().mid(itens); }
    TerminalVenda t;
    int itens = 0;
    EstadoFinalizadora estado;
};

// Digits enter as cents, so 5000 becomes 50,00. Paying 50,00 on 32,10 records code, amount paid
// and amount owed; the owed part is "32,1" here because it is written without trailing zeros,
// whereas a payment within the debt records both amounts with two decimals.
TEST(Finalizadora, DinheiroAcimaDoDevidoGuardaOQueDevia) {
    Pagamento p;
    auto f = p.abre("01");
    EXPECT_EQ(f->txtTipo(), "DINHEIRO");
    EXPECT_EQ(f->txtValor(), "32,10");
    EXPECT_TRUE(f->valorSelecionado());
    digita(*f, QStringLiteral("5000"));
    EXPECT_EQ(f->txtValor(), "50,00");
    f->Form_KeyDown(Enter);
    EXPECT_TRUE(f->fechado());
    EXPECT_TRUE(p.estado.FinalizadoraAceita);
    EXPECT_EQ(p.t.a.g.PagamentosCupom, QStringList{"01|50,00|32,1"});
    EXPECT_EQ(p.t.a.g.QtdPagamentosCupom, 1);
    EXPECT_EQ(textoBrasil(p.t.a.g.ValorPago), "50,00");
    EXPECT_EQ(p.t.a.g.ValorTEFCentavos, "5000");
    EXPECT_EQ(p.pagamentosTela(),
              (QStringList{QString(28, u' ') + QString(29, u'-'),
                           QStringLiteral("TOTAL                 R$                   32,10"),
                           QStringLiteral("DINHEIRO              R$                   50,00")}));
    // The first added line is the rule, 28 spaces and 29 dashes or 57 characters, so the 48-column
    // check starts at the second.
    for (const QString& l : p.pagamentosTela().mid(1))
        EXPECT_EQ(l.size(), 48);
    EXPECT_EQ(p.t.tela.lstCupomSelecionada(), p.t.tela.lstCupom().size() - 1);

    // After a part payment the next one proposes the rest and adds its line only.
    Pagamento q;
    // 32,10 less 20,00 leaves 12,10 for the cheque. The first payment adds rule, total and its own
    // line, the second just its own: 3 + 1 = 4.
    auto parte = q.abre("01");
    digita(*parte, QStringLiteral("2000"));
    parte->Form_KeyDown(Enter);
    auto cheque = q.abre("02");
    EXPECT_EQ(cheque->txtTipo(), "Cheque");
    EXPECT_EQ(cheque->txtValor(), "12,10");
    cheque->Form_KeyDown(Enter);
    EXPECT_EQ(q.pagamentosTela().size(), 4);
    EXPECT_TRUE(q.pagamentosTela().last().startsWith(QStringLiteral("Cheque "))) << q.pagamentosTela().last().toStdString();
    EXPECT_EQ(q.t.a.g.PagamentosCupom, (QStringList{"01|20,00|20,00", "02|12,10|12,10"}));
}

// A card gives no change, so its limit is the amount owed. The refusal keeps the dialog open,
// records nothing and puts 32,10 back selected, which is why the second Enter pays.
TEST(Finalizadora, CartaoAcimaDoDevidoMostraOLimite) {
    Pagamento p;
    auto f = p.abre("05");
    EXPECT_EQ(f->txtTipo(), "CARTÃO CRÉDITO");
    EXPECT_TRUE(f->opcoesCartaoVisiveis());
    EXPECT_EQ(f->corCredito(), FinalizadoraLogica::Laranja);
    digita(*f, QStringLiteral("5000"));
    f->Form_KeyDown(Enter);
    EXPECT_FALSE(f->fechado());
    ASSERT_EQ(p.t.a.msg.caixas.size(), 1);
    EXPECT_EQ(p.t.a.msg.caixas[0], (Caixa{"Aviso", "O valor limite é: R$ 32,10", Icone::Informacao, Botoes::Ok, 1}));
    EXPECT_EQ(f->txtValor(), "32,10");
    EXPECT_TRUE(f->valorSelecionado());
    EXPECT_TRUE(p.t.linhas("SELECT * FROM Tb_FinalizadoraXCupom").isEmpty());
    f->Form_KeyDown(Enter);
    EXPECT_TRUE(f->fechado());
    EXPECT_EQ(p.t.a.g.PagamentosCupom, QStringList{"05|32,10|32,10"});
}

// The change limit as the terminal's setting gives it, dot or comma; 0 allows none; unset or
// unreadable, 1.000,00. The refused cash goes back to what is due, so a second Enter pays that.
TEST(Finalizadora, TrocoMaximoDoParametro) {
    struct Caso {
        const char* parametro; // nullptr: no row
        const char* limite;
    };
    // The limit is the 32,10 owed plus the permitted change: 50,00 gives 82,10 and 1.500,00 gives
    // 1.532,10. A dot counts as the decimal sign in "50.00" but as the thousands sign in
    // "1.500,00".
    const Caso casos[] = {{"50.00", "82,10"}, {"50,00", "82,10"}, {"1.500,00", "1.532,10"}, {"0", "32,10"},
                          {"", "1.032,10"},   {"abc", "1.032,10"}, {nullptr, "1.032,10"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.parametro ? c.parametro : "(sem linha)");
        Pagamento p;
        const QSqlDatabase db = p.t.a.pasta.banco();
        // Any existing row goes first, so the nullptr case really has none and the others have
        // just the one inserted here.
        executaSql(db, QStringLiteral("DELETE FROM PARAMETROS WHERE DESCRICAO = 'TROCO_MAXIMO'"));
        if (c.parametro)
            executaSql(db, QStringLiteral("INSERT INTO PARAMETROS (DESCRICAO, VALOR) VALUES ('TROCO_MAXIMO', ?)"),
                       {QString::fromLatin1(c.parametro)});
        auto f = p.abre("01");
        // Read as cents this is 9.999.999,99, above the limit in each case.
        digita(*f, QStringLiteral("999999999"));
        f->Form_KeyDown(Enter);
        EXPECT_FALSE(f->fechado());
        EXPECT_EQ(p.t.a.msg.textos(), QStringList{QStringLiteral("O valor limite é: R$ ") + QString::fromLatin1(c.limite)});
        EXPECT_EQ(f->txtValor(), "32,10");
        EXPECT_TRUE(f->valorSelecionado());
        f->Form_KeyDown(Enter);
        EXPECT_TRUE(f->fechado());
        EXPECT_EQ(p.t.a.g.PagamentosCupom, QStringList{"01|32,10|32,10"});
        EXPECT_EQ(p.t.a.g.ValorPago, p.t.a.g.SubTotalCupom);
    }
}

// C and D change the payment type inside an open dialog, updating the code and the highlighted
// button together. The limit follows the current type: 50,00, which cash would accept, is refused
// after the switch.
TEST(Finalizadora, TeclasCeDTornamOPagamentoCartao) {
    Pagamento p;
    auto f = p.abre("01");
    EXPECT_FALSE(f->opcoesCartaoVisiveis());
    EXPECT_TRUE(f->Form_KeyDown('C'));
    EXPECT_EQ(f->txtTipo(), "CARTÃO CRÉDITO");
    EXPECT_EQ(p.t.a.g.CodigoFinalizadora, "05");
    EXPECT_TRUE(f->Form_KeyDown('D'));
    EXPECT_EQ(f->txtTipo(), "CARTÃO DÉBITO");
    EXPECT_EQ(p.t.a.g.CodigoFinalizadora, "06");
    EXPECT_EQ(f->corDebito(), FinalizadoraLogica::Laranja);
    EXPECT_EQ(f->corCredito(), FinalizadoraLogica::CorTextoBotao);
    digita(*f, QStringLiteral("5000"));
    f->Form_KeyDown(Enter);
    EXPECT_FALSE(f->fechado()) << "the limit applies to the card";
}

TEST(Finalizadora, EscZeroENaoNumero) {
    Pagamento p;
    // Starts as true so that the check after Esc can tell "left alone" from "set to false".
    p.estado.FinalizadoraAceita = true;
    auto f = p.abre("01");
    f->Form_KeyDown(Esc);
    EXPECT_TRUE(f->fechado());
    EXPECT_TRUE(p.estado.FinalizadoraAceita) << "Esc leaves it as it was";
    EXPECT_TRUE(p.t.a.g.ValorPago.zero());
    EXPECT_TRUE(p.t.a.g.PagamentosCupom.isEmpty());

    // Every digit deleted leaves 0,00; Enter on it says why nothing is paid, in NFC-e mode as on
    // the printers, and closes.
    auto z = p.abre("01");
    // Six backspaces for the four digits of 32,10: the extra ones leave the value at 0,00.
    digita(*z, QStringLiteral("\b\b\b\b\b\b"));
    EXPECT_EQ(z->txtValor(), "0,00");
    z->Form_KeyDown(Enter);
    EXPECT_TRUE(z->fechado());
    EXPECT_EQ(p.t.a.msg.textos(), QStringList{"Valor não pode ser zero\nOu Cupom Fiscal não está Aberto"});
    EXPECT_TRUE(p.t.a.g.PagamentosCupom.isEmpty());
    p.t.a.msg.caixas.clear();

    // A pasted text that is no number.
    z = p.abre("01");
    // Sets the text directly, as a paste does, past the digit-by-digit entry. Enter then refuses
    // it but keeps the dialog open with the text selected, ready to be typed over.
    z->txtValor_Mudou(QStringLiteral("12a"));
    z->Form_KeyDown(Enter);
    EXPECT_EQ(p.t.a.msg.textos(), QStringList{"Digite somente valores sem ',' ou '.'"});
    EXPECT_EQ(p.t.a.msg.caixas[0].titulo, "");
    EXPECT_TRUE(z->valorSelecionado());
    EXPECT_FALSE(z->fechado());
}

// Unlike Esc, Enter on zero writes the outcome: FinalizadoraAceita goes from true to false, so the
// caller sees a refusal although the dialog closed.
TEST(Finalizadora, ZeroNaImpressoraFiscalFechaORecusando) {
    Pagamento p("BEMATECH");
    p.estado.FinalizadoraAceita = true;
    auto f = p.abre("01");
    digita(*f, QStringLiteral("\b\b\b\b"));
    f->Form_KeyDown(Enter);
    EXPECT_TRUE(f->fechado());
    EXPECT_FALSE(p.estado.FinalizadoraAceita);
    ASSERT_EQ(p.t.a.msg.caixas.size(), 1);
    EXPECT_EQ(p.t.a.msg.caixas[0], (Caixa{"Lumivo", "Valor não pode ser zero\nOu Cupom Fiscal não está Aberto",
                                          Icone::Critico, Botoes::Ok, 1}));
}

// The "no receipt open" check reads each technology's own answer: 1 on Bematech and NCR, "0" on
// Daruma, the printer's status code "1" on Yanco (whose receipt-state query answers 5). With no
// receipt open the payment is refused before the device; with one open it is taken.
class FinalizadoraSemCupom : public ::testing::TestWithParam<const char*> {};

TEST_P(FinalizadoraSemCupom, RecusaSemCupomAbertoAceitaComCupom) {
    TerminalVenda t(GetParam(), dispositivo(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(t.ok);
    EstadoFinalizadora estado;
    // The dialog closes whether the payment is refused or taken, so the outcome has to be read
    // from FinalizadoraAceita and the boxes.
    auto paga = [&] {
        t.a.g.CodigoFinalizadora = QStringLiteral("01");
        estado.FormataValorFinalizadora = false;
        FinalizadoraLogica f(t.a.ctx, t.tela, estado);
        f.Form_Load();
        f.txtValor_KeyUp();
        digita(f, QStringLiteral("500"));
        (void)f.Form_KeyDown(CodigosTecla::Enter);
        EXPECT_TRUE(f.fechado());
    };
    const QString recusa = QStringLiteral("Valor não pode ser zero\nOu Cupom Fiscal não está Aberto");

    estado.FinalizadoraAceita = true;
    // Sets a debt of 5,00 with no sale behind it. The refusal text covers zero values too, and a
    // non-zero amount leaves the missing receipt as its cause.
    t.a.g.SubTotalCupom = Dinheiro::centavos(500);
    paga();
    EXPECT_EQ(t.a.msg.textos(), QStringList{recusa});
    EXPECT_FALSE(estado.FinalizadoraAceita);
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_FinalizadoraXCupom").isEmpty());

    vende(t, 7001);
    ASSERT_EQ(t.a.g.QuantidadeItens, 1) << t.a.msg.textos().join(" | ").toStdString();
    t.a.msg.caixas.clear();
    paga();
    // Looks just for the refusal's absence, so another box from a printer does not fail the case.
    EXPECT_FALSE(t.a.msg.textos().contains(recusa)) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(estado.FinalizadoraAceita);
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, FinalizadoraSemCupom, ::testing::Values("BEMATECH", "DARUMA", "YANCO", "NCR"));

TEST(Finalizadora, RespostaRecusadaNaoGravaNada) {
    Pagamento p;
    auto f = p.abre("01");
    // Replaced after abre, so loading ran normally and only the payment call answers "Erro". The
    // 10,00 typed is below the debt, which keeps the limit check out of the way.
    f->op.Finalizadora = [](Contexto&, const QString&, const QString&, bool) { return QVariant(QStringLiteral("Erro")); };
    digita(*f, QStringLiteral("1000"));
    f->Form_KeyDown(Enter);
    EXPECT_FALSE(f->fechado());
    EXPECT_FALSE(p.estado.FinalizadoraAceita);
    EXPECT_TRUE(p.pagamentosTela().isEmpty());
    EXPECT_TRUE(p.t.a.g.PagamentosCupom.isEmpty());
}

// The amount in cents is a plain number, "50" and not "050", while the payment record keeps the
// formatted 0,50.
TEST(Finalizadora, CentavosDoCartaoSemZeroAFrente) {
    Pagamento p;
    auto f = p.abre("07");
    digita(*f, QStringLiteral("50"));
    EXPECT_EQ(f->txtValor(), "0,50");
    f->Form_KeyDown(Enter);
    EXPECT_EQ(p.t.a.g.ValorTEFCentavos, "50");
    EXPECT_EQ(p.t.a.g.PagamentosCupom, QStringList{"07|0,50|0,50"});
}

// The type's name has 26 characters, more than the 22 columns before the currency symbol, yet the
// line must stay at 48 and still end with the whole amount. The last argument asks for the rule
// and total lines: three lines with it, one without.
TEST(Finalizadora, LinhasDe48ComMoedaDeDoisCaracteres) {
    for (const char* simbolo : {"R$", "US"}) {
        const auto linhas = FinalizadoraLogica::LinhasPagamento(QStringLiteral("CARTÃO CRÉDITO MUITO LONGO"),
                                                                QString::fromLatin1(simbolo), Dinheiro::centavos(123456),
                                                                Dinheiro::centavos(123456), true);
        ASSERT_EQ(linhas.size(), 3);
        EXPECT_EQ(linhas[1].texto.size(), 48);
        EXPECT_EQ(linhas[2].texto.size(), 48);
        EXPECT_TRUE(linhas[2].texto.endsWith(QStringLiteral("1.234,56")));
    }
    // A one-character symbol must not shorten the line: the width stays at 48.
    const auto um = FinalizadoraLogica::LinhasPagamento(QStringLiteral("PIX"), QStringLiteral("$"), Dinheiro(),
                                                        Dinheiro::centavos(5), false);
    ASSERT_EQ(um.size(), 1);
    EXPECT_EQ(um[0].texto.size(), 48);
    // NumeroSimples drops trailing zeros and the thousands dot, which gives the "32,1" recorded as
    // the amount owed when cash exceeds it.
    EXPECT_EQ(FinalizadoraLogica::NumeroSimples(Dinheiro::centavos(3210)), "32,1");
    EXPECT_EQ(FinalizadoraLogica::NumeroSimples(Dinheiro::centavos(5000)), "50");
    EXPECT_EQ(FinalizadoraLogica::NumeroSimples(Dinheiro::centavos(123456)), "1234,56");
}

} // namespace
} // namespace lumivo::teste
