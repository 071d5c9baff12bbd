#pragma once
// Where the sale screen's controls go: the record of their design geometry taken at load, the
// scaling from the 1024 x 768 design to the real screen, the standard (F10) and inverted (F11)
// arrangements rebuilt from that record, the fixed layouts 11 and 12 and the resolution check's
// scaling. Works on the control data; the window only draws it.

#include "sale/ControlesVenda.h"

#include <QList>
#include <QString>

namespace lumivo {

// The window's own position and size, in twips.
struct JanelaVenda {
    double left = 0, top = 0, width = 15360, height = 10920;
};

// The screen as the scaling sees it: its size in twips and its twips per pixel.
struct MetricaTela {
    double larguraTwips = 1024 * 15.0, alturaTwips = 768 * 15.0;
    double twipsPorPixelX = 15, twipsPorPixelY = 15;

    static MetricaTela pixels(int largura, int altura, double twipsPorPixel = 15) {
        return {largura * twipsPorPixel, altura * twipsPorPixel, twipsPorPixel, twipsPorPixel};
    }
    // Twips per pixel as the scaling takes them: whole numbers, halves to even.
    double tx() const;
    double ty() const;
    // The screen in pixels measured that way.
    double larguraPixels() const { return larguraTwips / tx(); }
    double alturaPixels() const { return alturaTwips / ty(); }
};

struct GeometriaControle {
    QString Nome;
    qint16 Left = 0, Top = 0, Width = 0, Height = 0;
};

// Nearest whole number, halves to the even neighbour, kept within 16 bits.
qint16 ArredondaInteiro16(double valor);

class LayoutVenda {
public:
    LayoutVenda(QList<ControleVenda>& controles, JanelaVenda& janela) : m_controles(controles), m_janela(janela) {}

    MetricaTela metrica;
    QList<GeometriaControle> GeometriaControles;

    static bool ehRegistrado(const ControleVenda& c);

    void scannerControles();
    void AjusteTela();
    qint16 IndiceControle(const QString& nome) const;
    void TelaPadrao();
    void TelaInvertida();
    // The fixed places of layout 11 (header block shown, nothing scaled) or 12 (header block
    // hidden, then scaled to the screen). Any other number does nothing.
    void TelaModelo(int modelo);
    // The resolution check's scaling: every control with a font or a place, multiplied again by
    // the screen's pixels over 1024 x 768.
    void EscalaResolucao();

private:
    ControleVenda* controle(const QString& nome);
    void janelaPadrao();
    void aplicaRegistro(ControleVenda& c, const QString& origem, const QString& origemLargura);

    QList<ControleVenda>& m_controles;
    JanelaVenda& m_janela;
};

} // namespace lumivo
