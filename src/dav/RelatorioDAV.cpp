/*
 * Builds the printed order as sections of positioned controls and paints them on a paged device.
 * RelatorioDAV::desenho gives the fixed layout, MontaRelatorioDAV fills a copy of it from the
 * recorded order, the dialog and the shared state, and DesenhaRelatorioDAV paints the result
 * without looking at the data again. Controls are found by name, so a name in the layout and its
 * use in the filling must change together. Positions are in twips, 1440 to the inch, measured from
 * the top of the section. descricao writes the same structure as text, without a device.
 */
#include "dav/RelatorioDAV.h"

#include "base/CabecalhoRelatorio.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/FolhaRelatorio.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <stdexcept>

namespace lumivo {

namespace {

// These names stay in the controls and in descricao; familias replaces them when painting. Calibri
// Light gets the same families as Calibri, so there the weight makes the difference.
const QString Calibri = QStringLiteral("Calibri");
const QString Light = QStringLiteral("Calibri Light");
const QString Arial = QStringLiteral("Arial");
constexpr Qt::Alignment Esquerda = Qt::AlignLeft;
constexpr Qt::Alignment Centro = Qt::AlignHCenter;
constexpr Qt::Alignment Direita = Qt::AlignRight;

// tipo is left at its default, which must be neither Linha nor Imagem for the control to be
// painted as text. The weight follows the usual font scale, 400 for normal and 700 for bold.
ControleRelatorio rotulo(const char* nome, int l, int t, int w, int h, const QString& fonte, double pontos, int peso,
                         Qt::Alignment a, const QString& texto = {}) {
    ControleRelatorio c;
    c.nome = QString::fromLatin1(nome);
    c.twips = QRect(l, t, w, h);
    c.fonte = fonte;
    c.pontos = pontos;
    c.peso = peso;
    c.alinhamento = a;
    c.texto = texto;
    return c;
}

// The height is 0, so a line adds no more than its top position to the printed height of its
// section.
ControleRelatorio linha(const char* nome, int l, int t, int w) {
    ControleRelatorio c;
    c.nome = QString::fromLatin1(nome);
    c.tipo = TipoControleRelatorio::Linha;
    c.twips = QRect(l, t, w, 0);
    return c;
}

// casas is the number of decimals the integer carries: a quantity of 2500 with 3 becomes 250
// hundredths, and a total of 13580000 with 6 becomes 1358 cents.
QString doisDecimais(qint64 valor, int casas) { return Exato::texto(Exato::arredonda(valor, casas, 2), 2); }

// The centre is tested first, and whatever is neither centred nor right counts as left, including
// a value with no horizontal flag.
QString nomeAlinhamento(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return QStringLiteral("centro");
    return a & Qt::AlignRight ? QStringLiteral("direita") : QStringLiteral("esquerda");
}

// The families that stand for the design's fonts here, metric-compatible first.
QStringList familias(const QString& fonte) {
    // Qt tries the families in list order, so the last ones matter where the earlier are not
    // installed.
    if (fonte == Arial)
        return {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")};
    return {QStringLiteral("Carlito"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
}

} // namespace

// Walking the list through a non-const reference detaches it from copies that share it, so a
// control changed in a copied section leaves the original section as it was. The pointer holds
// until the list changes; an unknown name gives nullptr.
ControleRelatorio* SecaoRelatorio::controle(const QString& n) {
    for (ControleRelatorio& c : controles)
        if (c.nome == n)
            return &c;
    return nullptr;
}

const ControleRelatorio* SecaoRelatorio::controle(const QString& n) const {
    // The search itself alters no control, and the result goes back to the caller as const.
    return const_cast<SecaoRelatorio*>(this)->controle(n);
}

// The height a section really takes: its altura, or more when a visible control reaches lower.
// Hidden controls do not count, so hiding the lowest ones shortens the section.
int SecaoRelatorio::alturaImpressa() const {
    int h = altura;
    for (const ControleRelatorio& c : controles)
        if (c.visivel)
            h = qMax(h, c.twips.y() + c.twips.height());
    return h;
}

// The blocks span the width from 142 to 3828 twips. Controls built without a text stay blank until
// MontaRelatorioDAV fills them.
RelatorioDAV RelatorioDAV::desenho() {
    RelatorioDAV r;
    r.Section4 = {QStringLiteral("Section4"), 2505, {}};
    ControleRelatorio logo;
    logo.nome = QStringLiteral("Imagen_Logo");
    logo.tipo = TipoControleRelatorio::Imagem;
    logo.twips = QRect(142, 0, 3686, 570);
    // Hidden until a file is found. Its 570 twips stay blank at the top even so, because the
    // company name has a fixed position below it.
    logo.visivel = false;
    r.Section4.controles = {
        logo,
        rotulo("Lbl_RazaoSocial", 142, 570, 3686, 570, Calibri, 12, 700, Centro),
        rotulo("Lbl_Endereco", 142, 1140, 3686, 240, Arial, 8.25, 400, Centro),
        rotulo("Lbl_Endereco1", 142, 1380, 3686, 240, Arial, 8.25, 400, Centro),
        rotulo("Lbl_Telefone", 142, 1620, 3686, 255, Arial, 8.25, 400, Centro),
        rotulo("Label16", 975, 1875, 540, 195, Arial, 8.25, 400, Esquerda, QStringLiteral("CNPJ:")),
        rotulo("Lbl_CNPJ", 1515, 1875, 2100, 195, Arial, 8.25, 400, Esquerda),
        rotulo("Label18", 975, 2070, 540, 195, Arial, 8.25, 400, Esquerda, QStringLiteral("I.E.:")),
        rotulo("Lbl_IE", 1515, 2070, 2100, 195, Arial, 8.25, 400, Esquerda),
        rotulo("Label19", 975, 2265, 540, 195, Arial, 8.25, 400, Esquerda, QStringLiteral("Data:")),
        rotulo("Lbl_Data", 1515, 2265, 945, 195, Arial, 8.25, 400, Esquerda),
        rotulo("Lbl_Hora", 2460, 2265, 735, 195, Arial, 8.25, 400, Esquerda),
    };

    // The title and column headings, which DesenhaRelatorioDAV repeats on each new page. The
    // headings take two rows, like the items: code and description above, unit price, quantity and
    // total below.
    r.Section2 = {QStringLiteral("Section2"), 2025, {}};
    r.Section2.controles = {
        linha("Line3", 142, 15, 3686),
        rotulo("Lbl_Titulo", 142, 45, 3686, 330, Calibri, 15.75, 700, Centro),
        rotulo("Label2", 142, 375, 3686, 250, Calibri, 12, 700, Centro, QStringLiteral("Documento Auxiliar de Venda")),
        rotulo("Label3", 142, 625, 3686, 230, Calibri, 9.75, 400, Centro,
               QStringLiteral("NÃO VALE COMO  DOCUMENTO FISCAL")),
        rotulo("Label4", 142, 855, 3686, 230, Calibri, 9.75, 400, Centro,
               QStringLiteral("*** CONSUMIDOR EXIJA A NOTA FISCAL ***")),
        rotulo("Label24", 142, 1085, 1980, 230, Calibri, 9, 700, Centro, QStringLiteral("Vendedor/Entregador:")),
        rotulo("Lbl_Vendedor", 2122, 1085, 1706, 230, Calibri, 9.75, 400, Centro),
        linha("Line4", 142, 1500, 3686),
        rotulo("Label5", 142, 1530, 1530, 210, Calibri, 8.25, 400, Esquerda, QStringLiteral("Código")),
        rotulo("Label6", 1672, 1530, 2156, 210, Calibri, 8.25, 400, Esquerda, QStringLiteral("Descrição")),
        rotulo("Label7", 1380, 1770, 1020, 210, Calibri, 8.25, 400, Esquerda, QStringLiteral("Valor Unitário")),
        rotulo("Label8", 2505, 1785, 270, 210, Calibri, 8.25, 400, Esquerda, QStringLiteral("QD")),
        rotulo("Label9", 2988, 1770, 840, 210, Calibri, 8.25, 400, Esquerda, QStringLiteral("Valor Total")),
        linha("Line5", 142, 1995, 3686),
    };

    // A pattern for one item in two rows: the first from 0 to 197, the second from 225 to 420,
    // which is also the section's height.
    SecaoRelatorio detalhe{QStringLiteral("Section1"), 420, {}};
    detalhe.controles = {
        rotulo("Text1", 142, 0, 1528, 197, Calibri, 8.25, 400, Esquerda),
        rotulo("Text2", 1670, 0, 2156, 195, Calibri, 8.25, 400, Esquerda),
        rotulo("Text3", 1365, 225, 840, 195, Calibri, 8.25, 400, Esquerda),
        rotulo("Text4", 2490, 225, 300, 195, Calibri, 8.25, 400, Esquerda),
        rotulo("Text5", 2956, 225, 870, 195, Calibri, 8.25, 400, Esquerda),
    };
    // MontaRelatorioDAV takes the first entry as its pattern, so this list must not be empty.
    r.Section1 = {detalhe};
    // Empty and without height: descricao lists it, but painting and the search by name pass over
    // it.
    r.Section3 = {QStringLiteral("Section3"), 0, {}};

    r.Section5 = {QStringLiteral("Section5"), 4065, {}};
    // Works on a copy and returns it hidden. MontaRelatorioDAV shows the service charge controls
    // and the notice when there is something to say; otherwise their place stays blank, since
    // nothing below them moves up.
    auto escondido = [](ControleRelatorio c) {
        c.visivel = false;
        return c;
    };
    ControleRelatorio enderecoCliente =
        rotulo("Lbl_Endereco_Destinatario", 1623, 3165, 2205, 450, Calibri, 8.25, 400, Esquerda);
    // The box is 450 twips high and the font 165, enough for two rows, so a long address wraps
    // instead of being condensed. It ends at 3615, where the city's value begins.
    enderecoCliente.duasLinhas = true;
    r.Section5.controles = {
        linha("Line2", 142, 15, 3686),
        rotulo("Label11", 142, 60, 1992, 285, Calibri, 12, 700, Esquerda, QStringLiteral("Valor Total:")),
        rotulo("Lbl_Total", 2134, 60, 1694, 285, Calibri, 12, 700, Direita),
        escondido(rotulo("Label1", 142, 345, 1992, 285, Calibri, 12, 700, Esquerda,
                         QStringLiteral("Taxa de Serviços (10% opcional):"))),
        escondido(rotulo("Label20", 2134, 345, 1694, 285, Calibri, 12, 700, Centro)),
        escondido(rotulo("Label21", 142, 630, 1995, 285, Calibri, 12, 700, Esquerda, QStringLiteral("Valor Total:"))),
        escondido(rotulo("Label22", 2134, 630, 1694, 285, Calibri, 12, 700, Centro)),
        linha("Line1", 142, 930, 3686),
        rotulo("Label26", 142, 1110, 1410, 195, Light, 8.25, 700, Esquerda, QStringLiteral("Forma de Pgto.:")),
        rotulo("Lbl_Forma_Pgto", 1935, 1110, 1893, 195, Light, 8.25, 300, Direita),
        rotulo("Label28", 142, 1305, 1410, 195, Light, 8.25, 700, Esquerda, QStringLiteral("Valor Pago:")),
        rotulo("Lbl_Valor_Pago", 1935, 1305, 1893, 195, Light, 8.25, 300, Direita),
        rotulo("Label29", 142, 1500, 1410, 195, Light, 8.25, 700, Esquerda, QStringLiteral("Troco:")),
        rotulo("Lbl_Troco", 1935, 1500, 1893, 195, Light, 8.25, 300, Direita),
        linha("Line6", 142, 1740, 3686),
        escondido(rotulo("Lbl_notificacao", 142, 1815, 3686, 480, Calibri, 9.75, 700, Centro)),
        rotulo("Label23", 142, 2300, 330, 195, Calibri, 9.75, 400, Esquerda, QStringLiteral("CX:")),
        rotulo("Lbl_CX", 472, 2300, 420, 195, Calibri, 9.75, 400, Esquerda),
        rotulo("Label25", 1095, 2295, 465, 195, Calibri, 9.75, 400, Esquerda, QStringLiteral("FAB.:")),
        rotulo("Lbl_Fab", 1623, 2300, 2205, 195, Calibri, 9.75, 400, Direita),
        rotulo("Label12", 142, 2625, 1095, 180, Calibri, 8.25, 700, Esquerda, QStringLiteral("Cliente:")),
        rotulo("Label13", 142, 2805, 1095, 180, Calibri, 8.25, 700, Esquerda, QStringLiteral("Nome / Razão Social:")),
        rotulo("Lbl_Nome", 1623, 2805, 2205, 180, Calibri, 8.25, 400, Esquerda),
        rotulo("Label15", 142, 2985, 1095, 180, Calibri, 8.25, 700, Esquerda, QStringLiteral("CPF / CNPJ:")),
        rotulo("Lbl_Doc", 1623, 2985, 2205, 180, Calibri, 8.25, 400, Esquerda),
        rotulo("Label10", 142, 3165, 1095, 180, Calibri, 8.25, 700, Esquerda, QStringLiteral("Endereço:")),
        enderecoCliente,
        rotulo("Label14", 142, 3630, 1095, 180, Calibri, 8.25, 700, Esquerda, QStringLiteral("Cidade:")),
        rotulo("Lbl_Cidade_Destinatario", 1623, 3615, 2205, 180, Calibri, 8.25, 400, Esquerda),
        rotulo("Label17", 142, 3810, 1095, 180, Calibri, 8.25, 700, Esquerda, QStringLiteral("Telefone:")),
        rotulo("Lbl_Telefone_Destinatario", 1623, 3795, 2205, 180, Calibri, 8.25, 400, Esquerda),
    };
    return r;
}

ControleRelatorio& RelatorioDAV::controle(const QString& nome) {
    // Item controls are not searched, because their names repeat in each item; they are reached
    // through their own section. The first match wins, so names have to be unique across these
    // three sections.
    for (SecaoRelatorio* s : {&Section4, &Section2, &Section5})
        if (ControleRelatorio* c = s->controle(nome))
            return *c;
    // A misspelt name stops the report here instead of leaving a blank on the paper.
    throw std::out_of_range("Dtr_DAV has no control " + nome.toStdString());
}

const ControleRelatorio& RelatorioDAV::controle(const QString& nome) const {
    return const_cast<RelatorioDAV*>(this)->controle(nome);
}

QString RelatorioDAV::descricao() const {
    // Each section gives a heading and one line per control, hidden ones included, for example:
    // Line3 visivel 142,15,3686,0 linha. The height shown is altura, not the printed height.
    QStringList linhas;
    auto secao = [&linhas](const SecaoRelatorio& s) {
        linhas << QStringLiteral("[%1] altura %2").arg(s.nome).arg(s.altura);
        for (const ControleRelatorio& c : s.controles) {
            const QString onde =
                QStringLiteral("%1,%2,%3,%4").arg(c.twips.x()).arg(c.twips.y()).arg(c.twips.width()).arg(c.twips.height());
            QString l = QStringLiteral("%1 %2 %3").arg(c.nome, c.visivel ? QStringLiteral("visivel") : QStringLiteral("oculto"), onde);
            // An image shows its file name without the folder, so the text does not depend on
            // where the logo is kept. A label's values go in through a single arg call, so a
            // percent sign in a caption is not taken for a place marker.
            if (c.tipo == TipoControleRelatorio::Linha)
                l += QStringLiteral(" linha");
            else if (c.tipo == TipoControleRelatorio::Imagem)
                l += QStringLiteral(" imagem \"%1\"").arg(QFileInfo(c.texto).fileName());
            else
                l += QStringLiteral(" %1 %2 %3 %4 \"%5\"")
                         .arg(c.fonte, QString::number(c.pontos), QString::number(c.peso), nomeAlinhamento(c.alinhamento),
                              c.texto);
            linhas << l;
        }
    };
    secao(Section4);
    secao(Section2);
    for (const SecaoRelatorio& s : Section1)
        secao(s);
    secao(Section3);
    secao(Section5);
    return linhas.join(u'\n') + u'\n';
}

// The customer, the cashier number and the notice come from the shared state, not from the order,
// so this has to run while that state still describes the recorded sale.
RelatorioDAV MontaRelatorioDAV(const Contexto& ctx, const PedidoDAV& pedido, const DialogoDAV& dialogo,
                               const QDateTime& agora) {
    const EstadoGlobal& g = *ctx.g;
    RelatorioDAV r = RelatorioDAV::desenho();

    // The items, in the order's order.
    const SecaoRelatorio modelo = r.Section1.first();
    r.Section1.clear();
    for (const ItemDAV& i : pedido.itens) {
        // Each item starts from the pattern, and the first controle call gives it its own list of
        // controls, so texts do not leak between items.
        SecaoRelatorio d = modelo;
        // The pointers are used unchecked: Text1 to Text5 must exist in the pattern. Code 789
        // prints as 0000000000000789.
        d.controle(QStringLiteral("Text1"))->texto = QString::number(i.Codigo).rightJustified(16, u'0');
        d.controle(QStringLiteral("Text2"))->texto = i.Descricao;
        // Already in cents, so it is formatted as it is, while quantity and total carry more
        // decimals and are rounded first.
        d.controle(QStringLiteral("Text3"))->texto = Exato::texto(i.Valor_Unitario, 2);
        d.controle(QStringLiteral("Text4"))->texto = doisDecimais(i.QD, 3);
        d.controle(QStringLiteral("Text5"))->texto = doisDecimais(i.Valor_Total, 6);
        r.Section1 << d;
    }

    // A logo path that names no file prints no logo.
    const QString logo = g.LogoTipoNFCe.trimmed();
    if (!logo.isEmpty()) {
        // The configured path is translated where an environment is present and used unchanged
        // otherwise. A file that exists but is no readable image passes this test and is skipped
        // when painting.
        const QString arquivo = ctx.amb ? ctx.amb->caminhoWindows(logo) : logo;
        if (QFileInfo(arquivo).isFile()) {
            ControleRelatorio& c = r.controle(QStringLiteral("Imagen_Logo"));
            c.texto = arquivo;
            c.visivel = true;
        }
    }

    // Made once from a single moment, so the printed date and time belong together even around
    // midnight.
    const CabecalhoRelatorio cab = Funcoes_Genericas::MontaCabecalhoRelatorio(g, g.NomeFantasia.toString().trimmed(), agora);
    r.controle(QStringLiteral("Lbl_RazaoSocial")).texto = cab.Lbl_RazaoSocial;
    r.controle(QStringLiteral("Lbl_Endereco")).texto = cab.Lbl_Endereco;
    r.controle(QStringLiteral("Lbl_Endereco1")).texto = cab.Lbl_Endereco1;
    r.controle(QStringLiteral("Lbl_Telefone")).texto = cab.Lbl_Telefone;
    r.controle(QStringLiteral("Lbl_CNPJ")).texto = cab.Lbl_CNPJ;
    r.controle(QStringLiteral("Lbl_IE")).texto = cab.Lbl_IE;
    r.controle(QStringLiteral("Lbl_Data")).texto = cab.Lbl_Data;
    r.controle(QStringLiteral("Lbl_Hora")).texto = cab.Lbl_Hora;

    // Order 57 prints as DAV N: 000057; a key with more than six digits is printed whole.
    r.controle(QStringLiteral("Lbl_Titulo")).texto =
        QStringLiteral("DAV N: ") + QString::number(pedido.ID_Prevenda).rightJustified(6, u'0');
    // The text of the dialog as it stands, so an unidentified seller prints as such although the
    // order row stores PDV.
    r.controle(QStringLiteral("Lbl_Vendedor")).texto = dialogo.Cmb_Vendedor.trimmed();

    r.controle(QStringLiteral("Lbl_CX")).texto =
        Funcoes_Genericas::FormataMascara(g.NumeroCaixaECF.trimmed(), QStringLiteral("0000"));
    r.controle(QStringLiteral("Lbl_Fab")).texto = g.NumeroSerieECF.trimmed();
    r.controle(QStringLiteral("Lbl_Forma_Pgto")).texto = dialogo.Lbl_FormaPagamento.trimmed();
    r.controle(QStringLiteral("Lbl_Total")).texto = pedido.Total_NF.texto(u',');
    r.controle(QStringLiteral("Lbl_Valor_Pago")).texto = dialogo.Txt_ValorPago;
    r.controle(QStringLiteral("Lbl_Troco")).texto = dialogo.Lbl_Troco;

    // The charge exists on paper only: the recorded total is unchanged. With a total of 50,00 and
    // a rate of 10, Label20 shows 5,00 and Label22 shows 55,00. A rate that does not convert
    // counts as zero.
    if (g.CobraServico == 1) {
        const Decimal taxa = Decimal::deDouble(g.TaxaServico).value_or(Decimal());
        const Dinheiro servico = pedido.Total_NF.percentual(taxa);
        for (const char* n : {"Label1", "Label20", "Label21", "Label22"})
            r.controle(QString::fromLatin1(n)).visivel = true;
        // Label21 now carries the caption for the total with the charge, so the first amount has
        // to be called a subtotal.
        r.controle(QStringLiteral("Label11")).texto = QStringLiteral("SubTotal:");
        // Replaces the design's fixed 10% with the configured rate, written with a decimal comma:
        // 12.5 gives 12,5%.
        r.controle(QStringLiteral("Label1")).texto = QStringLiteral("Taxa de Serviços ") +
                                                     taxa.textoExato().replace(u'.', u',') +
                                                     QStringLiteral("%") + QStringLiteral(" opcional:");
        r.controle(QStringLiteral("Label20")).texto = servico.texto(u',');
        r.controle(QStringLiteral("Label22")).texto = (pedido.Total_NF + servico).texto(u',');
    }

    // The customer block goes with the document alone.
    static const char* const blocoCliente[] = {"Label12", "Label13", "Lbl_Nome", "Label15",
                                               "Lbl_Doc", "Label10", "Lbl_Endereco_Destinatario",
                                               "Label14", "Lbl_Cidade_Destinatario", "Label17",
                                               "Lbl_Telefone_Destinatario"};
    // A customer with a name but no document is not printed.
    const bool cliente = !g.ConsumidorDocumento.trimmed().isEmpty();
    // Neither height limits the print, because alturaImpressa goes by the visible controls: with
    // the block they reach 3810 + 180 = 3990 twips, without it 2300 + 195 = 2495. The value still
    // shows in descricao.
    r.Section5.altura = cliente ? 2040 : 375;
    for (const char* n : blocoCliente)
        r.controle(QString::fromLatin1(n)).visivel = cliente;
    if (cliente) {
        r.controle(QStringLiteral("Lbl_Nome")).texto = g.ConsumidorNome;
        r.controle(QStringLiteral("Lbl_Doc")).texto = g.ConsumidorDocumento;
        r.controle(QStringLiteral("Lbl_Endereco_Destinatario")).texto =
            QStringList{g.ConsumidorEndereco, g.ConsumidorNumero, g.ConsumidorComplemento, g.ConsumidorBairro}.join(
                QStringLiteral(", "));
        r.controle(QStringLiteral("Lbl_Cidade_Destinatario")).texto = g.ConsumidorCidade;
        r.controle(QStringLiteral("Lbl_Telefone_Destinatario")).texto = Funcoes_Genericas::FormataTelefone(g.ConsumidorFone);
    }

    ControleRelatorio& aviso = r.controle(QStringLiteral("Lbl_notificacao"));
    // Tested untrimmed, so a notice made of blanks counts as present, with nothing to see on
    // paper.
    aviso.visivel = !g.InformacaoAdicional.isEmpty();
    aviso.texto = g.InformacaoAdicional.toUpper();
    return r;
}

// False means that the device could not be opened, a new page was refused or the painting could
// not be finished; pages painted before that are not taken back.
bool DesenhaRelatorioDAV(QPagedPaintDevice& dispositivo, const RelatorioDAV& r) {
    QPainter p;
    if (!p.begin(&dispositivo))
        return false;
    // One unit of the painter is one twip, whatever the device's resolution.
    p.scale(dispositivo.logicalDpiX() / 1440.0, dispositivo.logicalDpiY() / 1440.0);
    // The page height in the painter's own unit, to compare with section heights: 7016 dots at 600
    // dpi are 16838 twips. The cast drops the fraction, so the page is not taken for longer than
    // it is.
    const int alturaPagina = static_cast<int>(dispositivo.height() * 1440.0 / dispositivo.logicalDpiY());
    // 15 twips are one dot at 96 dpi. The same pen gives the text its colour.
    p.setPen(QPen(Qt::black, 15));

    // y is the top of the section on the page. The page limit is not checked here, so the loop
    // below has to make room first.
    auto desenhaSecao = [&p](const SecaoRelatorio& s, int y) {
        for (const ControleRelatorio& c : s.controles) {
            if (!c.visivel)
                continue;
            const QRect onde = c.twips.translated(0, y);
            if (c.tipo == TipoControleRelatorio::Linha) {
                // QRect::right() is left + width - 1, so the end is worked out from the width to
                // reach the full length.
                p.drawLine(onde.left(), onde.top(), onde.left() + onde.width(), onde.top());
            } else if (c.tipo == TipoControleRelatorio::Imagem) {
                const QImage imagem(c.texto);
                if (!imagem.isNull()) {
                    // Scaled to fit without distortion, centred across and kept at the top. An
                    // image of 400 by 200 in the 3686 by 570 box becomes 1140 by 570 and starts
                    // (3686 - 1140) / 2 = 1273 twips from the box's left edge.
                    const QSize tamanho = imagem.size().scaled(onde.size(), Qt::KeepAspectRatio);
                    const QRect alvo(onde.left() + (onde.width() - tamanho.width()) / 2, onde.top(), tamanho.width(),
                                     tamanho.height());
                    p.drawImage(alvo, imagem);
                }
            } else {
                QFont f;
                f.setFamilies(familias(c.fonte));
                // A point is 20 twips, so 8.25 points become 165. The size is set in pixels
                // because the painter is already scaled; a point size would be converted by the
                // device's resolution and then scaled again.
                f.setPixelSize(qRound(c.pontos * 20));
                f.setWeight(static_cast<QFont::Weight>(c.peso));
                // A text wider than its box (a long name, a font wider than the design's) is
                // condensed into it rather than cut.
                if (!c.duasLinhas) {
                    // Measured with the size in twips, so it compares directly with the box. A
                    // text of 3080 in a box of 2156 gets a stretch of 70. The floor of 50 keeps
                    // letters legible, so a text more than twice as wide as its box still does not
                    // fit.
                    const double largura = QFontMetricsF(f, p.device()).horizontalAdvance(c.texto);
                    if (largura > onde.width())
                        f.setStretch(qMax(50, static_cast<int>(100.0 * onde.width() / largura)));
                }
                p.setFont(f);
                // The control holds the horizontal alignment, and the vertical one is added here:
                // the top for wrapped text, so that a short address lines up with its caption, and
                // the middle for a single row.
                const int flags = int(c.alinhamento | (c.duasLinhas ? Qt::AlignTop : Qt::AlignVCenter)) |
                                  (c.duasLinhas ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
                p.drawText(onde, flags, c.texto);
            }
        }
    };

    int y = 0;
    // Starts a page and repeats the title and column headings, but not the company header. y ends
    // below them, where the next section goes.
    auto novaPagina = [&] {
        if (!dispositivo.newPage())
            return false;
        y = 0;
        desenhaSecao(r.Section2, y);
        y += r.Section2.alturaImpressa();
        return true;
    };
    desenhaSecao(r.Section4, y);
    y += r.Section4.alturaImpressa();
    desenhaSecao(r.Section2, y);
    y += r.Section2.alturaImpressa();
    for (const SecaoRelatorio& d : r.Section1) {
        const int h = d.alturaImpressa();
        // The limit is tested before painting, so an item is not split between pages. Items start
        // at 2505 + 2025 = 4530 twips on the first page and at 2025 on the following ones.
        if (y + h > alturaPagina && !novaPagina())
            return false;
        desenhaSecao(d, y);
        y += h;
    }
    const int rodape = r.Section5.alturaImpressa();
    // The closing section is also kept whole: if it does not fit under the last item, it moves to
    // a new page below the repeated headings.
    if (y + rodape > alturaPagina && !novaPagina())
        return false;
    desenhaSecao(r.Section5, y);
    return p.end();
}

} // namespace lumivo
