/*
 * Builds the sale screen's starting state as one list of control records. A common builder sets
 * geometry and a default font, small builders for boxes, captions, customer lines and status items
 * lay their own look over it, and ControlesVendaDesenho adjusts the exceptions before appending
 * the record. Design positions come in as twips and leave as screen units, except inside the
 * status frame, where twips are kept. The list is built afresh on each call, so a caller can
 * change its copy without touching the design. A separate name test picks out the company header
 * block, whose members start hidden.
 */
#include "sale/ControlesVenda.h"

namespace lumivo {

namespace {

constexpr int Preto = 0x000000, Branco = 0xFFFFFF, Amarelo = 0xFFFF00, AmareloClaro = 0xFFFFC0;
constexpr int CinzaClaro = 0xE0E0E0, VermelhoEscuro = 0xC00000, Vermelho = 0xFF0000;
// The system menu and button-face colours the status boxes and the scratch box were drawn in.
constexpr int CorMenu = 0xF0F0F0, FaceBotao = 0xF0F0F0;

const QString Frame2 = QStringLiteral("Frame2");
const QString Courier = QStringLiteral("Courier New");
const QString SansSerif = QStringLiteral("MS Sans Serif");
const QString Arial = QStringLiteral("Arial");

// A control at its design place in twips; placed on the screen, its values become units.
ControleVenda controle(const char* nome, TipoControle tipo, const QString& container, double l, double t, double w,
                       double h) {
    ControleVenda c;
    c.nome = QString::fromLatin1(nome);
    c.tipo = tipo;
    c.container = container;
    // An empty container means the control sits on the screen, so its measures are divided by the
    // unit sizes: left 5280 and top 3555 become about 404.02 and 2987.57. A control inside a frame
    // keeps its twips, so left 715 stays 715.
    const bool naTela = container.isEmpty();
    c.left = naTela ? l / TwipsPorUnidadeX : l;
    c.width = naTela ? w / TwipsPorUnidadeX : w;
    c.top = naTela ? t / TwipsPorUnidadeY : t;
    c.height = naTela ? h / TwipsPorUnidadeY : h;
    // Frames and the Outro type get the default font too; only shapes and pictures go without.
    // Builders that want another font call fonte afterwards, while the status buttons and status
    // labels keep this one.
    c.temFonte = tipo != TipoControle::Forma && tipo != TipoControle::Figura;
    if (c.temFonte) {
        c.fonte = SansSerif;
        c.tamanhoFonte = 8.25;
    }
    return c;
}

// Overwrites all three font values in place, so the last call wins: txtSubTotal starts as Courier
// 20.25 from caixaItem and ends as Arial 60.
ControleVenda& fonte(ControleVenda& c, const QString& familia, double tamanho, bool negrito) {
    c.fonte = familia;
    c.tamanhoFonte = tamanho;
    c.negrito = negrito;
    return c;
}

ControleVenda& cores(ControleVenda& c, int fundo, int frente) {
    c.fundo = fundo;
    c.frente = frente;
    return c;
}

// The big item boxes: Courier New 20.25 bold, white on black, no border, read-only.
ControleVenda caixaItem(const char* nome, double l, double t, double w, double h, const char* texto, int max,
                        Alinhamento a) {
    ControleVenda c = controle(nome, TipoControle::CaixaTexto, {}, l, t, w, h);
    fonte(c, Courier, 20.25, true);
    cores(c, Preto, Branco);
    c.texto = QString::fromUtf8(texto);
    c.borda = false;
    // Boxes from this builder start locked; a caller that wants typing must clear the flag itself,
    // as txtCodigo and txtST do.
    c.somenteLeitura = true;
    c.maxLength = max;
    c.alinhamento = a;
    return c;
}

// The yellow captions on the black panels.
ControleVenda rotuloPainel(const char* nome, double l, double t, double w, double h, const char* texto,
                           Alinhamento a = Alinhamento::Esquerda, double tamanho = 13.5) {
    ControleVenda c = controle(nome, TipoControle::Rotulo, {}, l, t, w, h);
    fonte(c, SansSerif, tamanho, true);
    cores(c, Preto, Amarelo);
    c.texto = QString::fromUtf8(texto);
    c.alinhamento = a;
    return c;
}

ControleVenda linhaCliente(const char* nome, double l, double t, double w, const char* texto) {
    // The height of 345 twips is also the step between the customer lines (6825, 7170, 7515, 7860,
    // 8205), so they stack without a gap. Changing it means moving their tops as well.
    ControleVenda c = controle(nome, TipoControle::Rotulo, {}, l, t, w, 345);
    fonte(c, Courier, 15.75, true);
    cores(c, Preto, Branco);
    c.texto = QString::fromUtf8(texto);
    return c;
}

ControleVenda cabecalho(const char* nome, double t, double h, const char* texto, int frente) {
    ControleVenda c = controle(nome, TipoControle::Rotulo, {}, 7935, t, 6945, h);
    fonte(c, Arial, 14.25, true);
    cores(c, AmareloClaro, frente);
    c.texto = QString::fromUtf8(texto);
    // Header lines start hidden together with Shape6, so the block appears only once its controls
    // are made visible.
    c.visivel = false;
    c.alinhamento = Alinhamento::Centro;
    return c;
}

ControleVenda forma(const char* nome, double l, double t, double w, double h, int cor) {
    ControleVenda c = controle(nome, TipoControle::Forma, {}, l, t, w, h);
    // Both colours get the same value, so a shape is one solid area without a contrasting outline
    // colour.
    cores(c, cor, cor);
    return c;
}

ControleVenda caixaStatus(const char* nome, double l, double w, int fundo, int frente, const char* texto) {
    // Naming Frame2 as the container makes controle keep these values as twips from the frame's
    // corner; with an empty container they would be scaled as screen positions.
    ControleVenda c = controle(nome, TipoControle::CaixaTexto, Frame2, l, 150, w, 285);
    fonte(c, SansSerif, 8.25, true);
    cores(c, fundo, frente);
    c.texto = QString::fromUtf8(texto);
    c.alinhamento = Alinhamento::Centro;
    c.somenteLeitura = true;
    return c;
}

ControleVenda botaoStatus(const char* nome, double l, double w, const char* texto) {
    ControleVenda c = controle(nome, TipoControle::Botao, Frame2, l, 150, w, 285);
    cores(c, CinzaClaro, CorSistema);
    c.texto = QString::fromUtf8(texto);
    return c;
}

ControleVenda rotuloStatus(const char* nome, double l, double w, const char* texto) {
    ControleVenda c = controle(nome, TipoControle::Rotulo, Frame2, l, 195, w, 285);
    c.texto = QString::fromUtf8(texto);
    c.alinhamento = Alinhamento::Centro;
    return c;
}

ControleVenda relogio(const char* nome, double l, double w, const char* texto) {
    ControleVenda c = controle(nome, TipoControle::Rotulo, Frame2, l, 150, w, 285);
    fonte(c, SansSerif, 8.25, true);
    cores(c, CinzaClaro, CorSistema);
    c.texto = QString::fromUtf8(texto);
    c.alinhamento = Alinhamento::Centro;
    return c;
}

// Works on a copy and returns it hidden; the caller's own variable stays visible. A record derived
// from that variable later must therefore be hidden again.
ControleVenda oculto(ControleVenda c) {
    c.visivel = false;
    return c;
}

// Bypasses controle, so the record keeps the type Outro and has no font, and its zero position and
// size mean nothing while temGeometria is false.
ControleVenda semGeometria(const char* nome) {
    ControleVenda c;
    c.nome = QString::fromLatin1(nome);
    c.temGeometria = false;
    c.visivel = false;
    return c;
}

} // namespace

// The comparison is exact and case-sensitive. A control added to the header block has to be listed
// here and also start hidden in the design list, or the block would no longer change as one.
bool ehCabecalhoEmpresa(const QString& nome) {
    return nome == QLatin1String("Shape6") || nome == QLatin1String("lbEmpresa") ||
           nome == QLatin1String("lbEndereco1") || nome == QLatin1String("lbEndereco2") ||
           nome == QLatin1String("lbFone");
}

QList<ControleVenda> ControlesVendaDesenho() {
    using T = TipoControle;
    using A = Alinhamento;
    QList<ControleVenda> l;

    ControleVenda aguarde = controle("txtAguarde", T::CaixaTexto, {}, 1440, 4920, 12360, 615);
    fonte(aguarde, SansSerif, 24, true);
    cores(aguarde, CinzaClaro, VermelhoEscuro);
    aguarde.texto = QStringLiteral("Aguarde...");
    aguarde.visivel = false;
    aguarde.borda = false;
    aguarde.alinhamento = A::Centro;
    aguarde.somenteLeitura = true;
    l << aguarde;

    // The frame itself lies on the screen and is scaled (left 60 becomes about 4.59), although its
    // children are not. Its name must equal the Frame2 constant, because the children refer to it
    // by that text.
    ControleVenda frame = controle("Frame2", T::Quadro, {}, 60, 9900, 15105, 510);
    l << frame;
    // Sorted by left edge, the strip's items are 145 or 150 twips apart, and the last one, lbData,
    // ends at 13815 + 1215 = 15030, inside the frame's 15105. Widening one item means shifting
    // those to its right.
    l << caixaStatus("Txt_Rede", 5850, 2040, Branco, Vermelho, "");
    l << caixaStatus("txtUsuario", 4205, 1500, CorMenu, CorSistema, "Text1");
    l << caixaStatus("txtCaixa", 2235, 720, CorMenu, CorSistema, "Text1");
    l << caixaStatus("txtLoja", 715, 720, CorMenu, CorSistema, "Text1");
    l << botaoStatus("btAtualiza", 8035, 1515, "[CTRL-P] - Atualiza");
    l << botaoStatus("Command1", 11115, 1245, "[ESC] - Sair");
    l << botaoStatus("Command2", 9695, 1275, "[H] - Help");
    l << rotuloStatus("Label9", 3100, 960, "OPERADOR:");
    l << rotuloStatus("Label8", 1580, 510, "CAIXA:");
    l << rotuloStatus("Label6", 105, 465, "LOJA:");
    l << relogio("lbHora", 12510, 1155, "");
    l << relogio("lbData", 13815, 1215, "26/03/2000");

    ControleVenda cores3 = controle("Cmd_Cores", T::Botao, {}, 5160, 960, 1215, 495);
    cores3.texto = QStringLiteral("Command3");
    l << oculto(cores3);

    // The four boxes of this row leave 65 twips between them: Txt_UN ends at 120 + 1095 = 1215 and
    // txtQuantidade starts at 1280. Their captions further down use nearly the same left edges and
    // widths, so move both together.
    l << caixaItem("Txt_UN", 120, 3555, 1095, 600, "UN", 8, A::Centro);
    l << caixaItem("txtTotal", 5280, 3555, 1935, 600, "0,00", 13, A::Centro);
    l << caixaItem("txtPrUnitario", 3280, 3555, 1935, 600, "0,00", 10, A::Centro);
    l << caixaItem("txtQuantidade", 1280, 3555, 1935, 600, "1,000", 8, A::Centro);
    l << caixaItem("txtDescricao", 180, 795, 7035, 585, "PRODUTO 01", 30, A::Esquerda);
    ControleVenda codigo = caixaItem("txtCodigo", 165, 2115, 3975, 585, "9999999999948999", 16, A::Esquerda);
    // Of the visible boxes made by caixaItem, this is the one left open for typing.
    codigo.somenteLeitura = false;
    l << codigo;

    ControleVenda ok = controle("Cmd_Ok", T::Botao, {}, 2040, 480, 735, 255);
    ok.texto = QStringLiteral("Command3");
    l << oculto(ok);

    ControleVenda st = caixaItem("txtST", 6600, 960, 495, 465, "02", 2, A::Direita);
    fonte(st, Courier, 15.75, true);
    st.somenteLeitura = false;
    st.borda = true;
    l << oculto(st);

    ControleVenda subtotal = caixaItem("txtSubTotal", 150, 4740, 7035, 1515, "0,00", 16, A::Direita);
    fonte(subtotal, Arial, 60, true);
    l << subtotal;

    // Courier New is a fixed-pitch family, which receipt lines padded with blanks need for their
    // columns to line up.
    ControleVenda lista = controle("lstCupom", T::Lista, {}, 7470, 1695, 7755, 7965);
    fonte(lista, Courier, 11.25, false);
    cores(lista, AmareloClaro, CorSistema);
    l << lista;

    ControleVenda xml = controle("mmXml", T::CaixaTexto, {}, 60, 0, 7335, 165);
    fonte(xml, QStringLiteral("Calibri"), 3.75, false);
    cores(xml, FaceBotao, CorSistema);
    xml.borda = false;
    l << xml;

    // Copied from st, which is still visible here because oculto hid only the appended copy, hence
    // the second oculto below.
    ControleVenda dep = st;
    dep.nome = QStringLiteral("txtDEP");
    // The copied record already holds screen units, so a new top has to be converted by hand: 480
    // twips become about 403.38. Left, width and height carry over unchanged.
    dep.top = 480 / TwipsPorUnidadeY;
    l << oculto(dep);

    l << rotuloPainel("Label1", 165, 1755, 2895, 375, "Código do Produto:");
    ControleVenda imagem = controle("Image1", T::Figura, {}, 735, 8940, 5985, 1050);
    l << imagem;
    l << rotuloPainel("Label2", 180, 360, 3255, 375, "Descrição do Produto:");
    l << rotuloPainel("Label11", 165, 6480, 1080, 360, "Cliente:");
    l << linhaCliente("lbCli4", 165, 7860, 2145, "QD 27 LT 35");
    l << linhaCliente("lbCli3", 165, 7515, 1560, "RUA X 25");
    l << linhaCliente("lbCli2", 165, 7170, 2535, "NÃO INFORMADO");
    l << linhaCliente("lbCli1", 165, 6825, 2730, "000.000.000-00");
    // Shares the row at 7860 with lbCli4 and is the one customer line that starts hidden.
    l << oculto(linhaCliente("lbCli7", 5415, 7860, 1950, "00000-000"));
    l << linhaCliente("lbCli6", 4605, 8205, 2760, "(00) 0000-0000");
    l << linhaCliente("lbCli5", 165, 8205, 4230, "CENTRO");

    ControleVenda fone = cabecalho("lbFone", 1320, 360, "", CorSistema);
    fone.transparente = true;
    l << fone;
    l << cabecalho("lbEndereco2", 960, 360, "CIDADE - UF", Preto);
    l << cabecalho("lbEndereco1", 600, 360, "ENDEREÇO", Preto);
    l << cabecalho("lbEmpresa", 240, 360, "NOME FANTASIA DA SUA EMPRESA", Preto);
    l << oculto(forma("Shape6", 7470, 180, 7755, 1455, AmareloClaro));

    l << rotuloPainel("Label7", 300, 4380, 6855, 375, "SUBTOTAL", A::Centro, 18);
    l << rotuloPainel("Label10", 120, 3075, 1095, 375, "UN:", A::Centro);
    l << rotuloPainel("Label5", 5340, 3075, 1815, 360, "Total:", A::Centro);
    l << rotuloPainel("Label4", 3220, 3075, 2055, 375, "Preço Unit.:", A::Centro);
    l << rotuloPainel("Label3", 1280, 3075, 1935, 375, "Quantidade:", A::Centro);
    // The black panels come after the captions and boxes that lie on them, so the list runs from
    // front to back. Painting it in plain list order would cover those controls; keep a new panel
    // behind its contents in the same way.
    l << forma("Shape1", 60, 1695, 7335, 1095, Preto);
    // Covers nearly the same area as the company header block but starts visible, so the initial
    // screen has the picture there and not the header text.
    l << controle("logo2", T::Figura, {}, 7470, 150, 7725, 1995);
    l << forma("Shape5", 60, 6360, 7335, 2355, Preto);
    l << forma("Shape4", 60, 4245, 7335, 2055, Preto);
    l << forma("Shape3", 60, 2850, 7335, 1335, Preto);
    l << forma("Shape2", 60, 180, 15135, 1455, Preto);

    // Neither recorded nor scaled: the hidden flag box, the cursors, the colour dialog, the timers.
    ControleVenda flag = controle("chkFlag", T::Outro, {}, 6600, 1440, 1215, 255);
    flag.texto = QStringLiteral("3dígitos");
    // Unlike the entries below, this one goes through controle and so has real geometry and a
    // font; only its visibility is switched off.
    l << oculto(flag);
    for (const char* nome : {"Ado_Cupom", "Ado_Item", "DlgCores", "tmrTempo", "Tmp_Tef", "Tmp_Checa_Retorno",
                             "Tmp_Gerenciador"})
        l << semGeometria(nome);
    return l;
}

} // namespace lumivo
