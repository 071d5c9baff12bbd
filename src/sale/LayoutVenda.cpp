/*
 * Repositions and resizes the sale screen's control records in memory. The design geometry is
 * first copied, rounded, into GeometriaControles; the standard, inverted and layout 12
 * arrangements write that copy back and only then multiply it by the screen's ratio. The copy must
 * therefore be taken while the controls still hold their design values. Both scaling methods
 * multiply in place, so calling either without restoring the geometry first compounds the factor.
 */
#include "sale/LayoutVenda.h"

#include <cmath>
#include <limits>

namespace lumivo {

namespace {

// Pixels, not twips: the factors divide the real screen's pixel size by these, so a 1280 x 1024
// screen gives 1.25 across and 1.333 down.
constexpr double LarguraDesenho = 1024;
constexpr double AlturaDesenho = 768;
constexpr double Nada = std::numeric_limits<double>::quiet_NaN();

// F11: the code and description pairs change places; left, top and height come from the
// first name, the width from the second.
struct Troca {
    const char* controle;
    const char* lugar;
    const char* largura;
};
// Both members of a pair end up with the first one's width: Shape2 takes Shape1's left, top,
// height and width, while Shape1 takes Shape2's left, top and height but keeps its own width.
// Controls not named here keep their own place.
constexpr Troca Invertida[] = {
    {"Shape1", "Shape2", "Shape1"},           {"Shape2", "Shape1", "Shape1"},
    {"Label1", "Label2", "Label1"},           {"Label2", "Label1", "Label1"},
    {"txtCodigo", "txtDescricao", "txtCodigo"}, {"txtDescricao", "txtCodigo", "txtCodigo"},
};

// The fixed layouts: left, top, width and height for 11 and for 12, in the container's units.
// NaN leaves a value as it is (lbCli1..7 take left and top only; Image1 stays in layout 12).
// The customer caption and lines were laid out inside a frame: their values are twips from the
// customer panel's corner (Label11 at 0, 0 with its own design size), so they go there rather than
// over the code panel at the screen's corner.
struct Lugar {
    const char* controle;
    double m11[4];
    double m12[4];
    bool noPainelCliente = false;
};
// The order of the rows matters in one spot: Shape5 must stay ahead of the rows flagged true,
// because TelaModelo adds their offsets to the position Shape5 holds at that moment.
const Lugar Fixos[] = {
    {"Shape2", {4.591, 1741.606, 561.263, 882.898}, {4.591, 193.512, 1167.29, 1173.165}},
    {"Label2", {13.773, 1838.362, 249.068, 302.362}, {13.773, 290.268, 249.068, 302.362}},
    {"txtDescricao", {13.773, 2128.63, 542.899, 435.402}, {13.773, 677.291, 542.899, 435.402}},
    {"Shape1", {4.591, 580.535, 322.525, 979.653}, {4.591, 1451.339, 561.263, 882.898}},
    {"Label1", {59.684, 641.008, 221.521, 302.362}, {22.956, 1461.811, 221.521, 302.362}},
    {"txtCodigo", {36.729, 1064.315, 267.432, 429.757}, {18.364, 1838.362, 267.432, 429.757}},
    {"Shape3", {4.591, 2805.921, 561.263, 882.898}, {4.591, 2418.897, 561.263, 1076.409}},
    {"Label10", {9.182, 2866.393, 83.788, 302.362}, {9.182, 2479.37, 83.788, 302.362}},
    {"Label3", {96.413, 2866.393, 148.063, 302.362}, {96.413, 2479.37, 148.063, 302.362}},
    {"Label4", {252.511, 2866.393, 157.245, 302.362}, {252.511, 2479.37, 157.245, 302.362}},
    {"Label5", {408.609, 2866.393, 138.881, 290.268}, {408.609, 2479.37, 138.881, 290.268}},
    {"Txt_UN", {9.182, 3253.417, 65.423, 374.929}, {9.182, 2866.393, 83.788, 532.157}},
    {"txtQuantidade", {96.413, 3253.417, 148.063, 374.929}, {96.413, 2866.393, 148.063, 532.157}},
    {"txtPrUnitario", {252.511, 3253.417, 148.063, 374.929}, {252.511, 2866.393, 148.063, 532.157}},
    {"txtTotal", {413.2, 3253.417, 134.29, 374.929}, {408.609, 2866.393, 148.063, 532.157}},
    {"Shape4", {4.591, 3773.48, 561.263, 1366.677}, {4.591, 3579.968, 561.263, 1656.945}},
    {"Label7", {18.364, 3773.48, 524.534, 399.118}, {18.364, 3676.724, 524.534, 302.362}},
    {"txtSubTotal", {18.364, 4160.503, 524.534, 810.331}, {18.364, 4160.503, 524.534, 810.331}},
    {"Shape5", {9.182, 5273.196, 552.081, 2237.48}, {9.182, 5271.574, 552.081, 2240.724}},
    {"Label11", {0, 0, 1080, 360}, {0, 0, 1080, 360}, true},
    {"lbCli1", {120, 360, Nada, Nada}, {120, 310, Nada, Nada}, true},
    {"lbCli2", {120, 720, Nada, Nada}, {120, 670, Nada, Nada}, true},
    {"lbCli3", {120, 1140, Nada, Nada}, {120, 1090, Nada, Nada}, true},
    {"lbCli4", {120, 1470, Nada, Nada}, {120, 1420, Nada, Nada}, true},
    {"lbCli5", {120, 1800, Nada, Nada}, {120, 1750, Nada, Nada}, true},
    {"lbCli6", {120, 2160, Nada, Nada}, {120, 2110, Nada, Nada}, true},
    {"lbCli7", {120, 2520, Nada, Nada}, {120, 2470, Nada, Nada}, true},
    {"lstCupom", {571.593, 2225.385, 607.174, 6216.566}, {571.593, 1451.339, 597.992, 7100}},
    {"Image1", {64.276, 7643.716, 432.023, 786.142}, {Nada, Nada, Nada, Nada}},
    {"Shape6", {569.298, 96.756, 607.174, 1947.212}, {569.298, 96.756, 607.174, 1947.212}},
    {"lbEmpresa", {578.48, 290.268, 588.81, 556.346}, {578.48, 290.268, 588.81, 556.346}},
    {"lbEndereco1", {578.48, 822.425, 588.81, 362.835}, {578.48, 822.425, 588.81, 362.835}},
    {"lbEndereco2", {578.48, 1161.071, 588.81, 362.835}, {578.48, 1161.071, 588.81, 362.835}},
    {"lbFone", {578.48, 1475.527, 588.81, 459.591}, {578.48, 1475.527, 588.81, 459.591}},
    {"Frame2", {0, 8514.519, 1454.234, 362.835}, {0, 8514.519, 1454.234, 362.835}},
    {"Label6", {315, 180, 375, 195}, {105, 195, 465, 195}},
    {"txtLoja", {795, 130, 495, 285}, {600, 150, 465, 285}},
    {"Label8", {1515, 180, 450, 195}, {1200, 195, 510, 195}},
    {"txtCaixa", {2115, 130, 495, 285}, {1800, 150, 495, 285}},
    {"Label9", {2835, 180, 795, 195}, {2520, 195, 960, 195}},
    {"txtUsuario", {3915, 130, 600, 285}, {3600, 150, 600, 285}},
    {"Txt_Rede", {4560, 130, 2040, 285}, {4245, 150, 2040, 285}},
    {"btAtualiza", {8400, 150, 1515, 255}, {8400, 150, 1515, 285}},
    {"Command2", {10080, 150, 1275, 255}, {10080, 150, 1275, 285}},
    {"Command1", {11520, 150, 1245, 255}, {11520, 150, 1275, 285}},
    {"lbHora", {12840, 150, 1155, 255}, {12840, 150, 1155, 285}},
    {"lbData", {14040, 150, 1215, 255}, {14040, 150, 1275, 285}},
};

// NaN is unequal even to itself, so the marker can only be recognised with isnan and not by
// comparing with Nada.
void define(double& campo, double valor) {
    if (!std::isnan(valor))
        campo = valor;
}

} // namespace

// 2.5 gives 2, 3.5 gives 4 and 40000 gives 32767.
qint16 ArredondaInteiro16(double valor) {
    const double r = std::nearbyint(valor); // the default rounding mode sends halves to even
    // The limits are tested before the cast because converting a double outside the target's range
    // is undefined behaviour.
    if (r > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (r < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(r);
}

double MetricaTela::tx() const {
    const double t = std::nearbyint(twipsPorPixelX);
    return t > 0 ? t : 15;
}

double MetricaTela::ty() const {
    const double t = std::nearbyint(twipsPorPixelY);
    return t > 0 ? t : 15;
}

// Recording, restoring and AjusteTela all go through this one test. If they differed, a control
// could be restored without having an entry of its own in the record.
bool LayoutVenda::ehRegistrado(const ControleVenda& c) { return c.temGeometria && c.tipo != TipoControle::Outro; }

// The first control with that name wins, and null means there is none. The pointer goes into the
// list itself, so it must not be kept across a change in the list's size.
ControleVenda* LayoutVenda::controle(const QString& nome) {
    for (ControleVenda& c : m_controles)
        if (c.nome == nome)
            return &c;
    return nullptr;
}

// contador advances only for registered controls, so an index in the record is not an index in
// m_controles; entries are found by name through IndiceControle. A later run writes again from
// index 0.
void LayoutVenda::scannerControles() {
    qsizetype contador = 0;
    for (const ControleVenda& c : m_controles) {
        if (!ehRegistrado(c))
            continue;
        if (GeometriaControles.size() <= contador)
            GeometriaControles.resize(contador + 1);
        GeometriaControles[contador] = {c.nome, ArredondaInteiro16(c.left), ArredondaInteiro16(c.top),
                                        ArredondaInteiro16(c.width), ArredondaInteiro16(c.height)};
        ++contador;
    }
}

// Scales the window and the registered controls from whatever they hold now. Callers put the
// unscaled geometry back first, which makes repeated presses of the same key give the same result.
void LayoutVenda::AjusteTela() {
    // The screen is cut down to whole pixels before the ratio is taken: 20500 twips at 15 per
    // pixel is 1366.67, counted as 1366, for a factor of 1.334.
    const double fx = std::floor(metrica.larguraPixels()) / LarguraDesenho;
    const double fy = std::floor(metrica.alturaPixels()) / AlturaDesenho;
    m_janela.height *= fy;
    m_janela.width *= fx;
    m_janela.top *= fy;
    m_janela.left *= fx;
    for (ControleVenda& c : m_controles) {
        if (!ehRegistrado(c))
            continue;
        // The list's font is set from its base of 11 rather than multiplied, so it does not grow
        // from call to call: a factor of 1.25 gives 13.75 each time.
        if (c.tipo == TipoControle::Lista)
            c.tamanhoFonte = 11 * fx;
        c.height *= fy;
        c.width *= fx;
        c.top *= fy;
        c.left *= fx;
    }
}

// The loop runs to the end, so the last entry of a repeated name wins. An unknown name gives 0,
// which is also the index of the first entry, so callers cannot tell the two apart.
qint16 LayoutVenda::IndiceControle(const QString& nome) const {
    qint16 indice = 0;
    for (qsizetype i = 0; i < GeometriaControles.size(); ++i)
        if (GeometriaControles[i].Nome == nome)
            indice = static_cast<qint16>(i);
    return indice;
}

// The same values as JanelaVenda's defaults: 15360 twips is 1024 pixels of 15, and 10920 is 728.
// AjusteTela multiplies the window too, so this reset has to come before it.
void LayoutVenda::janelaPadrao() {
    m_janela.top = 0;
    m_janela.left = 0;
    m_janela.height = 10920;
    m_janela.width = 15360;
}

// The width has its own source name so that the inverted arrangement can mix two entries. With an
// empty record the control stays as it is, since even index 0 would not exist.
void LayoutVenda::aplicaRegistro(ControleVenda& c, const QString& origem, const QString& origemLargura) {
    if (GeometriaControles.isEmpty())
        return;
    const GeometriaControle& lugar = GeometriaControles[IndiceControle(origem)];
    const GeometriaControle& largura = GeometriaControles[IndiceControle(origemLargura)];
    c.left = lugar.Left;
    c.top = lugar.Top;
    c.height = lugar.Height;
    c.width = largura.Width;
}

void LayoutVenda::TelaPadrao() {
    janelaPadrao();
    for (ControleVenda& c : m_controles) {
        if (!ehRegistrado(c))
            continue;
        // The hidden header block also goes back to its recorded place: left where it was, the
        // scaling below would grow it at every press until its size no longer fits a pixel count.
        if (ehCabecalhoEmpresa(c.nome))
            c.visivel = false;
        aplicaRegistro(c, c.nome, c.nome);
    }
    // Called once after the loop, because it scales the whole list: inside the loop it would
    // multiply the controls already restored again and again.
    AjusteTela();
}

// The swap reads the record and not the live controls, so the order of the list does not matter:
// once Shape1 has moved, Shape2 still receives Shape1's recorded place.
void LayoutVenda::TelaInvertida() {
    janelaPadrao();
    for (ControleVenda& c : m_controles) {
        if (!ehRegistrado(c))
            continue;
        // A control missing from Invertida keeps its own name for both sources and simply returns
        // to its recorded place.
        QString lugar = c.nome;
        QString largura = c.nome;
        for (const Troca& t : Invertida)
            if (c.nome == QLatin1String(t.controle)) {
                lugar = QLatin1String(t.lugar);
                largura = QLatin1String(t.largura);
            }
        aplicaRegistro(c, lugar, largura);
        if (ehCabecalhoEmpresa(c.nome))
            c.visivel = true;
    }
    AjusteTela();
}

void LayoutVenda::TelaModelo(int modelo) {
    if (modelo != 11 && modelo != 12)
        return;
    // Layout 12 is scaled at the end: it starts from the recorded geometry, as F10 does, so the
    // window and the controls it does not place are scaled once and not again on top of the load.
    if (modelo == 12) {
        janelaPadrao();
        for (ControleVenda& c : m_controles)
            if (ehRegistrado(c))
                aplicaRegistro(c, c.nome, c.nome);
    }
    const ControleVenda* painel = controle(QStringLiteral("Shape5"));
    for (const Lugar& l : Fixos) {
        ControleVenda* c = controle(QLatin1String(l.controle));
        if (!c)
            continue;
        // Layout 11 writes over the current geometry, so controls without a row, and values marked
        // NaN, stay as they were before the call.
        const double* v = modelo == 11 ? l.m11 : l.m12;
        if (l.noPainelCliente && painel) {
            // Shape5's own row has already run, so in layout 11 Label11, at offset 0, 0, lands on
            // 9.182, 5273.196. Dividing NaN gives NaN, so the widths and heights that lbCli1..7
            // leave open are still skipped.
            define(c->left, painel->left + v[0] / TwipsPorUnidadeX);
            define(c->top, painel->top + v[1] / TwipsPorUnidadeY);
            define(c->width, v[2] / TwipsPorUnidadeX);
            define(c->height, v[3] / TwipsPorUnidadeY);
            continue;
        }
        define(c->left, v[0]);
        define(c->top, v[1]);
        define(c->width, v[2]);
        define(c->height, v[3]);
    }
    for (ControleVenda& c : m_controles)
        if (ehCabecalhoEmpresa(c.nome))
            c.visivel = modelo == 11;
    if (modelo == 12)
        AjusteTela();
}

// Unlike AjusteTela, this leaves the window alone, takes in controls of type Outro that have
// geometry, and multiplies every font it finds. Nothing is restored first: a font of 11 at a
// factor of 1.25 becomes 13.75, and 17.19 after a second call.
void LayoutVenda::EscalaResolucao() {
    const double fx = std::floor(metrica.larguraPixels()) / LarguraDesenho;
    const double fy = std::floor(metrica.alturaPixels()) / AlturaDesenho;
    for (ControleVenda& c : m_controles) {
        // Font and geometry are tested separately, so a control that has a font but no place still
        // gets its text scaled, by the horizontal factor alone.
        if (c.temFonte)
            c.tamanhoFonte *= fx;
        if (!c.temGeometria)
            continue;
        c.height *= fy;
        c.width *= fx;
        c.top *= fy;
        c.left *= fx;
    }
}

} // namespace lumivo
